// Internal: a zero-filled heap array of plain records that releases itself,
// for the scratch memory of whole-object passes. Allocation failure is a
// state to test (`if (!array)`), not an exception, so a pass can take all
// its memory first and leave the object untouched when any of it is refused.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <type_traits>

namespace glint {

template <typename T> class ScratchArray {
    static_assert(std::is_trivially_copyable_v<T>, "released with free, never destroyed");

public:
    // At least one element, so that an empty pass still gets a valid block.
    explicit ScratchArray(size_t count) : items_(static_cast<T *>(calloc(count ? count : 1, sizeof(T)))) {}
    ~ScratchArray() { free(items_); }
    ScratchArray(const ScratchArray &) = delete;
    ScratchArray &operator=(const ScratchArray &) = delete;

    explicit operator bool() const { return items_ != nullptr; }
    T *get() const { return items_; }
    T &operator[](size_t index) const { return items_[index]; }

private:
    T *items_;
};

} // namespace glint
