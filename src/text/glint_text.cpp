// UTF-8 to code page 1250, text widths, the viewport in text units, and solid text in window pixels.
#include "glint_text.h"

#include "core/gl_ready.hpp"
#include "mathext.h"
#include "render_text_cp1250.h"
#include "text/text_drawing.hpp"
#include "text/text_layout.hpp"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The character of every code page 1250 byte from 0x80 on; 0 where the code
// page has none. The bytes below 0x80 are ASCII.
constexpr char16_t kCp1250High[128] = {
    0x20AC, 0x0000, 0x201A, 0x0000, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x0000, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179, // 0x88
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x0000, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, // 0x98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, // 0xA0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, // 0xA8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, // 0xB0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, // 0xB8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, // 0xC0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, // 0xC8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, // 0xD0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, // 0xD8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, // 0xE0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, // 0xE8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, // 0xF0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9, // 0xF8
};

constexpr char kReplacement = '?';

// The code page 1250 byte of a Unicode character, or the replacement.
char cp1250_byte(char32_t character)
{
    if (character < 0x80)
        return char(character);
    for (unsigned i = 0; i < 128; ++i)
        if (kCp1250High[i] == character)
            return char(0x80 + i);
    return kReplacement;
}

// One UTF-8 sequence at `text`: its character and length, or a length of 0
// when it is not well-formed.
struct Decoded {
    char32_t character;
    unsigned length;
};

// What a lead byte says: the sequence's length, the character bits it
// carries, and the smallest character that needs this length (anything
// smaller is an overlong form). A length of 0: a continuation byte, or a
// byte that UTF-8 never uses.
struct Lead {
    unsigned length;
    char32_t bits;
    char32_t smallest;
};

Lead classify(unsigned char lead)
{
    if (lead < 0x80)
        return {1, lead, 0};
    if (lead >= 0xC2 && lead <= 0xDF)
        return {2, char32_t(lead & 0x1F), 0x80};
    if (lead >= 0xE0 && lead <= 0xEF)
        return {3, char32_t(lead & 0x0F), 0x800};
    if (lead >= 0xF0 && lead <= 0xF4)
        return {4, char32_t(lead & 0x07), 0x10000};
    return {0, 0, 0};
}

Decoded decode_utf8(const unsigned char *text)
{
    const Lead lead = classify(text[0]);
    char32_t character = lead.bits;
    // The terminating zero is no continuation byte, so a sequence cut short
    // by the end of the text stops there.
    for (unsigned i = 1; i < lead.length; ++i) {
        if ((text[i] & 0xC0) != 0x80)
            return {0, 0};
        character = character << 6 | (text[i] & 0x3F);
    }
    const bool surrogate = character >= 0xD800 && character <= 0xDFFF;
    if (lead.length == 0 || character < lead.smallest || surrogate || character > 0x10FFFF)
        return {0, 0};
    return {character, lead.length};
}

} // namespace

int32_t glint_utf8_to_cp1250(char *dst, size_t dst_size, const char *src)
{
    size_t written = 0;
    size_t length = 0;
    bool well_formed = src != nullptr;
    for (auto *text = reinterpret_cast<const unsigned char *>(src); well_formed && *text;) {
        const Decoded decoded = decode_utf8(text);
        well_formed = decoded.length != 0;
        if (!well_formed)
            break;
        if (written + 1 < dst_size)
            dst[written++] = cp1250_byte(decoded.character);
        ++length;
        text += decoded.length;
    }
    if (dst_size > 0)
        dst[written] = '\0';
    return well_formed && length <= INT32_MAX ? int32_t(length) : -1;
}

float glint_text_width(const char *str, float size)
{
    if (!str || !*str || !glint::text_size_is_drawable(size))
        return 0.0f;
    const size_t cells = strlen(str);
    return float(glint::kTextPenAdvance * (cells - 1) + glint::kTextCellWidth);
}

uint8_t glint_text_area(float size, float *width, float *height)
{
    if (!glint::text_size_is_drawable(size) || !glint::gl_ready(__func__))
        return 0;
    const glint::TextArea area = glint::text_area(glint::text_unit_size(size));
    *width = area.width;
    *height = area.height;
    return 1;
}

namespace {

constexpr int kGlyphRows = 16;
constexpr int kFirstCode = 32;

// The window pixels the viewport shows, as a projection of window pixel
// coordinates (origin at the window's bottom-left corner): z = 0 on the near
// plane, as draw_text puts its glyphs.
void window_pixel_projection(float *projection)
{
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const float left = float(viewport[0]), bottom = float(viewport[1]);
    get_ortho_matrix(projection, left, left + float(viewport[2]), bottom, bottom + float(viewport[3]), 0.0f, 1.0f);
}

void append_rectangle(std::vector<float> &vertices, float left, float bottom, float right, float top)
{
    const float corners[12] = {left, bottom, right, bottom, left, top, left, top, right, bottom, right, top};
    vertices.insert(vertices.end(), corners, corners + 12);
}

// The lit pixels of the glyph of `code` with its cell's bottom-left corner
// at (left, bottom): each row's runs of lit pixels as rectangles `scale`
// window pixels high.
void append_solid_glyph(std::vector<float> &vertices, unsigned char code, int64_t left, int64_t bottom, int64_t scale)
{
    const uint8_t *rows = font8x16CP1250 + (code - kFirstCode) * kGlyphRows;
    for (int row = 0; row < kGlyphRows; ++row) {
        for (int column = 0; column < 8;) {
            if (!(rows[row] & (0x80 >> column))) {
                ++column;
                continue;
            }
            const int run_start = column;
            while (column < 8 && (rows[row] & (0x80 >> column)))
                ++column;
            append_rectangle(vertices, float(left + run_start * scale), float(bottom + row * scale),
                             float(left + column * scale), float(bottom + (row + 1) * scale));
        }
    }
}

// A line is drawn in draws of at most this many bytes, which bounds the
// scratch whatever its length.
constexpr size_t kBytesPerDraw = 1024;

} // namespace

void glint_draw_text_px(int32_t x, int32_t y, const char *str, int32_t pixel_size, float r, float g, float b,
                        float alpha)
{
    if (!str || !*str || pixel_size < 1 || !glint::gl_ready(__func__))
        return;
    float projection[16];
    window_pixel_projection(projection);
    glint::begin_line(projection, r, g, b, alpha);
    glint::set_line_pen(0.0f, 0.0f);
    std::vector<float> &vertices = glint::line_vertex_scratch();
    const int64_t advance = int64_t(glint::kTextPenAdvance) * pixel_size;
    const size_t length = strlen(str);
    for (size_t start = 0; start < length; start += kBytesPerDraw) {
        vertices.clear();
        for (size_t i = start; i < length && i < start + kBytesPerDraw; ++i) {
            const unsigned char code = static_cast<unsigned char>(str[i]);
            if (code > kFirstCode)
                append_solid_glyph(vertices, code, x + int64_t(i) * advance, y, pixel_size);
        }
        glint::draw_line_vertices(GL_TRIANGLES);
    }
    glint::end_line();
}

int32_t glint_text_width_px(const char *str, int32_t pixel_size)
{
    if (!str || !*str || pixel_size < 1)
        return 0;
    const int64_t cells = int64_t(strnlen(str, size_t(INT32_MAX)));
    const int64_t width =
        ((cells - 1) * int64_t(glint::kTextPenAdvance) + int64_t(glint::kTextCellWidth)) * int64_t(pixel_size);
    return width > INT32_MAX ? INT32_MAX : int32_t(width);
}
