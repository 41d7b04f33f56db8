// Vertex normals, the clean-up of empty surfaces and unused materials,
// tangents and the opaque-first order of surfaces.
#include "object3d.h"
#include "object3d_test.h"
#include "processors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sched.h>
#include <string>
#include <vector>

using namespace glint_test;

namespace {

struct Processing : ::testing::Test {
    t_object3d *object = object3d_create();
    ~Processing() override { object3d_free(object); }

    void set_uv(int32_t vertex, float u, float v)
    {
        const float t[2] = {u, v};
        object3d_set_vertex_texture_coords(object, vertex, t);
    }
    void set_normal(int32_t vertex, float x, float y, float z)
    {
        const float n[3] = {x, y, z};
        object3d_set_vertex_normal(object, vertex, n);
    }
    std::vector<float> normal(int32_t vertex)
    {
        float n[3];
        object3d_get_vertex_normal(object, vertex, n);
        return {n[0], n[1], n[2]};
    }
    std::vector<float> tangent(int32_t vertex)
    {
        float t[3];
        object3d_get_vert_tangent(object, vertex, t);
        return {t[0], t[1], t[2]};
    }
    // The right triangle of legs `size` in the plane z = 0, u along x and v
    // along y, spanning `uv_size` of the texture.
    int32_t add_textured_triangle(float size = 1, float uv_size = 1)
    {
        int32_t s = add_surface(object, 0);
        add_vertex_at(object, 0, 0, 0);
        add_vertex_at(object, size, 0, 0);
        add_vertex_at(object, 0, size, 0);
        set_uv(0, 0, 0);
        set_uv(1, uv_size, 0);
        set_uv(2, 0, uv_size);
        add_triangle(object, s, 0, 1, 2);
        return s;
    }
    // Surfaces named by the alpha of a material of their own.
    void add_surfaces_with_alphas(const std::vector<float> &alphas)
    {
        for (float alpha : alphas) {
            int32_t m = add_material(object);
            material_at(object, m)->properties[OBJ_KD].color[3] = alpha;
            int32_t s = add_surface(object, m);
            add_triangle(object, s, 0, 0, 0);
        }
    }
    std::vector<int32_t> surface_materials()
    {
        std::vector<int32_t> result;
        for (int32_t s = 0; s < int32_t(object->surfaces.items_count); s++)
            result.push_back(surface_at(object, s)->material_index);
        return result;
    }
};

using Vec = std::vector<float>;

} // namespace

TEST_F(Processing, TangentFollowsTheVCoordinateMadePerpendicularToTheNormal)
{
    add_textured_triangle();
    for (int32_t v = 0; v < 3; v++)
        set_normal(v, 0, 0, 1);
    object3d_proc(object);
    for (int32_t v = 0; v < 3; v++)
        EXPECT_EQ(tangent(v), (Vec{1, 0, 0})) << "vertex " << v;
}

// 2 mm of the model over a hundredth of its map: the triangle's tangent
// direction is far shorter than the vector tolerance, and still a direction.
TEST_F(Processing, TinyTrianglesGetTheirTangent)
{
    add_textured_triangle(2e-3f, 1e-2f);
    for (int32_t v = 0; v < 3; v++)
        set_normal(v, 0, 0, 1);
    object3d_proc(object);
    for (int32_t v = 0; v < 3; v++)
        EXPECT_EQ(tangent(v), (Vec{1, 0, 0})) << "vertex " << v;
}

TEST_F(Processing, TangentIsZeroWithoutANormalOrWithoutVariationOfTheTextureCoordinates)
{
    add_textured_triangle();
    object3d_proc(object); // no normals: crossing with (0, 0, 0)
    for (int32_t v = 0; v < 3; v++)
        EXPECT_EQ(tangent(v), (Vec{0, 0, 0}));
    for (int32_t v = 0; v < 3; v++) {
        set_normal(v, 0, 0, 1);
        set_uv(v, 0.5f, 0.5f);
    }
    object3d_proc(object);
    for (int32_t v = 0; v < 3; v++)
        EXPECT_EQ(tangent(v), (Vec{0, 0, 0}));
}

TEST_F(Processing, ProcNormalisesNormalsAndRunningItTwiceGivesTheSameResult)
{
    add_textured_triangle();
    set_normal(0, 0, 0, 2);
    set_normal(1, 0, 3, 4);
    set_normal(2, 0.5f, 0.5f, 1);
    object3d_proc(object);
    EXPECT_EQ(normal(0), (Vec{0, 0, 1}));
    EXPECT_EQ(normal(1), (Vec{0, 0.6f, 0.8f}));
    std::vector<Vec> first = {normal(2), tangent(0), tangent(1), tangent(2)};
    object3d_proc(object);
    std::vector<Vec> second = {normal(2), tangent(0), tangent(1), tangent(2)};
    for (size_t i = 0; i < first.size(); i++)
        for (int k = 0; k < 3; k++)
            EXPECT_NEAR(first[i][k], second[i][k], 1e-6f);
    // The tangent of vertex 1 lies in the plane perpendicular to its normal.
    Vec n = normal(1), t = tangent(1);
    EXPECT_NEAR(n[0] * t[0] + n[1] * t[1] + n[2] * t[2], 0.0f, 1e-6f);
    EXPECT_NEAR(std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]), 1.0f, 1e-6f);
}

// A sheet large enough to be prepared by several threads: its vertices'
// normals of every length, texture coordinates that vary in both directions,
// its triangles in order on two surfaces, with some that reach far across the
// list (so that a vertex's sums come from several threads' shares) and some
// that name one vertex twice.
void add_wavy_sheet(t_object3d *object, int32_t columns, int32_t rows)
{
    for (int32_t r = 0; r < rows; r++)
        for (int32_t c = 0; c < columns; c++) {
            int32_t v = add_vertex_at(object, float(c), std::sin(0.1f * float(c * r)), float(r));
            const float n[3] = {std::cos(0.3f * float(c)), 2.0f + float(r % 7), std::sin(0.2f * float(r))};
            const float t[2] = {0.01f * float(c) + 0.001f * float(r % 13), 0.02f * float(r) - 0.003f * float(c % 5)};
            object3d_set_vertex_normal(object, v, n);
            object3d_set_vertex_texture_coords(object, v, t);
        }
    const int32_t surfaces[2] = {add_surface(object, 0), add_surface(object, 0)};
    const int32_t count = columns * rows;
    for (int32_t r = 0; r + 1 < rows; r++)
        for (int32_t c = 0; c + 1 < columns; c++) {
            const int32_t a = r * columns + c, b = a + 1, d = a + columns, e = d + 1;
            const int32_t s = surfaces[(r / 16) % 2];
            add_triangle(object, s, a, d, e);
            if (c % 97 == 0)
                add_triangle(object, s, a, int32_t((int64_t(a) * 7919 + 12345) % count), b); // far across the list
            else if (c % 89 == 0)
                add_triangle(object, s, a, e, a); // one vertex twice
            else
                add_triangle(object, s, a, e, b);
        }
}

// The threads a large object is prepared on, each summing the tangents of
// the vertices of a share, give exactly what one thread gives.
TEST_F(Processing, ProcOnManyProcessorsGivesTheOneProcessorResultBitForBit)
{
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    if (CPU_COUNT(&all) < 2)
        GTEST_SKIP() << "one processor only";
    add_wavy_sheet(object, 640, 480);
    t_object3d *copy = copy_mesh(object);
    const cpu_set_t one = first_processors(all, 1);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    object3d_proc(object);
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    object3d_proc(copy);
    EXPECT_TRUE(snapshot(copy) == snapshot(object));
    object3d_free(copy);
}

TEST_F(Processing, CalculatedNormalsSumTheUnitNormalsOfTheTrianglesPerVertex)
{
    int32_t s = add_surface(object, 0);
    // The shared edge runs from (0, 0, 0) to (0, 1, 0). The first triangle
    // lies in z = 0 facing -z, the second in x = 0 facing -x; each is twice
    // the size of a unit triangle, which must not weigh in.
    add_vertex_at(object, 0, 0, 0);
    add_vertex_at(object, 0, 1, 0);
    add_vertex_at(object, 2, 0, 0);
    add_vertex_at(object, 0, 0, 1);
    add_vertex_at(object, 9, 9, 9); // used by no polygon
    add_triangle(object, s, 0, 1, 2);
    add_triangle(object, s, 0, 3, 1);
    add_segment(object, s, 2, 4); // lines add nothing
    set_normal(4, 1, 1, 1);       // replaced, not added to
    object3d_calculate_normals(object);
    EXPECT_EQ(normal(0), (Vec{-1, 0, -1}));
    EXPECT_EQ(normal(1), (Vec{-1, 0, -1}));
    EXPECT_EQ(normal(2), (Vec{0, 0, -1}));
    EXPECT_EQ(normal(3), (Vec{-1, 0, 0}));
    EXPECT_EQ(normal(4), (Vec{0, 0, 0}));
}

TEST_F(Processing, MiniDropsEmptySurfacesAndUnusedMaterials)
{
    for (const char *name : {"M0", "M1", "M2", "M3"})
        add_material(object, name);
    int32_t a = add_surface(object, 1);
    add_triangle(object, a, 0, 0, 0);
    add_surface(object, 0); // empty: goes, and with it the only use of M0
    int32_t b = add_surface(object, 2);
    add_segment(object, b, 0, 0); // only lines: stays
    add_surface(object, 3);
    object3d_mini(object);
    ASSERT_EQ(object->materials.items_count, 2u);
    EXPECT_STREQ(object3d_get_material_name(object, 0), "M1");
    EXPECT_STREQ(object3d_get_material_name(object, 1), "M2");
    EXPECT_EQ(surface_materials(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(surface_at(object, 1)->lines.items_count, 1u);
}

TEST_F(Processing, SurfacesAreOrderedByDiffuseAlphaLargestFirstByExchanges)
{
    add_vertex_at(object, 0, 0, 0);
    // P, Q, R with alphas 0.5, 0.5, 1 come out R, Q, P: not a stable order.
    add_surfaces_with_alphas({0.5f, 0.5f, 1.0f});
    object3d_proc(object);
    EXPECT_EQ(surface_materials(), (std::vector<int32_t>{2, 1, 0}));
}

TEST_F(Processing, EqualAlphasAfterTheFirstKeepTheirPlaces)
{
    add_vertex_at(object, 0, 0, 0);
    add_surfaces_with_alphas({1.0f, 0.5f, 1.0f});
    object3d_proc(object);
    EXPECT_EQ(surface_materials(), (std::vector<int32_t>{0, 2, 1}));
}

TEST_F(Processing, ASurfaceWithoutAMaterialKeepsItsPlaceInTheOrder)
{
    add_vertex_at(object, 0, 0, 0);
    add_surfaces_with_alphas({0.5f, 0.25f});
    add_surface(object, 7); // names no material
    add_surfaces_with_alphas({1.0f});
    object3d_proc(object);
    EXPECT_EQ(surface_materials(), (std::vector<int32_t>{2, 0, 7, 1}));
}
