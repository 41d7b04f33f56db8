// glint_load_gltf on files of an independent exporter: gltfpack converts the
// project's OBJ assets into .glb files, plain, quantized and compressed, at
// test time; each must give the triangles that the OBJ reader reads from the
// same asset (positions within the quantization step), in any order. Skipped,
// saying so, where gltfpack is not installed.

#include "gl_test.h"
#include "glint_gltf.h"
#include "object3d.h"
#include "object3d/object3d.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

using namespace glint_test;

namespace {

// Three corners' positions, then their texture coordinates, then 1 when the
// surface's material has a diffuse map (0 otherwise).
using Triangle = std::array<float, 16>;

// The object's triangles that have three distinct corners (gltfpack drops
// some of the others, which draw nothing), each rotated to start at its
// smallest corner (so that the winding stays and equal triangles compare
// equal), sorted.
std::vector<Triangle> canonical_triangles(const t_object3d *object)
{
    std::vector<Triangle> triangles;
    const t_object3d_vertex *vertices = object3d_vertices(object);
    for (uint64_t s = 0; s < object->surfaces.items_count; s++) {
        const t_object3d_surface &surface = object3d_surfaces(object)[s];
        const bool mapped = object3d_materials(object)[surface.material_index].properties[OBJ_KD].texture_map.texture;
        for (uint64_t p = 0; p < surface.polygons.items_count; p++) {
            const uint32_t *corners = object3d_polygons(&surface)[p].vertex_indices;
            std::array<std::array<float, 3>, 3> points;
            for (int c = 0; c < 3; c++)
                std::copy_n(vertices[corners[c]].coords, 3, points[c].begin());
            if (points[0] == points[1] || points[1] == points[2] || points[2] == points[0])
                continue;
            const int first = int(std::min_element(points.begin(), points.end()) - points.begin());
            Triangle triangle;
            for (int c = 0; c < 3; c++) {
                std::copy_n(points[(first + c) % 3].begin(), 3, triangle.begin() + 3 * c);
                std::copy_n(vertices[corners[(first + c) % 3]].texture_coords, 2, triangle.begin() + 9 + 2 * c);
            }
            triangle[15] = mapped ? 1.0f : 0.0f;
            triangles.push_back(triangle);
        }
    }
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

// Positions within `tolerance`; unless `uv_tolerance` is negative, texture
// coordinates within `uv_tolerance` where both are mapped (gltfpack drops
// the coordinates of unmapped materials, and embeds TGA maps, which glTF
// does not have and glint_load_gltf does not decode).
bool near(const Triangle &a, const Triangle &b, float tolerance, float uv_tolerance)
{
    for (int k = 0; k < 9; k++)
        if (std::fabs(a[k] - b[k]) > tolerance)
            return false;
    if (uv_tolerance < 0)
        return true;
    for (int k = 9; k < 15 && a[15] != 0 && b[15] != 0; k++)
        if (std::fabs(a[k] - b[k]) > uv_tolerance)
            return false;
    return true;
}

// Whether every triangle of `expected` has one of `actual` within the
// tolerances, each used once. Quantization may move a corner past another
// in the sort order, so the match searches, but only where the first
// coordinate can still agree.
bool same_triangles(const std::vector<Triangle> &expected, const std::vector<Triangle> &actual, float tolerance,
                    float uv_tolerance)
{
    if (expected.size() != actual.size())
        return false;
    std::vector<bool> used(actual.size(), false);
    for (const Triangle &triangle : expected) {
        auto candidate = std::lower_bound(actual.begin(), actual.end(), Triangle{triangle[0] - tolerance});
        bool found = false;
        for (; candidate != actual.end() && (*candidate)[0] <= triangle[0] + tolerance && !found; ++candidate) {
            const size_t at = size_t(candidate - actual.begin());
            if (!used[at] && near(triangle, *candidate, tolerance, uv_tolerance))
                used[at] = found = true;
        }
        if (!found)
            return false;
    }
    return true;
}

bool gltfpack_installed() { return system("command -v gltfpack >/dev/null 2>&1") == 0; }

class GltfExporter : public GlContextTest {};

TEST_F(GltfExporter, GltfpackFilesGiveTheTrianglesOfTheirObj)
{
    if (!gltfpack_installed())
        GTEST_SKIP() << "gltfpack is not installed (Debian's gltfpack package)";
    const struct {
        const char *name, *options;
        int position_bits; // 0: positions as floats
    } variants[] = {{"plain", "-noq", 0}, {"quantized", "-vp 14 -vt 12", 14}, {"compressed", "-cc", 14}};
    const std::string assets[] = {
        GLINT_SOURCE_DIR "/demo/assets/showpiece.obj", GLINT_SOURCE_DIR "/demo/assets/swatch.obj",
        GLINT_SOURCE_DIR "/examples/assets/house.obj", GLINT_SOURCE_DIR "/examples/assets/soup.obj"};
    TempDir dir;
    for (const std::string &asset : assets) {
        t_object3d *obj = object3d_load_from_obj_file(asset.c_str(), 0);
        ASSERT_NE(obj, nullptr);
        const std::vector<Triangle> expected = canonical_triangles(obj);
        float bound[6];
        object3d_get_bound(obj, bound);
        const float extent = std::max({bound[3] - bound[0], bound[4] - bound[1], bound[5] - bound[2]});
        object3d_free(obj);
        for (const auto &variant : variants) {
            SCOPED_TRACE(asset + " " + variant.name);
            const std::string glb = dir.file(std::string(variant.name) + ".glb");
            const std::string command =
                "gltfpack -i '" + asset + "' -o '" + glb + "' " + variant.options + " >/dev/null 2>&1";
            ASSERT_EQ(system(command.c_str()), 0) << command;
            std::string messages;
            t_object3d *gltf = nullptr;
            messages = capture_stderr([&] { gltf = glint_load_gltf(glb.c_str()); });
            ASSERT_NE(gltf, nullptr) << messages;
            // Half a quantization step of the largest extent, and float rounding.
            const float tolerance =
                variant.position_bits ? extent / float((1 << variant.position_bits) - 1) : extent * 1e-6f;
            // The quantized files' texture coordinates are brought back by
            // their maps' transforms, so only the plain file's are compared.
            const float uv_tolerance = variant.position_bits ? -1.0f : 1e-6f;
            EXPECT_TRUE(same_triangles(expected, canonical_triangles(gltf), tolerance + 1e-6f, uv_tolerance))
                << canonical_triangles(gltf).size() << " triangles, the OBJ has " << expected.size();
            object3d_free(gltf);
        }
    }
}

} // namespace
