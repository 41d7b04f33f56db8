// Internal: the text scanning of the OBJ and MTL readers.
//
// Each scanner reproduces one conversion of the C library's formatted input
// ("%d", "%f", "%s", atoi) as the GNU C library performs it in the "C"
// locale, on a zero-terminated text, and returns the position after the
// characters that conversion consumes (null when it converts nothing). The
// readers build their line formats from these pieces, so they consume exactly
// what the formats would, but without parsing a format string per call and
// independent of the host's locale.
//
// The numeric scanners read digits eight bytes at a time, and the window
// scanners classify up to 64 bytes at once from where they start: every text
// handed to them must be followed, after its terminator, by at least
// kScanPadding readable bytes (LinePieces guarantees this for its block).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>

#include "object3d/reader/byte_window.hpp"
#include "util/text_lines.hpp"

namespace glint::scan {

inline bool is_digit(char c) { return static_cast<unsigned char>(c - '0') <= 9; }

inline char to_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

constexpr size_t kScanPadding = 80;

// The eight bytes at `p`, first byte lowest.
inline uint64_t load_group(const char *p)
{
    uint64_t group;
    memcpy(&group, p, sizeof group);
    return group;
}

// How many of the eight bytes of a group, from the first, are decimal digits.
// Subtracting '0' from every byte leaves 0..9 in the digits; a borrow or a
// carry from a non-digit only reaches the bytes after it.
inline int leading_digits(uint64_t group)
{
    constexpr uint64_t kZeros = 0x3030303030303030ull, kAbove9 = 0x7676767676767676ull;
    constexpr uint64_t kHighBits = 0x8080808080808080ull;
    uint64_t values = group - kZeros;
    uint64_t non_digits = (values | (values + kAbove9)) & kHighBits;
    return non_digits ? __builtin_ctzll(non_digits) / 8 : 8;
}

// The value of the first `count` (1..8) digits of a group: the digits are
// moved to the top bytes, then neighbouring bytes, pairs and quadruples are
// combined with one multiplication each. A multiplier holds both factors of
// a step (10 and 1 << 8 in 2561, 100 and 1 << 16 in 6553601, 10000 and
// 1 << 32 in 42949672960001), so the combined lane ends up in the upper half
// that the shift brings down.
inline uint32_t group_value(uint64_t group, int count)
{
    // 64 - 8 * count taken modulo 64, as the shift instruction does anyway.
    uint64_t v = (group - 0x3030303030303030ull) << ((0u - 8u * static_cast<unsigned>(count)) & 63u);
    v = (v * 2561) >> 8;
    v = ((v & 0x00FF00FF00FF00FFull) * 6553601) >> 16;
    return static_cast<uint32_t>(((v & 0x0000FFFF0000FFFFull) * 42949672960001ull) >> 32);
}

// Whether a line feed ends the white space that is skipped: the formats
// step over it like any other, a line read in place ends there.
enum class LineFeeds { kSkipped, kEndTheSpace };

// Between the numbers and words of a line there is mostly one space: that
// one is stepped over before the general loop, which then tests one byte
// (one comparison for the bytes above ' ', none of which is white space).
inline const char *skip_space(const char *p, LineFeeds line_feeds = LineFeeds::kSkipped)
{
    p += *p == ' ';
    while (static_cast<unsigned char>(*p) <= ' ' && is_c_space(*p) && (line_feeds == LineFeeds::kSkipped || *p != '\n'))
        ++p;
    return p;
}

// "%s": the next white-space-delimited word. Returns its end and sets `begin`
// to its first character, or null when only white space is left.
inline const char *scan_token(const char *p, const char **begin)
{
    p = skip_space(p);
    if (*p == '\0')
        return nullptr;
    *begin = p;
    while (*p != '\0' && !is_c_space(*p))
        ++p;
    return p;
}

// Whether the word [token, end) is `keyword`.
inline bool is_keyword(const char *token, const char *end, const char *keyword)
{
    const size_t length = static_cast<size_t>(end - token);
    return strlen(keyword) == length && memcmp(token, keyword, length) == 0;
}

// The digits of a decimal integer after its sign, as strtol takes them: the
// magnitude saturates at 2^63 so that the signed result can be clamped to the
// range of a 64-bit long the way strtol clamps it.
inline const char *scan_magnitude(const char *p, uint64_t *magnitude)
{
    constexpr uint64_t kSaturated = uint64_t(1) << 63;
    // Up to 18 digits cannot reach 2^63; only longer runs need the check.
    const char *const unchecked_end = p + 18;
    uint64_t value = 0;
    while (p < unchecked_end && is_digit(*p))
        value = value * 10 + static_cast<unsigned>(*p++ - '0');
    for (; is_digit(*p); ++p) {
        unsigned digit = static_cast<unsigned>(*p - '0');
        value = value > (kSaturated - digit) / 10 ? kSaturated : value * 10 + digit;
    }
    *magnitude = value;
    return p;
}

// strtol's clamped value of a sign and a magnitude, narrowed to int the way
// the C library's scanf stores "%d" (the low 32 bits of the long).
inline int32_t narrow_long(bool negative, uint64_t magnitude)
{
    constexpr uint64_t kLongMax = uint64_t(std::numeric_limits<int64_t>::max());
    uint64_t bits = negative ? (magnitude > kLongMax ? uint64_t(1) << 63 : uint64_t(0) - magnitude)
                             : (magnitude > kLongMax ? kLongMax : magnitude);
    return static_cast<int32_t>(static_cast<uint32_t>(bits));
}

// "%d": white space, an optional sign, at least one digit.
inline const char *scan_int(const char *p, int32_t *out)
{
    p = skip_space(p);
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    const uint64_t group = load_group(p);
    const int count = leading_digits(group);
    if (count == 0)
        return nullptr;
    uint64_t magnitude;
    if (count < 8) {
        magnitude = group_value(group, count);
        p += count;
    } else {
        p = scan_magnitude(p, &magnitude);
    }
    *out = narrow_long(negative, magnitude);
    return p;
}

// atoi: the "%d" value, 0 when the text does not start with an integer.
inline int32_t scan_atoi(const char *p)
{
    int32_t value = 0;
    scan_int(p, &value);
    return value;
}

// strtof in the "C" locale on the characters [begin, end), which hold at most
// one line piece: the exact result for every form the collector accepts.
inline float strtof_c(const char *begin, const char *end)
{
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    char text[4096];
    size_t length = static_cast<size_t>(end - begin);
    if (length >= sizeof text)
        length = sizeof text - 1; // longer than any line piece: never happens
    memcpy(text, begin, length);
    text[length] = '\0';
    return strtof_l(text, nullptr, c_locale);
}

// The decimal digits of [begin, end) (a mantissa with at most one '.' and an
// exponent "e[+-]digits" whose digits may be missing) converted without a
// library call when that is exact: at most 19 significant digits whose value
// is below 2^53 and a decimal exponent within +-22, so the double quotient or
// product is correctly rounded, and a result that is not halfway between two
// floats, so rounding it to float again gives the correctly rounded float.
// Returns false when the caller has to ask strtof.
inline bool decimal_to_float_exactly(const char *p, const char *end, bool negative, float *out)
{
    uint64_t mantissa = 0;
    int significant = 0;
    int exponent = 0;
    bool after_dot = false;
    for (; p < end && (is_digit(*p) || *p == '.'); ++p) {
        if (*p == '.') {
            after_dot = true;
            continue;
        }
        if (mantissa == 0 && *p == '0') {
            exponent -= after_dot;
            continue;
        }
        if (++significant > 19)
            return false;
        mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
        exponent -= after_dot;
    }
    if (p < end) { // the exponent: 'e', an optional sign, digits
        ++p;
        bool negative_exponent = p < end && *p == '-';
        if (p < end && (*p == '-' || *p == '+'))
            ++p;
        int written = 0;
        for (; p < end; ++p) {
            if (written > 1000)
                return false;
            written = written * 10 + (*p - '0');
        }
        exponent += negative_exponent ? -written : written;
    }
    if (mantissa == 0) {
        *out = negative ? -0.0f : 0.0f;
        return true;
    }
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (mantissa > (uint64_t(1) << 53) || exponent < -22 || exponent > 22)
        return false;
    double value = static_cast<double>(mantissa);
    value = exponent < 0 ? value / kPowers[-exponent] : value * kPowers[exponent];
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    // The 29 fraction bits below a float's precision read 1000...0 exactly
    // when the double lies halfway between two floats.
    if ((bits & ((uint64_t(1) << 29) - 1)) == (uint64_t(1) << 28))
        return false;
    float result = static_cast<float>(value);
    *out = negative ? -result : result;
    return true;
}

// Case-insensitive match of the lower-case `word` at `p`.
inline bool matches_word(const char *p, const char *word)
{
    for (; *word; ++p, ++word)
        if (to_lower(*p) != *word)
            return false;
    return true;
}

// "%f" in general: white space, then the characters the GNU C library collects for a
// floating-point conversion: an optional sign; "nan", or "inf" optionally
// completed to "infinity" (a started "infinity" that breaks off fails); or a
// hexadecimal ("0x") or decimal mantissa with at most one '.', and an exponent
// marker ('e', 'p' for hexadecimal) after a digit, optionally followed by a
// sign and digits. The value is the one strtof gives for exactly those
// characters (so "1e" gives 1 and consumes both); the conversion fails when
// nothing follows a "0x" prefix, or a decimal mantissa has no digit.
inline const char *scan_float_general(const char *p, float *out)
{
    p = skip_space(p);
    const char *begin = p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    if (*p == '\0')
        return nullptr;
    char first = to_lower(*p);
    if (first == 'n' || first == 'i') {
        if (!matches_word(p, first == 'n' ? "nan" : "inf"))
            return nullptr;
        p += 3;
        if (first == 'i' && to_lower(*p) == 'i') {
            if (!matches_word(p, "inity"))
                return nullptr;
            p += 5;
        }
        *out = strtof_c(begin, p);
        return p;
    }
    bool hexadecimal = false, got_digit = false, got_dot = false, got_exponent = false;
    if (*p == '0') {
        ++p;
        if (to_lower(*p) == 'x') {
            hexadecimal = true;
            ++p;
        } else {
            got_digit = true;
        }
    }
    const char exponent_marker = hexadecimal ? 'p' : 'e';
    for (;; ++p) {
        char c = *p;
        if (is_digit(c) || (hexadecimal && !got_exponent && (to_lower(c) >= 'a' && to_lower(c) <= 'f'))) {
            got_digit = true;
        } else if (got_exponent && to_lower(p[-1]) == exponent_marker && (c == '-' || c == '+')) {
        } else if (got_digit && !got_exponent && to_lower(c) == exponent_marker) {
            got_exponent = got_dot = true;
        } else if (c == '.' && !got_dot) {
            got_dot = true;
        } else {
            break;
        }
    }
    // Fails: a decimal mantissa without a digit (a sign or a point), or a
    // "0x" prefix followed by nothing it takes ("0x." gives 0).
    if (hexadecimal ? to_lower(p[-1]) == 'x' : !got_digit)
        return nullptr;
    if (hexadecimal || !decimal_to_float_exactly(begin + (begin[0] == '-' || begin[0] == '+'), p, negative, out))
        *out = strtof_c(begin, p);
    return p;
}

// Whether runs of `integer_digits` and `fraction_digits` digits, followed by
// the character `next`, make one of the plain decimal forms of model files:
// up to seven digits before and after the point (not both runs empty), and
// no exponent or hexadecimal prefix following ("%f" may convert those).
inline bool is_plain_decimal(int integer_digits, int fraction_digits, char next)
{
    // Either case of 'e' or 'x': only 'E' and 'X' become them when the bit of
    // lower case is set.
    const char lower = static_cast<char>(next | 0x20);
    // 1..7 for both counts together: neither is above 7, not both are 0.
    return static_cast<unsigned>((integer_digits | fraction_digits) - 1) < 7 && lower != 'e' && lower != 'x';
}

// The float of a plain decimal whose integer digits start at `digits`, the
// fraction's (when there are any) after the point that follows them; false
// when the exact conversion has to decide (the caller asks strtof).
[[gnu::always_inline]] inline bool plain_decimal_value(const char *digits, int integer_digits, int fraction_digits,
                                                       bool negative, float *out)
{
    const uint64_t integer = load_group(digits), fraction = load_group(digits + integer_digits + 1);
    const int count = integer_digits + fraction_digits;
    uint64_t mantissa;
    if (count <= 8) {
        // Both runs as one group: the integer digits, then the fraction's.
        const uint64_t integer_bytes = integer & ((uint64_t(1) << (8 * integer_digits)) - 1);
        mantissa = group_value(integer_bytes | fraction << (8 * integer_digits), count);
    } else {
        static constexpr uint32_t kScales[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
        mantissa = uint64_t(group_value(integer, integer_digits)) * kScales[fraction_digits] +
                   group_value(fraction, fraction_digits);
    }
    // At most 14 digits, so the mantissa is an exact double. The product with
    // the rounded power of ten is within 2 units in the last place of the
    // true quotient; rounding it to float is exact unless it lies within 8
    // units of a point halfway between two floats, where the exact
    // conversion decides. (A multiplication: a division would wait three
    // times as long for its result.)
    static constexpr double kInversePowers[] = {1e0, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7};
    const double value = static_cast<double>(static_cast<int64_t>(mantissa)) * kInversePowers[fraction_digits];
    uint64_t value_bits;
    memcpy(&value_bits, &value, sizeof value_bits);
    constexpr uint64_t kHalfway = uint64_t(1) << 28, kLowBits = (uint64_t(1) << 29) - 1;
    if ((value_bits & kLowBits) - (kHalfway - 8) < 16)
        return false;
    const float magnitude = static_cast<float>(value);
    // The sign goes in as a bit (which also gives -0 for "-0.0"): rounding
    // to nearest is symmetric, and a branch on the sign of model coordinates
    // is taken at random.
    uint32_t bits;
    memcpy(&bits, &magnitude, sizeof bits);
    bits |= static_cast<uint32_t>(negative) << 31;
    memcpy(out, &bits, sizeof bits);
    return true;
}

// ---- Numbers of a line from one set of byte masks ---------------------------
//
// Scanned one after the other, each number of a line waits for the end of
// the one before (a load, a mask and a count per number) before it can even
// start. The classes of the line's first bytes, taken at once, give every
// boundary with register operations instead, and the numbers' conversions
// overlap.

// Bit i describes byte i of a window of the line's first bytes.
struct NumberWindow {
    uint64_t stops;  // not a decimal digit; every bit from the window's end on
    uint64_t spaces; // ' '
    uint64_t points; // '.'
    uint64_t signs;  // '+' or '-'
};

// The window of the kBytes bytes at `p` (followed by 16 readable bytes that
// plain_decimal_value may load).
template <int kBytes> inline NumberWindow number_window(const char *p)
{
    const ByteWindow<kBytes / 16> bytes(p);
    return {~bytes.digits() | ~uint64_t(0) << kBytes, bytes.equal_to(' '), bytes.equal_to('.'),
            bytes.equal_to('-') | bytes.equal_to('+')};
}

// The number of digits from byte `at` (below 64) of a window's stops, which
// must have a bit at or after `at`.
inline int window_digit_run(uint64_t stops, int at) { return __builtin_ctzll(stops >> at); }

// The plain decimal forms of model files ("-12.345678": an optional sign, up
// to seven digits before and after the point) at byte `at` of the window of
// kBytes bytes at `p`: sets `value` and returns the byte after the number,
// or -1 when the text there has any other form (exponents, longer runs of
// digits, hexadecimal, inf and nan, a bare sign or point, white space), which
// "%f" may still convert, or the number does not end within the window's
// first kBytes - 1 bytes.
template <int kBytes>
[[gnu::always_inline]] inline int scan_window_float(const NumberWindow &masks, const char *p, int at, float *value)
{
    const int digits = at + static_cast<int>((masks.signs >> at) & 1);
    const int integer_digits = window_digit_run(masks.stops, digits);
    const int point = static_cast<int>((masks.points >> (digits + integer_digits)) & 1);
    const int fraction_digits = point ? window_digit_run(masks.stops, digits + integer_digits + 1) : 0;
    const int end = digits + integer_digits + point + fraction_digits;
    // At kBytes the digits may go on past the window.
    if (end >= kBytes || !is_plain_decimal(integer_digits, fraction_digits, p[end]) ||
        !plain_decimal_value(p + digits, integer_digits, fraction_digits, p[at] == '-', value))
        return -1;
    return end;
}

// kCount times "%f" at `p` in the plain decimal forms, each number after at
// most one space, from a window of kBytes bytes; false (with `values`
// undefined) when a number has another form or does not end within the
// window, or there is other white space: "%f" decides then. The numbers end
// before the first line feed, as "%f" would.
template <int kBytes, int kCount>
[[gnu::always_inline]] inline bool scan_window_floats(const char *p, float (&values)[kCount])
{
    const NumberWindow masks = number_window<kBytes>(p);
    int at = static_cast<int>(masks.spaces & 1);
    for (float &value : values) {
        const int end = scan_window_float<kBytes>(masks, p, at, &value);
        if (end < 0)
            return false;
        at = end + static_cast<int>((masks.spaces >> end) & 1);
    }
    return true;
}

// One plain decimal at `p`, which is not white space: the end of the number,
// or null when "%f" has to decide (see scan_window_float). One group of 16
// bytes holds all but the longest plain decimals (a sign and seven digits
// on both sides of the point), which go to "%f" as well.
[[gnu::always_inline]] inline const char *scan_plain_float(const char *p, float *out)
{
    const int end = scan_window_float<16>(number_window<16>(p), p, 0, out);
    return end < 0 ? nullptr : p + end;
}

// The longest window for the numbers of a line: three plain decimals of the
// usual lengths with their separators.
constexpr int kWindowBytes = 48;

// scan_window_floats for the numbers at `p` of a line whose line feed is at
// `line_feed`, from the smallest window that holds the line: classifying a
// third group of 16 bytes costs a quarter of the time of the common short
// lines.
template <int kCount>
[[gnu::always_inline]] inline bool scan_plain_floats(const char *p, const char *line_feed, float (&values)[kCount])
{
    if (line_feed - p < 32)
        return scan_window_floats<32>(p, values);
    return scan_window_floats<kWindowBytes>(p, values);
}

// "%f": white space, then a plain decimal in one pass or any other form
// through scan_float_general.
[[gnu::always_inline]] inline const char *scan_float(const char *text, float *out)
{
    if (const char *end = scan_plain_float(skip_space(text), out))
        return end;
    return scan_float_general(text, out);
}

// One face corner: "%d/%d/%d%n", "%d/%d%n", "%d//%d%n", "%d%n" tried in this
// order at `p`. Sets the indices the first matching format converts (the
// others stay 0) and returns the number of characters consumed, 0 when none
// matches.
struct Corner {
    int32_t v, t, n;
};

inline int scan_face_corner_general(const char *p, Corner *corner)
{
    corner->v = corner->t = corner->n = 0;
    const char *after_v = scan_int(p, &corner->v);
    if (!after_v)
        return 0;
    const char *end = after_v;
    if (*after_v == '/') {
        int32_t second;
        if (const char *after_t = scan_int(after_v + 1, &second)) {
            corner->t = second;
            end = after_t;
            if (*after_t == '/') {
                if (const char *after_n = scan_int(after_t + 1, &corner->n))
                    end = after_n;
            }
        } else if (after_v[1] == '/') {
            if (const char *after_n = scan_int(after_v + 2, &second)) {
                corner->n = second;
                end = after_n;
            }
        }
    }
    return static_cast<int>(end - p);
}

// The kBytes bytes at a face line's corners classified at once (64 for the
// corners of a line, 32 for one corner). Bit i describes byte i; the last
// byte counts as a stop and never as a '/', so that every run of digits
// ends in the window (whether the corner does is checked).
template <int kBytes> struct CornerWindow {
    const char *base;
    uint64_t stops;   // not a decimal digit, and the last byte
    uint64_t spaces;  // ' '
    uint64_t slashes; // '/', except the last byte

    explicit CornerWindow(const char *p) : base(p)
    {
        const ByteWindow<kBytes / 16> bytes(p);
        constexpr uint64_t kLast = uint64_t(1) << (kBytes - 1);
        stops = ~bytes.digits() | kLast;
        spaces = bytes.equal_to(' ');
        slashes = bytes.equal_to('/') & ~kLast;
    }

    bool digit_at(int at) const { return !((stops >> at) & 1); }
    bool space_at(int at) const { return (spaces >> at) & 1; }
    bool slash_at(int at) const { return (slashes >> at) & 1; }
};

// The corners of model files, "12/34/56", "12/34" or "12" with runs of fewer
// than 8 digits, at byte `at` of the window: sets `corner` and returns the
// byte after it, or -1 when the text there needs the formats (no digit,
// white space or a sign after a '/', "//", long numbers) or the corner does
// not end before the window's last byte. The window's base must be followed
// by kBytes + 8 readable bytes.
template <int kBytes> inline int scan_window_corner(const CornerWindow<kBytes> &window, int at, Corner *corner)
{
    // One run of 1..7 digits from `from`, its value in `index`: its end, or
    // -1 for an empty or longer run.
    const auto run = [&window](int from, int32_t *index) {
        const int digits = window_digit_run(window.stops, from);
        if (static_cast<unsigned>(digits - 1) >= 7)
            return -1;
        *index = static_cast<int32_t>(group_value(load_group(window.base + from), digits));
        return from + digits;
    };
    corner->t = corner->n = 0;
    int end = run(at, &corner->v);
    if (end >= 0 && window.slash_at(end)) {
        end = run(end + 1, &corner->t);
        if (end >= 0 && window.slash_at(end))
            end = run(end + 1, &corner->n);
    }
    return end < kBytes - 1 ? end : -1;
}

// The corners of a face line read in place.
using LineCornerWindow = CornerWindow<64>;

// One face corner as the formats go: the plain forms after spaces straight,
// the rest through scan_face_corner_general.
inline int scan_face_corner(const char *p, Corner *corner)
{
    const char *q = p;
    while (*q == ' ')
        ++q;
    // One group of 32 bytes holds the longest plain corner.
    const int end = scan_window_corner(CornerWindow<32>(q), 0, corner);
    if (end >= 0)
        return static_cast<int>(q + end - p);
    if (*q == '\0' || (*q == '\n' && q[1] == '\0')) {
        // The end of the line: nothing but white space was left, so no
        // format converts anything.
        corner->v = corner->t = corner->n = 0;
        return 0;
    }
    return scan_face_corner_general(p, corner);
}

// One line corner: "%d/%d%n", then "%d%n".
inline int scan_line_corner(const char *p, Corner *corner)
{
    corner->v = corner->t = corner->n = 0;
    const char *end = scan_int(p, &corner->v);
    if (!end)
        return 0;
    if (*end == '/') {
        if (const char *after_t = scan_int(end + 1, &corner->t))
            end = after_t;
    }
    return static_cast<int>(end - p);
}

// "%f %f ... %f" into up to `count` floats: stops at the first number that
// does not convert and leaves the remaining values as they are. Returns how
// many were converted. Inlined, so that a caller's constant count unrolls
// the loop.
[[gnu::always_inline]] inline int scan_floats(const char *p, float *values, int count)
{
    for (int i = 0; i < count; ++i) {
        p = scan_float(p, &values[i]);
        if (!p)
            return i;
    }
    return count;
}

} // namespace glint::scan
