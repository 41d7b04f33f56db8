// The built-in program of glint_model_draw, released with the engine.
#pragma once

namespace glint {

// Deletes the program and its shaders if they were built; the next draw
// builds them again.
void release_model_program();

} // namespace glint
