// Test support: the OpenGL state the drawers leave behind, captured and scrambled.
#include "gl_state.h"

#include "engine.h"

#include <sstream>

namespace glint_test {

namespace {

// glGetIntegerv writes as many values as `name` has, so `count` must be at least that. A double
// holds every 32-bit integer exactly, which keeps later comparisons exact.
std::vector<double> integers(GLenum name, int count = 1)
{
    std::vector<GLint> values(size_t(count), 0);
    glGetIntegerv(name, values.data());
    return {values.begin(), values.end()};
}

std::vector<double> floats(const float *values, int count) { return {values, values + count}; }

// Reads whichever vertex array is bound, so the caller binds the engine's first.
void capture_attributes(GlState &state)
{
    for (GLuint index = 0; index < 4; ++index) {
        std::vector<double> &values = state["attribute " + std::to_string(index)];
        for (GLenum name :
             {GL_VERTEX_ATTRIB_ARRAY_ENABLED, GL_VERTEX_ATTRIB_ARRAY_SIZE, GL_VERTEX_ATTRIB_ARRAY_STRIDE,
              GL_VERTEX_ATTRIB_ARRAY_TYPE, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING}) {
            GLint value = 0;
            glGetVertexAttribiv(index, name, &value);
            values.push_back(value);
        }
        void *pointer = nullptr;
        glGetVertexAttribPointerv(index, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        // With a buffer bound to the attribute this pointer is a byte offset, small enough for a
        // double to hold exactly.
        values.push_back(double(reinterpret_cast<uintptr_t>(pointer)));
    }
}

// Buffer contents can only be read here through a binding, so the caller's array buffer is
// remembered first and bound again at the end; the capture must not alter what it measures.
void capture_buffers(GlState &state)
{
    GLint bound = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    for (int i = 0; i < 4; ++i) {
        // All four go through GL_ARRAY_BUFFER, even the one used for elements: binding to
        // GL_ELEMENT_ARRAY_BUFFER would change the bound vertex array.
        glBindBuffer(GL_ARRAY_BUFFER, engine_buffers[i]);
        GLint size = 0, usage = 0;
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_USAGE, &usage);
        std::vector<unsigned char> bytes(static_cast<size_t>(size));
        if (size > 0)
            glGetBufferSubData(GL_ARRAY_BUFFER, 0, size, bytes.data());
        std::vector<double> &values = state["engine buffer " + std::to_string(i)];
        values = {double(size), double(usage)};
        // Size and usage come first, then one value per byte, so a 12-byte buffer gives 14 values
        // and buffers of different sizes compare unequal.
        values.insert(values.end(), bytes.begin(), bytes.end());
    }
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(bound));
}

// Reads by program name, so the current program stays as it is. Each entry has 16 values: a vec4
// fills the first four and the rest stay 0, and a uniform without a location is recorded as 16
// zeros instead of being left out.
void capture_uniforms(GlState &state, GLuint program, const std::vector<std::string> &names)
{
    for (const std::string &name : names) {
        const GLint location = glGetUniformLocation(program, name.c_str());
        GLfloat values[16] = {};
        if (location >= 0)
            glGetUniformfv(program, location, values);
        state["uniform " + name + " of program " + std::to_string(program)] = floats(values, 16);
    }
}

// Binds each texture in turn on the active unit and then restores that unit's binding. Keys
// contain the texture name, so two captures are comparable only when they are given the same
// names.
void capture_textures(GlState &state, const std::vector<GLuint> &textures)
{
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    for (GLuint texture : textures) {
        glBindTexture(GL_TEXTURE_2D, texture);
        std::vector<double> &values = state["texture " + std::to_string(texture)];
        for (GLenum name : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER}) {
            GLint value = 0;
            glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
            values.push_back(value);
        }
    }
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
}

} // namespace

// Bindings are recorded before the helpers run, and each helper puts back what it rebinds, so the
// state after the call is the state before it. The matrices are copied by value, so later drawing
// does not change a capture already taken.
GlState capture_gl_state(const std::vector<GLuint> &textures)
{
    GlState state;
    for (auto [name, label] : {std::pair{GL_CURRENT_PROGRAM, "program"},
                               {GL_VERTEX_ARRAY_BINDING, "vertex array"},
                               {GL_ARRAY_BUFFER_BINDING, "array buffer"},
                               {GL_TEXTURE_BINDING_2D, "texture 2D"},
                               {GL_ACTIVE_TEXTURE, "active texture"},
                               {GL_BLEND, "blend"},
                               {GL_DEPTH_TEST, "depth test"},
                               {GL_PROGRAM_POINT_SIZE, "program point size"}})
        state[label] = integers(name);
    GLfloat point_size = 0;
    glGetFloatv(GL_POINT_SIZE, &point_size);
    state["point size"] = {point_size};
    capture_textures(state, textures);
    capture_buffers(state);
    capture_uniforms(state, engine_program[1], {"u_mvp_matrix", "u_color", "u_pos"});
    capture_uniforms(state, engine_program[2], {"tex", "set_alpha", "alpha", "u_mvp_matrix"});
    state["mvp_matrix"] = floats(mvp_matrix, 16);
    state["aux_matrix1"] = floats(aux_matrix1, 16);
    state["aux_matrix2"] = floats(aux_matrix2, 16);
    state["modelview_matrix"] = floats(modelview_matrix, 16);
    state["projection_matrix"] = floats(projection_matrix, 16);

    GLint vertex_array = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertex_array);
    // The element buffer binding and the attribute layouts belong to the vertex array object, so
    // the engine's must be bound while they are read. The drawer's own binding was saved just
    // above and returns afterwards.
    glBindVertexArray(engine_vertex_array);
    state["engine element buffer"] = integers(GL_ELEMENT_ARRAY_BUFFER_BINDING);
    capture_attributes(state);
    glBindVertexArray(GLuint(vertex_array));
    return state;
}

// Walks `expected` only: a name missing from `actual` counts as a difference, while a name found
// only in `actual` is not reported. Values are compared exactly, with no tolerance.
std::string state_differences(const GlState &expected, const GlState &actual)
{
    std::ostringstream out;
    for (const auto &[name, values] : expected) {
        const auto found = actual.find(name);
        if (found == actual.end() || found->second != values)
            out << name << " differs\n";
    }
    return out.str();
}

// Needs the engine's programs, buffers and vertex array to exist already. It leaves program
// engine_program[0], vertex array 0 and texture 0 bound, with engine_buffers[1] as the array
// buffer.
void scramble_gl_state(const std::vector<GLuint> &textures)
{
    glBindVertexArray(engine_vertex_array);
    for (int i = 0; i < 3; ++i) {
        // The middle value is the buffer's index, so the three buffers hold different junk: buffer
        // 2 gets -7, 2, 13.
        const float junk[3] = {-7.0f, float(i), 13.0f};
        glBindBuffer(GL_ARRAY_BUFFER, engine_buffers[i]);
        glBufferData(GL_ARRAY_BUFFER, sizeof junk, junk, GL_DYNAMIC_DRAW);
    }
    // Stored in the engine vertex array, which is still bound from the top of the function.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, engine_buffers[3]);
    // glVertexAttribPointer captures the array buffer bound at the time of the call, so this
    // binding must come before the loop; all four attributes then refer to engine_buffers[1].
    glBindBuffer(GL_ARRAY_BUFFER, engine_buffers[1]);
    for (GLuint index = 0; index < 4; ++index) {
        glVertexAttribPointer(index, 4, GL_FLOAT, GL_TRUE, 32, reinterpret_cast<const void *>(uintptr_t(16)));
        glDisableVertexAttribArray(index);
    }
    const float junk_matrix[16] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3};
    // glUniform calls write to the current program, so each group of uniforms has to follow its
    // own glUseProgram.
    glUseProgram(engine_program[1]);
    glUniformMatrix4fv(glGetUniformLocation(engine_program[1], "u_mvp_matrix"), 1, GL_FALSE, junk_matrix);
    glUniform4f(glGetUniformLocation(engine_program[1], "u_color"), 0.3f, 0.1f, 0.4f, 0.1f);
    glUniform2f(glGetUniformLocation(engine_program[1], "u_pos"), -99.0f, 99.0f);
    glUseProgram(engine_program[2]);
    glUniform1i(glGetUniformLocation(engine_program[2], "tex"), 3);
    glUniform1i(glGetUniformLocation(engine_program[2], "set_alpha"), 5);
    glUniform1f(glGetUniformLocation(engine_program[2], "alpha"), 0.25f);
    glUniformMatrix4fv(glGetUniformLocation(engine_program[2], "u_mvp_matrix"), 1, GL_FALSE, junk_matrix);
    glUseProgram(engine_program[0]);
    glBindVertexArray(0);
    for (GLuint texture : textures) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glPointSize(4.0f);
    // projection_matrix and modelview_matrix are left alone because they are inputs to the
    // drawing, not something a drawer leaves behind.
    for (float *matrix : {mvp_matrix, aux_matrix1, aux_matrix2})
        for (int i = 0; i < 16; ++i)
            matrix[i] = junk_matrix[i];
}

} // namespace glint_test
