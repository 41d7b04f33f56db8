// The OpenGL readiness check at the start of the exported functions that need OpenGL.
#include "core/gl_ready.hpp"

#include "util/log.hpp"

#include <GL/glew.h>

namespace glint {

bool gl_entry_points_loaded()
{
    // GLEW fills these together; a core context of 3.2 or later has them all.
    return glCreateShader && glUseProgram && glUniformMatrix4fv && glGenBuffers && glBufferData &&
           glVertexAttribPointer && glBindVertexArray && glGenerateMipmap && glActiveTexture;
}

bool gl_ready(const char *function)
{
    if (gl_entry_points_loaded())
        return true;
    log_format(GLINT_LOG_STDERR, "%s: OpenGL is not ready (start the engine first)\n", function);
    return false;
}

} // namespace glint
