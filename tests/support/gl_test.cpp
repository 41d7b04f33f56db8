#include "gl_test.h"

#include "engine.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <malloc.h>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace glint_test {

// Defaults for every test process, whoever starts it: SDL on X11 (without a
// reachable X server SDL would fall back to its offscreen driver, where GLEW's
// GLX build cannot load), Mesa's software renderer, and no D-Bus session.
void use_headless_defaults()
{
    setenv("SDL_VIDEODRIVER", "x11", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

static const bool environment_defaults_set = [] {
    use_headless_defaults();
    return true;
}();

std::ostream &operator<<(std::ostream &os, const Rgba &c)
{
    return os << "rgba(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

bool near_colour(Rgba c, Rgba expected, int tolerance)
{
    return std::abs(c.r - expected.r) <= tolerance && std::abs(c.g - expected.g) <= tolerance &&
           std::abs(c.b - expected.b) <= tolerance;
}

Rgba read_pixel(int x, int y)
{
    Rgba pixel{};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
    return pixel;
}

std::vector<Rgba> read_pixels(int width, int height)
{
    std::vector<Rgba> pixels(size_t(width) * size_t(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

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

static std::string capture_fd(int fd, FILE *stream, const std::function<void()> &body)
{
    fflush(stream);
    FILE *sink = tmpfile();
    int saved = dup(fd);
    dup2(fileno(sink), fd);
    body();
    fflush(stream);
    dup2(saved, fd);
    close(saved);
    std::string text;
    rewind(sink);
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, sink)) > 0)
        text.append(chunk, n);
    fclose(sink);
    return text;
}

std::string capture_stdout(const std::function<void()> &body) { return capture_fd(STDOUT_FILENO, stdout, body); }
std::string capture_stderr(const std::function<void()> &body) { return capture_fd(STDERR_FILENO, stderr, body); }

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "glint-test-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = name.data();
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string &name, const std::string &bytes) const
{
    std::string path = file(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string read_whole_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GLINT_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(GLINT_TEST_ASAN)
#define GLINT_TEST_ASAN 1
#endif
#ifdef GLINT_TEST_ASAN
#include <sanitizer/allocator_interface.h>
static constexpr bool kAddressSanitizer = true;
#else
static constexpr bool kAddressSanitizer = false;
#endif

bool heap_is_counted() { return kAddressSanitizer; }

size_t heap_bytes_in_use()
{
#ifdef GLINT_TEST_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    return 0;
#endif
}

void set_screen(int width, int height, float left, float right, float bottom, float top)
{
    screen_width = width;
    screen_height = height;
    screen_left = left;
    screen_right = right;
    screen_bottom = bottom;
    screen_top = top;
}

size_t resident_bytes_in_use()
{
#ifdef GLINT_TEST_ASAN
    __sanitizer_purge_allocator(); // its quarantine holds freed blocks back
#else
    malloc_trim(0);
#endif
    unsigned long size = 0, resident = 0;
    FILE *statm = fopen("/proc/self/statm", "r");
    if (statm) {
        if (fscanf(statm, "%lu %lu", &size, &resident) != 2)
            resident = 0;
        fclose(statm);
    }
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

void reset_peak_resident()
{
    FILE *clear_refs = fopen("/proc/self/clear_refs", "w");
    if (clear_refs) {
        fputs("5", clear_refs); // 5: the peak starts again from what is resident now
        fclose(clear_refs);
    }
}

size_t peak_resident_bytes()
{
    FILE *status = fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    unsigned long kib = 0;
    while (fgets(line, sizeof line, status))
        if (sscanf(line, "VmHWM: %lu kB", &kib) == 1)
            break;
    fclose(status);
    return kib * 1024;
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

// AddressSanitizer's shadow memory needs the whole address space.
bool AddressSpaceCeiling::supported() { return !kAddressSanitizer; }

// The process's mapped size, 0 when it cannot be read. Read without
// allocating: the ceiling measures it again after taking all that malloc
// gives, when a stdio stream could not even get its buffer.
static size_t mapped_bytes()
{
    char text[64] = {};
    int statm = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (statm < 0)
        return 0;
    ssize_t length = read(statm, text, sizeof text - 1);
    close(statm);
    unsigned long pages = 0;
    if (length <= 0 || sscanf(text, "%lu", &pages) != 1)
        return 0;
    return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

static bool set_address_space_limit(unsigned long long bytes)
{
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = bytes;
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

// Allocates blocks of 1 MiB, then of halves down to a byte, until malloc
// fails or `blocks` is full (its capacity is reserved beforehand).
static void take_what_malloc_gives(std::vector<void *> &blocks)
{
    for (size_t size = size_t(1) << 20; size > 0; size /= 2) {
        while (blocks.size() < blocks.capacity()) {
            void *block = malloc(size);
            if (!block)
                break;
            blocks.push_back(block);
        }
    }
}

static void free_all(std::vector<void *> &blocks)
{
    for (void *block : blocks)
        free(block);
    blocks.clear();
}

AddressSpaceCeiling::AddressSpaceCeiling(size_t headroom)
{
    // Room for every block taken, reserved before the ceiling.
    held_free_.reserve(size_t(1) << 16);
    blocks_.reserve(headroom / 16 + 1024);
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    old_soft_limit_ = limit.rlim_cur;
    // With little room to map more, malloc gives mostly what it holds free
    // (the room is for valgrind's bookkeeping of what is taken).
    const size_t mapped = mapped_bytes();
    const bool limited = mapped && set_address_space_limit(mapped + (size_t(1) << 20));
    if (limited)
        take_what_malloc_gives(held_free_);
    const size_t mapped_after = mapped_bytes();
    if (!limited || !mapped_after || !set_address_space_limit(mapped_after + headroom)) {
        free_all(held_free_);
        set_address_space_limit(old_soft_limit_);
        throw std::runtime_error("setrlimit(RLIMIT_AS) failed");
    }
}

AddressSpaceCeiling::~AddressSpaceCeiling()
{
    release();
    free_all(held_free_);
    set_address_space_limit(old_soft_limit_);
}

void AddressSpaceCeiling::exhaust() { take_what_malloc_gives(blocks_); }

void AddressSpaceCeiling::release() { free_all(blocks_); }

SDL_Window *GlContextTest::window_ = nullptr;
void *GlContextTest::context_ = nullptr;

void GlContextTest::SetUpTestSuite()
{
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window_ = SDL_CreateWindow("glint test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth, kHeight,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    context_ = SDL_GL_CreateContext(window_);
    ASSERT_NE(context_, nullptr) << SDL_GetError();
    glewExperimental = GL_TRUE;
    ASSERT_EQ(glewInit(), GLEW_OK);
    while (glGetError() != GL_NO_ERROR) {
    }
}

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
