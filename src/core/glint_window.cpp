// The frame calls of a first program: the window's close request, the clear
// and the swap.
#include "glint_window.h"

#include "core/gl_ready.hpp"
#include "engine.h"

#include <GL/glew.h>
#include <SDL2/SDL.h>

namespace {

bool asks_to_close(const SDL_Event &event)
{
    return event.type == SDL_QUIT || (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) ||
           (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE);
}

} // namespace

int glint_window_should_close(void)
{
    bool close = false;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        close = close || asks_to_close(event);
    return close ? 1 : 0;
}

void glint_begin_frame(void)
{
    if (glint::gl_ready(__func__))
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void glint_end_frame(void)
{
    if (g_window)
        SDL_GL_SwapWindow(g_window);
}
