// Processing and writing a large model: object3d_proc (normals and tangents,
// on the processors the benchmark may use and on one),
// object3d_calculate_normals and object3d_write_obj_file on a wavy sheet of
// 709 x 708 vertices, 1,001,112 triangles in one surface.
#include "object3d.h"
#include "processors.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sched.h>
#include <string>

namespace {

// Vertices, not cells: 709 x 708 vertices enclose 708 x 707 cells, and two triangles per cell give
// 1,001,112.
constexpr int kColumns = 709, kRows = 708;

// Allocates `count` zero-filled items for `list`.
void fill_list(t_mem_buffer &list, uint64_t item_size, uint64_t count)
{
    // Overwrites whatever buffer the list had, so it is meant for an empty list. Both counts are
    // set to the same value: the list is full, with no spare slots. The memory belongs to the
    // object and goes with it in object3d_free.
    list.item_size = item_size;
    list.buffer = calloc(count, item_size);
    list.items_count = list.available_items_count = count;
}

// The sheet as a host would build it in code: vertices with positions,
// texture coordinates and normals, two triangles per grid cell, one material.
t_object3d *make_sheet()
{
    auto *object = static_cast<t_object3d *>(calloc(1, sizeof(t_object3d)));
    // calloc left the item sizes at 0, so the lists that stay empty are given theirs by hand.
    object->cached_vertex_indices.item_size = object->cached_normal_indices.item_size = 16;
    object->cached_texture_indices.item_size = 12;
    object->cached_iv.item_size = 24;
    fill_list(object->vertices, sizeof(t_object3d_vertex), uint64_t(kColumns) * kRows);
    auto *vertices = static_cast<t_object3d_vertex *>(object->vertices.buffer);
    for (int r = 0; r < kRows; r++) {
        for (int c = 0; c < kColumns; c++) {
            t_object3d_vertex &v = vertices[r * kColumns + c];
            // A regular grid in x and y, 0.01 apart, with a wave of height up to 1 in z.
            float x = c * 0.01f, y = r * 0.01f, z = std::sin(c * 0.1f) * std::cos(r * 0.1f);
            v.coords[0] = x, v.coords[1] = y, v.coords[2] = z;
            v.texture_coords[0] = float(c) / kColumns, v.texture_coords[1] = float(r) / kRows;
            // Not unit length: the first vertex gets (-0.1, 0, 1), about 1.005 long, so
            // normalising has real work to do.
            v.normal_vector[0] = -0.1f * std::cos(c * 0.1f), v.normal_vector[1] = 0.1f * std::sin(r * 0.1f);
            v.normal_vector[2] = 1;
        }
    }
    fill_list(object->materials, sizeof(t_object3d_material), 1);
    auto *material = static_cast<t_object3d_material *>(object->materials.buffer);
    material->properties[OBJ_KD].color[3] = 1;
    fill_list(object->surfaces, sizeof(t_object3d_surface), 1);
    auto *surface = static_cast<t_object3d_surface *>(object->surfaces.buffer);
    surface->lines.item_size = sizeof(t_object3d_line);
    // The count must match the number of triangles written by the loops below, which store through
    // a bare pointer without a bounds check.
    fill_list(surface->polygons, sizeof(t_object3d_polygon), uint64_t(kColumns - 1) * (kRows - 1) * 2);
    auto *triangle = static_cast<t_object3d_polygon *>(surface->polygons.buffer);
    for (int r = 0; r + 1 < kRows; r++) {
        for (int c = 0; c + 1 < kColumns; c++) {
            // a and b are neighbours in this row, d and e the vertices after them in the next. The
            // first cell has a = 0, b = 1, d = 709, e = 710 and yields (0, 1, 710) and (0, 710,
            // 709): they share the diagonal and both run counter-clockwise seen from +z, the side
            // the normals point to.
            uint32_t a = uint32_t(r * kColumns + c), b = a + 1, d = a + kColumns, e = d + 1;
            *triangle++ = {{a, b, e}};
            *triangle++ = {{a, e, d}};
        }
    }
    return object;
}

// Reads the first surface only, which is enough because make_sheet puts the whole sheet in one.
uint64_t triangles(const t_object3d *object)
{
    return static_cast<const t_object3d_surface *>(object->surfaces.buffer)->polygons.items_count;
}

// Running it again does the same work: normals renormalised, tangents anew.
void BM_object3d_proc(benchmark::State &state)
{
    t_object3d *object = make_sheet();
    for (auto _ : state) {
        object3d_proc(object);
        benchmark::ClobberMemory();
    }
    state.counters["triangles/s"] =
        benchmark::Counter(double(triangles(object)) * double(state.iterations()), benchmark::Counter::kIsRate);
    object3d_free(object);
}
BENCHMARK(BM_object3d_proc)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same on the first of the processors the benchmark may use: the
// threads object3d_proc starts are sized by the processors it may run on.
void BM_object3d_proc_on_one_processor(benchmark::State &state)
{
    cpu_set_t all;
    sched_getaffinity(0, sizeof all, &all);
    const cpu_set_t one = glint_test::first_processors(all, 1);
    sched_setaffinity(0, sizeof one, &one);
    BM_object3d_proc(state);
    sched_setaffinity(0, sizeof all, &all);
}
BENCHMARK(BM_object3d_proc_on_one_processor)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_object3d_calculate_normals(benchmark::State &state)
{
    // A sheet of its own, so the results do not depend on which benchmarks ran before; building it
    // stays outside the timing.
    t_object3d *object = make_sheet();
    for (auto _ : state) {
        object3d_calculate_normals(object);
        benchmark::ClobberMemory();
    }
    state.counters["triangles/s"] =
        benchmark::Counter(double(triangles(object)) * double(state.iterations()), benchmark::Counter::kIsRate);
    object3d_free(object);
}
BENCHMARK(BM_object3d_calculate_normals)->Unit(benchmark::kMillisecond);

void BM_object3d_write_obj_file(benchmark::State &state)
{
    t_object3d *object = make_sheet();
    // The name is fixed, so two runs at the same time would write to the same file.
    std::string path = (std::filesystem::temp_directory_path() / "glint_bench_object3d.obj").string();
    for (auto _ : state)
        object3d_write_obj_file(object, path.c_str(), nullptr, 6);
    // Taken after the loop and before the removal. The size of the last file stands for each
    // iteration's output, as the same object is written with the same arguments.
    auto bytes = std::filesystem::file_size(path);
    state.SetBytesProcessed(int64_t(bytes) * int64_t(state.iterations()));
    state.counters["file MB"] = double(bytes) / 1e6;
    std::filesystem::remove(path);
    object3d_free(object);
}
BENCHMARK(BM_object3d_write_obj_file)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
