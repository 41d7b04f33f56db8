/* Small OpenGL helpers shared by the demo's scenes. Need the engine started. */
#ifndef GLINT_DEMO_GL_HELPERS_H
#define GLINT_DEMO_GL_HELPERS_H

#include <GL/glew.h>

/* Compiles and links a program from two sources with the library's shader
 * helpers (which print what fails). Returns 0 on failure. */
GLuint demo_build_program(const char *vertex_source, const char *fragment_source);

/* Sets a mat4 uniform from a row-major glint matrix (uploaded transposed,
 * with the transpose flag off, as the library does). */
void demo_set_matrix4(GLuint program, const char *name, const float *row_major);

/* Sets a mat3 uniform from a row-major 3x3 matrix. */
void demo_set_matrix3(GLuint program, const char *name, const float *row_major);

/* Makes a vertex array whose attribute "position" of `program` reads 3
 * floats per vertex from a new buffer holding `size` bytes of `positions`
 * (which may be null, to be filled later). */
void demo_make_position_array(GLuint program, const float *positions, GLsizeiptr size, GLuint *vertex_array,
                              GLuint *buffer);

/* Deletes what demo_make_position_array made and clears the names. */
void demo_free_position_array(GLuint *vertex_array, GLuint *buffer);

/* A flat-coloured drawer for lines and triangles given as 3-float
 * positions, through a row-major mvp matrix. */
int demo_flat_init(void);
void demo_flat_draw(GLenum mode, const float *positions, int vertex_count, const float *mvp, const float *rgba);
void demo_flat_free(void);

#endif
