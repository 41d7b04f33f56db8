// Test support without OpenGL: output capture, temporary directories, memory
// measures, the screen bounds and the address-space ceiling.
#include "test_support.h"

#include "engine.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace glint_test {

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

} // namespace glint_test
