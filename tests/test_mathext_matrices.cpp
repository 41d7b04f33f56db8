// Row-major matrices: products, transforms, determinants, builders,
// projections and printers.
#include "float_matchers.h"
#include "mathext.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

using glint_test::capture_stdout;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

using glint_test::AreNear;

namespace {

using Mat4 = std::array<float, 16>;
using Vec4 = std::array<float, 4>;

// Pi/2 rounded to float, slightly above the true value, so its cosine is about -4.4e-8 and not 0.
// Tests that turn by this angle need a small tolerance.
constexpr float kHalfPi = 1.57079632679489661923f;

// Multiplies the row-major matrix by p as a column vector. The output comes first in the argument
// list, and the last argument is the matrix order.
Vec4 transformed(const Mat4 &m, const Vec4 &p)
{
    Vec4 out{};
    transform_vector(out.data(), m.data(), p.data(), 4);
    return out;
}

// The builders write through a pointer; this wrapper returns the result by value so it can be
// compared or passed on directly. The array starts at zero, so an element left unwritten would
// read as 0 here.
Mat4 translation(float x, float y, float z)
{
    Mat4 m{};
    get_translation_matrix4x4(m.data(), x, y, z);
    return m;
}

Mat4 scaling(float x, float y, float z)
{
    Mat4 m{};
    get_scale_matrix4x4(m.data(), x, y, z);
    return m;
}

TEST(MathextMatrices, TranslationKeepsItsOffsetInTheLastColumn)
{
    const Mat4 t = translation(5, 6, 7);
    EXPECT_THAT(t, ElementsAre(1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1));
    // With w = 1 the offset is added: x = 1 * 1 + 5 * 1 = 6. With w = 0, as on the next line, the
    // last column is multiplied away.
    EXPECT_THAT(transformed(t, {1, 2, 3, 1}), ElementsAre(6, 8, 10, 1));
    EXPECT_THAT(transformed(t, {1, 2, 3, 0}), ElementsAre(1, 2, 3, 0)); // directions do not move

    Mat4 transposed{};
    transpose_matrix(transposed.data(), t.data(), 4);
    // Transposing moves the offset from elements 3, 7 and 11 to elements 12, 13 and 14.
    EXPECT_THAT(transposed, ElementsAre(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1));
}

TEST(MathextMatrices, ProductAppliesTheRightFactorFirst)
{
    const Mat4 t = translation(5, 6, 7), s = scaling(2, 3, 4);
    Mat4 ts{}, ts4{};
    // The order of the arguments is result, left factor, right factor.
    mult_matrices(ts.data(), t.data(), s.data(), 4);
    mult_matrices4x4(ts4.data(), t.data(), s.data());
    EXPECT_THAT(ts, ElementsAre(2, 0, 0, 5, 0, 3, 0, 6, 0, 0, 4, 7, 0, 0, 0, 1));
    // x = 1 * 2 + 5 = 7. With the factors swapped, the point would move first and scale second,
    // giving (1 + 5) * 2 = 12.
    EXPECT_THAT(transformed(ts, {1, 1, 1, 1}), ElementsAre(7, 9, 11, 1)); // scaled, then moved
    EXPECT_EQ(ts, ts4);
}

// Row j times column i, accumulated in float from 0 in increasing k.
std::vector<float> product_by_definition(const std::vector<float> &a, const std::vector<float> &b, int n)
{
    std::vector<float> out(a.size());
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // The float accumulator and the increasing k are part of the definition: a double sum
            // or another order of addition could round differently and break the bitwise
            // comparisons.
            float sum = 0;
            for (int k = 0; k < n; ++k)
                sum += a[n * j + k] * b[n * k + i];
            out[n * j + i] = sum;
        }
    return out;
}

// The bit patterns of the floats, so that -0 and +0 differ.
template <typename Floats> std::vector<uint32_t> bits(const Floats &m)
{
    // Comparing integers makes the check strict to the last bit, where float equality would treat
    // the two zeros as equal.
    std::vector<uint32_t> b;
    for (float e : m)
        b.push_back(std::bit_cast<uint32_t>(e));
    return b;
}

TEST(MathextMatrices, ProductsAccumulateInIncreasingOrderBitForBit)
{
    // The fixed seed makes the engine repeat its sequence from run to run, so a failing round can
    // be reproduced.
    std::mt19937 rng(2024);
    std::uniform_real_distribution<float> value(-100.0f, 100.0f);
    // Orders 1 to 5 exercise the general product on both sides of 4, the one order that the
    // dedicated 4x4 product can also handle.
    for (int n = 1; n <= 5; ++n)
        for (int round = 0; round < 50; ++round) {
            std::vector<float> a(n * n), b(n * n), out(n * n);
            for (int i = 0; i < n * n; ++i) {
                a[i] = value(rng);
                b[i] = value(rng);
            }
            const std::vector<uint32_t> expected = bits(product_by_definition(a, b, n));
            mult_matrices(out.data(), a.data(), b.data(), n);
            ASSERT_EQ(bits(out), expected) << "order " << n << ", round " << round;
            if (n == 4) {
                mult_matrices4x4(out.data(), a.data(), b.data());
                ASSERT_EQ(bits(out), expected) << "round " << round;
            }
        }
    // Products that are all -0: the sums start from +0 and so end at +0.
    Mat4 negative{}, zeros{}, loop{}, unrolled{};
    get_scale_matrix4x4(negative.data(), -1, -1, -1);
    // The scale builder leaves 1 in the last diagonal element, so it is set by hand to make the
    // whole diagonal -1.
    negative[15] = -1;
    const float negative3[9] = {-1, 0, 0, 0, -1, 0, 0, 0, -1}, zeros3[9] = {};
    float out3[9];
    mult_matrices(loop.data(), negative.data(), zeros.data(), 4);
    mult_matrices4x4(unrolled.data(), negative.data(), zeros.data());
    mult_matrices(out3, negative3, zeros3, 3);
    EXPECT_EQ(bits(loop), bits(Mat4{}));
    EXPECT_EQ(bits(unrolled), bits(Mat4{}));
    EXPECT_EQ(bits(std::vector<float>(out3, out3 + 9)), bits(std::vector<float>(9, 0.0f)));
}

TEST(MathextMatrices, GeneralProductTransformAndTransposeWorkForAnyOrder)
{
    const float a2[4] = {1, 2, 3, 4}, b2[4] = {5, 6, 7, 8};
    float p2[4];
    mult_matrices(p2, a2, b2, 2);
    // Row times column: 1*5 + 2*7 = 19, 1*6 + 2*8 = 22, 3*5 + 4*7 = 43 and 3*6 + 4*8 = 50.
    EXPECT_THAT(p2, ElementsAre(19, 22, 43, 50));

    const float a3[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    float t3[9], v3[3];
    transpose_matrix(t3, a3, 3);
    EXPECT_THAT(t3, ElementsAre(1, 4, 7, 2, 5, 8, 3, 6, 9));
    const float x[3] = {1, 0, -1};
    transform_vector(v3, a3, x, 3);
    // The vector (1, 0, -1) subtracts the third column from the first: 1 - 3, 4 - 6 and 7 - 9 are
    // each -2.
    EXPECT_THAT(v3, ElementsAre(-2, -2, -2));

    // An order of zero or below must write nothing, so the nines have to survive all three calls.
    float untouched[4] = {9, 9, 9, 9};
    mult_matrices(untouched, a2, b2, 0);
    transform_vector(untouched, a2, b2, -1);
    transpose_matrix(untouched, a2, 0);
    EXPECT_THAT(untouched, Each(9.0f));
}

TEST(MathextMatrices, ScalarProductScalesExactlyRowsTimesColumnsElements)
{
    float m[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    float out[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    // Scales by 2 over 3 * 2 = 6 elements. The arrays hold eight, and the two left at -1 show that
    // nothing is written past the sixth.
    mult_matrix_and_scalar(out, m, 2, 3, 2);
    EXPECT_THAT(out, ElementsAre(2, 4, 6, 8, 10, 12, -1, -1));
    mult_matrix_and_scalar(m, m, -1, 3, 2); // in place
    EXPECT_THAT(m, ElementsAre(-1, -2, -3, -4, -5, -6, 7, 8));
    // The scalar is 0 here so that any element touched would turn into zero and be noticed. A zero
    // or negative dimension leaves the matrix as it was.
    mult_matrix_and_scalar(m, m, 0, 0, 2);
    mult_matrix_and_scalar(m, m, 0, 3, -1);
    EXPECT_THAT(m, ElementsAre(-1, -2, -3, -4, -5, -6, 7, 8));
}

TEST(MathextMatrices, Determinants)
{
    const float m2[4] = {1, 2, 3, 4};
    EXPECT_EQ(mat2x2_det(m2), -2.0f);
    const float diagonal[9] = {2, 0, 0, 0, 3, 0, 0, 0, 4};
    EXPECT_EQ(mat3x3_det(diagonal), 24.0f);
    const float general[9] = {1, 2, 3, 4, 5, 6, 7, 8, 10};
    // Expanded along the first row: 1*(50 - 48) - 2*(40 - 42) + 3*(32 - 35) = 2 + 4 - 9 = -3.
    // Small integers are exact in float, so plain equality is enough in this test.
    EXPECT_EQ(mat3x3_det(general), -3.0f);
    const float rank2[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The last row is twice the second minus the first, so the terms cancel: -3 + 12 - 9 = 0.
    EXPECT_EQ(mat3x3_det(rank2), 0.0f);
}

TEST(MathextMatrices, UpperLeftBlockExtraction)
{
    Mat4 m{};
    // Each element holds its own index, so the extracted values show which positions they came
    // from: 0 1 2, 4 5 6, 8 9 10, skipping the fourth column and row.
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<float>(i);
    float a[10], b[10];
    // A tenth element behind each 3x3 result catches a write past the end.
    a[9] = b[9] = -1;
    mat3x3_from_mat4x4(a, m.data());
    mat4x4_to_mat3x3(b, m.data());
    EXPECT_THAT(a, ElementsAre(0, 1, 2, 4, 5, 6, 8, 9, 10, -1));
    EXPECT_THAT(b, ElementsAreArray(a));
}

TEST(MathextMatrices, IdentitiesWriteExactlyTheirElements)
{
    Mat4 m;
    // Filling with 7 first exposes any element the builder leaves unwritten, in particular the
    // zeros. In the 3x3 case below, the tenth element must still be 7 afterwards.
    m.fill(7);
    get_identity_matrix(m.data());
    EXPECT_THAT(m, ElementsAre(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
    float m3[10];
    std::fill(std::begin(m3), std::end(m3), 7.0f);
    get_identity_matrix3x3(m3);
    EXPECT_THAT(m3, ElementsAre(1, 0, 0, 0, 1, 0, 0, 0, 1, 7));
}

// One quarter-turn check: build is the rotation under test, from the input vector and to its
// expected image. The axis name is only used to label failures.
struct RotationCase {
    const char *axis;
    void (*build)(float *, float);
    Vec4 from, to;
};

TEST(MathextMatrices, RotationsTurnCounterClockwiseSeenFromThePositiveAxis)
{
    // Each axis has a case that turns, as y to z about x, z to x about y and x to y about z, and
    // the x and y axes also have one where a vector on the axis stays put. The second y case has w
    // = 0, so directions are covered too.
    const RotationCase cases[] = {
        {"x", get_rotation_x_matrix4x4, {0, 1, 0, 1}, {0, 0, 1, 1}},
        {"x", get_rotation_x_matrix4x4, {1, 0, 0, 1}, {1, 0, 0, 1}},
        {"y", get_rotation_y_matrix4x4, {0, 0, 1, 1}, {1, 0, 0, 1}},
        {"y", get_rotation_y_matrix4x4, {0, 1, 0, 0}, {0, 1, 0, 0}},
        {"z", get_rotation_z_matrix4x4, {1, 0, 0, 1}, {0, 1, 0, 1}},
        {"z", get_rotation_z_matrix4x4, {0, 1, 0, 1}, {-1, 0, 0, 1}},
    };
    for (const RotationCase &c : cases) {
        SCOPED_TRACE(c.axis);
        Mat4 r;
        c.build(r.data(), kHalfPi);
        EXPECT_THAT(transformed(r, c.from), AreNear(1e-6f, c.to));
        // The wildcards leave the 3x3 rotation part to the check above. The last column and last
        // row must be exact, so the rotation adds no offset and keeps w.
        EXPECT_THAT(r, ElementsAre(testing::_, testing::_, testing::_, 0, testing::_, testing::_, testing::_, 0,
                                   testing::_, testing::_, testing::_, 0, 0, 0, 0, 1));
    }
}

TEST(MathextMatrices, RotationTakesCosineAndSineInDoublePrecision)
{
    // cosf would give -0x1.435974p-2 for this angle; the double cosine rounds
    // to the neighbouring float.
    const float angle = -0x1.19081cp+2f;
    Mat4 r;
    get_rotation_z_matrix4x4(r.data(), angle);
    // Hexadecimal literals name one exact float, which lets the test tell neighbouring values
    // apart. The cosine stands at elements 0 and 5.
    EXPECT_EQ(r[0], -0x1.435972p-2f);
    EXPECT_EQ(r[5], -0x1.435972p-2f);
    // The sine is taken in double and rounded once to float. It sits in row 1, column 0, and
    // element 1 holds exactly its negation.
    EXPECT_EQ(r[4], static_cast<float>(std::sin(static_cast<double>(angle))));
    EXPECT_EQ(r[1], -r[4]);
}

TEST(MathextMatrices, ReverseBuildersGiveTheInverseTransforms)
{
    const float offset[3] = {5, -6, 7};
    Mat4 a, b, c;
    get_translation_matrix4x4v(a.data(), offset);
    EXPECT_EQ(a, translation(5, -6, 7));
    // The reversed translation negates each offset, whether given as three numbers or as an array,
    // so it undoes the forward one.
    get_translation_matrix4x4_rev(b.data(), 5, -6, 7);
    get_translation_matrix4x4v_rev(c.data(), offset);
    EXPECT_EQ(b, translation(-5, 6, -7));
    EXPECT_EQ(c, b);

    get_scale_matrix4x4_rev(a.data(), 2, 4, 0.5f);
    // Each factor is replaced by its reciprocal: 1/2 = 0.5, 1/4 = 0.25 and 1/0.5 = 2.
    EXPECT_THAT(a, ElementsAre(0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1));
    // A zero factor is not rejected; the division gives infinity in the matrix, so callers who
    // need a finite result must pass non-zero factors.
    get_scale_matrix4x4_rev(a.data(), 0, 1, 1);
    EXPECT_TRUE(std::isinf(a[0]));
}

TEST(MathextMatrices, OrthoMapsTheBoxOntoTheClipCube)
{
    Mat4 m;
    // The limits are given as left, right, bottom, top, near, far. For x the scale is 2/(2 - 0) =
    // 1 and the offset -(2 + 0)/(2 - 0) = -1.
    get_ortho_matrix(m.data(), 0, 2, 0, 2, -1, 1);
    EXPECT_THAT(m, ElementsAre(1, 0, 0, -1, 0, 1, 0, -1, 0, 0, -1, 0, 0, 0, 0, 1));
    get_ortho_matrix(m.data(), -4, 4, -3, 3, 1, 11);
    // Near and far are distances along negative z: z = -1 lies on the near plane and gives -0.2 *
    // -1 - 1.2 = -1, while z = -11 lies on the far plane and gives 1.
    EXPECT_THAT(transformed(m, {4, -3, -1, 1}), AreNear(1e-6f, Vec4{1, -1, -1, 1}));
    EXPECT_THAT(transformed(m, {-4, 3, -11, 1}), AreNear(1e-6f, Vec4{-1, 1, 1, 1}));
}

TEST(MathextMatrices, FrustumMapsNearAndFarPlanesToMinusAndPlusW)
{
    Mat4 m;
    get_frustum_matrix(m.data(), -1, 1, -1, 1, 1, 3);
    // With near 1 and far 3 the depth row is -(3 + 1)/(3 - 1) = -2 and -2*3*1/(3 - 1) = -3. The -1
    // in the last row makes w equal to -z.
    EXPECT_THAT(m, ElementsAre(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2, -3, 0, 0, -1, 0));
    get_frustum_matrix(m.data(), -1, 3, -2, 2, 2, 10);
    // The box limits apply at the near plane and grow with distance: at z = -10, five times the
    // near distance of 2, left -1 becomes -5 and bottom -2 becomes -10.
    const Vec4 near_corner = transformed(m, {3, 2, -2, 1}), far_corner = transformed(m, {-5, -10, -10, 1});
    // x = 1*3 + 0.5*(-2) = 2 and w = 2, so dividing by w puts the right edge at 1. The 0.5 comes
    // from the off-centre box, (3 - 1)/(3 + 1).
    EXPECT_THAT(near_corner, AreNear(1e-5f, Vec4{2, 2, -2, 2}));
    EXPECT_THAT(far_corner, AreNear(1e-5f, Vec4{-10, -10, 10, 10}));
}

TEST(MathextMatrices, PerspectiveIsTheSymmetricFrustumOfItsFieldOfView)
{
    Mat4 m;
    get_perspective_matrix(m.data(), 90, 1, 1, 3);
    // The field of view is in degrees: 1/tan(45 degrees) = 1. The tangent may be off by a rounding
    // step, hence the tolerant comparison.
    EXPECT_FLOAT_EQ(m[0], 1);
    EXPECT_FLOAT_EQ(m[5], 1);
    EXPECT_THAT(std::vector<float>(m.begin() + 8, m.end()), ElementsAre(0, 0, -2, -3, 0, 0, -1, 0));
    EXPECT_THAT(std::vector<float>(m.begin() + 1, m.begin() + 5), Each(0.0f));
    get_perspective_matrix(m.data(), 90, 2, 1, 3);
    // The aspect ratio divides only the horizontal scale, so an aspect of 2 gives 1/2.
    EXPECT_FLOAT_EQ(m[0], 0.5f);
}

TEST(MathextMatrices, PerspectiveRoundsToFloatBetweenItsDoublePrecisionSteps)
{
    // An all-double computation of 1/tan(fovy/2) gives 0x1.38e48ep-4 for this
    // field of view, an all-float one 0x1.38e478p-4.
    Mat4 m;
    // The angle is about 171 degrees. Half of it is close to 90, where the tangent is steep, so a
    // tiny rounding of the input becomes visible in the result. With aspect 1 both scales must
    // agree to the bit.
    get_perspective_matrix(m.data(), 0x1.5686d4p+7f, 1, 1, 3);
    EXPECT_EQ(m[5], 0x1.38e498p-4f);
    EXPECT_EQ(m[0], 0x1.38e498p-4f);
}

TEST(MathextMatrices, DumpPrintsRowsOnLinesWithTabs)
{
    Mat4 identity;
    get_identity_matrix(identity.data());
    // Four decimals per value, tabs only between values, and a newline after each row including
    // the last.
    EXPECT_EQ(capture_stdout([&] { dump_matrix4x4(identity.data()); }), "1.0000\t0.0000\t0.0000\t0.0000\n"
                                                                        "0.0000\t1.0000\t0.0000\t0.0000\n"
                                                                        "0.0000\t0.0000\t1.0000\t0.0000\n"
                                                                        "0.0000\t0.0000\t0.0000\t1.0000\n");
    // The 3x3 printer uses two decimals. The values test its rounding: 0.006 prints as 0.01, and
    // -0.004 rounds to zero but keeps its sign as -0.00.
    const float m3[9] = {1, -2.5f, 3.14159f, 0, 10, 0.006f, -0.004f, 7, 8};
    EXPECT_EQ(capture_stdout([&] { dump_matrix3x3(m3); }), "1.00\t-2.50\t3.14\n"
                                                           "0.00\t10.00\t0.01\n"
                                                           "-0.00\t7.00\t8.00\n");
}

} // namespace
