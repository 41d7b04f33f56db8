// Textured shapes drawn with the engine's textured-shape program and its
// shared vertex array and buffers.
#include "texture.h"

#include "core/gl_ready.hpp"
#include "engine.h"
#include "mathext.h"
#include "shaders.h"

#include <GL/glew.h>

#include <cstring>

namespace {

// mvp_matrix becomes the transpose of projection x model-view: the column
// order that is uploaded with the transpose flag off.
void form_mvp_matrix()
{
    mult_matrices(mvp_matrix, projection_matrix, modelview_matrix, 4);
    transpose_matrix(aux_matrix1, mvp_matrix, 4);
    memcpy(mvp_matrix, aux_matrix1, sizeof mvp_matrix);
}

void fill_buffer(GLenum target, GLuint buffer, uint32_t size, const void *data)
{
    glBindBuffer(target, buffer);
    glBufferData(target, size, data, GL_STATIC_DRAW);
}

// Points the named attribute of `program` at tightly packed floats of
// `buffer`, `components` per vertex.
void feed_attribute(GLuint program, const char *name, GLuint buffer, GLint components)
{
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const GLuint location = static_cast<GLuint>(glGetAttribLocation(program, name));
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(location);
}

} // namespace

uint8_t init_texture_stuff(void)
{
    if (!glint::gl_ready(__func__))
        return 0;
    return create_default_shaders_from_sources_and_create_and_link_program(
               texture_vertex_shader_glsl, texture_fragment_shader_glsl, &texture_vertex_shader,
               &texture_fragment_shader, &engine_program[2]) != 0;
}

void cleanup_texture_stuff(void)
{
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

void render_texture_on_shape_with_alpha(const t_texture *texture, const float *shape_vertices,
                                        uint32_t shape_vertices_size, const uint32_t *shape_indices,
                                        uint32_t shape_indices_size, const float *shape_tex_coords,
                                        uint32_t shape_tex_coords_size, int32_t set_alpha, float alpha)
{
    if (!glint::gl_ready(__func__))
        return;
    form_mvp_matrix();
    const GLuint program = engine_program[2];
    glBindVertexArray(engine_vertex_array);
    glUseProgram(program);

    fill_buffer(GL_ARRAY_BUFFER, engine_buffers[0], shape_vertices_size, shape_vertices);
    fill_buffer(GL_ELEMENT_ARRAY_BUFFER, engine_buffers[1], shape_indices_size, shape_indices);
    fill_buffer(GL_ARRAY_BUFFER, engine_buffers[2], shape_tex_coords_size, shape_tex_coords);
    feed_attribute(program, "in_position", engine_buffers[0], 3);
    feed_attribute(program, "in_tex_coord", engine_buffers[2], 2);

    glBindTexture(GL_TEXTURE_2D, texture->texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, texture_wrap_s);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, texture_wrap_t);

    glUniform1i(glGetUniformLocation(program, "tex"), 0);
    glUniform1i(glGetUniformLocation(program, "set_alpha"), set_alpha);
    glUniform1f(glGetUniformLocation(program, "alpha"), alpha);
    glUniformMatrix4fv(glGetUniformLocation(program, "u_mvp_matrix"), 1, GL_FALSE, mvp_matrix);

    if (shape_indices)
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(shape_indices_size / 4), GL_UNSIGNED_INT, nullptr);
    else
        glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(shape_vertices_size / 12));

    glUseProgram(0);
    glBindVertexArray(0);
}

void render_texture_on_shape(const t_texture *texture, const float *shape_vertices, uint32_t shape_vertices_size,
                             const uint32_t *shape_indices, uint32_t shape_indices_size, const float *shape_tex_coords,
                             uint32_t shape_tex_coords_size)
{
    if (!glint::gl_ready(__func__))
        return;
    render_texture_on_shape_with_alpha(texture, shape_vertices, shape_vertices_size, shape_indices, shape_indices_size,
                                       shape_tex_coords, shape_tex_coords_size, 0, 1.0f);
}
