// Test support that needs OpenGL: a real SDL2 window with an OpenGL 3.2 core
// context (Xvfb and Mesa's software renderer in the test run), pixel and
// texture read-back, draw counts, live OpenGL names; with all that
// test_support.h offers.
#pragma once

#include "image_files.h"
#include "test_support.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct SDL_Window;

namespace glint_test {

struct Rgba {
    uint8_t r, g, b, a;
    bool operator==(const Rgba &) const = default;
};
std::ostream &operator<<(std::ostream &os, const Rgba &c);
// Whether `c` is within `tolerance` of `expected` in each of red, green and
// blue (alpha is not compared).
bool near_colour(Rgba c, Rgba expected, int tolerance);

// Pixel (x, y) of the current read buffer, origin at the bottom left.
Rgba read_pixel(int x, int y);
// The pixels of the current read buffer from (0, 0) to (width - 1,
// height - 1), row by row from the bottom: pixel (x, y) at y * width + x.
std::vector<Rgba> read_pixels(int width, int height);

// Primitives that `draw` makes OpenGL generate, counted by a
// GL_PRIMITIVES_GENERATED query (0 when it issues no draw).
GLuint primitives_generated(const std::function<void()> &draw);

// Compiles and links a vertex and a fragment source; fails the current test
// (and returns 0) on any compile or link error.
GLuint build_program(const char *vertex_source, const char *fragment_source);

// SDL on X11, Mesa's software renderer, no D-Bus session; variables already
// set by the caller win. Every test process gets these before main.
void use_headless_defaults();

// How many OpenGL textures, buffers and vertex arrays are alive among the
// names handed out so far (glIsTexture, glIsBuffer, glIsVertexArray over
// every name below the next one of each kind).
struct LiveGlNames {
    int textures = 0, buffers = 0, vertex_arrays = 0;
    bool operator==(const LiveGlNames &) const = default;
};
std::ostream &operator<<(std::ostream &os, const LiveGlNames &names);
LiveGlNames live_gl_names();

// Level `level` of the texture bound to `target` (a 2D target or a cube-map
// face), read with glGetTexImage as tightly packed RGBA bytes.
std::vector<uint8_t> read_texture_rgba(GLenum target, int level = 0);

// Level 0 of the texture bound to `target` holds `image`'s channels texel
// for texel (a test failure names the first that differs).
void expect_texture_holds(GLenum target, const Image &image);

// Fixture for tests that need a current context of their own (not the
// engine's): one hidden-free 128x128 window per test suite, GLEW loaded.
class GlContextTest : public ::testing::Test {
public:
    static constexpr int kWidth = 128;
    static constexpr int kHeight = 128;

protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    static SDL_Window *window_;
    static void *context_;
};

} // namespace glint_test
