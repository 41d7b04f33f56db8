/* OpenGL error reporting. */
#ifndef GLINT_GLUTILS_H
#define GLINT_GLUTILS_H

#include "glint_api.h"

#include <stdint.h>

GLINT_BEGIN_DECLS

/* Takes one error from glGetError (it does not loop) and reports it on
 * standard output as "<NAME> [<code in decimal>]: <GLU's text>\n", e.g.
 * "GL_INVALID_VALUE [1281]: invalid value". Returns 0 when there was no error
 * (nothing printed); the code itself for GL_INVALID_ENUM, GL_INVALID_VALUE,
 * GL_STACK_OVERFLOW, GL_STACK_UNDERFLOW, GL_INVALID_FRAMEBUFFER_OPERATION and
 * GL_CONTEXT_LOST; 1 for GL_INVALID_OPERATION and GL_OUT_OF_MEMORY. Any other
 * code prints "Unknown Error [<code>]\n" and returns 0. Where GLU has no text
 * for a code, "(null)" stands in its place. */
GLINT_API int32_t check_gl_error(void);

GLINT_END_DECLS

#endif
