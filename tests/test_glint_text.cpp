// UTF-8 into code page 1250, and measuring text the way draw_text lays it
// out: conversion tables, iconv as the reference for the whole code page,
// widths, the viewport in text units, and a line centred and aligned right.
#include "engine_test.h"

#include "glint_text.h"
#include "render_text.h"

#include <GL/glew.h>
#include <iconv.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace glint_test;

namespace {

// Checks the conversion from UTF-8 to single bytes, the width of a text and the size of the
// viewport in text units, first each alone and then together by drawing a line and looking for its
// lit pixels. The conversion and width tests are plain functions over tables and need no window;
// the layout tests run on the engine fixture. These two constants repeat the fixture's window size
// for code outside its classes.
constexpr int kWidth = EngineTest::kWidth;
constexpr int kHeight = EngineTest::kHeight;

struct Conversion {
    const char *what;
    const char *utf8;
    // The length in bytes of the whole converted text without its terminator, or -1 if the input
    // is not valid UTF-8.
    int32_t result;
    // What the destination must hold; for malformed input that is whatever was converted before
    // the bad sequence.
    std::string cp1250;
};

// The literal for the quotes is split after \x84 because a hex escape takes in every hex digit
// that follows, and the c of "cytat" is one.
const Conversion kConversions[] = {
    {"ASCII", "Hello, glint! 0-9 ~", 19, "Hello, glint! 0-9 ~"},
    {"empty", "", 0, ""},
    {"every Polish letter", "ąćęłńóśźżĄĆĘŁŃÓŚŹŻ", 18,
     "\xb9\xe6\xea\xb3\xf1\xf3\x9c\x9f\xbf\xa5\xc6\xca\xa3\xd1\xd3\x8c\x8f\xaf"},
    {"low and high double quotes", "„cytat”", 7,
     "\x84"
     "cytat\x94"},
    {"euro sign", "10 €", 4, "10 \x80"},
    {"Czech and Hungarian letters", "ěščřůŐű", 7, "\xec\x9a\xe8\xf8\xf9\xd5\xfb"},
    {"a character outside the code page", "Ж", 1, "?"},
    {"a four-byte sequence", "a😀b", 3, "a?b"},
    {"a control code", "a\tb\n", 4, "a\tb\n"},
    {"a sequence cut short at the end", "ab\xc5", -1, "ab"},
    {"a three-byte sequence cut short", "x\xe2\x82", -1, "x"},
    {"a sequence cut short by the next character", "\xc5z", -1, ""},
    {"a stray continuation byte", "a\x80", -1, "a"},
    {"an overlong form", "\xc0\xaf", -1, ""},
    {"an overlong three-byte form", "\xe0\x80\xaf", -1, ""},
    {"a surrogate", "\xed\xa0\x80", -1, ""},
    {"above U+10FFFF", "\xf4\x90\x80\x80", -1, ""},
    {"a byte UTF-8 never uses", "\xff", -1, ""},
};

TEST(Utf8ToCp1250, ConvertsTheTable)
{
    for (const Conversion &c : kConversions) {
        SCOPED_TRACE(c.what);
        char dst[64];
        // With the buffer full of X, the string comparison below can only hold if the function
        // writes its own terminator.
        memset(dst, 'X', sizeof dst);
        EXPECT_EQ(glint_utf8_to_cp1250(dst, sizeof dst, c.utf8), c.result);
        EXPECT_EQ(std::string(dst), c.cp1250);
    }
}

// iconv's own code page 1250 table is the reference: every byte from 0x20 on
// that it knows comes back from its UTF-8 form.
TEST(Utf8ToCp1250, EveryCharacterOfTheCodePageComesBackAsItsByte)
{
    iconv_t to_utf8 = iconv_open("UTF-8", "CP1250");
    ASSERT_NE(to_utf8, iconv_t(-1));
    int known = 0;
    for (int code = 0x20; code <= 0xff; ++code) {
        char in[1] = {char(code)}, out[8] = {};
        char *in_p = in, *out_p = out;
        // One byte of the zeroed buffer is held back, so the output always ends in a zero and can
        // be passed on as a C string.
        size_t in_left = 1, out_left = sizeof out - 1;
        // A call with null buffers returns the converter to its initial state, so a byte that
        // failed earlier cannot affect this one.
        iconv(to_utf8, nullptr, nullptr, nullptr, nullptr);
        if (iconv(to_utf8, &in_p, &in_left, &out_p, &out_left) == size_t(-1))
            continue; // a byte the code page leaves undefined
        ++known;
        char back[4];
        SCOPED_TRACE(code);
        EXPECT_EQ(glint_utf8_to_cp1250(back, sizeof back, out), 1);
        EXPECT_EQ(std::string(back), std::string(1, char(code)));
    }
    iconv_close(to_utf8);
    // From 0x20 to 0xff there are 224 values. Counting them guards against a loop that passes
    // because iconv rejected nearly everything.
    EXPECT_EQ(known, 224 - 5); // 0x81, 0x83, 0x88, 0x90 and 0x98 are undefined
}

TEST(Utf8ToCp1250, AFullDestinationIsCutBetweenCharactersAndTerminated)
{
    const char *text = "Zażółć";
    char dst[4];
    // The result is the full length of 6 even though only three characters and the terminator fit,
    // so a caller can detect the cut.
    EXPECT_EQ(glint_utf8_to_cp1250(dst, sizeof dst, text), 6);
    EXPECT_EQ(std::string(dst), "Za\xbf");
    char one = 'X';
    EXPECT_EQ(glint_utf8_to_cp1250(&one, 1, text), 6);
    EXPECT_EQ(one, '\0');
    // A null destination of size 0 just measures the text.
    EXPECT_EQ(glint_utf8_to_cp1250(nullptr, 0, text), 6);
    char bad[3];
    // The buffer is full after two characters, yet the broken byte at the end is still found and
    // reported.
    EXPECT_EQ(glint_utf8_to_cp1250(bad, sizeof bad, "żółw\xc5"), -1);
    EXPECT_EQ(std::string(bad), "\xbf\xf3");
}

TEST(Utf8ToCp1250, ANullTextIsRefusedAndTheDestinationTerminated)
{
    char dst[4] = "abc";
    EXPECT_EQ(glint_utf8_to_cp1250(dst, sizeof dst, nullptr), -1);
    EXPECT_EQ(dst[0], '\0');
}

struct Width {
    const char *text;
    float size;
    float width;
};

TEST(TextWidth, IsTenUnitsPerByteLessTheGapAfterTheLastCell)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The expected width is 10 * bytes - 2: six bytes give 58, and spaces count like other
    // characters. A positive size does not change it, since text units themselves scale with the
    // size. Empty or null text and sizes that are zero, negative or not a number give 0.
    const Width kWidths[] = {
        {"A", 14, 8},   {"AB", 14, 18}, {"A B", 28, 28},  {"Za\xbf\xf3\xb3\xe6", 9, 58},
        {"  ", 14, 18}, {"", 14, 0},    {nullptr, 14, 0}, {"A", 0, 0},
        {"A", -14, 0},  {"A", nan, 0},
    };
    for (const Width &w : kWidths) {
        SCOPED_TRACE(w.text ? w.text : "(null)");
        SCOPED_TRACE(w.size);
        EXPECT_EQ(glint_text_width(w.text, w.size), w.width);
    }
}

class TextLayout : public EngineTest {
protected:
    void TearDown() override { glViewport(0, 0, kWidth, kHeight); }
};

TEST_F(TextLayout, AreaIsTheViewportInTextUnitsAtTheSize)
{
    struct Case {
        int width, height;
        float size;
        float units_wide, units_high;
    };
    // In these rows the shorter side spans 5600 / size units and the longer one follows in
    // proportion. For 128 x 64 at size 14 that is 400 high and 800 wide; at size 28 both halve.
    const Case cases[] = {
        {128, 64, 14, 800, 400},
        {128, 64, 28, 400, 200},
        {64, 128, 14, 400, 800},
        {100, 100, 7, 800, 800},
    };
    for (const Case &c : cases) {
        glViewport(0, 0, c.width, c.height);
        float width = 0, height = 0;
        ASSERT_EQ(glint_text_area(c.size, &width, &height), 1);
        EXPECT_FLOAT_EQ(width, c.units_wide);
        EXPECT_FLOAT_EQ(height, c.units_high);
    }
    float untouched = -1;
    // A size of 0 is refused and neither output is written.
    EXPECT_EQ(glint_text_area(0, &untouched, &untouched), 0);
    EXPECT_EQ(untouched, -1);
}

// The leftmost and rightmost lit columns of the window.
std::pair<int, int> lit_columns()
{
    const std::vector<Rgba> pixels = read_pixels(kWidth, kHeight);
    // These starting values leave left greater than right when nothing is lit, which the caller's
    // ASSERT_LE catches.
    int left = kWidth, right = -1;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (pixels[size_t(y * kWidth + x)].r != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

TEST_F(TextLayout, ALineCentredOrAlignedRightWithTheHelpersLandsThere)
{
    // "HH": two symmetric glyphs, columns 1 to 6 lit in each.
    const char *text = "HH";
    const float size = 14;
    float area_width = 0, area_height = 0;
    ASSERT_EQ(glint_text_area(size, &area_width, &area_height), 1);
    const float width = glint_text_width(text, size);

    draw_text((area_width - width) / 2, area_height / 2, text, size, 1, 1, 1, 1);
    const auto [left, right] = lit_columns();
    ASSERT_LE(left, right);
    // Compares the empty columns on the left with those on the right; one pixel of difference is
    // allowed for rounding.
    EXPECT_LE(std::abs(left - (kWidth - 1 - right)), 1) << left << " " << right;

    // Without this the centred line's pixels would be counted along with the next one's.
    glClear(GL_COLOR_BUFFER_BIT);
    draw_text(area_width - width, area_height / 2, text, size, 1, 1, 1, 1);
    const auto [aligned_left, aligned_right] = lit_columns();
    // The width leaves out the gap after the last cell, so the final glyph's lit edge meets the
    // window's last column.
    EXPECT_EQ(aligned_right, kWidth - 1);
    EXPECT_GT(aligned_left, kWidth / 2);
}

} // namespace
