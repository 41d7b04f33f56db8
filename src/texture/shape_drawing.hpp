// Internal: the steps of a draw with the textured-shape program, shared by
// render_texture_on_shape and the batched quads.
#pragma once

#include "texture.h"

#include <GL/glew.h>

#include <cstdint>

namespace glint {

// Where the textured-shape program takes its inputs.
struct ShapeProgramLocations {
    GLuint position;
    GLuint tex_coord;
    GLint tex;
    GLint set_alpha;
    GLint alpha;
    GLint mvp;
};

// The locations in engine_program[2], looked up by name now.
ShapeProgramLocations look_up_shape_program_locations();

// The same, looked up once per program: again only after the program was
// rebuilt or released (init_texture_stuff, cleanup_texture_stuff) or
// engine_program[2] names another program.
const ShapeProgramLocations &shape_program_locations();

// A shape as render_texture_on_shape takes it, sizes in bytes; `indices`
// may be null.
struct ShapeGeometry {
    const float *vertices;
    uint32_t vertices_size;
    const uint32_t *indices;
    uint32_t indices_size;
    const float *tex_coords;
    uint32_t tex_coords_size;
};

// mvp_matrix becomes the transpose of projection x model-view: the column
// order that is uploaded with the transpose flag off (aux_matrix1 is
// scratch).
void form_mvp_matrix();

// Fills engine_buffers[0] (positions), [1] (indices) and [2] (texture
// coordinates) and points the bound vertex array's attributes at the first
// and the last; engine_buffers[2] stays bound to GL_ARRAY_BUFFER.
void load_shape_geometry(const ShapeGeometry &shape, const ShapeProgramLocations &locations);

// Binds `texture` to GL_TEXTURE_2D and gives it the wrap modes
// texture_wrap_s and texture_wrap_t, which it keeps.
void bind_shape_texture(GLuint texture);

// Samples unit 0, sets the alpha settings and uploads mvp_matrix, on the
// current program.
void set_shape_uniforms(const ShapeProgramLocations &locations, int32_t set_alpha, float alpha);

} // namespace glint
