// Start-up and shut-down: the window and its OpenGL 3.2 core context (or the host's), GLEW, the globals.
#include "engine.h"

#include "core/gl_context.hpp"
#include "glutils.h"
#include "materials.h"
#include "object3d/model_program.hpp"
#include "render_text.h"
#include "shaders.h"
#include "texture.h"
#include "util/log.hpp"

#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

uint32_t engine_program[3] = {};
uint32_t engine_vertex_array = 0;
uint32_t engine_buffers[4] = {};
SDL_Window *g_window = nullptr;
void *g_context = nullptr;
SDL_Surface *image2d = nullptr;
float projection_matrix[16] = {};
float modelview_matrix[16] = {};
float mvp_matrix[16] = {};
float aux_matrix1[16] = {};
float aux_matrix2[16] = {};
int32_t screen_width = 0;
int32_t screen_height = 0;
float screen_left = 0;
float screen_right = 0;
float screen_bottom = 0;
float screen_top = 0;
float screen_near = 0;
float screen_far = 0;

namespace {

// Set by the first successful start-up and never cleared: the engine starts
// at most once per process.
uint8_t engine_initialized = 0;

// True from the moment GLEW is loaded until cleanup_engine has released the
// OpenGL objects; outside that span the shut-down makes no OpenGL call.
bool gl_objects_live = false;

bool report_sdl_failure(const char *format)
{
    glint::log_format(GLINT_LOG_STDOUT, format, SDL_GetError());
    return false;
}

bool open_window_with_context(int32_t width, int32_t height, const char *caption)
{
    g_window = SDL_CreateWindow(caption, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    // The requested size is kept even when the window cannot be made.
    screen_width = width;
    screen_height = height;
    if (!g_window)
        return report_sdl_failure("Błąd podczas tworzenia okna: %s\n");
    g_context = SDL_GL_CreateContext(g_window);
    if (!g_context)
        return report_sdl_failure("Błąd podczas tworzenia kontekstu OpenGL: %s\n");
    if (SDL_GL_SetSwapInterval(1) < 0)
        report_sdl_failure("Błąd podczas ustawiania VSync: %s\n");
    return true;
}

// A failed build leaves names of objects that are already gone (a failed
// link deleted the shaders, which went with the detach; a failed validation
// deleted the program too). Only what still exists is released, so the
// shut-down queues no GL_INVALID_VALUE for the host to trip over.
void release_plain_program()
{
    const uint32_t program = engine_program[0];
    const bool program_exists = program && glIsProgram(program);
    if (program_exists && plain_fragment_shader)
        glDetachShader(program, plain_fragment_shader);
    if (program_exists && plain_vertex_shader)
        glDetachShader(program, plain_vertex_shader);
    if (plain_fragment_shader && glIsShader(plain_fragment_shader))
        glDeleteShader(plain_fragment_shader);
    if (plain_vertex_shader && glIsShader(plain_vertex_shader))
        glDeleteShader(plain_vertex_shader);
    if (program_exists)
        glDeleteProgram(program);
}

void release_shared_vertex_state()
{
    // The buffers were generated in one call; a partial set means they never were.
    if (engine_buffers[0] && engine_buffers[1] && engine_buffers[2] && engine_buffers[3])
        glDeleteBuffers(4, engine_buffers);
    if (engine_vertex_array)
        glDeleteVertexArrays(1, &engine_vertex_array);
}

// After deletion the names may be handed out again to other objects, so the
// globals must not keep pointing at them.
void forget_gl_names()
{
    for (uint32_t &name : engine_program)
        name = 0;
    for (uint32_t &name : engine_buffers)
        name = 0;
    engine_vertex_array = 0;
    plain_vertex_shader = plain_fragment_shader = 0;
    texture_vertex_shader = texture_fragment_shader = 0;
}

void release_window_and_context()
{
    if (g_context) {
        SDL_GL_DeleteContext(g_context);
        g_context = nullptr;
    }
    if (g_window) {
        SDL_DestroyWindow(g_window);
        g_window = nullptr;
    }
}

} // namespace

uint8_t init_sdl(int32_t screen_w, int32_t screen_h, const char *window_caption)
{
    if (SDL_Init(SDL_INIT_VIDEO) < 0)
        return report_sdl_failure("Błąd podczas inicjalizacji silnika SDL2: %s\n");
    glint::request_gl_context();
    if (window_caption) {
        if (!open_window_with_context(screen_w, screen_h, window_caption))
            return 0;
    } else {
        screen_width = 0;
        screen_height = 0;
    }
    if ((IMG_Init(IMG_INIT_JPG) & IMG_INIT_JPG) == 0)
        return report_sdl_failure("Błąd podczas inicjalizacji biblioteki SDL_image: %s\n");
    if (TTF_Init() == -1)
        return report_sdl_failure("SDL_ttf could not initialize! SDL_ttf Error: %s\n");
    return 1;
}

int32_t init_gl(void)
{
    for (uint32_t &name : engine_buffers)
        name = 0;
    glewExperimental = GL_TRUE;
    GLenum glew_result = glewInit();
    // The loader's probing leaves GL_INVALID_ENUM errors behind on core
    // contexts; report and consume them so they are not blamed on later calls.
    while (check_gl_error() == GL_INVALID_ENUM) {
    }
    if (glew_result != GLEW_OK) {
        glint::log_format(GLINT_LOG_STDERR, "glewInit failed: %s\n",
                          reinterpret_cast<const char *>(glewGetErrorString(glew_result)));
        return 0;
    }
    gl_objects_live = true;
    glGenVertexArrays(1, &engine_vertex_array);
    if (engine_vertex_array == 0)
        return 0;
    glBindVertexArray(engine_vertex_array);
    glGenBuffers(4, engine_buffers);
    if (!init_draw_text())
        return 0;
    if (!init_texture_stuff())
        return 0;
    if (!init_materials())
        return 0;
    if (!create_default_shaders_from_sources_and_create_and_link_program(
            plain_vertex_shader_glsl, plain_fragment_shader_glsl, &plain_vertex_shader, &plain_fragment_shader,
            &engine_program[0]))
        return 0;
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glEnable(GL_DEPTH_TEST);
    return 1;
}

uint8_t init_engine_with_sdl_window(int32_t width, int32_t height, const char *window_caption, float f_screen_left,
                                    float f_screen_right, float f_screen_bottom, float f_screen_top,
                                    float f_screen_near, float f_screen_far)
{
    if (engine_initialized)
        return 0;
    screen_left = f_screen_left;
    screen_right = f_screen_right;
    screen_bottom = f_screen_bottom;
    screen_top = f_screen_top;
    screen_near = f_screen_near;
    screen_far = f_screen_far;
    if (!init_sdl(width, height, window_caption) || !init_gl())
        return 0;
    engine_initialized = 1;
    return 1;
}

uint8_t init_engine(void)
{
    if (engine_initialized)
        return 0;
    if (!init_sdl(0, 0, nullptr) || !init_gl())
        return 0;
    engine_initialized = 1;
    return 1;
}

void cleanup_engine(void)
{
    if (gl_objects_live) {
        glint::release_model_program();
        release_plain_program();
        cleanup_texture_stuff();
        cleanup_draw_text();
    }
    cleanup_materials();
    if (gl_objects_live) {
        release_shared_vertex_state();
        forget_gl_names();
        gl_objects_live = false;
    }
    release_window_and_context();
    IMG_Quit();
    TTF_Quit();
    SDL_Quit();
}
