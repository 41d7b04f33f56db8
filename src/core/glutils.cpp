// OpenGL error reporting: the pending error codes, printed with their names.
#include "glutils.h"

#include "util/log.hpp"

#include <GL/glew.h>
#include <GL/glu.h>

namespace {

struct KnownError {
    GLenum code;
    const char *name;
    int32_t result;
};

// GL_INVALID_OPERATION and GL_OUT_OF_MEMORY are reported as 1, the other
// known errors as their own code.
constexpr KnownError kKnownErrors[] = {
    {GL_INVALID_ENUM, "GL_INVALID_ENUM", GL_INVALID_ENUM},
    {GL_INVALID_VALUE, "GL_INVALID_VALUE", GL_INVALID_VALUE},
    {GL_INVALID_OPERATION, "GL_INVALID_OPERATION", 1},
    {GL_STACK_OVERFLOW, "GL_STACK_OVERFLOW", GL_STACK_OVERFLOW},
    {GL_STACK_UNDERFLOW, "GL_STACK_UNDERFLOW", GL_STACK_UNDERFLOW},
    {GL_OUT_OF_MEMORY, "GL_OUT_OF_MEMORY", 1},
    {GL_INVALID_FRAMEBUFFER_OPERATION, "GL_INVALID_FRAMEBUFFER_OPERATION", GL_INVALID_FRAMEBUFFER_OPERATION},
    {GL_CONTEXT_LOST, "GL_CONTEXT_LOST", GL_CONTEXT_LOST},
};

// GLU knows no text for some newer codes (GL_CONTEXT_LOST) and then returns null.
const char *glu_text(GLenum code)
{
    const GLubyte *text = gluErrorString(code);
    return text ? reinterpret_cast<const char *>(text) : "(null)";
}

} // namespace

int32_t check_gl_error(void)
{
    GLenum code = glGetError();
    if (code == GL_NO_ERROR)
        return 0;
    for (const KnownError &known : kKnownErrors) {
        if (known.code == code) {
            glint::log_format(GLINT_LOG_STDOUT, "%s [%d]: %s\n", known.name, static_cast<int>(code), glu_text(code));
            return known.result;
        }
    }
    glint::log_format(GLINT_LOG_STDOUT, "Unknown Error [%d]\n", static_cast<int>(code));
    return 0;
}
