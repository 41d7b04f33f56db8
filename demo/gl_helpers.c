/* Small OpenGL helpers shared by the demo's scenes. */
#include "gl_helpers.h"

#include <glint/glint.h>

/* Builds shader programs, uploads row-major matrices and makes position arrays, then combines
   these into a small flat-colour drawer. The drawer keeps its program, vertex array and buffer in
   one static struct: demo_flat_init fills it, each demo_flat_draw replaces the buffer's contents,
   and demo_flat_free clears it. All of it needs a current OpenGL context. */
GLuint demo_build_program(const char *vertex_source, const char *fragment_source)
{
    GLuint vertex = load_shader_from_memory(GL_VERTEX_SHADER, vertex_source);
    GLuint fragment = load_shader_from_memory(GL_FRAGMENT_SHADER, fragment_source);
    GLuint program = 0;
    if (vertex && fragment) {
        program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        if (!link_and_validate_program(program)) {
            glDeleteProgram(program);
            program = 0;
        }
    }
    /* Reached on success and failure alike, so one shader that compiled is released when the other
       did not. A shader still attached to the program is only marked, and goes away with it. */
    if (vertex)
        glDeleteShader(vertex);
    if (fragment)
        glDeleteShader(fragment);
    return program;
}

/* The program must already be in use, since glUniformMatrix4fv writes to the current one.
   Transposing moves the translation from elements 3, 7 and 11 to 12, 13 and 14. */
void demo_set_matrix4(GLuint program, const char *name, const float *row_major)
{
    float transposed[16];
    transpose_matrix(transposed, row_major, 4);
    glUniformMatrix4fv(glGetUniformLocation(program, name), 1, GL_FALSE, transposed);
}

void demo_set_matrix3(GLuint program, const char *name, const float *row_major)
{
    float transposed[9];
    transpose_matrix(transposed, row_major, 3);
    glUniformMatrix3fv(glGetUniformLocation(program, name), 1, GL_FALSE, transposed);
}

void demo_make_position_array(GLuint program, const float *positions, GLsizeiptr size, GLuint *vertex_array,
                              GLuint *buffer)
{
    glGenVertexArrays(1, vertex_array);
    glGenBuffers(1, buffer);
    glBindVertexArray(*vertex_array);
    glBindBuffer(GL_ARRAY_BUFFER, *buffer);
    glBufferData(GL_ARRAY_BUFFER, size, positions, GL_STATIC_DRAW);
    const GLint position = glGetAttribLocation(program, "position");
    /* The location is -1 when the program has no active "position"; the cast below would turn that
       into a huge index. */
    if (position >= 0) {
        glVertexAttribPointer((GLuint)position, 3, GL_FLOAT, GL_FALSE, 0, 0);
        glEnableVertexAttribArray((GLuint)position);
    }
    /* Unbinding the vertex array does not unbind the buffer, which stays on GL_ARRAY_BUFFER. */
    glBindVertexArray(0);
}

void demo_free_position_array(GLuint *vertex_array, GLuint *buffer)
{
    glDeleteBuffers(1, buffer); /* name 0 is ignored */
    glDeleteVertexArrays(1, vertex_array);
    *vertex_array = *buffer = 0;
}

static const char *kFlatVertexShader = "#version 150\n"
                                       "in vec3 position;\n"
                                       "uniform mat4 mvp;\n"
                                       "void main() { gl_Position = mvp * vec4(position, 1.0); }\n";

static const char *kFlatFragmentShader = "#version 150\n"
                                         "uniform vec4 colour;\n"
                                         "out vec4 fragment;\n"
                                         "void main() { fragment = colour; }\n";

/* Starts zeroed, so drawing before demo_flat_init does nothing. */
static struct {
    GLuint program, vertex_array, buffer;
} flat;

int demo_flat_init(void)
{
    flat.program = demo_build_program(kFlatVertexShader, kFlatFragmentShader);
    /* Makes an empty buffer, even if the program failed, so demo_flat_free has something to delete
       in both cases. */
    demo_make_position_array(flat.program, NULL, 0, &flat.vertex_array, &flat.buffer);
    return flat.program != 0;
}

void demo_flat_draw(GLenum mode, const float *positions, int vertex_count, const float *mvp, const float *rgba)
{
    if (!flat.program)
        return;
    glUseProgram(flat.program);
    demo_set_matrix4(flat.program, "mvp", mvp);
    glUniform4fv(glGetUniformLocation(flat.program, "colour"), 1, rgba);
    glBindVertexArray(flat.vertex_array);
    /* The vertex array does not restore this binding, and glBufferData needs it. */
    glBindBuffer(GL_ARRAY_BUFFER, flat.buffer);
    /* New storage of the exact size at every call: 6 vertices take 6 * 3 * 4 = 72 bytes. The
       attribute refers to the buffer by name, so it stays valid. */
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(vertex_count * 3 * sizeof(float)), positions, GL_STREAM_DRAW);
    glDrawArrays(mode, 0, vertex_count);
    glBindVertexArray(0);
    glUseProgram(0);
}

void demo_flat_free(void)
{
    glDeleteProgram(flat.program);
    /* With the name at 0, later draws return at once and a second free deletes nothing. */
    flat.program = 0;
    demo_free_position_array(&flat.vertex_array, &flat.buffer);
}
