// Internal: a line of text drawn with the text program from vertices laid
// out on the CPU, in a buffer of its own; shared by draw_text and
// glint_draw_text_px.
#pragma once

#include <GL/glew.h>

#include <vector>

namespace glint {

// The line's vertices, (x, y) pairs, filled by the caller between draws.
std::vector<float> &line_vertex_scratch();

// Binds the engine's vertex array with attribute 0 on the line buffer, makes
// the text program current and sets its projection (row-major, uploaded
// transposed) and colour.
void begin_line(const float *projection, float r, float g, float b, float alpha);

// Sets the program's pen (u_pos).
void set_line_pen(float x, float y);

// Uploads the scratch and draws it as `mode`; nothing when it is empty.
void draw_line_vertices(GLenum mode);

// Leaves attribute 0 on the glyph buffer, which stays bound, as drawing per
// glyph did; program 0 and no vertex array.
void end_line();

} // namespace glint
