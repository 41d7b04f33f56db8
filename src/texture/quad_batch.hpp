// Internal: textured quads drawn with the textured-shape program, one draw
// for each run of quads from the same texture, with the pixels and the
// OpenGL state that drawing each through render_texture_on_shape gives.
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <vector>

namespace glint {

// One quad as render_texture_on_shape takes it: 4 vertices (x, y, z) in
// triangle-strip order and their texture coordinates, of which the first 8
// floats are used and `tex_coords_size` bytes are uploaded.
struct TexturedQuad {
    float vertices[12];
    float tex_coords[12];
    uint32_t tex_coords_size;
};

// Collects the quads of one call, begin() to end(), in drawing order. Each
// quad becomes the two triangles its strip makes, with the same vertices in
// the same order, so one GL_TRIANGLES draw over many quads lights the same
// pixels in the same order as a strip draw per quad. A quad wholly outside
// the view (all corners beyond one side of the clip volume) is left out of
// the draw. Afterwards the state is what drawing the last quad alone would
// leave: its geometry in the shared buffers, the last texture bound, every
// texture used given the current wrap modes, mvp_matrix formed, program 0
// and no vertex array.
class QuadBatch {
public:
    // Starts a call drawn with the program's alpha settings `set_alpha` and
    // `alpha`, through the current projection and model-view.
    void begin(int32_t set_alpha, float alpha);
    void add(GLuint texture, const TexturedQuad &quad);
    void end();

private:
    bool outside_view(const float *vertices) const;
    void append_triangles(const TexturedQuad &quad);
    void flush();
    void start_drawing();

    int32_t set_alpha_ = 0;
    float alpha_ = 1.0f;
    float clip_from_world_[16] = {};
    GLuint run_texture_ = 0;
    bool run_has_quads_ = false; // quads added since the last flush, seen or not
    bool drawing_ = false;       // program and uniforms set in this call
    TexturedQuad last_{};
    std::vector<float> vertices_, tex_coords_; // the run's quads in view, as triangles
};

// The batch the library's 2D drawers share (one call at a time).
QuadBatch &shared_quad_batch();

} // namespace glint
