/* What the examples share besides glint itself: the command line, the event
 * loop and the screenshot, so that each example shows only its feature.
 *
 *   EXAMPLE --screenshot FILE.png [--frames N]   draw N frames (default 1)
 *                                                and save the last as PNG
 *   EXAMPLE --frames N                           stop after N frames
 *   EXAMPLE                                      run until the window closes
 *                                                (or Escape)
 *
 * A typical example:
 *     example_host host;
 *     if (!example_host_start(&host, argc, argv, "title", 640, 400))
 *         return example_host_status(&host);
 *     ...load...
 *     while (example_host_next_frame(&host)) {
 *         ...draw...
 *         example_host_present(&host);
 *     }
 *     ...release, cleanup_engine()...
 *     return example_host_status(&host);
 */
#ifndef GLINT_EXAMPLE_HOST_H
#define GLINT_EXAMPLE_HOST_H

#include <glint/glint.h>

/* Where the examples find their pictures and files. CMake sets it to the
 * source tree's examples/assets; built by hand, run them from their folder. */
#ifndef EXAMPLE_ASSETS
#define EXAMPLE_ASSETS "assets"
#endif

typedef struct example_host {
    const char *screenshot_path; /* null: no screenshot */
    int frames_left;             /* -1: until the window is closed */
    int status;                  /* the exit status so far */
    /* Input since the previous frame, for the examples that use it. */
    int mouse_dx, mouse_dy; /* pointer motion in pixels while the left button is down */
    int wheel;              /* wheel steps, away from the user positive */
} example_host;

/* Reads the options and starts the engine with a window of width x height
 * pixels whose world units are its pixels: screen bounds 0 to width and 0 to
 * height, y up, near -1 and far 1. Returns 0 when the command line is wrong
 * (status 2, after the usage) or the engine does not start (status 1). */
int example_host_start(example_host *host, int argc, char **argv, const char *title, int width, int height);

/* Polls the events. Returns 0 when the example should stop: the window was
 * closed, Escape was pressed, or the frames asked for are done. */
int example_host_next_frame(example_host *host);

/* Ends a frame: writes the screenshot after the last frame when one was
 * asked for (printing "screenshot: PATH"), then swaps the window. */
void example_host_present(example_host *host);

/* The exit status: 0, 1 when the engine did not start or the screenshot
 * could not be written, 2 for a wrong command line. */
int example_host_status(const example_host *host);

/* The examples' atlas, assets/atlas.tga (examples/textures.c shows how it
 * is loaded): 4 columns and 2 rows of 32-pixel cells, one colour each. Null,
 * after a message, when it does not load. */
t_texturemap *example_load_atlas(void);
enum {
    EXAMPLE_RED,
    EXAMPLE_GREEN,
    EXAMPLE_BLUE,
    EXAMPLE_YELLOW,
    EXAMPLE_MAGENTA,
    EXAMPLE_CYAN,
    EXAMPLE_ORANGE,
    EXAMPLE_WHITE
};
/* The texture coordinates of one cell, counted along the bottom row of
 * cells first: s0, t0, s1, t1. */
void example_atlas_cell(const t_texturemap *atlas, int cell, float rectangle[4]);

#endif
