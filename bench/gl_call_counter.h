// A counting wrapper around the OpenGL calls the library's drawers make: the
// OpenGL 1.1 entry points are defined by the program itself (so the
// library's calls bind to them) and forward to libGL; the later ones are
// GLEW's function pointers, swapped for counting ones once GLEW is loaded.
#pragma once

#include <cstdint>
#include <functional>

struct GlCallCount {
    int64_t calls = 0;   // every counted OpenGL call
    int64_t draws = 0;   // glDrawArrays, glDrawElements, glMultiDrawArrays
    int64_t lookups = 0; // glGetUniformLocation, glGetAttribLocation
};

// Swaps GLEW's pointers for counting ones; call once, after glewInit.
void install_gl_call_counter();

// The calls that `work` makes.
GlCallCount count_gl_calls(const std::function<void()> &work);
