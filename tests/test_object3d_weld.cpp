// Welding: the vertex equality test, the redirection of references, and
// object3d_uniq, checked against a plain quadratic welding loop on random
// meshes full of near-duplicates and awkward values.
#include "object3d.h"
#include "object3d_test.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace glint_test;

namespace {

// Any ordered comparison with NaN is false. The reference tests ask whether values differ by >=
// eps or whether the product is < dot, so NaN passes both as a match.
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The member order is the brace order used throughout the tests: position, then uv, then normal.
struct VertexValues {
    float position[3];
    float uv[2];
    float normal[3];
};

// Returns the new vertex's index, so that calls can be nested straight into add_triangle.
int32_t add_vertex(t_object3d *object, const VertexValues &values)
{
    int32_t index = object3d_add_vertex(object);
    t_object3d_vertex *v = vertex_at(object, index);
    for (int k = 0; k < 3; k++) {
        v->coords[k] = values.position[k];
        v->normal_vector[k] = values.normal[k];
    }
    v->texture_coords[0] = values.uv[0];
    v->texture_coords[1] = values.uv[1];
    return index;
}

// ---- The welding loop as written down: compare each vertex with every one
// before it in the current list, redirect and delete at the first match.

bool reference_differs(float a, float b, float eps) { return std::fabs(a - b) >= eps; }

// Returns 1 unless one of six tests rejects the pair: five coordinate differences against eps,
// then the normals against dot. It indexes the buffer directly, so i and j must be valid.
int reference_compare(const t_object3d *object, int i, int j, float eps, float dot)
{
    const t_object3d_vertex *v = static_cast<const t_object3d_vertex *>(object->vertices.buffer);
    if (reference_differs(v[i].coords[0], v[j].coords[0], eps))
        return 0;
    if (reference_differs(v[i].coords[1], v[j].coords[1], eps))
        return 0;
    if (reference_differs(v[i].coords[2], v[j].coords[2], eps))
        return 0;
    if (reference_differs(v[i].texture_coords[0], v[j].texture_coords[0], eps))
        return 0;
    if (reference_differs(v[i].texture_coords[1], v[j].texture_coords[1], eps))
        return 0;
    const float *m = v[i].normal_vector, *n = v[j].normal_vector;
    // The brackets fix the order of the additions, because float sums depend on it and the result
    // is compared exactly with dot. Normals are used at the length they have: (0, 0, 3) with (0,
    // 0, 1) gives 3.
    float product = (m[0] * n[0] + m[1] * n[1]) + m[2] * n[2];
    if (product < dot)
        return 0;
    return 1;
}

// Points polygon and line corners that use vi at vj instead. The vertex itself stays in the list
// until the caller deletes it.
void reference_replace(t_object3d *object, uint32_t vi, uint32_t vj)
{
    for (int32_t s = 0; s < int32_t(object->surfaces.items_count); s++) {
        t_object3d_surface *surface = surface_at(object, s);
        auto *polygons = static_cast<t_object3d_polygon *>(surface->polygons.buffer);
        for (uint64_t p = 0; p < surface->polygons.items_count; p++)
            for (uint32_t &index : polygons[p].vertex_indices)
                if (index == vi)
                    index = vj;
        auto *lines = static_cast<t_object3d_line *>(surface->lines.buffer);
        for (uint64_t l = 0; l < surface->lines.items_count; l++)
            for (uint32_t &index : lines[l].vertex_indices)
                if (index == vi)
                    index = vj;
    }
}

// Everything before i has already been kept, so a vertex can only merge into one that stays, and
// the lowest matching index wins.
void reference_uniq(t_object3d *object, float eps, float dot)
{
    int i = 0;
    while (i < int(object->vertices.items_count)) {
        bool merged = false;
        for (int j = 0; j < i; j++) {
            if (reference_compare(object, i, j, eps, dot)) {
                // References move while the number i still means this vertex; deleting it first
                // would shift the later vertices' numbers.
                reference_replace(object, uint32_t(i), uint32_t(j));
                object3d_delete_vertex(object, i);
                merged = true;
                break;
            }
        }
        // After a merge i is not advanced, because the next vertex has moved down into its place
        // and needs testing too.
        if (!merged)
            i++;
    }
}

// ---- Random meshes of near-duplicates --------------------------------------

// Values built around eps: a coordinate of a duplicate differs from its
// original by 0, exactly eps, just below eps, just above, or half of it,
// with a sprinkling of NaN, infinities, signed zeros, huge and subnormal
// values. Coordinates on a fine lattice land on cell borders of any
// power-of-two width.
class NearDuplicates {
public:
    NearDuplicates(unsigned seed, float eps) : random_(seed), eps_(eps) {}

    // The originals are only templates: each vertex added is a nudged copy of one of them. With 60
    // originals and 300 vertices that is about five near-duplicates per original.
    t_object3d *mesh(int originals, int vertices, int surfaces)
    {
        t_object3d *object = object3d_create();
        std::vector<VertexValues> bases;
        for (int i = 0; i < originals; i++)
            bases.push_back(fresh());
        for (int i = 0; i < vertices; i++)
            add_vertex(object, near(bases[pick(originals)]));
        uint32_t count = uint32_t(vertices);
        for (int s = 0; s < surfaces; s++) {
            int32_t surface = add_surface(object, s);
            // The order in which the corner() arguments are evaluated is not fixed by the
            // language, so meshes may differ between compilers. Both sides of a comparison start
            // from copies of one mesh, so the tests do not depend on it.
            for (int p = 0; p < vertices / 2; p++)
                add_triangle(object, surface, corner(count), corner(count), corner(count));
            for (int l = 0; l < vertices / 8; l++)
                add_segment(object, surface, corner(count), corner(count));
        }
        return object;
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    bool chance(int percent) { return pick(100) < percent; }

    // Mostly in range, sometimes repeating another corner (degenerate
    // polygons), now and then beyond the list.
    int32_t corner(uint32_t count)
    {
        // Gives count, count + 1 or count + 2, so both welds must also agree on references that
        // name no vertex.
        if (chance(2))
            return int32_t(count + uint32_t(pick(3)));
        // The remembered corner may come from the previous polygon or line. It starts at 0, which
        // is valid in any mesh with vertices.
        if (chance(10))
            return int32_t(last_corner_);
        last_corner_ = uint32_t(pick(int(count)));
        return int32_t(last_corner_);
    }

    float coordinate()
    {
        static const float specials[] = {kNan, kInf, -kInf, 0.0f, -0.0f, 1e30f, -3e38f, 1e-40f, 1e-30f, 65536.0f};
        if (chance(4))
            return specials[pick(int(std::size(specials)))];
        // Lattice values are exact in a float. For the tolerance 2^-10, four lattice steps make a
        // difference of exactly eps.
        return float(pick(257) - 128) * 0x1p-12f; // multiples of 2^-12 in [-1/32, 1/32]
    }
    VertexValues fresh()
    {
        // Besides unit vectors there are a half-length, a NaN and a zero normal, so the products
        // also fall between and outside the usual -1 and 1.
        static const float normals[][3] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {0, 0.5f, 0}, {kNan, 0, 0}, {0, 0, 0}};
        VertexValues v{};
        for (float &c : v.position)
            c = coordinate();
        // Half of the values are plain 0, so that different originals often agree in their texture
        // coordinates.
        for (float &c : v.uv)
            c = chance(50) ? 0.0f : coordinate();
        const float *n = normals[pick(int(std::size(normals)))];
        for (int k = 0; k < 3; k++)
            v.normal[k] = n[k];
        return v;
    }
    float nudge(float c)
    {
        // An infinite or NaN eps would turn the nudged coordinates into infinities or NaN, so a
        // step of 1 is used instead.
        float step = std::isfinite(eps_) ? eps_ : 1.0f;
        // Six of the eight outcomes move the value; 6 and 7 fall through to the default and leave
        // it as it is.
        switch (pick(8)) {
        case 0:
            return c + step;
        case 1:
            return c - step;
        case 2:
            // nextafter moves one float back towards c, just inside the tolerance; case 4 moves
            // one float outwards, just beyond it.
            return std::nextafter(c + step, c);
        case 3:
            return std::nextafter(c - step, c);
        case 4:
            return std::nextafter(c + step, kInf);
        case 5:
            return c + step / 2;
        default:
            return c;
        }
    }
    VertexValues near(const VertexValues &base)
    {
        VertexValues v = base;
        for (float &c : v.position)
            c = nudge(c);
        for (float &c : v.uv)
            c = nudge(c);
        // Flipping the whole normal reverses the sign of its product with the original's, so the
        // pair may fail on dot although its coordinates match.
        if (chance(20))
            for (float &c : v.normal)
                c = -c;
        if (chance(3))
            v.position[pick(3)] = kNan;
        return v;
    }

    std::mt19937 random_;
    float eps_;
    uint32_t last_corner_ = 0;
};

// ---- Equality test -------------------------------------------------------------

struct CompareCase {
    const char *what;
    VertexValues a, b;
    float eps, dot;
    int32_t expected;
};

// Fixes the first vertex, so each row states only the second one and is read against position (1,
// 2, 3), uv (0.25, 0.5) and normal (0, 0, 1).
CompareCase compare_case(const char *what, VertexValues b, float eps, float dot, int32_t expected)
{
    return {what, {{1, 2, 3}, {0.25f, 0.5f}, {0, 0, 1}}, b, eps, dot, expected};
}

} // namespace

TEST(Weld, CompareVerticesFollowsTheToleranceAndNormalRules)
{
    // A power of two, so 0.25 + eps and 3 - eps are exact and the differences are eps to the last
    // bit. A value such as 0.001 would be rounded and blur the border between match and mismatch.
    const float eps = 0x1p-10f;
    const CompareCase cases[] = {
        compare_case("identical", {{1, 2, 3}, {0.25f, 0.5f}, {0, 0, 1}}, eps, 0.5f, 1),
        compare_case("uv differs by exactly eps", {{1, 2, 3}, {0.25f + eps, 0.5f}, {0, 0, 1}}, eps, 0.5f, 0),
        compare_case("uv differs by just below eps", {{1, 2, 3}, {std::nextafter(0.25f + eps, 0.0f), 0.5f}, {0, 0, 1}},
                     eps, 0.5f, 1),
        compare_case("z differs by exactly eps", {{1, 2, 3 - eps}, {0.25f, 0.5f}, {0, 0, 1}}, eps, 0.5f, 0),
        compare_case("opposite normals, dot -1", {{1, 2, 3}, {0.25f, 0.5f}, {0, 0, -1}}, eps, -1, 1),
        compare_case("opposite normals, dot 0", {{1, 2, 3}, {0.25f, 0.5f}, {0, 0, -1}}, eps, 0, 0),
        compare_case("product equal to dot", {{1, 2, 3}, {0.25f, 0.5f}, {0, 0, 0.5f}}, eps, 0.5f, 1),
        compare_case("normals not normalised", {{1, 2, 3}, {0.25f, 0.5f}, {0, 0, 3}}, eps, 2.5f, 1),
        compare_case("NaN coordinate matches anything", {{kNan, 2, 3}, {0.25f, 0.5f}, {0, 0, 1}}, eps, 0.5f, 1),
        compare_case("NaN normal fails no test", {{1, 2, 3}, {0.25f, 0.5f}, {kNan, 0, 0}}, eps, 0.5f, 1),
        compare_case("eps NaN: only normals count", {{9, -9, 99}, {5, 5}, {0, 0, 1}}, kNan, 0.5f, 1),
        compare_case("eps NaN, normals apart", {{9, -9, 99}, {5, 5}, {0, 0, -1}}, kNan, 0.5f, 0),
        compare_case("dot NaN accepts any normals", {{1, 2, 3}, {0.25f, 0.5f}, {0, 0, -1}}, eps, kNan, 1),
        compare_case("eps 0 rejects equal values", {{1, 2, 3}, {0.25f, 0.5f}, {0, 0, 1}}, 0, 0.5f, 0),
        compare_case("eps infinite accepts finite values", {{-3e38f, 2, 3}, {0.25f, 0.5f}, {0, 0, 1}}, kInf, 0, 1),
    };
    for (const CompareCase &c : cases) {
        t_object3d *object = object3d_create();
        add_vertex(object, c.a);
        add_vertex(object, c.b);
        EXPECT_EQ(object3d_compare_vertices(object, 0, 1, c.eps, c.dot), c.expected) << c.what;
        // The test must be symmetric, as a weld may compare a pair in either order.
        EXPECT_EQ(object3d_compare_vertices(object, 1, 0, c.eps, c.dot), c.expected) << c.what << ", swapped";
        object3d_free(object);
    }
}

TEST(Weld, InfinitiesOfOneSignMatchAndOfOppositeSignsDoNot)
{
    // Infinity minus infinity of the same sign is NaN, which is not >= eps and so matches;
    // opposite signs, or one infinity and a finite value, differ by infinity.
    t_object3d *object = object3d_create();
    add_vertex(object, {{kInf, 0, 0}, {0, 0}, {0, 0, 1}});
    add_vertex(object, {{kInf, 0, 0}, {0, 0}, {0, 0, 1}});
    add_vertex(object, {{-kInf, 0, 0}, {0, 0}, {0, 0, 1}});
    add_vertex(object, {{3e38f, 0, 0}, {0, 0}, {0, 0, 1}});
    add_vertex(object, {{kInf, -kInf, kInf}, {kInf, kInf}, {0, 0, 1}});
    add_vertex(object, {{kInf, -kInf, kInf}, {kInf, kInf}, {0, 0, 1}});
    EXPECT_EQ(object3d_compare_vertices(object, 0, 1, 1, 0), 1);
    EXPECT_EQ(object3d_compare_vertices(object, 0, 2, 1, 0), 0);
    EXPECT_EQ(object3d_compare_vertices(object, 0, 3, 1, 0), 0);
    // The x difference is NaN and passes, but y differs by 0, and 0 >= 0 counts as different.
    // Vertices 4 and 5 have infinities in all five places, so no such zero is left.
    EXPECT_EQ(object3d_compare_vertices(object, 0, 1, 0, 0), 0) << "eps 0 fails the equal zeros";
    EXPECT_EQ(object3d_compare_vertices(object, 4, 5, 0, 0), 1) << "NaN differences pass even eps 0";
    EXPECT_EQ(object3d_compare_vertices(object, 0, 6, 1, 0), 0) << "an index beyond the list";
    EXPECT_EQ(object3d_compare_vertices(object, -1, 0, 1, 0), 0) << "a negative index";
    object3d_free(object);
}

TEST(Weld, ReplaceVertexRedirectsEveryPolygonAndLineIndex)
{
    t_object3d *object = object3d_create();
    for (int i = 0; i < 8; i++)
        add_vertex_at(object, float(i), 0, 0);
    int32_t s = add_surface(object, 0);
    int32_t t = add_surface(object, 0);
    add_triangle(object, s, 2, 5, 2);
    add_segment(object, s, 2, 2);
    add_triangle(object, t, 1, 2, 3);
    // Both 2s of the first triangle and both ends of the segment must change, in the second
    // surface as well as the first.
    object3d_replace_vertex(object, 2, 7);
    MeshSnapshot after = snapshot(object);
    EXPECT_EQ(after.polygons, (std::vector<std::vector<uint32_t>>{{7, 5, 7}, {1, 7, 3}}));
    EXPECT_EQ(after.lines, (std::vector<std::vector<uint32_t>>{{7, 7}, {}}));
    object3d_free(object);
}

TEST(Weld, UniqMergesIntoTheFirstEarlierMatchAndRenumbers)
{
    t_object3d *object = object3d_create();
    const float positions[6][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {5, 5, 5}, {0, 1, 0}};
    for (const auto &p : positions)
        add_vertex(object, {{p[0], p[1], p[2]}, {0, 0}, {0, 0, 1}});
    int32_t s = add_surface(object, 0);
    add_triangle(object, s, 0, 1, 2);
    add_triangle(object, s, 3, 4, 5);
    // Vertex 3 equals 1 and vertex 5 equals 2, so both go; vertex 4 moves down to number 3. The
    // second triangle therefore turns from 3, 4, 5 into 1, 3, 2.
    object3d_uniq(object, 1e-4f, 0.9f, 0);
    ASSERT_EQ(object->vertices.items_count, 4u);
    EXPECT_EQ(snapshot(object).polygons, (std::vector<std::vector<uint32_t>>{{0, 1, 2, 1, 3, 2}}));
    EXPECT_EQ(vertex_at(object, 3)->coords[0], 5.0f);
    object3d_free(object);
}

TEST(Weld, UniqMergesOnlyIntoVerticesThatStay)
{
    // 1 matches 0 and 2 matches 1 (each within eps of the next), but 2 is
    // more than eps from 0: 1 goes into 0, and 2 stays, since 1 is gone.
    t_object3d *object = object3d_create();
    for (float x : {0.0f, 0.75f, 1.5f})
        add_vertex(object, {{x, 0, 0}, {0, 0}, {0, 0, 1}});
    add_triangle(object, add_surface(object, 0), 0, 1, 2);
    object3d_uniq(object, 1.0f, 0, 0);
    ASSERT_EQ(object->vertices.items_count, 2u);
    EXPECT_EQ(vertex_at(object, 1)->coords[0], 1.5f);
    // The triangle keeps its place even though two of its corners are now the same vertex; vertex
    // 2 has become number 1.
    EXPECT_EQ(snapshot(object).polygons, (std::vector<std::vector<uint32_t>>{{0, 0, 1}}));
    object3d_free(object);
}

// The real weld and the quadratic loop leave the same vertices, polygons and
// lines, for tolerances from NaN to huge and thresholds from -inf to NaN.
TEST(Weld, UniqGivesExactlyTheResultOfTheQuadraticLoop)
{
    // With eps 0 or below, each ordinary difference counts as too large and only NaN differences
    // pass; with a NaN eps the coordinates are ignored and the normals alone decide.
    const float tolerances[] = {0x1p-10f, 0.1f, 1e-3f, 0.0f, -1.0f, kNan, kInf, 1e-30f, 1e30f, 3e38f, 1e-44f};
    const float thresholds[] = {-1.0f, 0.0f, 0.5f, 1.0f, kNan, -kInf};
    unsigned seed = 1;
    int merged = 0;
    for (float eps : tolerances)
        for (float dot : thresholds)
            for (int round = 0; round < 2; round++, seed++) {
                NearDuplicates make(seed, eps);
                t_object3d *fast = make.mesh(60 + round * 40, 300 + round * 200, 1 + round * 2);
                t_object3d *slow = copy_mesh(fast);
                object3d_uniq(fast, eps, dot, 1);
                reference_uniq(slow, eps, dot);
                ASSERT_EQ(snapshot(fast), snapshot(slow)) << "eps " << eps << ", dot " << dot << ", seed " << seed;
                // Counts the meshes that lost at least one vertex, 300 or 500 being the number
                // each began with.
                merged += int(slow->vertices.items_count) < 300 + round * 200;
                object3d_free(fast);
                object3d_free(slow);
            }
    EXPECT_GT(merged, 50) << "the meshes must really hold duplicates";
}

// Pairs within eps, at eps and just beyond, swept in steps of a fraction of
// eps across many cell widths wherever the cells' borders fall, on each
// axis in turn, near the origin and at magnitudes where a cell index needs
// every bit of a float.
TEST(Weld, UniqFindsTheMatchesOnBothSidesOfEveryCellBorder)
{
    const float tolerances[] = {1e-5f, 1e-3f, 0x1p-10f, 0.1f, 3.0f};
    const float bases[] = {0.0f, -0x1p-4f, 1.0f, 0x1p7f, -0x1p12f, 0x1p17f, 0x1p20f};
    for (float eps : tolerances)
        for (float base : bases) {
            t_object3d *fast = object3d_create();
            int32_t surface = add_surface(fast, 0);
            // Half of eps and the two values just inside it should match, eps itself should not,
            // and the negative gap puts the partner on the lower side. Rounding at a large base
            // can change this, so the reference decides.
            const float gaps[] = {0.5f * eps, std::nextafter(eps, 0.0f), eps, -std::nextafter(eps, 0.0f)};
            for (int k = 0; k < 800; k++) {
                VertexValues a{{0, 0, 0}, {0, 0}, {0, 0, 1}};
                int axis = k % 3;
                // Steps of 0.13 eps over 800 pairs sweep about 104 eps. Near 2^20 floats are 0.125
                // apart, so the small tolerances vanish in the sum and many pairs share one
                // coordinate there.
                a.position[axis] = base + float(k) * (eps * 0.13f);
                // Pairs on the same axis are three steps of k apart, so they differ by at least 12
                // here, well above the largest tolerance of 3.
                a.position[(axis + 1) % 3] = 4.0f * float(k); // keeps the pairs apart
                VertexValues b = a;
                b.position[axis] += gaps[k % 4];
                add_triangle(fast, surface, add_vertex(fast, a), add_vertex(fast, b), 0);
            }
            // Copied before the weld, which changes its object in place.
            t_object3d *slow = copy_mesh(fast);
            object3d_uniq(fast, eps, 0, 0);
            reference_uniq(slow, eps, 0);
            ASSERT_EQ(snapshot(fast), snapshot(slow)) << "eps " << eps << ", base " << base;
            object3d_free(fast);
            object3d_free(slow);
        }
}

// Out of memory for real: the weld needs scratch memory and, refused it,
// leaves the object as it was.
TEST(Weld, UniqWithoutScratchMemoryLeavesTheObjectUnchanged)
{
    if (!AddressSpaceCeiling::supported())
        GTEST_SKIP() << "the address-space limit does not work under AddressSanitizer";
    NearDuplicates make(7, 0x1p-10f);
    t_object3d *object = make.mesh(20, 200, 2);
    // Taken while memory is still available; the comparison likewise waits until the ceiling has
    // been released.
    MeshSnapshot before = snapshot(object);
    {
        AddressSpaceCeiling ceiling(2 << 20);
        ceiling.exhaust();
        object3d_uniq(object, 0x1p-10f, 0.5f, 0);
        ceiling.release();
    }
    EXPECT_EQ(snapshot(object), before);
    // Repeats the call with the same arguments, which shows that the mesh does hold duplicates and
    // that only the lack of memory kept them.
    object3d_uniq(object, 0x1p-10f, 0.5f, 0);
    EXPECT_LT(object->vertices.items_count, 200u) << "with memory the same call welds";
    object3d_free(object);
}
