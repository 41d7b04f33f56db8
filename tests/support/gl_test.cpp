// Test support that needs OpenGL: the headless defaults, pixel and texture
// read-back, draw counts, test programs, live names and the context fixture.
#include "gl_test.h"

#include "core/gl_context.hpp"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <vector>

namespace glint_test {

// Defaults for every test process, whoever starts it: SDL on X11 (without a
// reachable X server SDL would fall back to its offscreen driver, where GLEW's
// GLX build cannot load), Mesa's software renderer, and no D-Bus session.
void use_headless_defaults()
{
    // The last argument 0 tells setenv to keep a value that is already in the environment.
    setenv("SDL_VIDEODRIVER", "x11", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

// The variable exists so that its initialiser runs during static initialisation, ahead of any test
// that starts SDL or loads an OpenGL driver; both read these variables when they start.
static const bool environment_defaults_set = [] {
    use_headless_defaults();
    return true;
}();

std::ostream &operator<<(std::ostream &os, const Rgba &c)
{
    // Without the int casts a uint8_t would be streamed as a character, not as a number.
    return os << "rgba(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

bool near_colour(Rgba c, Rgba expected, int tolerance)
{
    // The bytes are promoted to int before the subtraction, so 10 - 12 is -2 and its distance is
    // 2, with no wrap-around.
    return std::abs(c.r - expected.r) <= tolerance && std::abs(c.g - expected.g) <= tolerance &&
           std::abs(c.b - expected.b) <= tolerance;
}

Rgba read_pixel(int x, int y)
{
    Rgba pixel{};
    // Pixel store state is global to the context and is not restored, so later reads also use
    // alignment 1.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
    return pixel;
}

std::vector<Rgba> read_pixels(int width, int height)
{
    // Rgba is four consecutive bytes in GL_RGBA order, which lets OpenGL write straight into the
    // vector. Both dimensions must be non-negative, since they are cast to size_t.
    std::vector<Rgba> pixels(size_t(width) * size_t(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Only one query per target can be active, so `draw` must not begin a GL_PRIMITIVES_GENERATED
// query itself. Asking for GL_QUERY_RESULT waits until the GPU has finished counting, so the
// number is final.
GLuint primitives_generated(const std::function<void()> &draw)
{
    GLuint query = 0, count = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    draw();
    glEndQuery(GL_PRIMITIVES_GENERATED);
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &count);
    glDeleteQueries(1, &query);
    return count;
}

// Returns 0 on failure. ADD_FAILURE marks the test as failed without leaving the function, so
// build_program still compiles the second source and one run can show both logs.
static GLuint compile_shader(GLenum type, const char *source)
{
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        ADD_FAILURE() << "shader does not compile: " << log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint build_program(const char *vertex_source, const char *fragment_source)
{
    GLuint vs = compile_shader(GL_VERTEX_SHADER, vertex_source);
    GLuint fs = compile_shader(GL_FRAGMENT_SHADER, fragment_source);
    if (!vs || !fs)
        return 0;
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // An attached shader is only flagged for deletion here and goes away together with the
    // program, so callers have just the program to delete.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        ADD_FAILURE() << "program does not link: " << log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

std::ostream &operator<<(std::ostream &os, const LiveGlNames &names)
{
    return os << names.textures << " textures, " << names.buffers << " buffers, " << names.vertex_arrays
              << " vertex arrays";
}

// Counts the names below the next one that `generate` hands out for which
// `is_alive` holds.
template <class Generate, class Delete, class IsAlive>
static int live_names_of(Generate generate, Delete remove, IsAlive is_alive)
{
    // The name is made only to learn an upper limit and is given back at once: if it is 4, names
    // 1, 2 and 3 are tested. The glIs functions are true only once a name has been bound, so names
    // that were merely generated are not counted.
    GLuint next = 0;
    generate(1, &next);
    remove(1, &next);
    int live = 0;
    for (GLuint name = 1; name < next; ++name)
        live += is_alive(name) == GL_TRUE;
    return live;
}

LiveGlNames live_gl_names()
{
    LiveGlNames names;
    names.textures = live_names_of(glGenTextures, glDeleteTextures, glIsTexture);
    names.buffers = live_names_of(glGenBuffers, glDeleteBuffers, glIsBuffer);
    names.vertex_arrays = live_names_of(glGenVertexArrays, glDeleteVertexArrays, glIsVertexArray);
    return names;
}

// OpenGL converts to four channels whatever the internal format, and a texture without alpha reads
// back as 255 there. The vector is sized from the level's own dimensions, so the texture must
// already be bound to `target`.
std::vector<uint8_t> read_texture_rgba(GLenum target, int level)
{
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(target, level, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(target, level, GL_TEXTURE_HEIGHT, &height);
    std::vector<uint8_t> texels(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(target, level, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

// Texels are four bytes apart but image pixels only bytes_per_pixel, and only the image's own
// channels are compared. For pixel 2, channel 1 of an RGB image, texel byte 9 is checked against
// image byte 7. A failed ASSERT leaves this function only; the calling test carries on.
void expect_texture_holds(GLenum target, const Image &image)
{
    const auto texels = read_texture_rgba(target);
    ASSERT_EQ(texels.size(), size_t(image.width * image.height * 4));
    for (int p = 0; p < image.width * image.height; ++p)
        for (int c = 0; c < image.bytes_per_pixel; ++c)
            ASSERT_EQ(texels[size_t(p * 4 + c)], image.pixels[size_t(p * image.bytes_per_pixel + c)])
                << "pixel " << p << " channel " << c;
}

SDL_Window *GlContextTest::window_ = nullptr;
void *GlContextTest::context_ = nullptr;

// Each ASSERT returns from this function at the first failure. If that happens before the context
// is made, context_ stays null and SetUp fails every test in the suite.
void GlContextTest::SetUpTestSuite()
{
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    glint::request_gl_context();
    window_ = SDL_CreateWindow("glint test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth, kHeight,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    context_ = SDL_GL_CreateContext(window_);
    ASSERT_NE(context_, nullptr) << SDL_GetError();
    // Must be set before glewInit: in a core profile, older GLEW releases otherwise skip entry
    // points because they rely on the old extension string.
    glewExperimental = GL_TRUE;
    ASSERT_EQ(glewInit(), GLEW_OK);
    // glewInit can itself leave an error behind in a core profile; draining the queue keeps it
    // from being blamed on the first test that checks glGetError.
    while (glGetError() != GL_NO_ERROR) {
    }
}

// Also has to cope with a start that stopped halfway, hence the null checks. The context goes
// before its window, and clearing both pointers keeps a following suite from seeing stale handles.
void GlContextTest::TearDownTestSuite()
{
    if (context_)
        SDL_GL_DeleteContext(context_);
    if (window_)
        SDL_DestroyWindow(window_);
    context_ = nullptr;
    window_ = nullptr;
    SDL_Quit();
}

void GlContextTest::SetUp()
{
    ASSERT_NE(context_, nullptr) << "no OpenGL context";
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

} // namespace glint_test
