/* Text helpers for hosts that write UTF-8 and lay text out with draw_text,
 * and the built-in font drawn solid in window pixels. */
#ifndef GLINT_TEXT_H
#define GLINT_TEXT_H

#include "glint_api.h"

#include <stddef.h>
#include <stdint.h>

GLINT_BEGIN_DECLS

/* Converts the zero-terminated UTF-8 text `src` into code page 1250, the
 * encoding draw_text reads, one byte per character. Every character that
 * code page 1250 has becomes its byte (the Polish and other Central European
 * letters, the typographic quotes and dashes, the euro sign); every other
 * well-formed character becomes '?'.
 *
 * At most dst_size - 1 bytes are written and dst is always terminated
 * (nothing is written when dst_size is 0). Returns, like snprintf, the
 * length of the whole converted text, so a result of dst_size or more means
 * that it was cut; the cut falls between characters.
 * Returns -1 for a null `src` or a text that is not well-formed UTF-8 (a
 * stray continuation byte, a sequence cut short, an overlong form, a
 * surrogate, a code point above U+10FFFF) or one of more than INT32_MAX
 * characters; dst then holds, terminated, what came before the bad sequence.
 * `dst` must have room for dst_size bytes. */
GLINT_API int32_t glint_utf8_to_cp1250(char *dst, size_t dst_size, const char *src);

/* The width of `str` as draw_text lays it out at `size`, in draw_text's
 * units: from the left edge of the first glyph cell to the right edge of the
 * last (every byte is one cell, 8 units wide, 10 units after the previous
 * one), so 10 * n - 2 for n bytes. 0 for a null or empty text, and for a
 * size that is not positive, which draw_text does not draw. Draw at
 * x = (area_width - width) / 2 to centre a line, x = area_width - width to
 * align it right (see glint_text_area). Touches no OpenGL state. */
GLINT_API float glint_text_width(const char *str, float size);

/* The current viewport's width and height in draw_text's units at `size`:
 * its shorter side spans (14 / size) * 400 units. Returns 1; 0 (and leaves
 * the outputs alone) for a size that is not positive or, after its line,
 * before OpenGL is ready. */
GLINT_API uint8_t glint_text_area(float size, float *width, float *height);

/* Draws `str` in the built-in font with every font pixel a solid square of
 * pixel_size x pixel_size window pixels, so the glyphs have no gaps at any
 * size. (x, y) is the bottom-left corner of the first glyph cell, in window
 * pixels from the window's bottom-left corner (OpenGL's convention), whatever
 * the viewport: the viewport only clips. As in draw_text every byte is one
 * code page 1250 character in a cell 8 x 16 font pixels, the pen advances
 * 10 font pixels per byte, bytes up to 32 (space, control codes) draw
 * nothing, and descenders take the cell's two lowest rows; the colour
 * r, g, b, alpha is that of every lit pixel (alpha shows only with blending
 * on). One draw per call (per 1,024 bytes of a longer text), with the text
 * program; no capability is changed and the point size is left alone.
 * Afterwards program 0 is current, no vertex array is bound, and the engine's
 * vertex array has attribute 0 on the glyph buffer, which stays bound, as
 * after draw_text; the program's u_pos is (0, 0). A null or empty text or a
 * pixel_size below 1 draws nothing and touches no OpenGL state; before
 * OpenGL is ready it prints its "OpenGL is not ready" line. */
GLINT_API void glint_draw_text_px(int32_t x, int32_t y, const char *str, int32_t pixel_size, float r, float g, float b,
                                  float alpha);

/* The width in window pixels of `str` as glint_draw_text_px draws it: from
 * the left edge of the first glyph cell to the right edge of the last, so
 * (10 * n - 2) * pixel_size for n bytes; at most INT32_MAX. 0 for a null or
 * empty text or a pixel_size below 1. A line is 16 * pixel_size pixels high.
 * Touches no OpenGL state. */
GLINT_API int32_t glint_text_width_px(const char *str, int32_t pixel_size);

GLINT_END_DECLS

#endif
