// draw_text on the running engine: where glyph pixels land (projection from
// the viewport, size, pen advance), their colour, the points drawn (counted
// with a primitives query), the point sizes, and the OpenGL state left behind.
#include "engine_test.h"

#include "engine.h"
#include "render_text.h"
#include "render_text_cp1250.h"

#include <GL/glew.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using glint_test::EngineTest;
using glint_test::primitives_generated;
using glint_test::read_pixels;
using glint_test::Rgba;

constexpr int kWidth = EngineTest::kWidth;
constexpr int kHeight = EngineTest::kHeight;

int lit_pixels_of(unsigned char code)
{
    int count = 0;
    for (int row = 0; row < 16; ++row)
        count += std::popcount(font8x16CP1250[(code - 32) * 16 + row]);
    return count;
}

int lit_pixels_of_text(const std::string &text)
{
    int count = 0;
    for (unsigned char code : text)
        count += code > 32 ? lit_pixels_of(code) : 0;
    return count;
}

using PixelSet = std::set<std::pair<int, int>>;

// Window pixels whose centres lie inside the square of side `point_size`
// centred on (px, py): what rasterising one point covers.
void add_point_footprint(PixelSet &pixels, float px, float py, float point_size)
{
    const float half = point_size / 2;
    for (int x = int(std::floor(px - half)); x <= int(std::ceil(px + half)); ++x)
        for (int y = int(std::floor(py - half)); y <= int(std::ceil(py + half)); ++y)
            if (std::fabs(x + 0.5f - px) < half && std::fabs(y + 0.5f - py) < half && x >= 0 && y >= 0 && x < kWidth &&
                y < kHeight)
                pixels.insert({x, y});
}

// The pixels that `text` drawn at (x, y) text units should light when one
// unit is `pixels_per_unit` window pixels: the glyph pixel in column x0 and
// row y0 of the character at index i sits at unit (x + 10 i + x0, y + y0).
PixelSet expected_pixels(const std::string &text, float x, float y, float pixels_per_unit, float point_size)
{
    PixelSet pixels;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char code = text[i];
        if (code <= 32)
            continue;
        for (int row = 0; row < 16; ++row)
            for (int column = 0; column < 8; ++column)
                if (font8x16CP1250[(code - 32) * 16 + row] & (0x80 >> column))
                    add_point_footprint(pixels, (x + 10.0f * i + column) * pixels_per_unit, (y + row) * pixels_per_unit,
                                        point_size);
    }
    return pixels;
}

// Every pixel of the window is `color` where `lit` says so and black elsewhere.
void expect_window(const PixelSet &lit, const Rgba &color)
{
    const std::vector<Rgba> window = read_pixels(kWidth, kHeight);
    const Rgba black{0, 0, 0, 255};
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Rgba wanted = lit.contains({x, y}) ? color : black;
            if (window[y * kWidth + x] != wanted && ++wrong <= 10)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << window[y * kWidth + x] << ", expected "
                              << wanted;
        }
    EXPECT_EQ(wrong, 0) << "pixels that differ";
}

GLint integer_state(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

class DrawText : public EngineTest {};

// A-space-tab-DEL-p-Ł-ą in code page 1250: spaces, a tab and the empty glyph
// 127 take their 10 units without drawing.
const std::string kSample = "A \t\x7fp\xa3\xb9";
const Rgba kSampleRgba{255, 51, 153, 255};

TEST_F(DrawText, GlyphPixelsLandWhereTheViewportAndSizePutThem)
{
    struct Case {
        int viewport_width, viewport_height;
        float size;
        float pixels_per_unit; // the shorter viewport side spans (14 / size) * 400 units
    };
    const Case cases[] = {
        {400, 400, 14.0f, 1.0f},                          // the reference: one font pixel per screen pixel
        {400, 400, 28.0f, 2.0f},                          // twice the size, twice as large
        {800, 400, 14.0f, 1.0f},                          // landscape: the height spans 400 units
        {400, 200, 28.0f, 1.0f}, {200, 400, 28.0f, 1.0f}, // portrait: the width spans 200 units
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "viewport " << c.viewport_width << "x" << c.viewport_height << ", size "
                                        << c.size);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glViewport(0, 0, c.viewport_width, c.viewport_height);
        // The origin on a pixel centre, so each glyph pixel covers one screen pixel.
        const float x = 3.5f / c.pixels_per_unit, y = 5.5f / c.pixels_per_unit;
        draw_text(x, y, kSample.c_str(), c.size, 1.0f, 0.2f, 0.6f, 1.0f);
        expect_window(expected_pixels(kSample, x, y, c.pixels_per_unit, 1.5f), kSampleRgba);
    }
}

TEST_F(DrawText, ProjectionSpansUnitSizeOnTheShorterSideOrOnBothWhenASideIsZero)
{
    struct Case {
        int viewport_width, viewport_height;
        float right, top; // the projected extent in text units at size 14
    };
    const Case cases[] = {
        {400, 200, 800.0f, 400.0f}, {200, 400, 400.0f, 800.0f}, {0, 100, 400.0f, 400.0f},
        {100, 0, 400.0f, 400.0f},   {0, 0, 400.0f, 400.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "viewport " << c.viewport_width << "x" << c.viewport_height);
        glViewport(0, 0, c.viewport_width, c.viewport_height);
        draw_text(0.0f, 0.0f, "A", 14.0f, 1.0f, 1.0f, 1.0f, 1.0f);
        GLfloat uploaded[16] = {};
        glGetUniformfv(engine_program[1], glGetUniformLocation(engine_program[1], "u_mvp_matrix"), uploaded);
        EXPECT_FLOAT_EQ(uploaded[0], 2.0f / c.right);
        EXPECT_FLOAT_EQ(uploaded[5], 2.0f / c.top);
        EXPECT_FLOAT_EQ(uploaded[10], -2.0f / 400.0f);
    }
}

TEST_F(DrawText, AlphaBlendsOnlyWhereTheHostEnabledBlending)
{
    glViewport(0, 0, 400, 400);
    const float x = 10.5f, y = 10.5f;
    const PixelSet lit = expected_pixels("H", x, y, 1.0f, 1.5f);
    draw_text(x, y, "H", 14.0f, 1.0f, 1.0f, 1.0f, 0.2f);
    expect_window(lit, Rgba{255, 255, 255, 255});

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    draw_text(x, y, "H", 14.0f, 1.0f, 1.0f, 1.0f, 0.2f);
    glDisable(GL_BLEND);
    expect_window(lit, Rgba{51, 51, 51, 255});
}

TEST_F(DrawText, PointsAreOnePointFiveWideAtTheReferenceSize)
{
    // On a pixel corner a 1.5-pixel point covers 2x2 pixels; a 1-pixel point
    // would cover one.
    glViewport(0, 0, 400, 400);
    draw_text(10.0f, 20.0f, "Ag", 14.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    expect_window(expected_pixels("Ag", 10.0f, 20.0f, 1.0f, 1.5f), Rgba{255, 255, 255, 255});
}

TEST_F(DrawText, ProgramPointSizeIsRestoredAfterDrawing)
{
    // The fixed point size still holds while the text is drawn.
    glViewport(0, 0, 400, 400);
    glEnable(GL_PROGRAM_POINT_SIZE);
    draw_text(10.0f, 20.0f, "Ag", 14.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_TRUE(glIsEnabled(GL_PROGRAM_POINT_SIZE));
    expect_window(expected_pixels("Ag", 10.0f, 20.0f, 1.0f, 1.5f), Rgba{255, 255, 255, 255});

    glDisable(GL_PROGRAM_POINT_SIZE);
    draw_text(10.0f, 20.0f, "Ag", 14.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_FALSE(glIsEnabled(GL_PROGRAM_POINT_SIZE));
}

TEST_F(DrawText, PointSizeFollowsTheTextSize)
{
    const std::pair<float, float> cases[] = {
        {1.0f, 1.2f}, {11.8f, 1.2f}, {11.9f, 1.45f}, {13.9f, 1.45f}, {14.0f, 1.5f}, {100.0f, 1.5f},
    };
    for (auto [size, point_size] : cases) {
        glPointSize(7.0f);
        draw_text(0.0f, 0.0f, "x", size, 1.0f, 1.0f, 1.0f, 1.0f);
        GLfloat actual = 0;
        glGetFloatv(GL_POINT_SIZE, &actual);
        EXPECT_FLOAT_EQ(actual, point_size) << "size " << size;
    }
}

TEST_F(DrawText, EachVisibleCharacterDrawsItsWholeGlyph)
{
    EXPECT_EQ(primitives_generated([] { draw_text(0.0f, 0.0f, kSample.c_str(), 14.0f, 1, 1, 1, 1); }),
              GLuint(lit_pixels_of_text(kSample)));

    // Every code at once: no glyph pixel was dropped when the buffer was filled.
    std::string all_codes;
    for (int code = 1; code < 256; ++code)
        all_codes += char(code);
    int table_pixels = 0;
    for (unsigned char code = 32; code != 0; ++code)
        table_pixels += lit_pixels_of(code);
    EXPECT_EQ(primitives_generated([&] { draw_text(0.0f, 0.0f, all_codes.c_str(), 14.0f, 1, 1, 1, 1); }),
              GLuint(table_pixels));
    glBindBuffer(GL_ARRAY_BUFFER, engine_buffers[3]);
    EXPECT_EQ(integer_state(GL_ARRAY_BUFFER_BINDING), GLint(engine_buffers[3]));
    GLint buffer_bytes = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &buffer_bytes);
    EXPECT_EQ(buffer_bytes, table_pixels * 2 * GLint(sizeof(float)));
}

TEST_F(DrawText, UnicodeBytesAreSeparateCharacters)
{
    // "ą" in UTF-8 is 0xC4 0x85: the glyphs of Ä and … ten units apart.
    glViewport(0, 0, 400, 400);
    draw_text(4.5f, 8.5f, "\xc4\x85", 14.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    expect_window(expected_pixels("\xc4\x85", 4.5f, 8.5f, 1.0f, 1.5f), Rgba{255, 255, 255, 255});
}

TEST_F(DrawText, LeavesTheGlyphBufferBoundAndTheProgramAndVertexArrayUnbound)
{
    glUseProgram(engine_program[0]);
    draw_text(0.0f, 0.0f, "A", 14.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(integer_state(GL_CURRENT_PROGRAM), 0);
    EXPECT_EQ(integer_state(GL_VERTEX_ARRAY_BINDING), 0);
    EXPECT_EQ(integer_state(GL_ARRAY_BUFFER_BINDING), GLint(engine_buffers[3]));
    glBindVertexArray(engine_vertex_array);
    GLint enabled = 0, components = 0;
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_SIZE, &components);
    EXPECT_EQ(enabled, GL_TRUE);
    EXPECT_EQ(components, 2);
    glBindVertexArray(0);
}

TEST_F(DrawText, NothingToDrawTouchesNoState)
{
    struct Case {
        const char *text;
        float size;
    };
    const Case cases[] = {
        {nullptr, 14.0f},
        {"", 14.0f},
        {"A", 0.0f},
        {"A", -0.0f},
        {"A", -14.0f},
        {"A", std::numeric_limits<float>::quiet_NaN()},
        {"A", -std::numeric_limits<float>::infinity()},
    };
    glUseProgram(engine_program[0]);
    glBindVertexArray(engine_vertex_array);
    glBindBuffer(GL_ARRAY_BUFFER, engine_buffers[0]);
    glPointSize(7.0f);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "text " << (c.text ? c.text : "(null)") << ", size " << c.size);
        EXPECT_EQ(primitives_generated([&] { draw_text(10.0f, 10.0f, c.text, c.size, 1, 1, 1, 1); }), 0u);
        EXPECT_EQ(integer_state(GL_CURRENT_PROGRAM), GLint(engine_program[0]));
        EXPECT_EQ(integer_state(GL_VERTEX_ARRAY_BINDING), GLint(engine_vertex_array));
        EXPECT_EQ(integer_state(GL_ARRAY_BUFFER_BINDING), GLint(engine_buffers[0]));
        GLfloat point_size = 0;
        glGetFloatv(GL_POINT_SIZE, &point_size);
        EXPECT_EQ(point_size, 7.0f);
    }
    glBindVertexArray(0);
    expect_window({}, Rgba{});
}

} // namespace
