/* glint demo: one scene that uses every part of the library.
 *
 * The 3D view shows a model read from OBJ and MTL files (four materials,
 * colour and normal maps, the tangents computed by the reader) lit by the
 * demo's own program, under a sky box from a cube map, seen through the
 * first-person camera; the triangle under the mouse is found with the
 * library's ray test and highlighted. A band below shows the 34 named
 * materials of the library's table; a fountain of sparks rises from the
 * floor, drawn by a particle program of the demo's own. Along the bottom a
 * sprite whose animation states come from a state file walks and jumps over
 * a scrolling tile level read from a level file. The text overlay reports
 * the frame time, the draw calls, what the model preparation measured
 * (welding, the vertex cache's miss ratio) and the centre of mass of the
 * model's surfaces, weighed as point masses.
 *
 * With a display it opens a window and runs until Escape or closing it.
 * With --screenshot (or without a display, where it runs itself under
 * xvfb-run) it renders a fixed number of frames with a fixed time step and
 * writes the last one as a PNG. */
#include "gl_helpers.h"
#include "layout.h"
#include "particles.h"
#include "scene2d.h"
#include "scene3d.h"
#include "stats.h"
#include <glint/glint.h>

#include <GL/glew.h>
#include <SDL2/SDL.h>

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { DEFAULT_FRAMES = 60 };
static const float kFixedStep = 1.0f / 60.0f; /* seconds per frame when the frames are counted */

typedef struct options {
    int frames;                  /* frames to render before ending; 0: until closed */
    const char *screenshot_path; /* PNG of the last frame, or null */
} options;

static void print_usage(FILE *out, const char *program)
{
    fprintf(out,
            "usage: %s [--frames N] [--screenshot FILE.png] [--help]\n"
            "  (no option)          a window; Escape or closing it ends the demo\n"
            "  --frames N           render N frames and end (a fixed time step of 1/60 s)\n"
            "  --screenshot FILE    write the last frame as PNG and print its path\n"
            "                       (%d frames unless --frames says otherwise)\n"
            "  --help               this text\n"
            "Without a display (neither DISPLAY nor WAYLAND_DISPLAY set) the demo runs\n"
            "itself under xvfb-run and writes"
            " glint_demo.png in the current directory.\n"
            "Keys: W A S D move, Q E down and up, mouse drag turns, wheel zooms, Escape quits.\n",
            program, DEFAULT_FRAMES);
}

/* Returns 0 on success, 1 for --help, 2 for a bad command line. */
static int parse_options(int argc, char **argv, options *out)
{
    memset(out, 0, sizeof *out);
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--help") == 0)
            return 1;
        if (strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            char *end;
            const long frames = strtol(argv[++i], &end, 10);
            if (*end || frames < 1 || frames > 1000000)
                return 2;
            out->frames = (int)frames;
        } else if (strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
            out->screenshot_path = argv[++i];
        } else {
            return 2;
        }
    }
    if (out->screenshot_path && out->frames == 0)
        out->frames = DEFAULT_FRAMES;
    return 0;
}

/* Without a display there is nothing to open a window on: run again under
 * a virtual X server, writing the screenshot. Returns only on failure. */
static void run_under_xvfb(int argc, char **argv)
{
    char **arguments = calloc((size_t)argc + 8, sizeof *arguments);
    if (!arguments)
        return;
    int n = 0;
    arguments[n++] = "xvfb-run";
    arguments[n++] = "-a";
    arguments[n++] = "-s";
    arguments[n++] = "-screen 0 1024x768x24";
    for (int i = 0; i < argc; i++)
        arguments[n++] = argv[i];
    int has_screenshot = 0;
    for (int i = 1; i < argc; i++)
        has_screenshot |= strcmp(argv[i], "--screenshot") == 0;
    if (!has_screenshot) {
        arguments[n++] = "--screenshot";
        arguments[n++] = "glint_demo.png";
    }
    setenv("SDL_VIDEODRIVER", "x11", 1);
    execvp(arguments[0], arguments);
    fprintf(stderr, "no display, and xvfb-run could not be started (install xvfb)\n");
    free(arguments);
}

/* ---- Input ------------------------------------------------------------- */

typedef struct input {
    int quit, mouse_x, mouse_y;
} input;

static void handle_events(t_camera *camera, input *in)
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            in->quit = 1;
            break;
        case SDL_KEYDOWN:
            in->quit |= event.key.keysym.sym == SDLK_ESCAPE;
            break;
        case SDL_MOUSEMOTION:
            in->mouse_x = event.motion.x;
            in->mouse_y = event.motion.y;
            if (event.motion.state & (SDL_BUTTON_LMASK | SDL_BUTTON_RMASK)) {
                camera_rotate(camera, (float)event.motion.xrel, (float)-event.motion.yrel, 1);
                update_camera_vectors(camera);
            }
            break;
        case SDL_MOUSEWHEEL:
            camera_zoom(camera, (float)event.wheel.y);
            break;
        default:
            break;
        }
    }
}

static void move_camera(t_camera *camera, float dt)
{
    static const struct {
        SDL_Scancode key;
        int32_t direction;
    } keys[] = {{SDL_SCANCODE_W, CAMERA_FORWARD}, {SDL_SCANCODE_S, CAMERA_BACKWARD}, {SDL_SCANCODE_A, CAMERA_LEFT},
                {SDL_SCANCODE_D, CAMERA_RIGHT},   {SDL_SCANCODE_E, CAMERA_UP},       {SDL_SCANCODE_Q, CAMERA_DOWN}};
    const Uint8 *state = SDL_GetKeyboardState(NULL);
    for (size_t i = 0; i < sizeof keys / sizeof keys[0]; i++) {
        if (state[keys[i].key])
            camera_move(camera, keys[i].direction, dt);
    }
}

static void init_demo_camera(t_camera *camera)
{
    const float position[3] = {0, 1.75f, 5.0f}, front[3] = {0, 0, -1}, world_up[3] = {0, 1, 0};
    init_camera(camera, position, front, world_up, -90, -6, 2.0f, 0.15f, 45);
    update_camera_vectors(camera);
}

/* ---- Overlay ------------------------------------------------------------ */

typedef struct overlay {
    char lines[DEMO_TEXT_LINES][160];
    char central_european[128]; /* code page 1250 */
} overlay;

static int total_draws(const demo_draws *d)
{
    return d->sky + d->model + d->highlight + d->particles + d->swatches + d->background + d->level + d->sprite +
           d->text;
}

/* The lines that stay as they are, written once at start: what the model
 * preparation measured, the keys, and the Central European line. */
static void compose_fixed_lines(overlay *o, const demo_model_info *info)
{
    snprintf(o->lines[1], sizeof o->lines[1],
             "model: %d triangles, %d materials, %d maps, welded %d -> %d vertices, mass centre y %.2f",
             info->triangles, info->materials, info->textures, info->vertices_loaded, info->vertices_welded,
             info->centre_of_mass[1]);
    snprintf(o->lines[2], sizeof o->lines[2],
             "vertex cache of %d: %.2f misses per triangle as loaded, %.2f welded, %.2f sorted", DEMO_CACHE_SIZE,
             info->miss_ratio_loaded, info->miss_ratio_welded, info->miss_ratio_sorted);
    snprintf(o->lines[4], sizeof o->lines[4], "W A S D move, drag to turn, wheel zooms, Esc quits");
    glint_utf8_to_cp1250(o->central_european, sizeof o->central_european, DEMO_CENTRAL_EUROPEAN_LINE);
}

/* The lines that change from frame to frame: the last frame's time and
 * draw calls, and what the mouse picks. */
static void compose_frame_lines(overlay *o, float frame_ms, const demo_draws *last, const demo_pick *pick)
{
    snprintf(o->lines[0], sizeof o->lines[0],
             "glint demo  frame %.1f ms  draw calls %d: 3D %d, materials %d, 2D %d, text %d", frame_ms,
             total_draws(last), last->sky + last->model + last->highlight + last->particles, last->swatches,
             last->background + last->level + last->sprite, last->text);
    if (pick->material)
        snprintf(o->lines[3], sizeof o->lines[3], "picked: triangle %d of \"%s\"", pick->polygon, pick->material);
    else
        snprintf(o->lines[3], sizeof o->lines[3], "picked: nothing under the mouse");
}

static void draw_panel(int x, int y, int width, int height)
{
    float projection[16];
    get_ortho_matrix(projection, 0, DEMO_WIDTH, 0, DEMO_HEIGHT, -1, 1);
    const float x0 = (float)x, y0 = (float)y, x1 = (float)(x + width), y1 = (float)(y + height);
    const float corners[18] = {x0, y0, 0, x1, y0, 0, x1, y1, 0, x0, y0, 0, x1, y1, 0, x0, y1, 0};
    static const float shade[4] = {0, 0, 0.05f, 0.55f};
    glViewport(0, 0, DEMO_WIDTH, DEMO_HEIGHT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    demo_flat_draw(GL_TRIANGLES, corners, 6, projection, shade);
    glDisable(GL_BLEND);
}

static int panel_width(const char *text) { return DEMO_TEXT_LEFT * 2 + glint_text_width_px(text, 1); }

static void draw_overlay(const overlay *o, demo_draws *draws)
{
    glDisable(GL_DEPTH_TEST);
    const int panel_height = DEMO_TEXT_TOP + (DEMO_TEXT_LINES - 1) * DEMO_TEXT_LINE + 10;
    int width = 0;
    for (int i = 0; i < DEMO_TEXT_LINES; i++)
        width = panel_width(o->lines[i]) > width ? panel_width(o->lines[i]) : width;
    draw_panel(0, DEMO_HEIGHT - panel_height, width, panel_height);
    static const float colours[DEMO_TEXT_LINES][3] = {
        {1, 0.85f, 0.2f}, {0.85f, 0.95f, 1}, {0.85f, 0.95f, 1}, {1, 0.3f, 0.9f}, {0.7f, 0.7f, 0.7f}};
    /* Solid text in window pixels, one draw per line. */
    for (int i = 0; i < DEMO_TEXT_LINES; i++) {
        const int y = DEMO_HEIGHT - DEMO_TEXT_TOP - i * DEMO_TEXT_LINE;
        glint_draw_text_px(DEMO_TEXT_LEFT, y, o->lines[i], 1, colours[i][0], colours[i][1], colours[i][2], 1);
        draws->text++;
    }
    draw_panel(0, DEMO_VIEW_Y, panel_width(o->central_european), DEMO_TEXT_BOTTOM + 22);
    glint_draw_text_px(DEMO_TEXT_LEFT, DEMO_VIEW_Y + DEMO_TEXT_BOTTOM, o->central_european, 1, 1, 1, 1, 1);
    draws->text++;
    glEnable(GL_DEPTH_TEST);
}

/* ---- The demo ------------------------------------------------------------ */

typedef struct demo {
    t_camera camera;
    overlay text;
    demo_draws last_draws;
    demo_pick pick;
    float time, frame_ms;
    float unstepped; /* time not yet walked by the sprite, which moves per step */
} demo;

/* Advances everything that moves by `dt` seconds. */
static void advance(demo *d, float dt)
{
    d->time += dt;
    particles_step(d->time, dt);
    for (d->unstepped += dt; d->unstepped >= kFixedStep; d->unstepped -= kFixedStep)
        scene2d_step(kFixedStep);
}

static float model_angle(const demo *d) { return 0.6f + 0.25f * d->time; }

static void draw_frame(demo *d, int mouse_x, int mouse_y)
{
    demo_draws draws = {0};
    glViewport(0, 0, DEMO_WIDTH, DEMO_HEIGHT);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene3d_draw(&d->camera, model_angle(d), mouse_x, mouse_y, &d->pick, &draws);
    float mvp[16];
    scene3d_model_view_projection(&d->camera, model_angle(d), mvp);
    particles_draw(mvp, d->time, &draws);
    scene3d_draw_swatches(&draws);
    scene2d_draw(&draws);
    compose_frame_lines(&d->text, d->frame_ms, &d->last_draws, &d->pick);
    draw_overlay(&d->text, &draws);
    d->last_draws = draws;
}

/* Renders until the window closes or the frames are done. Returns 0 on
 * success. */
static int run(demo *d, const options *opt)
{
    input in = {0};
    in.mouse_x = in.mouse_y = -1;
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    Uint64 previous = SDL_GetPerformanceCounter();
    for (int frame = 0; !in.quit && (opt->frames == 0 || frame < opt->frames); frame++) {
        handle_events(&d->camera, &in);
        const Uint64 now = SDL_GetPerformanceCounter();
        const float elapsed = (float)(now - previous) / (float)frequency;
        previous = now;
        d->frame_ms = d->frame_ms * 0.9f + elapsed * 1000.0f * 0.1f;
        const float dt = opt->frames ? kFixedStep : (elapsed < 0.1f ? elapsed : 0.1f);
        advance(d, dt);
        move_camera(&d->camera, dt);
        int mouse_x = in.mouse_x, mouse_y = in.mouse_y;
        if (opt->screenshot_path)
            scene3d_pedestal_pixel(&d->camera, model_angle(d), &mouse_x, &mouse_y);
        draw_frame(d, mouse_x, mouse_y);
        if (opt->screenshot_path && frame + 1 == opt->frames) {
            /* The back buffer, before the swap; the library reports a failure. */
            if (!glint_save_screenshot(opt->screenshot_path))
                return 1;
            char absolute[PATH_MAX];
            printf("screenshot: %s\n", realpath(opt->screenshot_path, absolute) ? absolute : opt->screenshot_path);
        }
        SDL_GL_SwapWindow(g_window);
    }
    return 0;
}

int main(int argc, char **argv)
{
    options opt;
    const int parsed = parse_options(argc, argv, &opt);
    if (parsed) {
        print_usage(parsed == 1 ? stdout : stderr, argv[0]);
        return parsed == 1 ? 0 : 2;
    }
    if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) {
        run_under_xvfb(argc, argv);
        return 1;
    }
    if (!init_engine_with_sdl_window(DEMO_WIDTH, DEMO_HEIGHT, "glint demo", 0, DEMO_WIDTH, 0, DEMO_HEIGHT, -1, 1)) {
        printf("the engine did not start\n");
        cleanup_engine();
        return 1;
    }
    demo d;
    memset(&d, 0, sizeof d);
    init_demo_camera(&d.camera);
    demo_model_info model;
    int status = 1;
    if (scene3d_load(GLINT_DEMO_ASSETS, &model) && particles_load(GLINT_DEMO_ASSETS) &&
        scene2d_load(GLINT_DEMO_ASSETS)) {
        compose_fixed_lines(&d.text, &model);
        status = run(&d, &opt);
    }
    scene2d_free();
    particles_free();
    scene3d_free();
    cleanup_engine();
    return status;
}
