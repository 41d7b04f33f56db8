// Inverses of 2x2, 3x3 and 4x4 matrices and the normal matrix.
#include "float_matchers.h"
#include "mathext.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::FloatEq;

using glint_test::AreNear;

namespace {

using Mat4 = std::array<float, 16>;
using Mat3 = std::array<float, 9>;

// These tests check matrix inversion for orders 2, 3 and 4 and the normal matrix, partly against
// tables of worked cases and partly against algebraic identities on generated matrices. The
// routines treat failure differently: the small inverses refuse a determinant whose magnitude is
// below 0.001 and write zeros, the 4x4 inverse refuses an exact zero and leaves its output alone,
// and the normal matrix falls back to the identity. Outputs are therefore often filled with a
// marker value first, so that written and untouched elements can be told apart.
struct InverseCase {
    const char *name;
    std::vector<float> input;
    uint8_t result;
    std::vector<float> inverse; // all zeros for a singular matrix
};

TEST(MathextInversion, SmallInversesRefuseDeterminantsBelowOneThousandth)
{
    // The largest float below 0.001f. In the matrix {x, 0, 0, 1} the determinant is x itself, so
    // the two neighbouring cases sit directly on either side of the limit.
    const float just_below = std::nextafter(0.001f, 0.0f);
    // The regular 2x2 case has determinant 4 * 6 - 7 * 2 = 10, which gives 6/10 and -7/10 in its
    // first row. The negative case has -8 and is still inverted, so the limit applies to the
    // magnitude. Scaling by 0.05 is invertible in theory, but its determinant of 0.000125 is
    // refused.
    const InverseCase cases[] = {
        {"2x2 regular", {4, 7, 2, 6}, 1, {0.6f, -0.7f, -0.2f, 0.4f}},
        {"2x2 rank one", {1, 2, 2, 4}, 0, {0, 0, 0, 0}},
        {"2x2 determinant 0.0001", {0.01f, 0, 0, 0.01f}, 0, {0, 0, 0, 0}},
        {"2x2 determinant 0.001", {0.001f, 0, 0, 1}, 1, {1000, 0, 0, 1}},
        {"2x2 determinant just below 0.001", {just_below, 0, 0, 1}, 0, {0, 0, 0, 0}},
        {"2x2 negative determinant", {0, 2, 4, 0}, 1, {0, 0.25f, 0.5f, 0}},
        {"3x3 diagonal", {2, 0, 0, 0, 4, 0, 0, 0, 0.5f}, 1, {0.5f, 0, 0, 0, 0.25f, 0, 0, 0, 2}},
        {"3x3 general", {1, 2, 3, 0, 1, 4, 5, 6, 0}, 1, {-24, 18, 5, 20, -15, -4, -5, 4, 1}},
        {"3x3 uniform scaling by 0.05", {0.05f, 0, 0, 0, 0.05f, 0, 0, 0, 0.05f}, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"3x3 rank two", {1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const InverseCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The 7s make sure that the zeros expected for a singular matrix were really written by
        // the call.
        std::vector<float> out(c.input.size(), 7.0f);
        // The input length selects the routine: four elements mean 2x2, and all other cases hold
        // nine.
        const uint8_t result = c.input.size() == 4 ? inverse_matrix_2x2(out.data(), c.input.data())
                                                   : inverse_matrix_3x3(out.data(), c.input.data());
        EXPECT_EQ(result, c.result);
        // FloatEq allows a few units in the last place and treats -0 as equal to 0, which can
        // arise when a zero is divided by a negative determinant.
        std::vector<testing::Matcher<float>> expected;
        for (float e : c.inverse)
            expected.push_back(FloatEq(e));
        EXPECT_THAT(out, ElementsAreArray(expected));
    }
}

TEST(MathextInversion, InverseOf4x4TranslationAndSmallScaling)
{
    Mat4 t, inverse;
    get_translation_matrix4x4(t.data(), 5, 6, 7);
    ASSERT_EQ(inverse_matrix_4x4(inverse.data(), t.data()), 1);
    // Undoing a translation only negates the offsets in the last column, so exact comparison is
    // possible.
    EXPECT_THAT(inverse, ElementsAre(1, 0, 0, -5, 0, 1, 0, -6, 0, 0, 1, -7, 0, 0, 0, 1));

    // Determinant 0.001 is fine for 4x4: only an exact zero is singular.
    Mat4 s;
    get_scale_matrix4x4(s.data(), 0.1f, 0.1f, 0.1f);
    ASSERT_EQ(inverse_matrix_4x4(inverse.data(), s.data()), 1);
    // A tolerance is needed because 0.1 has no exact float representation.
    EXPECT_THAT(inverse, AreNear(1e-5f, Mat4{10, 0, 0, 0, 0, 10, 0, 0, 0, 0, 10, 0, 0, 0, 0, 1}));
}

TEST(MathextInversion, Singular4x4LeavesTheOutputAsItWas)
{
    Mat4 zero_row;
    for (int i = 0; i < 16; ++i)
        zero_row[i] = static_cast<float>(i + 1);
    // Each product in a determinant takes one factor from every row, so a zero third row makes all
    // of them zero, without depending on rounding.
    zero_row[8] = zero_row[9] = zero_row[10] = zero_row[11] = 0;
    Mat4 out;
    // The marker shows that a refused 4x4 inversion writes nothing, unlike the smaller ones, which
    // write zeros.
    out.fill(3.0f);
    EXPECT_EQ(inverse_matrix_4x4(out.data(), zero_row.data()), 0);
    EXPECT_THAT(out, Each(3.0f));

    // The cofactors are taken in float: 4097^2 - 4098 * 4096 is 1, but both
    // products round to 16785408 in float, so this determinant is exactly 0.
    const Mat4 cancelling = {1, 0, 0, 0, 0, 4097, 4096, 0, 0, 4098, 4097, 0, 0, 0, 0, 1};
    EXPECT_EQ(inverse_matrix_4x4(out.data(), cancelling.data()), 0);
    EXPECT_THAT(out, Each(3.0f));
}

TEST(MathextInversion, InverseTimesMatrixIsTheIdentity)
{
    // A fixed seed repeats the same sequence on each run, so a round number printed by a failure
    // can be found again.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> value(-4.0f, 4.0f);
    Mat4 identity;
    get_identity_matrix(identity.data());
    for (int round = 0; round < 100; ++round) {
        Mat4 m, inverse, product;
        for (float &e : m)
            e = value(rng);
        if (std::fabs(mat3x3_det(m.data())) < 0.1f) // keep the conditioning sane
            continue;
        ASSERT_EQ(inverse_matrix_4x4(inverse.data(), m.data()), 1);
        // The inverse is tried on the right here and on the left below. The two products round
        // differently, so each is checked within the tolerance.
        mult_matrices4x4(product.data(), m.data(), inverse.data());
        EXPECT_THAT(product, AreNear(2e-3f, identity)) << "round " << round;
        mult_matrices4x4(product.data(), inverse.data(), m.data());
        EXPECT_THAT(product, AreNear(2e-3f, identity)) << "round " << round;

        Mat3 block, block_inverse, block_product;
        mat3x3_from_mat4x4(block.data(), m.data());
        // The upper left block may have a determinant below the 3x3 limit even when the 4x4 matrix
        // is regular; its product is checked only if the inversion succeeded.
        if (inverse_matrix_3x3(block_inverse.data(), block.data())) {
            mult_matrices(block_product.data(), block.data(), block_inverse.data(), 3);
            EXPECT_THAT(block_product, AreNear(2e-3f, Mat3{1, 0, 0, 0, 1, 0, 0, 0, 1}));
        }
    }
}

// One input with its expected return value and matrix. The matrix is compared for singular inputs
// too, where it has to be the identity.
struct NormalMatrixCase {
    const char *name;
    Mat4 m;
    uint8_t result;
    Mat3 normal;
};

TEST(MathextInversion, NormalMatrixIsTheCofactorMatrixOfTheUpperLeftBlock)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each element is the signed 2x2 determinant left after striking its row and column. Scaling
    // by 2, 3, 4 gives 3 * 4 = 12, 2 * 4 = 8 and 2 * 3 = 6, and the shear's 2 moves across the
    // diagonal as -2.
    const NormalMatrixCase cases[] = {
        {"translation is ignored", {1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1}, 1, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {"uniform scaling by 2 gives the cofactors, not the inverse",
         {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1},
         1,
         {4, 0, 0, 0, 4, 0, 0, 0, 4}},
        {"non-uniform scaling", {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}, 1, {12, 0, 0, 0, 8, 0, 0, 0, 6}},
        {"mirror", {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 1, {1, 0, 0, 0, -1, 0, 0, 0, -1}},
        {"shear", {1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 1, {1, 0, 0, -2, 1, 0, 0, 0, 1}},
        {"zero column is singular", {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 1, 0, 0, 0, 0, 1}, 0, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {"NaN determinant counts as singular",
         {nan, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
         0,
         {1, 0, 0, 0, 1, 0, 0, 0, 1}},
    };
    for (const NormalMatrixCase &c : cases) {
        SCOPED_TRACE(c.name);
        float out[10];
        // A guard behind the nine result floats, to catch a write past the end.
        out[9] = -1;
        EXPECT_EQ(calc_normal_matrix(out, c.m.data()), c.result);
        EXPECT_THAT(std::vector<float>(out, out + 9), ElementsAreArray(c.normal));
        EXPECT_EQ(out[9], -1.0f);
    }
}

TEST(MathextInversion, NormalMatrixOfARotationIsTheRotation)
{
    Mat4 rx, rz, rotation;
    get_rotation_x_matrix4x4(rx.data(), 0.7f);
    get_rotation_z_matrix4x4(rz.data(), -1.9f);
    // A rotation has determinant 1 and its inverse is its transpose, so its cofactor matrix equals
    // the rotation itself, apart from rounding.
    mult_matrices4x4(rotation.data(), rz.data(), rx.data());
    Mat3 normal, block;
    ASSERT_EQ(calc_normal_matrix(normal.data(), rotation.data()), 1);
    mat3x3_from_mat4x4(block.data(), rotation.data());
    EXPECT_THAT(normal, AreNear(1e-6f, block));
}

TEST(MathextInversion, NormalMatrixIsDeterminantTimesTransposedInverse)
{
    // The 9s in the last column must not affect the result. The block's determinant is 2 * 12 - 1
    // * (0 - 1) = 25, and its first cofactor row is 12, 1, -3.
    const Mat4 m = {2, 1, 0, 9, 0, 3, 1, 9, 1, 0, 4, 9, 0, 0, 0, 1};
    Mat3 block, inverse, transposed, normal;
    mat3x3_from_mat4x4(block.data(), m.data());
    const float det = mat3x3_det(block.data());
    ASSERT_EQ(inverse_matrix_3x3(inverse.data(), block.data()), 1);
    transpose_matrix(transposed.data(), inverse.data(), 3);
    // Scales in place, with input and output being the same array. Multiplying by the determinant
    // cancels the division made by the inverse and leaves the cofactors.
    mult_matrix_and_scalar(transposed.data(), transposed.data(), det, 3, 3);
    ASSERT_EQ(calc_normal_matrix(normal.data(), m.data()), 1);
    EXPECT_THAT(normal, AreNear(1e-5f, transposed));
}

} // namespace
