// glTF reading speed: glint_load_gltf (reading, flattening, normals and
// tangents) against assimp's glTF importer, side by side on the same files.
//
// The OBJ reader's benchmark sheet (about 1,000,000 triangles) is converted
// by gltfpack at start into three .glb files: plain (-noq), quantized (-vp 14
// -vt 12) and compressed (-cc). assimp reads the plain one (its 5.2 reads the
// quantized file with wrong bounds and refuses the compressed one) with the
// steps that make its result what glint's is: the scene flattened into world
// space (aiProcess_PreTransformVertices) and tangents computed
// (aiProcess_CalcTangentSpace). The "paired" row loads the plain file with
// both in turn and gives the ratio of their median times ("x_assimp") and
// the median of each turn's ratio ("x_pairs"), which a drift of the host's
// speed does not skew; the rows of the quantized and compressed files state
// their speed against assimp's on the plain file. Throughput is bytes of
// .glb read into a finished object per second. Skipped without gltfpack.
//
// A thread is made and ended before anything is measured: once a process
// has made one, the C and C++ libraries leave their single-thread shortcuts
// (plain reference counts, unlocked allocation), which makes assimp about an
// eighth slower. glint's load makes threads for a large model, so without
// this the assimp turns after the first glint turn would be measured slower
// than those before it.

#include "glint_gltf.h"
#include "object3d.h"
#include "paired_timing.h"
#include "sheet_model.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

struct File {
    std::string path;
    double bytes;
};

std::map<std::string, File> &files()
{
    static std::map<std::string, File> all;
    return all;
}

double assimp_median_seconds = 0;

void load_with_glint(const std::string &path)
{
    t_object3d *object = glint_load_gltf(path.c_str());
    if (!object)
        abort();
    benchmark::DoNotOptimize(object);
    object3d_free(object);
}

void load_with_assimp(const std::string &path)
{
    Assimp::Importer importer;
    const aiScene *scene = importer.ReadFile(path, aiProcess_PreTransformVertices | aiProcess_CalcTangentSpace);
    if (!scene || scene->mNumMeshes == 0)
        abort();
    benchmark::DoNotOptimize(scene);
}

void run_paired(benchmark::State &state)
{
    const File &file = files().at("plain");
    std::vector<double> theirs, ours, ratios;
    for (auto _ : state) {
        theirs.push_back(seconds_taken([&] { load_with_assimp(file.path); }));
        ours.push_back(seconds_taken([&] { load_with_glint(file.path); }));
        ratios.push_back(theirs.back() / ours.back());
    }
    assimp_median_seconds = median(theirs);
    const double our_median = median(ours);
    state.counters["assimp_ms"] = assimp_median_seconds * 1e3;
    state.counters["glint_ms"] = our_median * 1e3;
    state.counters["glint_MB/s"] = file.bytes / our_median / 1e6;
    state.counters["x_assimp"] = assimp_median_seconds / our_median;
    state.counters["x_pairs"] = median(ratios);
}

void run_glint(benchmark::State &state, const std::string &variant)
{
    const File &file = files().at(variant);
    std::vector<double> ours;
    for (auto _ : state)
        ours.push_back(seconds_taken([&] { load_with_glint(file.path); }));
    const double our_median = median(ours);
    state.counters["MB"] = file.bytes / 1e6;
    state.counters["glint_MB/s"] = file.bytes / our_median / 1e6;
    if (assimp_median_seconds > 0)
        state.counters["x_assimp_plain"] = assimp_median_seconds / our_median;
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    std::thread([] {}).join();
    const std::string sheet = write_model(Faces::kTriangles);
    const std::string obj = sheet + ".obj";
    if (rename(sheet.c_str(), obj.c_str()) != 0)
        abort();
    const struct {
        const char *name, *options;
    } variants[] = {{"plain", "-noq"}, {"quantized", "-vp 14 -vt 12"}, {"compressed", "-cc"}};
    bool converted = system("command -v gltfpack >/dev/null 2>&1") == 0;
    for (const auto &variant : variants) {
        const std::string glb = sheet + "_" + variant.name + ".glb";
        const std::string command = "gltfpack -i " + obj + " -o " + glb + " " + variant.options + " >/dev/null";
        converted = converted && system(command.c_str()) == 0;
        FILE *file = fopen(glb.c_str(), "rb");
        if (file) {
            fseek(file, 0, SEEK_END);
            files()[variant.name] = {glb, double(ftell(file))};
            fclose(file);
        }
    }
    remove(obj.c_str());
    if (!converted) {
        fprintf(stderr, "bench_gltf_reader: skipped, gltfpack (Debian's gltfpack) is not installed\n");
        return 0;
    }
    benchmark::RegisterBenchmark("paired_assimp_then_glint/plain", run_paired)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(11)
        ->UseRealTime();
    for (const char *variant : {"plain", "quantized", "compressed"})
        benchmark::RegisterBenchmark((std::string("glint_load_gltf/") + variant).c_str(),
                                     [variant](benchmark::State &s) { run_glint(s, variant); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(21)
            ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto &[name, file] : files())
        remove(file.path.c_str());
    return 0;
}
