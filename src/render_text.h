/* Single-line text in the built-in 8x16 code page 1250 font
 * (font8x16CP1250), one OpenGL point per lit pixel.
 *
 * The engine's start-up calls init_draw_text, which builds the text program
 * (engine_program[1]) and puts the points of all 224 glyphs once into the
 * static glyph buffer engine_buffers[3]; cleanup_engine calls
 * cleanup_draw_text. Drawing a line lays its points out from a copy of
 * those points and draws them in one call.
 * Everything runs on the thread that holds the OpenGL context. */
#ifndef GLINT_RENDER_TEXT_H
#define GLINT_RENDER_TEXT_H

#include "glint_api.h"

#include <stdint.h>

GLINT_BEGIN_DECLS

/* Sources of the text program. The vertex shader places the glyph point
 * `in_position` (location 0, column and row of the pixel) at
 * `in_position + u_pos` and transforms it by `u_mvp_matrix`; the fragment
 * shader paints it `u_color`. Pointer variables: a host may point them at
 * other sources before the engine starts. */
GLINT_API extern const char *text_vertex_shader_glsl;
GLINT_API extern const char *text_fragment_shader_glsl;

/* Names of the text program's compiled shaders; 0 when none. */
GLINT_API extern uint32_t text_vertex_shader;
GLINT_API extern uint32_t text_fragment_shader;

/* Builds the text program into engine_program[1] and fills the glyph buffer.
 * Needs a current context and the engine's vertex array and four buffers
 * (the engine's start-up makes them just before calling this). Returns 1 on
 * success, 0 on failure:
 *   - no program object: "Obiekt programu nie jest zainicjalizowany\n" on
 *     standard error;
 *   - a shader that does not compile, a program that does not link or
 *     validate: the shader functions' own messages (standard output).
 * Whatever was made before a failure stays stored for cleanup_draw_text. */
GLINT_API uint8_t init_draw_text(void);

/* Draws `str` on one line in the colour (r, g, b, alpha); no line breaks.
 *
 * Every byte is one code page 1250 character (a UTF-8 letter of two bytes
 * draws two glyphs). The pen starts at (x, y), the lower-left corner of the
 * first glyph cell, and advances 10 units per byte; bytes up to 32 (space,
 * newline, tab, control codes) only advance it. The lit pixel in column x0
 * (0 at the left) and row y0 (0 at the bottom) of the character at index i
 * lands on (x + 10 i + x0, y + y0).
 *
 * Units: the viewport's lower-left corner is the origin, y points up, and
 * its shorter side spans (14 / size) * 400 units; at size 14 on a viewport
 * whose shorter side is 400 pixels one font pixel is one screen pixel, and
 * the text grows in proportion to `size`; a viewport with a side of 0 gets
 * that span on both axes. Points are 1.2 pixels wide below
 * size 11.9, 1.45 from 11.9 up to 14, and 1.5 from 14 on.
 *
 * A null or empty text, or a size that is not positive (0, negative or NaN),
 * draws nothing and touches no OpenGL state. Otherwise the call leaves its
 * point size set, attribute 0 of engine_vertex_array pointing into the glyph
 * buffer (enabled) and that buffer bound as GL_ARRAY_BUFFER; it unbinds the
 * vertex array, makes program 0 current and keeps GL_PROGRAM_POINT_SIZE as
 * it found it. Blending, depth test and depth function are the host's: the
 * text lies on the near plane, and `alpha` blends only where the host has
 * enabled blending. The program's u_pos is left at the pen of the last byte
 * above 32, as a point draw per character would leave it.
 *
 * The line goes out as one upload and one point draw (one per 1,024 bytes
 * of a longer line) from a buffer of the text module's own, made at the
 * first draw and deleted by cleanup_draw_text: each glyph point plus its
 * pen, the sums the vertex shader would form from the glyph buffer and
 * u_pos (then (0, 0)), so the pixels are those of one draw per character.
 * Its scratch grows to the longest line drawn and is kept. Uniform
 * locations are looked up once per program. */
GLINT_API void draw_text(float x, float y, const char *str, float size, float r, float g, float b, float alpha);

/* Detaches and deletes the text program's shaders and deletes the program,
 * each only where its name is nonzero, and resets those names to 0, so a
 * second call does nothing; deletes draw_text's line buffer. The glyph
 * buffer is left to the engine's buffers. */
GLINT_API void cleanup_draw_text(void);

GLINT_END_DECLS

#endif
