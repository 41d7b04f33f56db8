/* The examples' command line, event loop and screenshot. */
#define _DEFAULT_SOURCE /* realpath */
#include "example_host.h"

#include <glint/glint.h>

#include <GL/gl.h>
#include <SDL2/SDL.h>

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Runs the frame of an example around the caller's own drawing: it parses the options, starts the
   engine, then alternates event polling and presenting. The two halves of the loop meet in
   frames_left: presenting counts it down and saves the picture when it reaches 0, and the next
   poll sees that 0 and ends the loop. During the start, status is set ahead of the step that may
   fail, so an early return already carries its exit code. */
static int read_options(example_host *host, int argc, char **argv)
{
    /* A flag without its value ends in the usage, as does a frame count that atoi reads as 0 or
       less, so parsing leaves frames_left at -1 or positive. */
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc)
            host->screenshot_path = argv[++i];
        else if (strcmp(argv[i], "--frames") == 0 && i + 1 < argc && atoi(argv[i + 1]) > 0)
            host->frames_left = atoi(argv[++i]);
        else {
            fprintf(stderr, "usage: %s [--screenshot FILE.png] [--frames N]\n", argv[0]);
            return 0;
        }
    }
    if (host->screenshot_path && host->frames_left < 0)
        host->frames_left = 1;
    return 1;
}

int example_host_start(example_host *host, int argc, char **argv, const char *title, int width, int height)
{
    *host = (example_host){.frames_left = -1, .status = 2};
    if (!read_options(host, argc, argv))
        return 0;
    host->status = 1;
    if (!init_engine_with_sdl_window(width, height, title, 0, (float)width, 0, (float)height, -1, 1)) {
        fprintf(stderr, "%s: the engine did not start\n", argv[0]);
        /* Done here, so a caller that gets 0 can return at once without its own clean-up. */
        cleanup_engine();
        return 0;
    }
    host->status = 0;
    return 1;
}

int example_host_next_frame(example_host *host)
{
    /* Cleared even when the loop is about to end; the events below add up, as several can arrive
       between two frames. */
    host->mouse_dx = host->mouse_dy = host->wheel = 0;
    if (host->frames_left == 0)
        return 0;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT || (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE))
            return 0;
        if (event.type == SDL_MOUSEMOTION && (event.motion.state & SDL_BUTTON_LMASK)) {
            host->mouse_dx += event.motion.xrel;
            host->mouse_dy += event.motion.yrel;
        } else if (event.type == SDL_MOUSEWHEEL)
            host->wheel += event.wheel.y;
    }
    return 1;
}

void example_host_present(example_host *host)
{
    /* A negative count stays put, so an endless run never reaches the 0 that triggers the
       screenshot. */
    if (host->frames_left > 0)
        --host->frames_left;
    if (host->frames_left == 0 && host->screenshot_path) {
        char absolute[PATH_MAX];
        /* Before the swap: what is saved is the back buffer. */
        if (glint_save_screenshot(host->screenshot_path))
            printf("screenshot: %s\n", realpath(host->screenshot_path, absolute) ? absolute : host->screenshot_path);
        else
            host->status = 1; /* the library has said why */
    }
    SDL_GL_SwapWindow(g_window);
}

int example_host_status(const example_host *host) { return host->status; }

t_texturemap *example_load_atlas(void)
{
    t_texturemap *atlas = load_texturemap_from_file(EXAMPLE_ASSETS "/atlas.tga", 32, 32, GL_NEAREST, GL_NEAREST,
                                                    GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, 0, 1);
    if (!atlas)
        fprintf(stderr, "could not load %s\n", EXAMPLE_ASSETS "/atlas.tga");
    return atlas;
}

void example_atlas_cell(const t_texturemap *atlas, int cell, float rectangle[4])
{
    const float cols = (float)atlas->cols, rows = (float)atlas->rows;
    /* With 4 columns and 2 rows, cell 5 is column 1, row 1, which gives 0.25, 0.5, 0.5, 1. */
    const float column = (float)((unsigned)cell % atlas->cols), row = (float)((unsigned)cell / atlas->cols);
    rectangle[0] = column / cols;
    rectangle[1] = row / rows;
    rectangle[2] = (column + 1) / cols;
    rectangle[3] = (row + 1) / rows;
}
