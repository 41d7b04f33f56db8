// Vector arithmetic on vector3 records and float arrays, and the vector
// printers.
#include "mathext.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include <cmath>
#include <limits>

using glint_test::capture_stdout;
using ::testing::ElementsAre;
using ::testing::FloatEq;

namespace {

std::vector<float> as_vector(const vector3 &v) { return {v.x, v.y, v.z}; }
// Reads exactly three floats, so the pointer may also be the x of a record or the start of a
// longer array.
std::vector<float> as_vector(const float *v) { return {v[0], v[1], v[2]}; }

struct NormalizeCase {
    const char *name;
    vector3 in;
    vector3 out;
};

// Two limits of 1e-4 apply in turn: a vector shorter than that becomes zero, and after the
// division each component smaller than that does. (0, 0, 2e-4) passes the first and becomes 1,
// while 1e-5 beside a 1 falls to the second. A component of exactly 1e-4 stays, so the comparison
// is strict.
TEST(MathextVectors, NormalizeScalesToUnitLengthAndFlushesTinyComponents)
{
    const NormalizeCase cases[] = {
        {"3-4-5 triangle", {3, 4, 0}, {0.6f, 0.8f, 0}},
        {"negative axis", {0, -7, 0}, {0, -1, 0}},
        {"zero vector stays zero", {0, 0, 0}, {0, 0, 0}},
        {"shorter than 1e-4 becomes zero", {5e-5f, 0, 0}, {0, 0, 0}},
        {"just above 1e-4 still normalises", {0, 0, 2e-4f}, {0, 0, 1}},
        {"small component flushed after the division", {1, 1e-5f, 0}, {1, 0, 0}},
        {"small negative component flushed", {1, 0, -1e-5f}, {1, 0, 0}},
        {"component exactly 1e-4 is kept", {1, 1e-4f, 0}, {1, 1e-4f, 0}},
    };
    for (const NormalizeCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Both forms normalise in place, so each gets its own copy of the constant input.
        vector3 record = c.in;
        vector3_normalize(&record);
        float array[3] = {c.in.x, c.in.y, c.in.z};
        vector3_normalize_fv(array);
        EXPECT_THAT(as_vector(record), ElementsAre(FloatEq(c.out.x), FloatEq(c.out.y), FloatEq(c.out.z)));
        EXPECT_EQ(as_vector(record), as_vector(array));
    }
}

TEST(MathextVectors, MagnitudeSumsSquaresInFloatThenTakesTheRootInDouble)
{
    vector3 v = {3, 4, 12};
    EXPECT_EQ(vector3_magnitude(&v), 13.0f);
    // Summing these squares in double would round to 0x1.d60994p+2 instead.
    const float odd[3] = {-0x1.91964p+2f, -0x1.1ef2dp+1f, -0x1.8b5d5p+1f};
    // The hexadecimal literals fix every bit. The value from the comment above is the neighbouring
    // float, which a comparison with FloatEq would accept, so this has to be EXPECT_EQ.
    EXPECT_EQ(vector3_magnitude_fv(odd), 0x1.d60996p+2f);
    vector3_set_fv(&v.x, odd);
    EXPECT_EQ(vector3_magnitude(&v), 0x1.d60996p+2f);
}

struct CrossCase {
    vector3 a, b, cross;
    float dot;
};

// Right-handed means x cross y is z, and swapping the operands negates the result. For (1,2,3) and
// (4,5,6) the cross product is (12-15, 12-6, 5-8) = (-3, 6, -3) and the dot product 4 + 10 + 18 =
// 32. Small integers are exact in float, so no tolerance is needed.
TEST(MathextVectors, CrossAndDotProductsAreRightHanded)
{
    const CrossCase cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0},  {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}, 0},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}, 0},  {{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}, 32},
        {{2, 2, 2}, {2, 2, 2}, {0, 0, 0}, 12},
    };
    for (const CrossCase &c : cases) {
        vector3 record;
        vector3_vector_product(&c.a, &c.b, &record);
        float array[3];
        vector3_vector_product_fv(&c.a.x, &c.b.x, array);
        EXPECT_EQ(as_vector(record), as_vector(c.cross));
        EXPECT_EQ(as_vector(array), as_vector(c.cross));
        EXPECT_EQ(vector3_scalar_product(&c.a, &c.b), c.dot);
        EXPECT_EQ(vector3_scalar_product_fv(&c.a.x, &c.b.x), c.dot);
    }
}

TEST(MathextVectors, TripleProductIsTheDeterminantOfTheThreeVectors)
{
    const vector3 x = {1, 0, 0}, y = {0, 1, 0}, z = {0, 0, 1};
    EXPECT_EQ(vector3_triple_scalar_product(&x, &y, &z), 1.0f);
    EXPECT_EQ(vector3_triple_scalar_product(&y, &x, &z), -1.0f);
    // The cross product of u and v is (-3, 6, -3), and its dot product with w is -21 + 48 - 30 =
    // -3. A last component of 9 instead of 10 would make the determinant zero and hide sign
    // errors.
    const vector3 u = {1, 2, 3}, v = {4, 5, 6}, w = {7, 8, 10};
    EXPECT_EQ(vector3_triple_scalar_product(&u, &v, &w), -3.0f);
    EXPECT_EQ(vector3_triple_scalar_product_fv(&u.x, &v.x, &w.x), -3.0f);
}

// Each step works on the result of the one before, so the order of the calls matters: the
// subtraction undoes the addition, and the product then starts from (1, 2, 3) again.
TEST(MathextVectors, ComponentWiseFunctionsAllowTheOutputToBeAnInput)
{
    float a[3] = {1, 2, 3};
    const float b[3] = {4, 5, 6};
    vector3_add_fv(a, b, a);
    EXPECT_THAT(as_vector(a), ElementsAre(5, 7, 9));
    vector3_sub_fv(a, b, a);
    EXPECT_THAT(as_vector(a), ElementsAre(1, 2, 3));
    // Unlike the addition and subtraction above, this function does not take its output as the
    // last argument.
    vector3_mul_vector3_fv(a, a, b);
    EXPECT_THAT(as_vector(a), ElementsAre(4, 10, 18));
    vector3_reverse_fv(a, a);
    EXPECT_THAT(as_vector(a), ElementsAre(-4, -10, -18));

    vector3 p = {1, 2, 3};
    const vector3 q = {0.5f, 0.5f, 0.5f};
    vector3_add(&p, &q, &p);
    EXPECT_THAT(as_vector(p), ElementsAre(1.5f, 2.5f, 3.5f));
    // Adding and subtracting 0.5 is exact for these values, so p is back at (1, 2, 3) before it is
    // negated.
    vector3_sub(&p, &q, &p);
    vector3_reverse(&p, &p);
    EXPECT_THAT(as_vector(p), ElementsAre(-1, -2, -3));
}

TEST(MathextVectors, ScalingAndNegationInPlace)
{
    vector3 v = vector3_new(1, -2, 4);
    vector3_mul(&v, 2);
    EXPECT_THAT(as_vector(v), ElementsAre(2, -4, 8));
    vector3_div(&v, 4);
    EXPECT_THAT(as_vector(v), ElementsAre(0.5f, -1, 2));
    vector3_neg(&v);
    EXPECT_THAT(as_vector(v), ElementsAre(-0.5f, 1, -2));

    float f[3];
    vector3_set_f(f, 1, -2, 0);
    vector3_mul_fv(f, 3);
    vector3_neg_fv(f);
    EXPECT_THAT(as_vector(f), ElementsAre(-3, 6, -0.0f));
    // -0.0 equals 0.0 in the match above, so only the sign bit shows that the zero was really
    // negated. That sign does not matter to the division below, as zero over zero is NaN either
    // way.
    EXPECT_TRUE(std::signbit(f[2]));
    vector3_div_fv(f, 0); // not guarded: the infinities and NaN of the division
    EXPECT_EQ(f[0], -std::numeric_limits<float>::infinity());
    EXPECT_EQ(f[1], std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(f[2]));
}

TEST(MathextVectors, SettersFillAllThreeComponents)
{
    vector3 v = {9, 9, 9};
    vector3_set(&v, 1, 2, 3);
    EXPECT_THAT(as_vector(v), ElementsAre(1, 2, 3));
    // The fourth float is a guard: it must still be 9 after a copy of three.
    float copy[4] = {9, 9, 9, 9};
    vector3_set_fv(copy, &v.x);
    EXPECT_THAT(copy, ElementsAre(1, 2, 3, 9));
    point2 p = {1.5f, -2};
    // Sizes without padding are what allow a record, or an array of them, to be read as plain
    // consecutive floats.
    EXPECT_EQ(sizeof p, 2 * sizeof(float));
    EXPECT_EQ(sizeof(point3), 3 * sizeof(float));
}

TEST(MathextVectors, DumpVectorPrintsOneComponentPerLineWithTwoDecimals)
{
    // The fourth value shows both that dump_vector3 stops after three components and that 0.004 is
    // printed as 0.00.
    const float v[4] = {1, 2.5f, -3, 0.004f};
    EXPECT_EQ(capture_stdout([&] { dump_vector3(v); }), "1.00\n2.50\n-3.00\n");
    EXPECT_EQ(capture_stdout([&] { dump_vector4(v); }), "1.00\n2.50\n-3.00\n0.00\n");
}

struct CoordsCase {
    uint64_t size_in_bytes;
    const char *printed;
};

// The size is in bytes and a triple takes 12. 8 bytes hold no whole triple and 28 hold two with 4
// left over, which are dropped. The brackets are printed even when there is nothing between them.
TEST(MathextVectors, DumpCoordsPrintsWholeTriplesBetweenBrackets)
{
    const CoordsCase cases[] = {
        {0, "[\n]\n"},
        {8, "[\n]\n"},
        {12, "[\nx: 1.00,  y: 2.00,  z: 3.00\n]\n"},
        {24, "[\nx: 1.00,  y: 2.00,  z: 3.00\nx: -4.50,  y: 0.00,  z: 6.25\n]\n"},
        {28, "[\nx: 1.00,  y: 2.00,  z: 3.00\nx: -4.50,  y: 0.00,  z: 6.25\n]\n"},
    };
    // Seven floats make the 28 bytes of the last row readable; the 7 at the end must never show up
    // in the output.
    const float coords[7] = {1, 2, 3, -4.5f, 0, 6.25f, 7};
    for (const CoordsCase &c : cases) {
        SCOPED_TRACE(c.size_in_bytes);
        EXPECT_EQ(capture_stdout([&] { dump_coords_3d(coords, c.size_in_bytes); }), c.printed);
    }
}

} // namespace
