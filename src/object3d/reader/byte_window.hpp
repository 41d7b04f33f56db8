// Internal: classifying up to 64 bytes of text at once, one bit per byte.
#pragma once

#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace glint {

// The bytes at `p` in groups of 16, loaded once and classified by
// comparisons that give a mask with bit i for byte i.
template <int kGroups> class ByteWindow {
    static_assert(kGroups >= 1 && kGroups <= 4, "a mask holds 64 bytes");

public:
#if defined(__SSE2__)
    explicit ByteWindow(const char *p)
    {
        for (int group = 0; group < kGroups; ++group)
            text_[group] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * group));
    }

    uint64_t digits() const
    {
        // Adding 128 - '0' takes the digits, and only them, to the ten
        // smallest signed bytes.
        return bits([](__m128i text) {
            const __m128i shifted = _mm_add_epi8(text, _mm_set1_epi8(static_cast<char>(128 - '0')));
            return _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(-128 + 10)));
        });
    }
    uint64_t equal_to(char c) const
    {
        return bits([c](__m128i text) { return _mm_cmpeq_epi8(text, _mm_set1_epi8(c)); });
    }

private:
    template <class Compare> uint64_t bits(Compare compare) const
    {
        uint64_t mask = 0;
        for (int group = 0; group < kGroups; ++group)
            mask |= uint64_t(static_cast<uint32_t>(_mm_movemask_epi8(compare(text_[group])))) << (16 * group);
        return mask;
    }
    __m128i text_[kGroups];
#else
    explicit ByteWindow(const char *p) : p_(p) {}
    uint64_t digits() const
    {
        return bits([](char c) { return static_cast<unsigned char>(c - '0') <= 9; });
    }
    uint64_t equal_to(char c) const
    {
        return bits([c](char byte) { return byte == c; });
    }

private:
    template <class Test> uint64_t bits(Test test) const
    {
        uint64_t mask = 0;
        for (int i = 0; i < 16 * kGroups; ++i)
            mask |= uint64_t(test(p_[i])) << i;
        return mask;
    }
    const char *p_;
#endif
};

} // namespace glint
