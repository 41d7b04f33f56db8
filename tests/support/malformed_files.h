// Test support for malformed input: garbage bytes and FIFOs.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace glint_test {

// `size` bytes of every value, NUL and line ends included, the same for the
// same `seed` at every run.
std::string garbage_bytes(size_t size, unsigned seed);

// Makes a FIFO at `path` and runs `read` while another thread opens it for
// writing and writes `bytes` into it (as a pipe or a device would deliver
// them); returns when both are done, whether or not `read` read them all.
void with_fifo(const std::string &path, const std::string &bytes, const std::function<void()> &read);

} // namespace glint_test
