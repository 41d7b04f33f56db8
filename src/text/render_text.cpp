// draw_text: the glyph points, their program, and the lines drawn from them in one call.
#include "render_text.h"

#include "core/gl_ready.hpp"
#include "engine.h"
#include "mathext.h"
#include "render_text_cp1250.h"
#include "shaders.h"
#include "text/text_drawing.hpp"
#include "text/text_layout.hpp"
#include "util/log.hpp"

#include <GL/glew.h>

#include <cstring>
#include <vector>

const char *text_vertex_shader_glsl = "#version 330\n"
                                      "uniform mat4 u_mvp_matrix;\n"
                                      "uniform vec2 u_pos;\n"
                                      "#define POSITION 0\n"
                                      "layout( location = POSITION ) in vec2 in_position;\n"
                                      "void main()\n"
                                      "{\n"
                                      "    gl_Position = u_mvp_matrix * vec4(in_position + u_pos, 0.0, 1.0 );\n"
                                      "}\n";
const char *text_fragment_shader_glsl = "#version 150\n"
                                        "uniform vec4 u_color;\n"
                                        "out vec4 out_color;\n"
                                        "void main()\n"
                                        "{\n"
                                        "    out_color = u_color;\n"
                                        "}\n";
uint32_t text_vertex_shader = 0;
uint32_t text_fragment_shader = 0;

namespace {

constexpr int kFirstCode = 32;
constexpr int kGlyphCount = 224;
constexpr int kGlyphRows = 16;
// The glyph point scratch: 8912 floats, of which whole points (x, y) fill at
// most the first 8910, i.e. 4455 points. Pixels beyond that are not stored.
constexpr int kScratchFloats = 8912;
constexpr int kLastPointStart = 8909;

// Per glyph: index of its first point in the glyph buffer, and its point count.
int32_t text_positions[kGlyphCount];
int32_t text_sizes[kGlyphCount];
// The glyph buffer's points, kept to lay a line's points out on the CPU.
std::vector<float> glyph_points;

// A line goes out in draws of at most this many bytes, which bounds the
// scratch whatever the line's length.
constexpr size_t kBytesPerDraw = 1024;

// The text program's uniform locations, looked up once per program; program
// 0 when nothing is cached.
struct TextLocations {
    GLuint program = 0;
    GLint mvp = -1, color = -1, pen = -1;
};
TextLocations cached_locations;

const TextLocations &text_locations()
{
    if (cached_locations.program == 0 || cached_locations.program != engine_program[1])
        cached_locations = {engine_program[1], glGetUniformLocation(engine_program[1], "u_mvp_matrix"),
                            glGetUniformLocation(engine_program[1], "u_color"),
                            glGetUniformLocation(engine_program[1], "u_pos")};
    return cached_locations;
}

// The points (or triangles) of the line being drawn, in a buffer of its own
// so that the glyph buffer keeps the glyphs; made at the first draw.
GLuint line_buffer = 0;
std::vector<float> line_vertices;

GLuint &text_program() { return engine_program[1]; }

// Compiles `source` into `shader` and attaches it to the text program.
bool compile_and_attach(GLenum type, const char *source, uint32_t &shader)
{
    shader = load_shader_from_memory(type, source);
    if (shader == 0)
        return false;
    glAttachShader(text_program(), shader);
    return true;
}

// Appends the lit pixels of every glyph as points (column, row), row 0 first
// and within a row bit 0 (the rightmost column) first, recording where each
// glyph's points start and how many there are. Returns the floats written.
int build_glyph_points(float *points)
{
    int written = 0;
    for (int glyph = 0; glyph < kGlyphCount; ++glyph) {
        text_positions[glyph] = written / 2;
        for (int row = 0; row < kGlyphRows; ++row) {
            const uint8_t bits = font8x16CP1250[glyph * kGlyphRows + row];
            for (int bit = 0; bit < 8; ++bit) {
                if ((bits >> bit & 1) && written <= kLastPointStart) {
                    points[written++] = float(7 - bit);
                    points[written++] = float(row);
                }
            }
        }
        text_sizes[glyph] = written / 2 - text_positions[glyph];
    }
    return written;
}

void upload_glyph_points()
{
    std::vector<float> points(kScratchFloats);
    const int written = build_glyph_points(points.data());
    glBindVertexArray(engine_vertex_array);
    glBindBuffer(GL_ARRAY_BUFFER, engine_buffers[3]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(written) * GLsizeiptr(sizeof(float)), points.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    glyph_points.assign(points.begin(), points.begin() + written);
}

// Orthographic projection whose shorter viewport side spans `unit_size`
// units, origin at the viewport's lower-left corner.
void text_projection(float *projection, float unit_size)
{
    const glint::TextArea area = glint::text_area(unit_size);
    get_ortho_matrix(projection, 0.0f, area.width, 0.0f, area.height, 0.0f, unit_size);
}

float point_size_for(float size)
{
    if (size < 11.9f)
        return 1.2f;
    if (size < 14.0f)
        return 1.45f;
    return 1.5f;
}

void set_projection_and_color(const float *projection, float r, float g, float b, float alpha)
{
    float uploaded[16];
    transpose_matrix(uploaded, projection, 4);
    glUniformMatrix4fv(text_locations().mvp, 1, GL_FALSE, uploaded);
    glUniform4f(text_locations().color, r, g, b, alpha);
}

// Appends the points of the glyph of `code` at the pen: the sums that the
// program forms from a glyph point and u_pos, formed here instead.
void append_glyph_points(unsigned char code, float pen_x, float pen_y)
{
    const float *point = glyph_points.data() + 2 * text_positions[code - kFirstCode];
    for (int32_t i = 0; i < text_sizes[code - kFirstCode]; ++i, point += 2) {
        line_vertices.push_back(point[0] + pen_x);
        line_vertices.push_back(point[1] + pen_y);
    }
}

// The pen of the byte at `index` when it draws a glyph: the advance is a
// 32-bit integer product, as it has always been.
float pen_x_of(float x, uint32_t index) { return x + float(glint::kTextPenAdvance * index); }

void draw_glyphs(float x, float y, const char *str)
{
    const size_t length = strlen(str);
    bool drawn = false;
    uint32_t last_drawn = 0;
    for (size_t start = 0; start < length; start += kBytesPerDraw) {
        line_vertices.clear();
        for (size_t i = start; i < length && i < start + kBytesPerDraw; ++i) {
            const unsigned char code = static_cast<unsigned char>(str[i]);
            if (code <= kFirstCode)
                continue;
            append_glyph_points(code, pen_x_of(x, uint32_t(i)), y);
            drawn = true;
            last_drawn = uint32_t(i);
        }
        glint::draw_line_vertices(GL_POINTS);
    }
    // u_pos as the per-character draws left it: the last glyph's pen.
    if (drawn)
        glint::set_line_pen(pen_x_of(x, last_drawn), y);
}

void release_shader(uint32_t &shader)
{
    if (shader != 0)
        glDeleteShader(shader);
    shader = 0;
}

void detach_from_text_program(uint32_t shader)
{
    if (text_program() != 0 && shader != 0)
        glDetachShader(text_program(), shader);
}

} // namespace

std::vector<float> &glint::line_vertex_scratch() { return line_vertices; }

void glint::begin_line(const float *projection, float r, float g, float b, float alpha)
{
    if (line_buffer == 0)
        glGenBuffers(1, &line_buffer);
    glBindVertexArray(engine_vertex_array);
    glBindBuffer(GL_ARRAY_BUFFER, line_buffer);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(0);
    glUseProgram(text_program());
    set_projection_and_color(projection, r, g, b, alpha);
}

void glint::draw_line_vertices(GLenum mode)
{
    if (line_vertices.empty())
        return;
    // Fresh storage first: the renderer may still have to read the last
    // line from the old one, and a driver may wait for it before refilling.
    const GLsizeiptr size = GLsizeiptr(line_vertices.size() * sizeof(float));
    glBufferData(GL_ARRAY_BUFFER, size, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, size, line_vertices.data());
    glDrawArrays(mode, 0, GLsizei(line_vertices.size() / 2));
}

void glint::end_line()
{
    glBindBuffer(GL_ARRAY_BUFFER, engine_buffers[3]);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glUseProgram(0);
    glBindVertexArray(0);
}

void glint::set_line_pen(float x, float y) { glUniform2f(text_locations().pen, x, y); }

glint::TextArea glint::text_area(float unit_size)
{
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const float width = float(viewport[2]);
    const float height = float(viewport[3]);
    if (viewport[2] > 0 && viewport[2] < viewport[3])
        return {unit_size, height * unit_size / width};
    if (viewport[2] > 0 && viewport[3] > 0)
        return {width * unit_size / height, unit_size};
    return {unit_size, unit_size};
}

uint8_t init_draw_text(void)
{
    if (!glint::gl_ready(__func__))
        return 0;
    cached_locations.program = 0;
    text_program() = glCreateProgram();
    if (text_program() == 0) {
        glint::log_text(GLINT_LOG_STDERR, "Obiekt programu nie jest zainicjalizowany\n");
        return 0;
    }
    if (!compile_and_attach(GL_VERTEX_SHADER, text_vertex_shader_glsl, text_vertex_shader) ||
        !compile_and_attach(GL_FRAGMENT_SHADER, text_fragment_shader_glsl, text_fragment_shader) ||
        !link_and_validate_program(text_program()))
        return 0;
    upload_glyph_points();
    return 1;
}

void draw_text(float x, float y, const char *str, float size, float r, float g, float b, float alpha)
{
    // A size of 0 or below (or NaN) has no sensible projection: draw nothing.
    if (str == nullptr || str[0] == '\0' || !glint::text_size_is_drawable(size))
        return;
    if (!glint::gl_ready(__func__))
        return;
    float projection[16];
    text_projection(projection, glint::text_unit_size(size));

    const bool program_point_size = glIsEnabled(GL_PROGRAM_POINT_SIZE);
    if (program_point_size)
        glDisable(GL_PROGRAM_POINT_SIZE);
    glPointSize(point_size_for(size));

    glint::begin_line(projection, r, g, b, alpha);
    glint::set_line_pen(0.0f, 0.0f);
    draw_glyphs(x, y, str);
    glint::end_line();
    if (program_point_size)
        glEnable(GL_PROGRAM_POINT_SIZE);
}

void cleanup_draw_text(void)
{
    cached_locations.program = 0;
    if (line_buffer != 0)
        glDeleteBuffers(1, &line_buffer);
    line_buffer = 0;
    detach_from_text_program(text_fragment_shader);
    detach_from_text_program(text_vertex_shader);
    release_shader(text_fragment_shader);
    release_shader(text_vertex_shader);
    if (text_program() != 0)
        glDeleteProgram(text_program());
    text_program() = 0;
}
