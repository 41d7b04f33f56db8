/* The built-in 8x16 bitmap font for code page 1250 (Central European). */
#ifndef GLINT_RENDER_TEXT_CP1250_H
#define GLINT_RENDER_TEXT_CP1250_H

#include "glint_api.h"

#include <stdint.h>

GLINT_BEGIN_DECLS

/* 224 glyphs for the character codes 32 to 255 of code page 1250, 16 bytes
 * each: glyph g (code g + 32) is bytes 16*g to 16*g + 15. Byte r of a glyph is
 * pixel row r counted from the bottom; in a byte, bit 7 is the leftmost column
 * and bit 0 the rightmost, a set bit a lit pixel. Capitals stand on row 2 and
 * reach row 11, descenders take rows 0 and 1, accents lie above row 11.
 * Codes 32, 127, 129, 131, 136, 144, 152, 160 and 172 have no lit pixel.
 * Derived from the efont h16 font (BSD-3-Clause, LICENSES/efont-unicode.txt)
 * by tools/make_font_table.py. */
GLINT_API extern const uint8_t font8x16CP1250[3584];

GLINT_END_DECLS

#endif
