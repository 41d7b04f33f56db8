// The global matrix stack: order, capacity of 20, silent overflow and
// underflow, copies rather than references.

#include "matrix_stack.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using Matrix = std::array<float, 16>;

// Sixteen consecutive values, so a misplaced element shows. Starting values 100 apart give
// matrices that have no value in common.
Matrix numbered(float first)
{
    Matrix m;
    for (int i = 0; i < 16; ++i)
        m[i] = first + static_cast<float>(i);
    return m;
}

class MatrixStack : public ::testing::Test {
protected:
    // The stack is global and -1 means empty, so a test that leaves something behind is caught at
    // the start of the next one.
    void SetUp() override { ASSERT_EQ(matrix_stack_head, -1); }
    // Empties the stack even when a test stopped early at a failed assertion.
    void TearDown() override
    {
        Matrix scratch;
        while (matrix_stack_head >= 0)
            pop_matrix(scratch.data());
    }
};

TEST_F(MatrixStack, PopsInReverseOrderOfPushes)
{
    Matrix a = numbered(0), b = numbered(100), out{};
    push_matrix(a.data());
    push_matrix(b.data());
    EXPECT_EQ(matrix_stack_head, 1);
    pop_matrix(out.data());
    EXPECT_EQ(out, b);
    pop_matrix(out.data());
    EXPECT_EQ(out, a);
    EXPECT_EQ(matrix_stack_head, -1);
}

TEST_F(MatrixStack, HoldsTwentyMatricesAndIgnoresTheTwentyFirst)
{
    // The last round, with values from 2000, finds all 20 slots taken and is dropped without a
    // report. The temporary matrix lives only until the call returns, which is enough because the
    // push copies it.
    for (int i = 0; i < 21; ++i)
        push_matrix(numbered(float(100 * i)).data());
    EXPECT_EQ(matrix_stack_head, 19);
    for (int i = 19; i >= 0; --i) {
        Matrix out{};
        pop_matrix(out.data());
        EXPECT_EQ(out, numbered(float(100 * i))) << "pop of matrix " << i;
    }
    Matrix untouched = numbered(-7), out = untouched;
    pop_matrix(out.data());
    EXPECT_EQ(out, untouched);
    EXPECT_EQ(matrix_stack_head, -1);
}

TEST_F(MatrixStack, PopOnAnEmptyStackLeavesTheTargetUnchanged)
{
    Matrix untouched = numbered(5), out = untouched;
    pop_matrix(out.data());
    EXPECT_EQ(out, untouched);
    EXPECT_EQ(matrix_stack_head, -1);
}

// The slot keeps a copy of the 16 floats; the rest of the slot is not touched.
TEST_F(MatrixStack, PushStoresACopyInTheFirstSixteenFloatsOfItsSlot)
{
    Matrix source = numbered(1);
    push_matrix(source.data());
    source[0] = 99;
    EXPECT_EQ(matrix_stack[0][0], 1.0f);
    EXPECT_EQ(matrix_stack[0][15], 16.0f);
    // The storage is shared by all tests, so the zeros also require that no earlier push went past
    // the first 16 floats of this slot.
    for (int i = 16; i < 64; ++i)
        ASSERT_EQ(matrix_stack[0][i], 0.0f) << "float " << i;
    Matrix out{};
    pop_matrix(out.data());
    EXPECT_EQ(out, numbered(1));
}

TEST_F(MatrixStack, CorruptHeadNeverWritesOutsideTheStorage)
{
    matrix_stack_head = -3;
    push_matrix(numbered(1).data());
    EXPECT_EQ(matrix_stack_head, -3);
    matrix_stack_head = 25;
    push_matrix(numbered(1).data());
    EXPECT_EQ(matrix_stack_head, 25);
    // Without this reset TearDown would start popping at 25, beyond the 20 slots.
    matrix_stack_head = -1;
}

} // namespace
