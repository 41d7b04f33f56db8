// Textured shapes drawn with the engine's textured-shape program and its
// shared vertex array and buffers.
#include "texture.h"

#include "core/gl_ready.hpp"
#include "engine.h"
#include "mathext.h"
#include "shaders.h"
#include "texture/shape_drawing.hpp"

#include <GL/glew.h>

#include <cstring>

namespace {

// Leaves `buffer` bound to `target`. The element array binding belongs to the bound vertex array,
// so that array must be bound before indices are filled. With null `data` and a size of 0 the
// buffer just becomes empty.
void fill_buffer(GLenum target, GLuint buffer, uint32_t size, const void *data)
{
    glBindBuffer(target, buffer);
    glBufferData(target, size, data, GL_STATIC_DRAW);
}

// Points attribute `location` at tightly packed floats of `buffer`,
// `components` per vertex.
void feed_attribute(GLuint location, GLuint buffer, GLint components)
{
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // The attribute records the buffer bound to GL_ARRAY_BUFFER at this moment, so the bind above
    // has to come first; a null pointer means offset 0 in it.
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(location);
}

// The locations of the program they were looked up in; program 0 when
// nothing is cached.
struct CachedLocations {
    GLuint program = 0;
    glint::ShapeProgramLocations locations{};
};
CachedLocations cached_locations;

// OpenGL may give a deleted program's name to a new one, so comparing names alone could keep old
// locations alive. Whoever rebuilds or deletes the program calls this.
void forget_shape_program_locations() { cached_locations.program = 0; }

} // namespace

glint::ShapeProgramLocations glint::look_up_shape_program_locations()
{
    const GLuint program = engine_program[2];
    // The values are matched to ShapeProgramLocations by position, so this order must follow the
    // order of its fields.
    return {static_cast<GLuint>(glGetAttribLocation(program, "in_position")),
            static_cast<GLuint>(glGetAttribLocation(program, "in_tex_coord")),
            glGetUniformLocation(program, "tex"),
            glGetUniformLocation(program, "set_alpha"),
            glGetUniformLocation(program, "alpha"),
            glGetUniformLocation(program, "u_mvp_matrix")};
}

// The reference is to the shared cache, whose contents a later lookup overwrites in place.
const glint::ShapeProgramLocations &glint::shape_program_locations()
{
    // The test for 0 is needed besides the comparison: after a forget, engine_program[2] may be 0
    // too, and the two would compare equal over leftover locations.
    if (cached_locations.program == 0 || cached_locations.program != engine_program[2]) {
        cached_locations.locations = look_up_shape_program_locations();
        cached_locations.program = engine_program[2];
    }
    return cached_locations.locations;
}

// Has to run after the projection and model-view are set and before set_shape_uniforms, which
// uploads the result.
void glint::form_mvp_matrix()
{
    mult_matrices(mvp_matrix, projection_matrix, modelview_matrix, 4);
    transpose_matrix(aux_matrix1, mvp_matrix, 4);
    memcpy(mvp_matrix, aux_matrix1, sizeof mvp_matrix);
}

// The caller must have bound the vertex array already, since the index buffer and both attributes
// are recorded in it. Each call replaces the contents of all three buffers.
void glint::load_shape_geometry(const ShapeGeometry &shape, const ShapeProgramLocations &locations)
{
    fill_buffer(GL_ARRAY_BUFFER, engine_buffers[0], shape.vertices_size, shape.vertices);
    fill_buffer(GL_ELEMENT_ARRAY_BUFFER, engine_buffers[1], shape.indices_size, shape.indices);
    fill_buffer(GL_ARRAY_BUFFER, engine_buffers[2], shape.tex_coords_size, shape.tex_coords);
    feed_attribute(locations.position, engine_buffers[0], 3);
    feed_attribute(locations.tex_coord, engine_buffers[2], 2);
}

// Acts on the active texture unit, while set_shape_uniforms makes the sampler read unit 0, so unit
// 0 has to be active for the shape to show this texture. Wrap modes are stored in the texture
// object, so they outlast the draw.
void glint::bind_shape_texture(GLuint texture)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, texture_wrap_s);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, texture_wrap_t);
}

// glUniform calls write to the program in use, so glUseProgram must come before this.
void glint::set_shape_uniforms(const ShapeProgramLocations &locations, int32_t set_alpha, float alpha)
{
    glUniform1i(locations.tex, 0);
    glUniform1i(locations.set_alpha, set_alpha);
    glUniform1f(locations.alpha, alpha);
    glUniformMatrix4fv(locations.mvp, 1, GL_FALSE, mvp_matrix);
}

uint8_t init_texture_stuff(void)
{
    if (!glint::gl_ready(__func__))
        return 0;
    // Done before the build, whose new program may receive the name that is still cached.
    forget_shape_program_locations();
    return create_default_shaders_from_sources_and_create_and_link_program(
               texture_vertex_shader_glsl, texture_fragment_shader_glsl, &texture_vertex_shader,
               &texture_fragment_shader, &engine_program[2]) != 0;
}

void cleanup_texture_stuff(void)
{
    forget_shape_program_locations();
    // A shader that is still attached is only marked for deletion, so both are detached before
    // they are deleted. Names of 0 are skipped, which lets this run when some of the objects do
    // not exist.
    if (engine_program[2] && texture_fragment_shader)
        glDetachShader(engine_program[2], texture_fragment_shader);
    if (engine_program[2] && texture_vertex_shader)
        glDetachShader(engine_program[2], texture_vertex_shader);
    if (texture_fragment_shader)
        glDeleteShader(texture_fragment_shader);
    if (texture_vertex_shader)
        glDeleteShader(texture_vertex_shader);
    if (engine_program[2])
        glDeleteProgram(engine_program[2]);
}

// Sizes are in bytes and decide how much is drawn. The matrix is formed first, then the vertex
// array and program are made current, because the geometry and uniform steps write into whichever
// are bound.
void render_texture_on_shape_with_alpha(const t_texture *texture, const float *shape_vertices,
                                        uint32_t shape_vertices_size, const uint32_t *shape_indices,
                                        uint32_t shape_indices_size, const float *shape_tex_coords,
                                        uint32_t shape_tex_coords_size, int32_t set_alpha, float alpha)
{
    if (!glint::gl_ready(__func__))
        return;
    glint::form_mvp_matrix();
    glBindVertexArray(engine_vertex_array);
    glUseProgram(engine_program[2]);
    // This path looks its locations up at every call, as it always has.
    const glint::ShapeProgramLocations locations = glint::look_up_shape_program_locations();
    glint::load_shape_geometry({shape_vertices, shape_vertices_size, shape_indices, shape_indices_size,
                                shape_tex_coords, shape_tex_coords_size},
                               locations);
    glint::bind_shape_texture(texture->texture);
    glint::set_shape_uniforms(locations, set_alpha, alpha);

    // Indices are 4 bytes each, so 24 bytes draw 6 indices, two separate triangles, read from
    // offset 0 of the bound index buffer. Without indices a vertex is 3 floats, 12 bytes, so 48
    // bytes make a strip of 4 vertices, also two triangles.
    if (shape_indices)
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(shape_indices_size / 4), GL_UNSIGNED_INT, nullptr);
    else
        glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(shape_vertices_size / 12));

    // The program and vertex array are released, so later attribute or index buffer calls do not
    // alter the engine's array; the texture stays bound.
    glUseProgram(0);
    glBindVertexArray(0);
}

void render_texture_on_shape(const t_texture *texture, const float *shape_vertices, uint32_t shape_vertices_size,
                             const uint32_t *shape_indices, uint32_t shape_indices_size, const float *shape_tex_coords,
                             uint32_t shape_tex_coords_size)
{
    // Checked here as well as in the call below, so that gl_ready is given the name of the
    // function the host called.
    if (!glint::gl_ready(__func__))
        return;
    render_texture_on_shape_with_alpha(texture, shape_vertices, shape_vertices_size, shape_indices, shape_indices_size,
                                       shape_tex_coords, shape_tex_coords_size, 0, 1.0f);
}
