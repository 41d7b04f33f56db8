// Test support: a real SDL2 window with an OpenGL 3.2 core context (Xvfb and
// Mesa's software renderer in the test run), pixel read-back and output
// capture.
#pragma once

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

// Everything a callable writes to standard output or standard error (file
// descriptor level, so C stdio and the driver's own writes are both caught).
std::string capture_stdout(const std::function<void()> &body);
std::string capture_stderr(const std::function<void()> &body);

// A directory of its own for one test, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }
    // Writes `bytes` to file(name) and returns that path.
    std::string write(const std::string &name, const std::string &bytes) const;

private:
    std::string path_;
};

std::string read_whole_file(const std::string &path);

// SDL on X11, Mesa's software renderer, no D-Bus session; variables already
// set by the caller win. Every test process gets these before main.
void use_headless_defaults();

// The bytes of heap memory the process holds now, to tell what code gave
// back. Only the sanitizer allocator counts them exactly (glibc counts the
// freed blocks it keeps in its per-thread caches as in use): check
// heap_is_counted() first.
bool heap_is_counted();
size_t heap_bytes_in_use();

// Sets the engine's window size and screen bounds, which the 2D readers
// convert pixels with, without starting the engine.
void set_screen(int width, int height, float left, float right, float bottom, float top);

// The process's resident memory in bytes, measured after the allocator has
// given back what it holds free (so only memory in use or lost counts).
size_t resident_bytes_in_use();
// The most resident memory the process has held since the last
// reset_peak_resident() (or since it started, where the kernel cannot reset
// it), in bytes.
void reset_peak_resident();
size_t peak_resident_bytes();

// How many OpenGL textures, buffers and vertex arrays are alive among the
// names handed out so far (glIsTexture, glIsBuffer, glIsVertexArray over
// every name below the next one of each kind).
struct LiveGlNames {
    int textures = 0, buffers = 0, vertex_arrays = 0;
    bool operator==(const LiveGlNames &) const = default;
};
std::ostream &operator<<(std::ostream &os, const LiveGlNames &names);
LiveGlNames live_gl_names();

// A real out-of-memory condition for one test: lowers the process's
// address-space limit to what it maps now plus `headroom` bytes, so that any
// larger allocation fails. The free memory the allocator already holds
// mapped (earlier tests of the process leave megabytes of it) is taken first,
// or it would serve allocations past the limit. exhaust() then takes the
// remaining heap as well, so that even small allocations fail until
// release(). The destructor gives the memory and the old limit back. Not
// available under AddressSanitizer, whose shadow memory needs the whole
// address space: check supported() first.
class AddressSpaceCeiling {
public:
    static bool supported();
    explicit AddressSpaceCeiling(size_t headroom);
    ~AddressSpaceCeiling();
    AddressSpaceCeiling(const AddressSpaceCeiling &) = delete;
    AddressSpaceCeiling &operator=(const AddressSpaceCeiling &) = delete;
    void exhaust();
    void release();

private:
    unsigned long long old_soft_limit_;
    std::vector<void *> held_free_, blocks_;
};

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
