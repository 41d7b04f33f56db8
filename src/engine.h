/* The engine's start-up and shut-down and its global render state.
 *
 * A host calls one start-up function once per process, before any other
 * function of the library that touches OpenGL, and cleanup_engine at the end.
 * The library owns no main loop: the host polls SDL events, clears, draws
 * through the library and swaps `g_window` itself. Everything runs on the
 * thread that holds the OpenGL context; the globals are unguarded.
 *
 * Start-up messages go to standard output, except the GLEW failure (standard
 * error). Nothing is rolled back on failure: whatever was made stays until
 * cleanup_engine, which accepts a partial start-up.
 *
 * Every exported function that needs OpenGL first checks that the OpenGL
 * entry points are loaded (the engine started, or GLEW initialised by the
 * host on its current context). If not, it prints
 * "<function>: OpenGL is not ready (start the engine first)\n" to standard
 * error and returns its failure value (0, null, or nothing drawn). A model
 * read before then loads without its texture maps (their names are 0, their
 * file names kept), so tools can read models without a window. */
#ifndef GLINT_ENGINE_H
#define GLINT_ENGINE_H

#include "glint_api.h"

#include <stdint.h>

GLINT_BEGIN_DECLS

struct SDL_Window;
struct SDL_Surface;

/* Built-in programs: [0] plain (for the host), [1] text, [2] textured shape. */
GLINT_API extern uint32_t engine_program[3];
/* The one vertex array object that the text and textured-shape drawers bind
 * while they draw. */
GLINT_API extern uint32_t engine_vertex_array;
/* Shared buffers: [0] positions, [1] indices, [2] texture coordinates of the
 * shape being drawn, [3] the static glyph points of the text drawer. */
GLINT_API extern uint32_t engine_buffers[4];

/* Window and OpenGL context (an SDL_GLContext) made by start-up; null when
 * the host supplies the context. */
GLINT_API extern struct SDL_Window *g_window;
GLINT_API extern void *g_context;
/* Scratch surface of a cube-map load; null outside one. */
GLINT_API extern struct SDL_Surface *image2d;

/* Row-major 4x4 matrices. The host fills projection_matrix and
 * modelview_matrix; the textured-shape drawer writes mvp_matrix (the uploaded
 * matrix) and uses aux_matrix1 as scratch; the platform drawer uses
 * aux_matrix1 and aux_matrix2. The engine itself never writes them. */
GLINT_API extern float projection_matrix[16];
GLINT_API extern float modelview_matrix[16];
GLINT_API extern float mvp_matrix[16];
GLINT_API extern float aux_matrix1[16];
GLINT_API extern float aux_matrix2[16];

/* Window size in pixels as requested at start-up; 0 when no window is made. */
GLINT_API extern int32_t screen_width;
GLINT_API extern int32_t screen_height;
/* World-space bounds of the visible area (y up), as given to
 * init_engine_with_sdl_window; the sprite and platform readers turn pixels
 * into world units through them. screen_near and screen_far are only kept
 * for the host. */
GLINT_API extern float screen_left;
GLINT_API extern float screen_right;
GLINT_API extern float screen_bottom;
GLINT_API extern float screen_top;
GLINT_API extern float screen_near;
GLINT_API extern float screen_far;

/* Starts the engine with a window of its own. Returns 1 on success, 0 on
 * failure or when the engine has already started once in this process (the
 * engine starts at most once, also after cleanup_engine), in which case
 * nothing changes. Otherwise the six bounds are stored first, then
 * init_sdl(screen_width, screen_height, window_caption) and init_gl() run.
 * A null caption makes no window: the host must have made an OpenGL context
 * current, and screen_width and screen_height become 0. */
GLINT_API uint8_t init_engine_with_sdl_window(int32_t screen_width, int32_t screen_height, const char *window_caption,
                                              float f_screen_left, float f_screen_right, float f_screen_bottom,
                                              float f_screen_top, float f_screen_near, float f_screen_far);

/* Starts the engine on the host's own window and current OpenGL context:
 * init_sdl(0, 0, NULL), then init_gl(). The screen bounds are left as they
 * are. Returns 1 on success, 0 on failure or when already started once. */
GLINT_API uint8_t init_engine(void);

/* Starts SDL video, sets the context attributes (OpenGL 3.2 core, 8-bit red,
 * green and blue, 24-bit depth, double buffering) and, with a caption, opens
 * a `screen_w` x `screen_h` window with its context (made current) and asks
 * for vertical sync; then SDL2_image (JPEG) and SDL2_ttf. Returns 1 on
 * success, 0 after one of these lines (the text is SDL_GetError()):
 *   "Błąd podczas inicjalizacji silnika SDL2: %s\n"
 *   "Błąd podczas tworzenia okna: %s\n"       (screen size already stored)
 *   "Błąd podczas tworzenia kontekstu OpenGL: %s\n"
 *   "Błąd podczas inicjalizacji biblioteki SDL_image: %s\n"
 *   "SDL_ttf could not initialize! SDL_ttf Error: %s\n"
 * A refused vertical sync prints "Błąd podczas ustawiania VSync: %s\n" and
 * start-up goes on. */
GLINT_API uint8_t init_sdl(int32_t screen_w, int32_t screen_h, const char *window_caption);

/* Loads GLEW on the current context (printing, through check_gl_error, the
 * errors it leaves queued), creates the shared vertex array and buffers,
 * builds the text and textured-shape programs, fills the material table,
 * builds the plain program (left current), sets the clear colour to opaque
 * black and enables the depth test. Returns 1 on success, 0 on the first
 * failing step; a GLEW failure prints "glewInit failed: %s\n" to standard
 * error. */
GLINT_API int32_t init_gl(void);

/* Releases everything start-up made, a partial start-up included (and the
 * program that glint_model_draw built, if it did): the plain
 * program and its shaders, the textured-shape and text programs, the
 * materials, the four buffers (only when all four exist), the vertex array,
 * the context and the window; then stops SDL2_image, SDL2_ttf and SDL, also
 * when the host supplied the window. Of the plain program's names, only
 * objects that still exist are detached and deleted: a failed build leaves
 * names of objects it already deleted, and deleting those again would leave
 * a GL_INVALID_VALUE queued for the host.
 * A second call is harmless: the OpenGL part runs only while the engine's
 * OpenGL objects exist (from a successful GLEW load to the first shut-down),
 * so later calls make no OpenGL call, even when a new context is current
 * whose objects now carry the old names. The names that the engine's globals
 * held (engine_program, engine_vertex_array, engine_buffers and the plain and
 * textured-shape shader names) are reset to 0. SDL2_image, SDL2_ttf and SDL
 * are stopped again, which does nothing when they are not running. The
 * engine still cannot be started again. */
GLINT_API void cleanup_engine(void);

GLINT_END_DECLS

#endif
