/* glint_view: opens an OBJ or glTF model, says what it holds, and shows it.
 *
 *   glint_view FILE.obj|FILE.gltf|FILE.glb [--weld EPS] [--sort QC] [--wireframe] [--normals]
 *              [--orbit YAW PITCH] [--zoom STEPS] [--screenshot FILE.png]
 *
 * It prints what the model holds and the miss ratio of a vertex cache of 16
 * entries (or QC); --weld merges vertices closer than EPS first, --sort
 * reorders the triangles for a cache of QC entries.
 *
 * Drag with the left button to orbit, turn the wheel to zoom; W toggles the
 * wireframe, N the normals, R frames the model again, Escape quits. With
 * --screenshot it draws one frame into FILE.png and exits. */
#include "model_info.h"
#include "model_view.h"

#include <SDL2/SDL.h>

#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { WINDOW_WIDTH = 800, WINDOW_HEIGHT = 600 };

typedef struct options {
    const char *model_path;
    const char *screenshot_path;
    int wireframe, normals;
    float weld_eps; /* negative: no welding */
    int cache_size, sort;
    float yaw, pitch, zoom; /* the first view, away from the front view */
} options;

static void print_usage(FILE *stream)
{
    fprintf(stream, "usage: glint_view FILE.obj|FILE.gltf|FILE.glb [--weld EPS] [--sort QC] [--wireframe] [--normals]\n"
                    "                  [--orbit YAW PITCH] [--zoom STEPS] [--screenshot FILE.png]\n"
                    "  --weld EPS          merge vertices whose positions and texture coordinates differ\n"
                    "                      by less than EPS and whose normals agree\n"
                    "  --sort QC           order the triangles for a vertex cache of QC entries (the miss\n"
                    "                      ratio printed is for that cache size, otherwise for 16)\n"
                    "  --wireframe         start with the wireframe shown (key W toggles it)\n"
                    "  --normals           start with the vertex normals shown (key N)\n"
                    "  --orbit YAW PITCH   start turned YAW degrees about the vertical and PITCH up\n"
                    "  --zoom STEPS        start STEPS turns of the wheel closer (negative: farther)\n"
                    "  --screenshot FILE   draw one frame into the PNG file FILE and exit\n"
                    "Drag with the left mouse button to orbit, turn the wheel to zoom,\n"
                    "R frames the model again, Escape quits.\n");
}

/* The value after an option: a finite number at least `least`. */
static int read_number(const char *option, const char *text, double least, double *value)
{
    char *end = NULL;
    *value = text ? strtod(text, &end) : 0;
    if (!text || end == text || *end != '\0' || !isfinite(*value) || *value < least) {
        fprintf(stderr, "glint_view: %s needs a number of at least %g, not '%s'\n", option, least, text ? text : "");
        return 0;
    }
    return 1;
}

/* Returns 0 on success, otherwise the exit status (after a message). */
static int parse_options(int argc, char **argv, options *parsed)
{
    *parsed = (options){.weld_eps = -1, .cache_size = 16};
    double number;
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        if (strcmp(argument, "--help") == 0 || strcmp(argument, "-h") == 0) {
            print_usage(stdout);
            exit(0);
        } else if (strcmp(argument, "--wireframe") == 0)
            parsed->wireframe = 1;
        else if (strcmp(argument, "--normals") == 0)
            parsed->normals = 1;
        else if (strcmp(argument, "--weld") == 0) {
            if (!read_number(argument, argv[i + 1], 0, &number))
                return 2;
            parsed->weld_eps = (float)number;
            ++i;
        } else if (strcmp(argument, "--sort") == 0) {
            if (!read_number(argument, argv[i + 1], 1, &number))
                return 2;
            if (number > 1e6 || number != (int)number) {
                fprintf(stderr, "glint_view: --sort needs a whole cache size from 1 to 1000000\n");
                return 2;
            }
            parsed->cache_size = (int)number;
            parsed->sort = 1;
            ++i;
        } else if (strcmp(argument, "--orbit") == 0) {
            double pitch;
            if (!read_number(argument, argv[i + 1], -1e6, &number) ||
                !read_number(argument, i + 2 < argc ? argv[i + 2] : NULL, -1e6, &pitch))
                return 2;
            parsed->yaw = (float)number;
            parsed->pitch = (float)pitch;
            i += 2;
        } else if (strcmp(argument, "--zoom") == 0) {
            if (!read_number(argument, argv[i + 1], -100, &number))
                return 2;
            if (number > 100) {
                fprintf(stderr, "glint_view: --zoom takes at most 100 steps\n");
                return 2;
            }
            parsed->zoom = (float)number;
            ++i;
        } else if (strcmp(argument, "--screenshot") == 0 && i + 1 < argc)
            parsed->screenshot_path = argv[++i];
        else if (argument[0] != '-' && !parsed->model_path)
            parsed->model_path = argument;
        else {
            fprintf(stderr, "glint_view: unexpected argument '%s' (try --help)\n", argument);
            return 2;
        }
    }
    if (!parsed->model_path) {
        print_usage(stderr);
        return 2;
    }
    return 0;
}

enum { TEXT_SIZE = 10, TEXT_MARGIN = 8 };

/* The title: the model's path and what is shown, in at most `room` bytes
 * (a terminating zero included); a path too long for it loses its start to
 * "...", so that the file's own name stays. */
static void compose_title(char *title, size_t room, const options *parsed, const model_view *view)
{
    char state[128];
    snprintf(state, sizeof state, ": %lu vertices%s%s", (unsigned long)view->model->vertices.items_count,
             view->wireframe ? ", wireframe" : "", view->show_normals ? ", normals" : "");
    const char *path = parsed->model_path;
    const size_t path_room = room - 1 > strlen(state) ? room - 1 - strlen(state) : 0;
    if (strlen(path) <= path_room)
        snprintf(title, room, "%s%s", path, state);
    else if (path_room > 3)
        snprintf(title, room, "...%s%s", path + strlen(path) - (path_room - 3), state);
    else
        snprintf(title, room, "%s", state + 2);
}

/* Two lines of text over the model: what it is, and the keys; the title
 * fits the window's width. */
static void draw_overlay(const options *parsed, const model_view *view)
{
    float width = WINDOW_WIDTH, height = WINDOW_HEIGHT;
    glint_text_area(TEXT_SIZE, &width, &height);
    /* n bytes are 10 n - 2 units wide. */
    const float fitting = (width - 2 * TEXT_MARGIN + 2) / 10;
    char title[512];
    compose_title(title,
                  fitting < 1                      ? 1
                  : fitting >= (float)sizeof title ? sizeof title
                                                   : (size_t)fitting + 1,
                  parsed, view);
    glDisable(GL_DEPTH_TEST);
    draw_text(TEXT_MARGIN, height - 25, title, TEXT_SIZE, 0.9f, 0.9f, 0.9f, 1);
    draw_text(TEXT_MARGIN, TEXT_MARGIN, "drag orbit  wheel zoom  W wireframe  N normals  R reset  Esc quit", TEXT_SIZE,
              0.6f, 0.6f, 0.65f, 1);
    glEnable(GL_DEPTH_TEST);
}

static void draw_frame(const options *parsed, const model_view *view)
{
    glViewport(0, 0, WINDOW_WIDTH, WINDOW_HEIGHT);
    glClearColor(0.12f, 0.12f, 0.15f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    model_view_draw(view, WINDOW_WIDTH, WINDOW_HEIGHT);
    draw_overlay(parsed, view);
}

/* Returns 0 when the user asked to quit. */
static int handle_events(model_view *view)
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT)
            return 0;
        if (event.type == SDL_MOUSEMOTION && (event.motion.state & SDL_BUTTON_LMASK))
            model_view_orbit(view, (float)event.motion.xrel, (float)event.motion.yrel);
        else if (event.type == SDL_MOUSEWHEEL)
            model_view_zoom(view, (float)event.wheel.y);
        else if (event.type == SDL_KEYDOWN) {
            switch (event.key.keysym.sym) {
            case SDLK_ESCAPE:
                return 0;
            case SDLK_w:
                view->wireframe = !view->wireframe;
                break;
            case SDLK_n:
                view->show_normals = !view->show_normals;
                break;
            case SDLK_r:
                model_view_frame(view);
                break;
            default:
                break;
            }
        }
    }
    return 1;
}

static int write_screenshot(const options *parsed, const model_view *view)
{
    draw_frame(parsed, view); /* into the back buffer, which the library reads */
    if (!glint_save_screenshot(parsed->screenshot_path))
        return 1; /* the library has said why */
    char absolute[PATH_MAX];
    printf("screenshot: %s\n", realpath(parsed->screenshot_path, absolute) ? absolute : parsed->screenshot_path);
    return 0;
}

static int view_model(const options *parsed, t_object3d *model)
{
    model_view view;
    if (!model_view_init(&view, model))
        return 1;
    view.wireframe = parsed->wireframe;
    view.show_normals = parsed->normals;
    model_view_turn(&view, parsed->yaw, parsed->pitch);
    model_view_zoom(&view, parsed->zoom);
    int status = 0;
    if (parsed->screenshot_path)
        status = write_screenshot(parsed, &view);
    else
        while (handle_events(&view)) {
            draw_frame(parsed, &view);
            SDL_GL_SwapWindow(g_window);
        }
    model_view_free(&view);
    return status;
}

int main(int argc, char **argv)
{
    options parsed;
    const int usage_status = parse_options(argc, argv, &parsed);
    if (usage_status)
        return usage_status;
    if (!model_file_is_readable(parsed.model_path))
        return 1;
    /* Texture maps load while the model is read, so the engine comes first. */
    if (!init_engine_with_sdl_window(WINDOW_WIDTH, WINDOW_HEIGHT, "glint_view", 0, WINDOW_WIDTH, 0, WINDOW_HEIGHT, -1,
                                     1)) {
        fprintf(stderr, "glint_view: the engine did not start (is there a display?)\n");
        cleanup_engine();
        return 1;
    }
    SDL_SetWindowTitle(g_window, parsed.model_path);
    t_object3d *model = model_load_and_report(parsed.model_path);
    if (model && parsed.weld_eps >= 0)
        model_weld_and_report(model, parsed.weld_eps);
    if (model) { /* after welding, so that welded corners share a smooth normal */
        model_complete_normals(model);
        model_sort_and_report(model, parsed.cache_size, parsed.sort);
    }
    const int status = model ? view_model(&parsed, model) : 1;
    object3d_free(model);
    cleanup_engine();
    return status;
}
