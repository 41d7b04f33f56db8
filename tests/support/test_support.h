// Test support without OpenGL: output capture, temporary directories, whole
// files, heap and resident memory measures, the engine's screen bounds set by
// hand, and a real out-of-memory condition.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace glint_test {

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

} // namespace glint_test
