// Textured quads batched into one draw per run of quads from one texture.
#include "texture/quad_batch.hpp"

#include "engine.h"
#include "mathext.h"
#include "texture/shape_drawing.hpp"

#include <cmath>
#include <cstring>

namespace glint {

namespace {

// Quads per draw: bounds the scratch (about 7 MiB) whatever a call holds.
constexpr size_t kMaxQuadsPerDraw = 65536;
constexpr size_t kTriangleVertices = 6;
// The strip's two triangles: (0, 1, 2) and, wound as a strip winds its
// second triangle, (2, 1, 3).
constexpr int kStripOrder[kTriangleVertices] = {0, 1, 2, 2, 1, 3};

// Relative margin of the view test: a corner counts as beyond a side only
// clearly, so that rounding here never drops a quad the renderer would
// touch.
constexpr float kOutsideMargin = 1e-4f;

bool beyond(float coordinate, float w)
{
    return coordinate - w > kOutsideMargin * (std::fabs(coordinate) + std::fabs(w));
}

} // namespace

void QuadBatch::begin(int32_t set_alpha, float alpha)
{
    set_alpha_ = set_alpha;
    alpha_ = alpha;
    mult_matrices(clip_from_world_, projection_matrix, modelview_matrix, 4);
    run_texture_ = 0;
    run_has_quads_ = drawing_ = false;
    vertices_.clear();
    tex_coords_.clear();
}

// Only the x and y sides: depth clamping may keep what lies beyond near
// and far.
bool QuadBatch::outside_view(const float *vertices) const
{
    const float *m = clip_from_world_;
    bool left = true, right = true, below = true, above = true;
    for (int corner = 0; corner < 4; ++corner) {
        const float *v = vertices + corner * 3;
        const float x = m[0] * v[0] + m[1] * v[1] + m[2] * v[2] + m[3];
        const float y = m[4] * v[0] + m[5] * v[1] + m[6] * v[2] + m[7];
        const float w = m[12] * v[0] + m[13] * v[1] + m[14] * v[2] + m[15];
        left = left && beyond(-x, w);
        right = right && beyond(x, w);
        below = below && beyond(-y, w);
        above = above && beyond(y, w);
    }
    return left || right || below || above;
}

void QuadBatch::append_triangles(const TexturedQuad &quad)
{
    const size_t vertices_at = vertices_.size(), tex_coords_at = tex_coords_.size();
    vertices_.resize(vertices_at + kTriangleVertices * 3);
    tex_coords_.resize(tex_coords_at + kTriangleVertices * 2);
    float *vertex = vertices_.data() + vertices_at, *tex_coord = tex_coords_.data() + tex_coords_at;
    for (int corner : kStripOrder) {
        memcpy(vertex, quad.vertices + corner * 3, 3 * sizeof(float));
        memcpy(tex_coord, quad.tex_coords + corner * 2, 2 * sizeof(float));
        vertex += 3;
        tex_coord += 2;
    }
}

void QuadBatch::add(GLuint texture, const TexturedQuad &quad)
{
    if (run_has_quads_ && texture != run_texture_)
        flush();
    run_texture_ = texture;
    run_has_quads_ = true;
    last_ = quad;
    if (outside_view(quad.vertices))
        return;
    append_triangles(quad);
    if (vertices_.size() == kMaxQuadsPerDraw * kTriangleVertices * 3)
        flush();
}

void QuadBatch::start_drawing()
{
    form_mvp_matrix();
    glBindVertexArray(engine_vertex_array);
    glUseProgram(engine_program[2]);
    set_shape_uniforms(shape_program_locations(), set_alpha_, alpha_);
    drawing_ = true;
}

// Draws the run so far: the texture gets its wrap modes even when none of
// its quads is in view, as a draw per quad would give them.
void QuadBatch::flush()
{
    if (!run_has_quads_)
        return;
    if (!drawing_)
        start_drawing();
    bind_shape_texture(run_texture_);
    const size_t vertices = vertices_.size() / 3;
    if (vertices > 0) {
        load_shape_geometry({vertices_.data(), uint32_t(vertices_.size() * sizeof(float)), nullptr, 0,
                             tex_coords_.data(), uint32_t(tex_coords_.size() * sizeof(float))},
                            shape_program_locations());
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices));
    }
    vertices_.clear();
    tex_coords_.clear();
    run_has_quads_ = false;
}

void QuadBatch::end()
{
    flush();
    if (!drawing_)
        return;
    load_shape_geometry({last_.vertices, sizeof last_.vertices, nullptr, 0, last_.tex_coords, last_.tex_coords_size},
                        shape_program_locations());
    glUseProgram(0);
    glBindVertexArray(0);
    drawing_ = false;
}

QuadBatch &shared_quad_batch()
{
    static QuadBatch batch;
    return batch;
}

} // namespace glint
