// The benchmarks' model: a wavy sheet of about 1,000,000 triangles whose
// every position has its own texture coordinate and normal, written as an
// OBJ file (triangle pairs, the same shuffled, or quads) to a temporary file.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Grid of quads: 708 x 707 quads = 1,001,112 triangles, 709 x 708 positions.
constexpr int kColumns = 708;
constexpr int kRows = 707;

enum class Faces { kTriangles, kShuffledTriangles, kQuads };

// Writes the sheet and returns the temporary file's path.
inline std::string write_model(Faces faces)
{
    char path[] = "/tmp/glint_bench_objXXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        abort();
    FILE *file = fdopen(fd, "w");
    const bool quads = faces == Faces::kQuads;
    fprintf(file, "# glint benchmark model: %d x %d %s\n", kColumns, kRows, quads ? "quads" : "triangle pairs");
    for (int r = 0; r <= kRows; ++r)
        for (int c = 0; c <= kColumns; ++c) {
            double x = c / 64.0, z = r / 64.0;
            double y = 0.25 * std::sin(x * 1.7) * std::cos(z * 2.3);
            fprintf(file, "v %.6f %.6f %.6f\n", x - 5.5, y, z - 5.5);
        }
    for (int r = 0; r <= kRows; ++r)
        for (int c = 0; c <= kColumns; ++c)
            fprintf(file, "vt %.6f %.6f\n", static_cast<double>(c) / kColumns, static_cast<double>(r) / kRows);
    for (int r = 0; r <= kRows; ++r)
        for (int c = 0; c <= kColumns; ++c) {
            double x = c / 64.0, z = r / 64.0;
            double dx = 0.25 * 1.7 * std::cos(x * 1.7) * std::cos(z * 2.3);
            double dz = -0.25 * 2.3 * std::sin(x * 1.7) * std::sin(z * 2.3);
            double length = std::sqrt(dx * dx + 1 + dz * dz);
            fprintf(file, "vn %.6f %.6f %.6f\n", -dx / length, 1 / length, -dz / length);
        }
    auto index = [](int r, int c) { return r * (kColumns + 1) + c + 1; };
    std::vector<std::array<int, 4>> polygons; // a triangle's fourth corner is 0
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            int a = index(r, c), b = index(r, c + 1), d = index(r + 1, c), e = index(r + 1, c + 1);
            if (quads) {
                polygons.push_back({a, d, e, b});
            } else {
                polygons.push_back({a, d, e, 0});
                polygons.push_back({a, e, b, 0});
            }
        }
    if (faces == Faces::kShuffledTriangles) {
        std::mt19937 rng(23);
        std::shuffle(polygons.begin(), polygons.end(), rng);
    }
    for (const std::array<int, 4> &polygon : polygons) {
        fputs("f", file);
        for (int corner : polygon)
            if (corner)
                fprintf(file, " %d/%d/%d", corner, corner, corner);
        fputs("\n", file);
    }
    // Written back now, so that the kernel's write-back does not run during
    // the measurements.
    if (fflush(file) != 0 || fsync(fd) != 0)
        abort();
    fclose(file);
    return path;
}

} // namespace
