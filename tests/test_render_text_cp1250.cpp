// The committed font table: its size, its reference glyphs, its empty glyphs
// and its point count against what the text renderer can store.
#include "render_text_cp1250.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <set>
#include <utility>

namespace {

// Glyph data starts at code 32, so a glyph's first byte sits at (code - 32) * 16: for 'A' (65)
// that is 33 * 16 = 528.
constexpr int kFirstCode = 32;
constexpr int kGlyphCount = 224;
constexpr int kRendererPointCapacity = 4455;

using Glyph = std::array<uint8_t, 16>;

// Nothing checks the range here: code must lie in 32..255, or the index leaves the table.
Glyph glyph_of(int code)
{
    Glyph glyph{};
    for (int row = 0; row < 16; ++row)
        glyph[row] = font8x16CP1250[(code - kFirstCode) * 16 + row];
    return glyph;
}

// Each set bit in a row byte is one pixel, so the sum of the bit counts is the glyph's pixel
// count.
int lit_pixels(int code)
{
    int count = 0;
    for (uint8_t row : glyph_of(code))
        count += std::popcount(row);
    return count;
}

const std::set<int> kEmptyCodes = {32, 127, 129, 131, 136, 144, 152, 160, 172};

TEST(FontTable, IsTheSizeOfAllGlyphs) { EXPECT_EQ(sizeof(font8x16CP1250), size_t{kGlyphCount * 16}); }

TEST(FontTable, ReferenceGlyphsAreExact)
{
    struct Case {
        int code;
        Glyph rows;
    };
    // Rows run from the bottom up: in code 65 the apex 0x18 is row 11 and the feet 0x42 start at
    // row 2.
    const Case cases[] = {
        {65, {0x00, 0x00, 0x42, 0x42, 0x42, 0x42, 0x7e, 0x42, 0x42, 0x24, 0x24, 0x18, 0, 0, 0, 0}},
        {112, {0x40, 0x40, 0x5c, 0x62, 0x42, 0x42, 0x42, 0x42, 0x62, 0x5c, 0, 0, 0, 0, 0, 0}},
        {163, {0x00, 0x00, 0x7e, 0x40, 0x40, 0x40, 0xc0, 0x60, 0x50, 0x48, 0x40, 0x40, 0, 0, 0, 0}},
        {185, {0x03, 0x04, 0x3a, 0x46, 0x42, 0x42, 0x3e, 0x02, 0x42, 0x3c, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(glyph_of(c.code), c.rows) << "code " << c.code;
}

// Comparing two booleans checks both directions: a listed glyph with a pixel fails, and so does an
// unlisted glyph without one.
TEST(FontTable, OnlyTheListedGlyphsAreEmpty)
{
    for (int code = kFirstCode; code < kFirstCode + kGlyphCount; ++code)
        EXPECT_EQ(lit_pixels(code) == 0, kEmptyCodes.contains(code)) << "code " << code;
}

TEST(FontTable, EveryPixelFitsTheRendererPointBuffer)
{
    int total = 0;
    for (int code = kFirstCode; code < kFirstCode + kGlyphCount; ++code)
        total += lit_pixels(code);
    EXPECT_LE(total, kRendererPointCapacity);
}

// Lowest and highest lit row of a non-empty glyph.
std::pair<int, int> lit_row_span(int code)
{
    Glyph glyph = glyph_of(code);
    int lowest = 0, highest = 15;
    // Neither loop has a bound of its own; only a lit row stops it, so no code from kEmptyCodes
    // may be passed.
    while (glyph[lowest] == 0)
        ++lowest;
    while (glyph[highest] == 0)
        --highest;
    return {lowest, highest};
}

TEST(FontTable, LettersKeepTheRowLayout)
{
    // Row 2 is the baseline and row 11 the top of a plain capital.
    for (int code : {'E', 'H', 'Z'})
        EXPECT_EQ(lit_row_span(code), std::make_pair(2, 11)) << "capital " << char(code);
    for (int code : {'g', 'j', 'p', 'q', 'y'})
        EXPECT_EQ(lit_row_span(code).first, 0) << char(code) << " descends to row 0";
    for (int code : {0xc1 /* A acute */, 0x8c /* S acute */, 0xaf /* Z dot above */, 0xcc /* E caron */})
        EXPECT_GT(lit_row_span(code).second, 11) << "accent of code " << code;
}

} // namespace
