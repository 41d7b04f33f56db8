// Per-call cost of the math functions that sit in per-draw, per-face and
// per-particle loops.
#include "mathext.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

struct Matrices {
    float a[16], b[16], out[16];
    Matrices()
    {
        std::mt19937 rng(1);
        std::uniform_real_distribution<float> value(-2, 2);
        for (int i = 0; i < 16; ++i) {
            a[i] = value(rng);
            b[i] = value(rng);
        }
    }
};

void BM_MultMatrices4x4(benchmark::State &state)
{
    Matrices m;
    for (auto _ : state) {
        mult_matrices4x4(m.out, m.a, m.b);
        benchmark::DoNotOptimize(m.out);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MultMatrices4x4);

// The general product: order 3 runs the loop, order 4 the unrolled product.
void BM_MultMatrices(benchmark::State &state)
{
    Matrices m;
    const int32_t order = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        mult_matrices(m.out, m.a, m.b, order);
        benchmark::DoNotOptimize(m.out);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MultMatrices)->Arg(3)->Arg(4);

void BM_TransposeMatrix4(benchmark::State &state)
{
    Matrices m;
    for (auto _ : state) {
        transpose_matrix(m.out, m.a, 4);
        benchmark::DoNotOptimize(m.out);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TransposeMatrix4);

void BM_InverseMatrix4x4(benchmark::State &state)
{
    Matrices m;
    for (auto _ : state) {
        benchmark::DoNotOptimize(inverse_matrix_4x4(m.out, m.a));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_InverseMatrix4x4);

void BM_TransformVector4(benchmark::State &state)
{
    Matrices m;
    float out[4];
    for (auto _ : state) {
        transform_vector(out, m.a, m.b, 4);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TransformVector4);

// Face normals of a strip of triangles, as the model loader computes them.
void BM_FaceNormals(benchmark::State &state)
{
    const int faces = 4096;
    std::vector<float> positions(3 * (faces + 2)), normals(3 * faces);
    std::mt19937 rng(2);
    std::uniform_real_distribution<float> value(-10, 10);
    for (float &p : positions)
        p = value(rng);
    for (auto _ : state) {
        for (int f = 0; f < faces; ++f)
            get_normal_fv(&positions[3 * f], &positions[3 * f + 3], &positions[3 * f + 6], &normals[3 * f]);
        benchmark::DoNotOptimize(normals.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * faces);
}
BENCHMARK(BM_FaceNormals);

// One pick against a triangle away from the origin (corner-matrix inverse)
// and one whose plane passes through it (coefficients relative to v0).
void BM_PickTriangle(benchmark::State &state)
{
    const bool through_origin = state.range(0) != 0;
    const float z = through_origin ? 0.0f : -5.0f;
    const vector3 v0 = {0, 0, z}, v1 = {1, 0, z}, v2 = {0, 1, z};
    const vector3 o = {0.2f, 0.3f, 10}, d = {0.01f, -0.02f, -1};
    for (auto _ : state)
        benchmark::DoNotOptimize(check_if_picked_triangle(&v0, &v1, &v2, &o, &d));
}
BENCHMARK(BM_PickTriangle)->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
