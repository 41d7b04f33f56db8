// The OpenGL context every window of the project asks SDL for.
#pragma once

#include <SDL2/SDL.h>

namespace glint {

// Asks SDL, for the next window made with SDL_WINDOW_OPENGL, for an OpenGL 3.2
// core context with 8-bit red, green and blue, a 24-bit depth buffer and
// double buffering. Inline and SDL-only, so that the tests and the fuzz
// targets, which cannot reach the library's hidden functions, make the very
// context the engine makes.
inline void request_gl_context()
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

} // namespace glint
