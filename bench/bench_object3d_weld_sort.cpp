// Welding (object3d_uniq) and cache-order sorting (object3d_sort) against
// Debian's meshoptimizer on the same corners, side by side in one run.
//
// The model is the surface of the OBJ reader's benchmark, built in memory: a
// wavy sheet of 709 x 708 vertices, each with its own texture coordinates
// and normal, as 1,001,112 triangles in one surface ("plain", nothing to
// weld). "doubled" has every vertex twice (the copies after the originals,
// the second triangle of each grid cell using the copies: half the vertices
// to merge); "250k" is the same sheet at half the resolution (249,924
// triangles); "shuffled" is the plain model with its triangles in random
// order.
//
// Every row times both libraries in turn on fresh copies, once per
// iteration, and reports the medians:
// - weld/<model>: object3d_uniq(eps 1e-5, dot 0.99) against
//   meshopt_generateVertexRemap + meshopt_remapIndexBuffer over the 44-byte
//   vertex records; "x_meshopt" is glint's time over meshoptimizer's (goal:
//   at most 3).
// - weld_growth: object3d_uniq on "plain" and on "250k"; "x_250k" is the
//   ratio of the times for four times the triangles (goal: at most 5).
// - sort/<model>/<qc>: object3d_sort against meshopt_optimizeVertexCacheFifo
//   with the same cache size; triangles per second of both, "x_meshopt" is
//   glint's speed over meshoptimizer's (goal at qc 16: at least 0.25), and
//   object3d_acmr of the order before, after glint's sort and after
//   meshoptimizer's.
#include "object3d.h"
#include "paired_timing.h"

#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// The sheet's grid cells across and down at full resolution.
constexpr int kColumns = 708, kRows = 707;

void fill_list(t_mem_buffer &list, uint64_t item_size, uint64_t count)
{
    list.item_size = item_size;
    list.buffer = calloc(count ? count : 1, item_size);
    list.items_count = list.available_items_count = count;
}

// The reader benchmark's surface: x and z across [-5.5, 5.5), y a product of
// waves, the normal of that surface, texture coordinates across [0, 1].
t_object3d_vertex sheet_vertex(double u, double v)
{
    double x = u * kColumns / 64.0, z = v * kRows / 64.0;
    double dx = 0.25 * 1.7 * std::cos(x * 1.7) * std::cos(z * 2.3);
    double dz = -0.25 * 2.3 * std::sin(x * 1.7) * std::sin(z * 2.3);
    double length = std::sqrt(dx * dx + 1 + dz * dz);
    t_object3d_vertex vertex{};
    vertex.coords[0] = float(x - 5.5);
    vertex.coords[1] = float(0.25 * std::sin(x * 1.7) * std::cos(z * 2.3));
    vertex.coords[2] = float(z - 5.5);
    vertex.texture_coords[0] = float(u);
    vertex.texture_coords[1] = float(v);
    vertex.normal_vector[0] = float(-dx / length);
    vertex.normal_vector[1] = float(1 / length);
    vertex.normal_vector[2] = float(-dz / length);
    return vertex;
}

// `columns` x `rows` grid cells of the sheet, two triangles each, in one
// surface; with `doubled` every vertex twice.
t_object3d *make_sheet(int columns, int rows, bool doubled)
{
    auto *object = static_cast<t_object3d *>(calloc(1, sizeof(t_object3d)));
    object->cached_vertex_indices.item_size = object->cached_normal_indices.item_size = 16;
    object->cached_texture_indices.item_size = 12;
    object->cached_iv.item_size = 24;
    object->materials.item_size = sizeof(t_object3d_material);
    uint32_t across = uint32_t(columns) + 1, count = across * uint32_t(rows + 1);
    fill_list(object->vertices, sizeof(t_object3d_vertex), uint64_t(count) * (doubled ? 2 : 1));
    auto *vertices = static_cast<t_object3d_vertex *>(object->vertices.buffer);
    for (int r = 0; r <= rows; r++)
        for (int c = 0; c <= columns; c++)
            vertices[uint32_t(r) * across + uint32_t(c)] = sheet_vertex(double(c) / columns, double(r) / rows);
    if (doubled)
        memcpy(vertices + count, vertices, count * sizeof(t_object3d_vertex));
    fill_list(object->surfaces, sizeof(t_object3d_surface), 1);
    auto *surface = static_cast<t_object3d_surface *>(object->surfaces.buffer);
    surface->lines.item_size = sizeof(t_object3d_line);
    fill_list(surface->polygons, sizeof(t_object3d_polygon), uint64_t(columns) * uint64_t(rows) * 2);
    auto *triangle = static_cast<t_object3d_polygon *>(surface->polygons.buffer);
    uint32_t copy = doubled ? count : 0;
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < columns; c++) {
            uint32_t a = uint32_t(r) * across + uint32_t(c), b = a + 1, d = a + across, e = d + 1;
            *triangle++ = {{a, d, e}};
            *triangle++ = {{a + copy, e + copy, b + copy}};
        }
    return object;
}

t_object3d_surface &only_surface(const t_object3d *object)
{
    return *static_cast<t_object3d_surface *>(object->surfaces.buffer);
}
t_object3d_polygon *polygons_of(const t_object3d *object)
{
    return static_cast<t_object3d_polygon *>(only_surface(object).polygons.buffer);
}
size_t index_count(const t_object3d *object) { return only_surface(object).polygons.items_count * 3; }

void shuffle_triangles(t_object3d *object)
{
    t_object3d_polygon *polygons = polygons_of(object);
    std::shuffle(polygons, polygons + only_surface(object).polygons.items_count, std::mt19937(42));
}

void copy_list(t_mem_buffer &to, const t_mem_buffer &from)
{
    to = from;
    to.buffer = malloc(from.items_count * from.item_size);
    memcpy(to.buffer, from.buffer, from.items_count * from.item_size);
}

// A copy of the vertices and the one surface's polygons, for a call that
// changes them.
t_object3d *copy_of(const t_object3d *model)
{
    auto *object = static_cast<t_object3d *>(malloc(sizeof(t_object3d)));
    *object = *model;
    copy_list(object->vertices, model->vertices);
    copy_list(object->surfaces, model->surfaces);
    copy_list(only_surface(object).polygons, only_surface(model).polygons);
    return object;
}

std::map<std::string, t_object3d *> &models()
{
    static std::map<std::string, t_object3d *> all;
    return all;
}

constexpr float kEps = 1e-5f, kDot = 0.99f;

double glint_weld_seconds(const t_object3d *model)
{
    t_object3d *object = copy_of(model);
    double seconds = seconds_taken([&] { object3d_uniq(object, kEps, kDot, 0); });
    benchmark::DoNotOptimize(object->vertices.items_count);
    object3d_free(object);
    return seconds;
}

double meshopt_weld_seconds(const t_object3d *model)
{
    size_t indices = index_count(model), vertex_count = model->vertices.items_count;
    std::vector<unsigned int> remap(vertex_count), welded(indices);
    const auto *corners = reinterpret_cast<const unsigned int *>(polygons_of(model));
    return seconds_taken([&] {
        size_t unique = meshopt_generateVertexRemap(remap.data(), corners, indices, model->vertices.buffer,
                                                    vertex_count, sizeof(t_object3d_vertex));
        meshopt_remapIndexBuffer(welded.data(), corners, indices, remap.data());
        benchmark::DoNotOptimize(unique);
    });
}

void weld(benchmark::State &state, const std::string &name)
{
    const t_object3d *model = models().at(name);
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        theirs.push_back(meshopt_weld_seconds(model));
        ours.push_back(glint_weld_seconds(model));
    }
    t_object3d *welded = copy_of(model);
    object3d_uniq(welded, kEps, kDot, 0);
    state.counters["triangles"] = double(index_count(model) / 3);
    state.counters["vertices_before"] = double(model->vertices.items_count);
    state.counters["vertices_after"] = double(welded->vertices.items_count);
    object3d_free(welded);
    state.counters["glint_ms"] = median(ours) * 1e3;
    state.counters["meshopt_ms"] = median(theirs) * 1e3;
    state.counters["x_meshopt"] = median(ours) / median(theirs);
}

void weld_growth(benchmark::State &state)
{
    std::vector<double> small, large;
    for (auto _ : state) {
        small.push_back(glint_weld_seconds(models().at("250k")));
        large.push_back(glint_weld_seconds(models().at("plain")));
    }
    state.counters["250k_ms"] = median(small) * 1e3;
    state.counters["1M_ms"] = median(large) * 1e3;
    state.counters["x_250k"] = median(large) / median(small);
}

// object3d_acmr of `corners` in a copy of `model`.
float acmr_of(const t_object3d *model, const unsigned int *corners, int32_t qc)
{
    t_object3d *object = copy_of(model);
    memcpy(polygons_of(object), corners, index_count(model) * sizeof(unsigned int));
    float ratio = object3d_acmr(object, qc);
    object3d_free(object);
    return ratio;
}

void sort(benchmark::State &state, const std::string &name, int32_t qc)
{
    const t_object3d *model = models().at(name);
    size_t indices = index_count(model);
    const auto *corners = reinterpret_cast<const unsigned int *>(polygons_of(model));
    std::vector<unsigned int> theirs_order(indices);
    std::vector<double> ours, theirs;
    float glint_acmr = 0;
    for (auto _ : state) {
        theirs.push_back(seconds_taken([&] {
            meshopt_optimizeVertexCacheFifo(theirs_order.data(), corners, indices, model->vertices.items_count,
                                            unsigned(qc));
        }));
        t_object3d *object = copy_of(model);
        ours.push_back(seconds_taken([&] { object3d_sort(object, qc); }));
        glint_acmr = object3d_acmr(object, qc);
        object3d_free(object);
    }
    double triangles = double(indices / 3);
    state.counters["glint_Mtri/s"] = triangles / median(ours) / 1e6;
    state.counters["meshopt_Mtri/s"] = triangles / median(theirs) / 1e6;
    state.counters["x_meshopt"] = median(theirs) / median(ours);
    state.counters["acmr_before"] = object3d_acmr(model, qc);
    state.counters["acmr_glint"] = glint_acmr;
    state.counters["acmr_meshopt"] = acmr_of(model, theirs_order.data(), qc);
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    models()["plain"] = make_sheet(kColumns, kRows, false);
    models()["doubled"] = make_sheet(kColumns, kRows, true);
    models()["250k"] = make_sheet(kColumns / 2, kRows / 2, false);
    models()["shuffled"] = make_sheet(kColumns, kRows, false);
    shuffle_triangles(models()["shuffled"]);
    for (const char *name : {"plain", "doubled"}) {
        std::string model = name;
        benchmark::RegisterBenchmark(("weld/" + model).c_str(), [model](benchmark::State &s) { weld(s, model); })
            ->Iterations(9)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::RegisterBenchmark("weld_growth", weld_growth)->Iterations(9)->Unit(benchmark::kMillisecond);
    for (const char *name : {"plain", "shuffled"})
        for (int32_t qc : {8, 16, 32}) {
            std::string model = name;
            benchmark::RegisterBenchmark(("sort/" + model + "/" + std::to_string(qc)).c_str(),
                                         [model, qc](benchmark::State &s) { sort(s, model, qc); })
                ->Iterations(5)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto &[name, object] : models())
        object3d_free(object);
    return 0;
}
