// Vertex normals, the clean-up of empty surfaces and unused materials,
// tangents and the opaque-first order of surfaces.
#include "mathext.h"
#include "object3d.h"
#include "object3d_test.h"
#include "processors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <random>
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

// object3d_proc's normals and tangents step by step with the exported vector
// functions, one vertex and one polygon at a time: what the processing
// computed before it took several vertices at once.
void plain_proc(t_object3d *object)
{
    auto *vertices = static_cast<t_object3d_vertex *>(object->vertices.buffer);
    const uint64_t vertex_count = object->vertices.items_count;
    for (uint64_t i = 0; i < vertex_count; i++) {
        vector3_normalize_fv(vertices[i].normal_vector);
        vector3_set_f(vertices[i].tangent_vector, 0, 0, 0);
    }
    for (int32_t s = 0; s < int32_t(object->surfaces.items_count); s++) {
        const t_mem_buffer &polygons = surface_at(object, s)->polygons;
        for (uint64_t p = 0; p < polygons.items_count; p++) {
            const uint32_t *corners = static_cast<const t_object3d_polygon *>(polygons.buffer)[p].vertex_indices;
            const t_object3d_vertex &a = vertices[corners[0]], &b = vertices[corners[1]], &c = vertices[corners[2]];
            float e1[3], e2[3], u[3];
            vector3_sub_fv(b.coords, a.coords, e1);
            vector3_sub_fv(c.coords, a.coords, e2);
            const float d1 = b.texture_coords[1] - a.texture_coords[1];
            const float d2 = c.texture_coords[1] - a.texture_coords[1];
            for (int k = 0; k < 3; k++)
                u[k] = d2 * e1[k] - d1 * e2[k];
            // Unit length in double precision, without the vector tolerance.
            const double x = u[0], y = u[1], z = u[2], length = std::sqrt(x * x + y * y + z * z);
            for (int k = 0; k < 3; k++)
                u[k] = length > 0 ? float(u[k] / length) : 0.0f;
            for (int k = 0; k < 3; k++)
                vector3_add_fv(vertices[corners[k]].tangent_vector, u, vertices[corners[k]].tangent_vector);
        }
    }
    for (uint64_t i = 0; i < vertex_count; i++) {
        float w[3];
        vector3_vector_product_fv(vertices[i].normal_vector, vertices[i].tangent_vector, w);
        vector3_vector_product_fv(w, vertices[i].normal_vector, vertices[i].tangent_vector);
        vector3_normalize_fv(vertices[i].tangent_vector);
    }
}

// Models of random triangles for the comparison with plain_proc.
struct RandomModel {
    const char *name;
    int32_t vertices, polygons;
    int32_t window;        // a polygon's corners lie within this many vertices (0: anywhere)
    bool texture_coords;   // false: all (0, 0), as for a model without "vt"
    int special_per_mille; // components that are 0, -0, tiny, at the tolerance, infinite or NaN
};

// A component of magnitude 1e-6 to 1e6, or now and then one of the values
// where the normalisations decide (the tolerance, zeros of either sign,
// subnormals, infinities, NaN).
float random_component(std::mt19937 &rng, int special_per_mille)
{
    static const float kSpecial[] = {0.0f,   -0.0f,   1e-4f,    -1e-4f,    9.9999e-5f, 1.00001e-4f,
                                     1e-40f, -1e-40f, INFINITY, -INFINITY, NAN,        1e30f};
    if (int(rng() % 1000) < special_per_mille)
        return kSpecial[rng() % std::size(kSpecial)];
    std::uniform_real_distribution<float> unit(-1, 1), exponent(-6, 6);
    return unit(rng) * std::pow(10.0f, exponent(rng));
}

void add_random_model(t_object3d *object, const RandomModel &model, std::mt19937 &rng)
{
    for (int32_t v = 0; v < model.vertices; v++) {
        t_object3d_vertex *vertex = vertex_at(object, object3d_add_vertex(object));
        for (int k = 0; k < 3; k++) {
            vertex->coords[k] = random_component(rng, model.special_per_mille);
            vertex->normal_vector[k] = random_component(rng, model.special_per_mille);
            vertex->tangent_vector[k] = random_component(rng, model.special_per_mille); // replaced
        }
        for (int k = 0; k < 2 && model.texture_coords; k++)
            vertex->texture_coords[k] = random_component(rng, model.special_per_mille);
        if (v > 0 && rng() % 50 == 0) // the position of the one before: degenerate triangles
            std::copy(std::begin(vertex[-1].coords), std::end(vertex[-1].coords), vertex->coords);
    }
    const int32_t surfaces[3] = {add_surface(object, 0), add_surface(object, 0), add_surface(object, 0)};
    for (int32_t p = 0; p < model.polygons; p++) {
        const int32_t base = int32_t(int64_t(p) * model.vertices / model.polygons);
        int32_t corners[3];
        for (int32_t &corner : corners)
            corner = model.window == 0 ? int32_t(rng() % uint32_t(model.vertices))
                                       : std::min(model.vertices - 1, base + int32_t(rng() % uint32_t(model.window)));
        if (rng() % 20 == 0)
            corners[2] = corners[rng() % 2]; // one vertex twice
        add_triangle(object, surfaces[(p / 1000) % 3], corners[0], corners[1], corners[2]);
    }
}

// How many floats of the two objects' vertices differ in their bits. Two
// NaNs count as the same: which of two NaN operands an operation passes on
// (and so the sign of the NaN) follows the operand order the compiler picks
// for additions and multiplications, in the library as in this test.
uint64_t differing_floats(const t_object3d *a, const t_object3d *b)
{
    const auto *x = static_cast<const float *>(a->vertices.buffer), *y = static_cast<const float *>(b->vertices.buffer);
    uint64_t differing = 0;
    for (uint64_t i = 0; i < a->vertices.items_count * sizeof(t_object3d_vertex) / sizeof(float); i++)
        differing += std::memcmp(&x[i], &y[i], sizeof(float)) != 0 && !(std::isnan(x[i]) && std::isnan(y[i]));
    return differing;
}

// The processing takes several vertices and polygon components at a time,
// on several threads for a large object: every float of every vertex comes
// out as the plain step-by-step computation gives it, at any scale and for
// degenerate, zero, infinite and NaN input.
TEST_F(Processing, ProcGivesThePlainComputationBitForBit)
{
    const RandomModel kModels[] = {
        {"one triangle", 3, 1, 3, true, 0},
        {"small, shared vertices", 7, 40, 0, true, 50},
        {"no texture coordinates", 1000, 2000, 30, false, 20},
        {"ordered, several threads", 200000, 400000, 24, true, 5},
        {"faces anywhere", 100000, 200000, 0, true, 5},
        {"special values", 5003, 10000, 16, true, 300},
    };
    std::mt19937 rng(1234);
    for (const RandomModel &model : kModels) {
        t_object3d *processed = object3d_create();
        add_random_model(processed, model, rng);
        t_object3d *plain = copy_mesh(processed);
        object3d_proc(processed);
        plain_proc(plain);
        EXPECT_EQ(differing_floats(processed, plain), 0u) << model.name;
        object3d_free(processed);
        object3d_free(plain);
    }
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
