// OBJ reading speed and peak memory: glint's complete loader
// (object3d_load_from_obj_file: reading, clean-up, tangents) against
// tinyobjloader's LoadObj, side by side on the same generated files.
//
// Three models of the same surface (a wavy sheet whose every position has
// its own texture coordinate and normal), written to temporary files at
// start: about 1,000,000 triangles with "f a/a/a b/b/b c/c/c" corners
// (~105 MB) in scanline order, the same triangles in a random order
// ("shuffled", as files whose faces were reordered for the GPU's vertex
// cache or merged from parts), and the same sheet as quads. Throughput is the bytes_per_second counter;
// "x_tinyobj" on glint's rows is its speed divided by tinyobjloader's on the
// same file in the same run. The "paired" rows load the file with both
// readers in turn and give the ratio of their median load times and the
// median ratio of each turn's two loads, which a drift of the host's speed
// between the two rows (or between turns) does not skew. Peak memory
// ("peak_MB") is measured once per reader and file, in a child process
// forked before any benchmark runs: the child resets its peak resident set
// size (/proc/self/clear_refs), loads the file and keeps the result, and
// reports the growth of VmHWM over its starting VmRSS.
//
// The "cores" rows load on the first 1, 4, 8 and all of the processors the
// benchmark may use (the reader sizes its threads by the processors it may
// run on). "paired_ordered_then_shuffled" loads the ordered and the shuffled
// triangles in turn on one processor: "x_shuffled" is the ratio of the
// shuffled file's median load time to the ordered one's.

#include "object3d.h"
#include "paired_timing.h"
#include "processors.h"
#include "sheet_model.h"

#include <benchmark/benchmark.h>
#include <tiny_obj_loader.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <sched.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Model {
    std::string path;
    long long bytes;
};

std::map<std::string, Model> &models()
{
    static std::map<std::string, Model> all;
    return all;
}

void load_with_glint(const std::string &path)
{
    t_object3d *object = object3d_load_from_obj_file(path.c_str(), 0);
    benchmark::DoNotOptimize(object);
    object3d_free(object);
}

bool load_with_tinyobjloader(const std::string &path, bool keep_result = false)
{
    auto *attrib = new tinyobj::attrib_t;
    auto *shapes = new std::vector<tinyobj::shape_t>;
    auto *materials = new std::vector<tinyobj::material_t>;
    std::string warnings, errors;
    bool ok = tinyobj::LoadObj(attrib, shapes, materials, &warnings, &errors, path.c_str());
    benchmark::DoNotOptimize(attrib);
    if (!keep_result) {
        delete attrib;
        delete shapes;
        delete materials;
    }
    return ok;
}

long status_kib(const char *field)
{
    FILE *status = fopen("/proc/self/status", "r");
    char line[256];
    long value = -1;
    size_t length = strlen(field);
    while (status && fgets(line, sizeof line, status))
        if (strncmp(line, field, length) == 0)
            value = atol(line + length);
    if (status)
        fclose(status);
    return value;
}

// Peak resident memory in MB that one load adds, measured in a fresh child.
double peak_megabytes(const std::string &path, bool glint)
{
    int channel[2];
    if (pipe(channel) != 0)
        return -1;
    pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        FILE *clear = fopen("/proc/self/clear_refs", "w");
        if (clear) {
            fputs("5", clear);
            fclose(clear);
        }
        long before = status_kib("VmRSS:");
        if (glint)
            benchmark::DoNotOptimize(object3d_load_from_obj_file(path.c_str(), 0)); // kept: counted
        else
            load_with_tinyobjloader(path, true);
        long grown = status_kib("VmHWM:") - before;
        ssize_t written = write(channel[1], &grown, sizeof grown);
        _exit(written == sizeof grown ? 0 : 1);
    }
    close(channel[1]);
    long grown = -1024;
    if (read(channel[0], &grown, sizeof grown) != sizeof grown)
        grown = -1024;
    close(channel[0]);
    waitpid(child, nullptr, 0);
    return static_cast<double>(grown) / 1024.0;
}

std::map<std::string, double> &tinyobj_seconds()
{
    static std::map<std::string, double> seconds;
    return seconds;
}

std::map<std::string, double> &peaks()
{
    static std::map<std::string, double> all;
    return all;
}

void run(benchmark::State &state, const std::string &model, bool glint)
{
    const Model &m = models().at(model);
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (glint)
            load_with_glint(m.path);
        else if (!load_with_tinyobjloader(m.path))
            state.SkipWithError("tinyobjloader failed");
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                     static_cast<double>(state.iterations());
    state.SetBytesProcessed(m.bytes * state.iterations());
    state.counters["MB"] = static_cast<double>(m.bytes) / 1e6;
    state.counters["peak_MB"] = peaks()[model + (glint ? "/glint" : "/tinyobj")];
    if (!glint)
        tinyobj_seconds()[model] = seconds;
    else if (tinyobj_seconds().count(model))
        state.counters["x_tinyobj"] = tinyobj_seconds()[model] / seconds;
}

// Both readers in turn on the same file, every load timed on its own, so that
// a change of the host's speed during the run (on a shared machine it can
// halve within a minute) slows both alike. "x_tinyobj" is the ratio of the
// median load times; "x_pairs" the median of the ratios of the two loads of
// each turn, which a change of speed between turns does not move at all.
void run_paired(benchmark::State &state, const std::string &model)
{
    const Model &m = models().at(model);
    std::vector<double> theirs, ours, ratios;
    for (auto _ : state) {
        theirs.push_back(seconds_taken([&] { load_with_tinyobjloader(m.path); }));
        ours.push_back(seconds_taken([&] { load_with_glint(m.path); }));
        ratios.push_back(theirs.back() / ours.back());
    }
    state.counters["x_pairs"] = median(ratios);
    const double their_median = median(theirs), our_median = median(ours);
    state.counters["tinyobj_ms"] = their_median * 1e3;
    state.counters["glint_ms"] = our_median * 1e3;
    state.counters["glint_MB/s"] = static_cast<double>(m.bytes) / our_median / 1e6;
    state.counters["tinyobj_MB/s"] = static_cast<double>(m.bytes) / their_median / 1e6;
    state.counters["x_tinyobj"] = their_median / our_median;
}

// The processors this process may run on, and a way to run on the first
// `count` of them only (the reader's threads, started by the loading thread,
// inherit its processors).
cpu_set_t &all_processors()
{
    static cpu_set_t set = [] {
        cpu_set_t s;
        CPU_ZERO(&s);
        sched_getaffinity(0, sizeof s, &s);
        return s;
    }();
    return set;
}

int processor_count() { return CPU_COUNT(&all_processors()); }

void use_processors(int count)
{
    const cpu_set_t some = glint_test::first_processors(all_processors(), count);
    sched_setaffinity(0, sizeof some, &some);
}

void run_on_cores(benchmark::State &state, const std::string &model, int cores)
{
    const Model &m = models().at(model);
    use_processors(cores);
    for (auto _ : state)
        load_with_glint(m.path);
    use_processors(processor_count());
    state.SetBytesProcessed(m.bytes * state.iterations());
    state.counters["cores"] = cores;
}

// The ordered and the shuffled triangles in turn on one processor.
void run_ordered_then_shuffled(benchmark::State &state)
{
    const Model &ordered = models().at("triangles"), &shuffled = models().at("shuffled");
    use_processors(1);
    std::vector<double> ordered_seconds, shuffled_seconds, ratios;
    for (auto _ : state) {
        ordered_seconds.push_back(seconds_taken([&] { load_with_glint(ordered.path); }));
        shuffled_seconds.push_back(seconds_taken([&] { load_with_glint(shuffled.path); }));
        ratios.push_back(shuffled_seconds.back() / ordered_seconds.back());
    }
    use_processors(processor_count());
    state.counters["ordered_MB/s"] = static_cast<double>(ordered.bytes) / median(ordered_seconds) / 1e6;
    state.counters["shuffled_MB/s"] = static_cast<double>(shuffled.bytes) / median(shuffled_seconds) / 1e6;
    state.counters["x_shuffled"] = median(shuffled_seconds) / median(ordered_seconds);
    state.counters["x_pairs"] = median(ratios);
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    for (auto [name, faces] : {std::pair<std::string, Faces>{"triangles", Faces::kTriangles},
                               {"shuffled", Faces::kShuffledTriangles},
                               {"quads", Faces::kQuads}}) {
        std::string path = write_model(faces);
        FILE *file = fopen(path.c_str(), "rb");
        fseek(file, 0, SEEK_END);
        models()[name] = {path, ftell(file)};
        fclose(file);
        peaks()[name + "/tinyobj"] = peak_megabytes(path, false);
        peaks()[name + "/glint"] = peak_megabytes(path, true);
    }
    for (const char *name : {"triangles", "shuffled", "quads"}) {
        std::string model = name;
        // tinyobjloader first, so glint's row can state the ratio.
        benchmark::RegisterBenchmark(("tinyobjloader_LoadObj/" + model).c_str(),
                                     [model](benchmark::State &s) { run(s, model, false); })
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("glint_object3d_load_from_obj_file/" + model).c_str(),
                                     [model](benchmark::State &s) { run(s, model, true); })
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("paired_tinyobjloader_then_glint/" + model).c_str(),
                                     [model](benchmark::State &s) { run_paired(s, model); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(21)
            ->UseRealTime();
    }
    for (const char *name : {"triangles", "shuffled"})
        for (int cores : {1, 4, 8, processor_count()}) {
            if (cores > processor_count())
                continue;
            std::string model = name;
            benchmark::RegisterBenchmark(("glint_cores/" + model + "/" + std::to_string(cores)).c_str(),
                                         [model, cores](benchmark::State &s) { run_on_cores(s, model, cores); })
                ->Unit(benchmark::kMillisecond)
                ->MinTime(2.0)
                ->UseRealTime();
        }
    benchmark::RegisterBenchmark("paired_ordered_then_shuffled/1_core", run_ordered_then_shuffled)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(15)
        ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto &[name, model] : models())
        remove(model.path.c_str());
    return 0;
}
