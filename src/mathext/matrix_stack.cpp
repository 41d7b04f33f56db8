// The process-wide stack of 20 matrices.
#include "matrix_stack.h"

#include <cstring>

float matrix_stack[20][64];
int32_t matrix_stack_head = -1;

static constexpr int32_t kSlots = sizeof matrix_stack / sizeof matrix_stack[0];
static constexpr size_t kMatrixBytes = 16 * sizeof(float);

void push_matrix(const float *m)
{
    // A head below -1 can only come from a host writing the global; the
    // stack then refuses rather than writing in front of its storage.
    if (matrix_stack_head < -1 || matrix_stack_head >= kSlots - 1)
        return;
    memcpy(matrix_stack[++matrix_stack_head], m, kMatrixBytes);
}

void pop_matrix(float *m)
{
    if (matrix_stack_head < 0)
        return;
    memcpy(m, matrix_stack[matrix_stack_head--], kMatrixBytes);
}
