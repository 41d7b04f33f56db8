// Test support: the OpenGL state the engine's drawers leave behind, taken
// as named values to compare two ways of drawing, and a scramble of that
// state so that each way has to set all of it itself.
#pragma once

#include <GL/glew.h>

#include <map>
#include <string>
#include <vector>

namespace glint_test {

// Name of a piece of state -> its values.
using GlState = std::map<std::string, std::vector<double>>;

// The bindings (program, vertex array, buffers, texture, active unit), the
// engine vertex array's element buffer and attribute arrays 0 to 3, the size,
// usage and bytes of the four engine buffers, the uniforms of the text and
// textured-shape programs, the point size and capabilities, the wrap and
// filter modes of `textures`, and the engine's five matrices.
GlState capture_gl_state(const std::vector<GLuint> &textures);

// The entries whose values differ, one line each ("" when none).
std::string state_differences(const GlState &expected, const GlState &actual);

// Gives everything capture_gl_state reads except the matrices the host sets
// (projection, model-view) values no drawer leaves: other bindings and
// attribute layouts, junk in the engine buffers and uniforms, mirrored wrap
// modes on `textures`, another point size.
void scramble_gl_state(const std::vector<GLuint> &textures);

} // namespace glint_test
