// Point in polygon, interpolation, face normals and the ray-triangle pick.
#include "mathext.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using ::testing::ElementsAre;
using ::testing::FloatEq;

namespace {

// Lets gmock's ElementsAre and EXPECT_EQ handle a vector3 as one list, so a failure prints all
// three components and not just the first that differs.
std::vector<float> as_vector(const vector3 &v) { return {v.x, v.y, v.z}; }

const point2 kSquare[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
// The corners of kSquare in the opposite order. Both lists leave out the closing edge from the
// last vertex back to the first.
const point2 kSquareClockwise[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};

// The count is kept apart from the vertex pointer, so that a row can pass 0 or a negative count
// along with a valid array. The pointers are borrowed: the arrays must outlive the table.
struct PolygonCase {
    const char *name;
    const point2 *vertices;
    int32_t count;
    point2 point;
    int8_t inside;
};

// The expected values fit a half-plane test per edge, where a point must have a cross product of
// zero or more with every edge. For (0.5, -0.001) and the edge (0,0)-(1,0) it is 1 * -0.001, so
// the point is out. A clockwise list turns the signs round and rejects even the centre, and with
// no edges nothing can reject the point.
TEST(MathextQueries, PointInConvexPolygonCountsTheBoundaryAsInside)
{
    // The hypotenuse is the line x + y = 4: (2, 2) lies exactly on it and counts as inside, while
    // (2, 2.01) is 0.01 past it.
    const point2 triangle[] = {{0, 0}, {4, 0}, {0, 4}};
    const PolygonCase cases[] = {
        {"centre", kSquare, 4, {0.5f, 0.5f}, 1},
        {"right of the square", kSquare, 4, {1.5f, 0.5f}, 0},
        {"below the square", kSquare, 4, {0.5f, -0.001f}, 0},
        {"on an edge", kSquare, 4, {1, 0.5f}, 1},
        {"on a corner", kSquare, 4, {0, 0}, 1},
        {"clockwise list rejects the centre", kSquareClockwise, 4, {0.5f, 0.5f}, 0},
        {"inside the triangle", triangle, 3, {1, 1}, 1},
        {"on the hypotenuse", triangle, 3, {2, 2}, 1},
        {"past the hypotenuse", triangle, 3, {2, 2.01f}, 0},
        {"no vertices accept everything", kSquare, 0, {9, 9}, 1},
        {"a negative count accepts everything", kSquare, -3, {9, 9}, 1},
    };
    for (const PolygonCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_point_inside_polygon2(c.vertices, c.count, &c.point), c.inside);
    }
}

TEST(MathextQueries, InterpolationFollowsTheLineBeyondItsEnds)
{
    EXPECT_EQ(get_interpolated_value(0, 10, 10, 20, 5), 15.0f);
    EXPECT_EQ(get_interpolated_value(0, 10, 10, 20, 20), 30.0f);
    EXPECT_EQ(get_interpolated_value(0, 10, 10, 20, -10), 0.0f);
    // This row fixes the argument order as x0, y0, x1, y1, x. From (2, 8) to (4, 4) the slope is
    // -2, so x = 3 gives 6; the first row would give 15 even if the arguments were read as two
    // ranges.
    EXPECT_EQ(get_interpolated_value(2, 8, 4, 4, 3), 6.0f);
    // Both points have x = 1, so the division is by zero: 5 / 0 away from the line is infinite,
    // and at x = 1 itself the result is NaN. Neither case is turned into a finite value.
    EXPECT_TRUE(std::isinf(get_interpolated_value(1, 0, 1, 5, 2)));
    EXPECT_TRUE(std::isnan(get_interpolated_value(1, 0, 1, 5, 1)));
}

struct NormalCase {
    const char *name;
    point3 p1, p2, p3;
    vector3 normal;
};

// The normal has the direction of (p2 - p1) x (p3 - p1), so swapping two corners flips it. In the
// tilted row (3,0,0) x (0,3,4) = (0,-12,9), whose length is 15, which gives (0, -0.8, 0.6).
// Corners that span no area give zero, not NaN.
TEST(MathextQueries, FaceNormalPointsTowardsTheCounterClockwiseViewer)
{
    const NormalCase cases[] = {
        {"counter-clockwise in the xy plane", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"clockwise", {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {"large triangle is normalised", {0, 0, 0}, {0, 50, 0}, {0, 0, 50}, {1, 0, 0}},
        {"tilted", {0, 0, 0}, {3, 0, 0}, {0, 3, 4}, {0, -0.8f, 0.6f}},
        {"collinear corners", {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 0}},
        {"coincident corners", {1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {0, 0, 0}},
    };
    for (const NormalCase &c : cases) {
        SCOPED_TRACE(c.name);
        vector3 normal;
        get_normal(&c.p1, &c.p2, &c.p3, &normal);
        EXPECT_THAT(as_vector(normal), ElementsAre(FloatEq(c.normal.x), FloatEq(c.normal.y), FloatEq(c.normal.z)));
        float array[3];
        // Passing the address of x hands the record over as three consecutive floats, which holds
        // only while the record has no padding.
        get_normal_fv(&c.p1.x, &c.p2.x, &c.p3.x, array);
        // The expected normal may differ by a few units in the last place, but the record and
        // array forms must agree with each other exactly.
        EXPECT_EQ(as_vector(normal), std::vector<float>(array, array + 3));
    }
}

// Legs of 5 mm have a cross product shorter than the vector tolerance; the
// face normal is a unit vector all the same, from micrometres to megametres,
// and zero only for corners in one line.
TEST(MathextQueries, FaceNormalIsAUnitVectorAtAnyScale)
{
    // Both legs are s long and perpendicular, so the cross product has length s * s: from 1e-12 at
    // the smallest scale to 1e12 at the largest.
    for (float s : {1e-6f, 1e-4f, 5e-3f, 1.0f, 1e3f, 1e6f}) {
        SCOPED_TRACE(s);
        // The corner lies away from the origin so that subtracting it rounds, hence the tolerance
        // of 1e-5 below. The legs are (0.6s, 0.8s, 0) and (0, 0, s), and their cross product is s
        // * s * (0.8, -0.6, 0).
        const float p1[3] = {s, -2 * s, 3 * s};
        const float p2[3] = {p1[0] + 0.6f * s, p1[1] + 0.8f * s, p1[2]};
        const float p3[3] = {p1[0], p1[1], p1[2] + s};
        float normal[3];
        get_normal_fv(p1, p2, p3, normal);
        EXPECT_NEAR(normal[0], 0.8f, 1e-5f);
        EXPECT_NEAR(normal[1], -0.6f, 1e-5f);
        EXPECT_NEAR(normal[2], 0.0f, 1e-5f);
        EXPECT_NEAR(std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]), 1.0f, 1e-6f);

        // Multiplying a float by 2 or 4 is exact at these sizes, so the three corners lie on one
        // line through the origin without any rounding error of their own.
        const float twice[3] = {2 * p1[0], 2 * p1[1], 2 * p1[2]}, four_times[3] = {4 * p1[0], 4 * p1[1], 4 * p1[2]};
        get_normal_fv(p1, twice, four_times, normal);
        EXPECT_THAT(normal, ElementsAre(0, 0, 0)) << "collinear";
        get_normal_fv(p1, p1, p3, normal);
        EXPECT_THAT(normal, ElementsAre(0, 0, 0)) << "coincident";
    }
}

// The output array is also the first corner, so the function must finish with p1 before it stores
// the first component of the normal.
TEST(MathextQueries, FaceNormalMayOverwriteACorner)
{
    float p1[3] = {0, 0, 0};
    const float p2[3] = {1, 0, 0}, p3[3] = {0, 1, 0};
    get_normal_fv(p1, p2, p3, p1);
    EXPECT_THAT(p1, ElementsAre(0, 0, 1));
}

struct PickCase {
    const char *name;
    vector3 v0, v1, v2, o, d;
    uint8_t hit;
};

// EXPECT_EQ lets the remaining rows run after a failure, and since all rows share that line, the
// trace is what tells which one failed.
void expect_picks(const std::vector<PickCase> &cases)
{
    for (const PickCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(check_if_picked_triangle(&c.v0, &c.v1, &c.v2, &c.o, &c.d), c.hit);
    }
}

TEST(MathextQueries, PickHitsTheTriangleInFrontOfTheRayFromEitherSide)
{
    // On this triangle the weights of b and c are simply x and y of the point hit. (0.2, 0.2) is
    // inside, (0.8, 0.8) sums to 1.6 and misses, and (0.5, 0.5) sums to exactly 1 and hits. The
    // first oblique ray reaches z = -5 after 5 steps at (0.25, 0.25), the second at (-0.5, 1.5).
    const vector3 a = {0, 0, -5}, b = {1, 0, -5}, c = {0, 1, -5};
    expect_picks({
        {"inside", a, b, c, {0.2f, 0.2f, 0}, {0, 0, -1}, 1},
        {"outside past the long edge", a, b, c, {0.8f, 0.8f, 0}, {0, 0, -1}, 0},
        {"outside left of v0", a, b, c, {-0.1f, 0.2f, 0}, {0, 0, -1}, 0},
        {"outside below v0", a, b, c, {0.2f, -0.1f, 0}, {0, 0, -1}, 0},
        {"on the corner v0", a, b, c, {0, 0, 0}, {0, 0, -1}, 1},
        {"on the edge v1 v2", a, b, c, {0.5f, 0.5f, 0}, {0, 0, -1}, 1},
        {"longer direction, same answer", a, b, c, {0.2f, 0.2f, 0}, {0, 0, -2}, 1},
        {"longer direction, same miss", a, b, c, {0.8f, 0.8f, 0}, {0, 0, -2}, 0},
        {"plane behind the origin", a, b, c, {0.2f, 0.2f, 0}, {0, 0, 1}, 0},
        {"hit from behind", a, b, c, {0.2f, 0.2f, -10}, {0, 0, 1}, 1},
        {"origin on the plane", a, b, c, {0.2f, 0.2f, -5}, {0, 0, -1}, 1},
        {"oblique ray", a, b, c, {-1, -1, 0}, {0.25f, 0.25f, -1}, 1},
        {"oblique ray passing beside", a, b, c, {-1, -1, 0}, {0.1f, 0.5f, -1}, 0},
    });
}

TEST(MathextQueries, PickOfTrianglesWhoseCornerMatrixIsSingular)
{
    // Planes through the coordinate origin, and a tiny triangle: the corner
    // matrix cannot be inverted, so the corners' coefficients come from v0.
    const vector3 a = {0, 0, 0}, b = {1, 0, 0}, c = {0, 1, 0};
    // With legs of 0.001 the determinant of the corner matrix is only about -5e-6, though the
    // triangle is sound. (10.0002, 10.0002) has weights 0.2 and 0.2, while (10.0008, 10.0008) has
    // 0.8 and 0.8, which sum to more than 1.
    const vector3 e = {10, 10, -5}, f = {10.001f, 10, -5}, g = {10, 10.001f, -5};
    // The corners add up to the origin, so the ray from (5, 5, 5) hits the centre. The one from
    // (7, 3, 5) arrives at (2, -2, 0), whose weights are 5/3, -1/3 and -1/3.
    const vector3 slant0 = {1, -1, 0}, slant1 = {0, 1, -1}, slant2 = {-1, 0, 1}; // plane x + y + z = 0
    expect_picks({
        {"origin plane, inside", a, b, c, {0.2f, 0.2f, 5}, {0, 0, -1}, 1},
        {"origin plane, outside", a, b, c, {0.8f, 0.8f, 5}, {0, 0, -1}, 0},
        {"origin plane, far outside", a, b, c, {-3, 7, 5}, {0, 0, -1}, 0},
        {"origin plane, on the long edge", a, b, c, {0.5f, 0.5f, 5}, {0, 0, -1}, 1},
        {"origin plane, on a corner", a, b, c, {1, 0, -2}, {0, 0, 1}, 1},
        {"origin plane, behind the ray", a, b, c, {0.2f, 0.2f, 5}, {0, 0, 1}, 0},
        {"slanted origin plane, centre", slant0, slant1, slant2, {5, 5, 5}, {-1, -1, -1}, 1},
        {"slanted origin plane, outside", slant0, slant1, slant2, {7, 3, 5}, {-1, -1, -1}, 0},
        {"tiny triangle, inside", e, f, g, {10.0002f, 10.0002f, 0}, {0, 0, -1}, 1},
        {"tiny triangle, just outside", e, f, g, {10.0008f, 10.0008f, 0}, {0, 0, -1}, 0},
        {"tiny triangle, beside", e, f, g, {9.9999f, 10.0002f, 0}, {0, 0, -1}, 0},
    });
}

// A parallel ray has a zero product with the normal, and so has every ray when the corners lie in
// one line and the normal itself is zero. NaN compares false with everything, so checks that only
// reject what is too small or too large would let it through; the last row demands a miss.
TEST(MathextQueries, PickRayParallelToThePlaneMisses)
{
    const vector3 a = {0, 0, -5}, b = {1, 0, -5}, c = {0, 1, -5};
    const vector3 line0 = {0, 0, -5}, line1 = {1, 1, -5}, line2 = {2, 2, -5};
    expect_picks({
        {"parallel, above the plane", a, b, c, {-1, 0.2f, 0}, {1, 0, 0}, 0},
        {"parallel, in the plane through the triangle", a, b, c, {-1, 0.2f, -5}, {1, 0, 0}, 0},
        {"parallel to a plane through the origin", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0.2f, 0}, {1, 0, 0}, 0},
        {"degenerate triangle", line0, line1, line2, {1, 1, 0}, {0, 0, -1}, 0},
        {"NaN origin", a, b, c, {NAN, 0.2f, 0}, {0, 0, -1}, 0},
    });
}

// The pick test exactly as the corner-matrix method describes it, for planes
// away from the origin: the library must give the same answer there.
uint8_t pick_by_corner_matrix(const vector3 &v0, const vector3 &v1, const vector3 &v2, const vector3 &o,
                              const vector3 &d)
{
    // vector3_mul scales in place, so the constant direction is copied first.
    vector3 e1, e2, n, p, along = d;
    vector3_sub(&v1, &v0, &e1);
    vector3_sub(&v2, &v0, &e2);
    vector3_vector_product(&e1, &e2, &n);
    // Solves n . (o + dist * d) = n . v0, with both signs flipped. The distance counts in lengths
    // of d, which need not be a unit vector: a plane at z = -5 seen from z = 0 along (0, 0, -1)
    // gives 5 / 1 = 5.
    const float dist =
        (vector3_scalar_product(&n, &o) - vector3_scalar_product(&v0, &n)) / -vector3_scalar_product(&n, &d);
    if (dist < 0)
        return 0;
    vector3_mul(&along, dist);
    vector3_add(&o, &along, &p);
    // Each corner is a column, so the inverse turns the point p into the weights that rebuild it
    // from v0, v1 and v2. The result of the inversion is not checked here: callers must pass
    // corners whose matrix can be inverted.
    const float corners[9] = {v0.x, v1.x, v2.x, v0.y, v1.y, v2.y, v0.z, v1.z, v2.z};
    float inverse[9], uvw[3];
    inverse_matrix_3x3(inverse, corners);
    transform_vector(uvw, inverse, &p.x, 3);
    // For a point on the plane the three weights sum to 1, so testing the first two and their sum
    // covers the third as well.
    return !(uvw[0] < 0 || uvw[0] > 1 || uvw[1] < 0 || uvw[0] + uvw[1] > 1);
}

TEST(MathextQueries, PickKeepsTheCornerMatrixAnswerWhereverThatMatrixIsRegular)
{
    // A fixed seed repeats the same rounds on every run, so the round number in a failure message
    // is enough to find the triangle again.
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> corner(-3, 3), offset(-40, 40), weight(-0.05f, 1.05f);
    int hits = 0, misses = 0;
    for (int round = 0; round < 20000; ++round) {
        const vector3 shift = {offset(rng), offset(rng), offset(rng)};
        vector3 v[3];
        for (vector3 &c : v)
            c = {shift.x + corner(rng), shift.y + corner(rng), shift.z + corner(rng)};
        const float corners[9] = {v[0].x, v[1].x, v[2].x, v[0].y, v[1].y, v[2].y, v[0].z, v[1].z, v[2].z};
        float inverse[9];
        // The library's own verdict decides which triangles are compared, since the reference
        // method has no answer without the inverse.
        if (!inverse_matrix_3x3(inverse, corners))
            continue;
        // Aim at a point with coefficients around [0, 1], so that edges are
        // often grazed, from an origin off the plane.
        const float w1 = weight(rng), w2 = weight(rng), w0 = 1 - w1 - w2;
        const vector3 target = {w0 * v[0].x + w1 * v[1].x + w2 * v[2].x, w0 * v[0].y + w1 * v[1].y + w2 * v[2].y,
                                w0 * v[0].z + w1 * v[1].z + w2 * v[2].z};
        const vector3 o = {offset(rng), offset(rng), offset(rng)};
        // The direction runs from the origin to the target without being normalised, so the
        // distance comes out near 1 and the plane is never far behind the ray.
        const vector3 d = {target.x - o.x, target.y - o.y, target.z - o.z};
        const uint8_t expected = pick_by_corner_matrix(v[0], v[1], v[2], o, d);
        ASSERT_EQ(check_if_picked_triangle(&v[0], &v[1], &v[2], &o, &d), expected) << "round " << round;
        (expected ? hits : misses)++;
    }
    // Without these floors the test would pass even if nearly every round were skipped, or if all
    // of them had the same answer.
    EXPECT_GT(hits, 1000);
    EXPECT_GT(misses, 1000);
}

} // namespace
