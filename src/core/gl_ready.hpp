// The guard at the start of every exported function that needs OpenGL.
#pragma once

namespace glint {

// Whether the OpenGL entry points that the library calls beyond OpenGL 1.1
// are loaded (GLEW initialised on a current context).
bool gl_entry_points_loaded();

// True when OpenGL is ready; otherwise one line naming `function` goes to
// standard error and the caller returns its failure value.
bool gl_ready(const char *function);

} // namespace glint
