/* One process-wide last-in, first-out stack of 4x4 matrices (row-major, as
 * everywhere in glint), for saving a matrix such as modelview_matrix around a
 * drawing routine. Not thread-safe: use it from the drawing thread. */
#ifndef GLINT_MATRIX_STACK_H
#define GLINT_MATRIX_STACK_H

#include "glint_api.h"

#include <stdint.h>

GLINT_BEGIN_DECLS

/* 20 slots; a pushed matrix fills the first 16 floats of its slot, the rest
 * of each slot is never touched. */
GLINT_API extern float matrix_stack[20][64];

/* Index of the topmost occupied slot: -1 when empty, 19 when full. */
GLINT_API extern int32_t matrix_stack_head;

/* Copies the 16 floats of `m` onto the stack. On a full stack it does nothing
 * (the matrix is lost, and the pop paired with it returns the one below). */
GLINT_API void push_matrix(const float *m);

/* Copies the top matrix into `m` (16 floats) and removes it. On an empty
 * stack it does nothing and leaves `m` as it was. */
GLINT_API void pop_matrix(float *m);

GLINT_END_DECLS

#endif
