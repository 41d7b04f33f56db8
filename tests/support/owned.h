// Test support: a unique_ptr that releases a library record with the
// library's own free function.
#pragma once

#include <memory>

namespace glint_test {

template <auto Free> struct FreeWith {
    template <typename T> void operator()(T *record) const { Free(record); }
};

template <typename T, auto Free> using Owned = std::unique_ptr<T, FreeWith<Free>>;

} // namespace glint_test
