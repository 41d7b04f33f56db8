// Shader programs: compiling from memory or files, linking and validating, and the info logs.
#include "shaders.h"

#include "core/gl_ready.hpp"
#include "text_utils.h"
#include "util/log.hpp"
#include "util/text_file.hpp"

#include <GL/glew.h>

#include <cstdlib>
#include <memory>
#include <vector>

// Turns GLSL text into shader objects and usable programs, and holds the built-in sources. Text
// from a file or from memory ends in compile_shader, and the resulting pair is attached to a
// program that link_then_validate checks. The exported functions first ask gl_ready, because the
// OpenGL entry points are null until GLEW has loaded them. Failures are reported through the log
// and a zero result, and the objects that succeed belong to the caller.
const char *plain_vertex_shader_glsl = "//GLSL 3.30\n"
                                       "#version 330\n"
                                       "#define POSITION 0\n"
                                       "layout(location = POSITION) in vec4 in_position;\n"
                                       "void main()\n"
                                       "{\n"
                                       "    gl_Position = in_position;\n"
                                       "}\n";

const char *plain_fragment_shader_glsl = "//GLSL 3.30\n"
                                         "#version 330\n"
                                         "out vec4 out_color;\n"
                                         "void main()\n"
                                         "{\n"
                                         "    out_color = vec4(1.0, 0.0, 0.0, 1.0);\n"
                                         "}\n";

// The attribute locations are fixed in the source, so vertex data must be supplied at 0 for
// positions and 1 for texture coordinates, without asking the program for them.
const char *texture_vertex_shader_glsl = "//GLSL 3.30\n"
                                         "#version 330\n"
                                         "uniform mat4 u_mvp_matrix;\n"
                                         "#define POSITION 0\n"
                                         "#define TEX_COORD 1\n"
                                         "layout(location = POSITION) in vec4 in_position;\n"
                                         "layout(location = TEX_COORD) in vec2 in_tex_coord;\n"
                                         "out vec2 inout_tex_coord;\n"
                                         "void main()\n"
                                         "{\n"
                                         "    gl_Position = u_mvp_matrix * in_position;\n"
                                         "    inout_tex_coord = in_tex_coord;\n"
                                         "}\n";

// With set_alpha at 1, nearly transparent or nearly black texels are dropped and the rest get the
// uniform alpha in place of their own. An opaque texel of 0.05, 0.05, 0.05 sums to 0.15, below
// 0.2, and is discarded. With another value, including the initial 0 of an unset uniform, the
// texel passes unchanged.
const char *texture_fragment_shader_glsl =
    "//GLSL 3.30\n"
    "#version 330\n"
    "uniform sampler2D tex;\n"
    "uniform int set_alpha;\n"
    "uniform float alpha;\n"
    "in vec2 inout_tex_coord;\n"
    "out vec4 out_color;\n"
    "void main()\n"
    "{\n"
    "    out_color = texture(tex, inout_tex_coord);\n"
    "    if (set_alpha == 1) {\n"
    "        if (out_color.a < 0.1 || (out_color.r + out_color.g + out_color.b < 0.2)) {\n"
    "            discard;\n"
    "        }\n"
    "    \t out_color.a = alpha;\n"
    "\t }\n"
    "}\n";

// The engine's start-up fills the two plain names through the program builder below, and its
// shut-down releases the objects and zeroes all four names.
uint32_t plain_vertex_shader = 0;
uint32_t plain_fragment_shader = 0;
uint32_t texture_vertex_shader = 0;
uint32_t texture_fragment_shader = 0;

int32_t texture_wrap_s = GL_REPEAT;
int32_t texture_wrap_t = GL_REPEAT;

namespace {

// The file readers return malloc-style buffers, so the smart pointer must release them with free
// and not delete. It skips the call for null, which lets a failed read be wrapped as well.
struct FreeText {
    void operator()(char *text) const { free(text); }
};
using ScopedText = std::unique_ptr<char, FreeText>;

// Compiles `source`; `label` names it in the messages (a path, or the source
// itself when it comes from memory).
uint32_t compile_shader(uint32_t type, const char *source, const char *label)
{
    // Zero is OpenGL's answer when no shader could be made, for instance for an unknown type.
    GLuint shader = glCreateShader(type);
    if (shader == 0) {
        glint::log_format(GLINT_LOG_STDOUT, "Błąd podczas tworzenia shadera: %s [%d]\n", label, 0);
        return 0;
    }
    // The null length array makes OpenGL read up to the terminating zero. OpenGL copies the text
    // here, so the caller may free it as soon as this function returns.
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    // A failed query leaves the variable untouched, so starting at GL_FALSE makes that count as a
    // failed compilation.
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) {
        glint::log_format(GLINT_LOG_STDOUT, "Niepoprawna kompilacja shadera: %s [%d]\n", label,
                          static_cast<int>(shader));
        // The log belongs to the shader object and has to be read before the deletion.
        print_shader_info_log(shader);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLint program_status(GLuint program, GLenum which)
{
    GLint status = GL_FALSE;
    glGetProgramiv(program, which, &status);
    return status;
}

// Tells the two failures apart because the program builder keeps a program that failed to link but
// deletes one that failed validation.
enum class ProgramCheck { passed, link_failed, validation_failed };

// Links, then validates, reporting the first failure with the program's log.
ProgramCheck link_then_validate(GLuint program)
{
    glLinkProgram(program);
    if (!program_status(program, GL_LINK_STATUS)) {
        glint::log_text(GLINT_LOG_STDOUT, "Niepoprawna konsolidacja programu\n");
        print_program_info_log(program);
        return ProgramCheck::link_failed;
    }
    // Validation judges the program against the OpenGL state of the moment, so its result can
    // depend on what is bound when this runs.
    glValidateProgram(program);
    if (!program_status(program, GL_VALIDATE_STATUS)) {
        glint::log_text(GLINT_LOG_STDOUT, "Niepoprawna walidacja programu\n");
        print_program_info_log(program);
        return ProgramCheck::validation_failed;
    }
    return ProgramCheck::passed;
}

// The info log of a shader or a program, fetched through the matching pair
// of OpenGL queries.
void print_info_log(GLuint obj, void (*get_iv)(GLuint, GLenum, GLint *),
                    void (*get_log)(GLuint, GLsizei, GLsizei *, GLchar *))
{
    // The reported length includes the terminating zero: a three-character log gives 4, and no log
    // gives 0. The early return for 0 also keeps log.back() below from touching an empty vector.
    GLint length = 0;
    get_iv(obj, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0)
        return;
    std::vector<GLchar> log(static_cast<size_t>(length));
    get_log(obj, length, nullptr, log.data());
    // Keeps the buffer terminated even if the query wrote nothing or filled it differently than
    // announced.
    log.back() = '\0';
    glint::log_format(GLINT_LOG_STDOUT, "%s\n", log.data());
}

// The text of a shader file, or null after the load warning.
char *read_shader_file(const char *filename)
{
    const char *why_not = nullptr;
    char *text = glint::read_text_file(filename, &why_not);
    if (!text)
        glint::warn_load_failed("shader", filename, why_not);
    return text;
}

} // namespace

// Returns a compiled shader that the caller must delete, or 0 after a message when the text cannot
// be read or does not compile.
uint32_t load_shader(uint32_t type, const char *filename)
{
    if (!glint::gl_ready(__func__))
        return 0;
    ScopedText source(text_file_read(filename));
    if (!source) {
        glint::log_format(GLINT_LOG_STDOUT, "Couldn't read shader source: %s\n", filename ? filename : "(null)");
        return 0;
    }
    return compile_shader(type, source.get(), filename);
}

uint32_t load_shader_from_memory(uint32_t type, const char *shader_source)
{
    if (!glint::gl_ready(__func__))
        return 0;
    if (!shader_source) {
        glint::log_format(GLINT_LOG_STDOUT, "Couldn't read shader source: %s\n", "(null)");
        return 0;
    }
    // The source doubles as its own label, so a failed compilation prints the whole text in the
    // message.
    return compile_shader(type, shader_source, shader_source);
}

// Both kinds of failure become 0, and the program is left in place either way, so deleting it
// stays with the caller.
uint8_t link_and_validate_program(uint32_t program)
{
    if (!glint::gl_ready(__func__))
        return 0;
    return link_then_validate(program) == ProgramCheck::passed;
}

void print_shader_info_log(uint32_t obj)
{
    if (!glint::gl_ready(__func__))
        return;
    print_info_log(obj, glGetShaderiv, glGetShaderInfoLog);
}

void print_program_info_log(uint32_t obj)
{
    if (!glint::gl_ready(__func__))
        return;
    print_info_log(obj, glGetProgramiv, glGetProgramInfoLog);
}

// The three output pointers must not be null. On success the program is current, both shaders
// remain attached, and the caller owns all three objects. On failure the outputs are written only
// as far as the work got: a vertex shader that does not compile leaves 0 in its own output and the
// other two untouched.
int32_t create_default_shaders_from_sources_and_create_and_link_program(const char *vertex_shader_source,
                                                                        const char *fragment_shader_source,
                                                                        uint32_t *vertex_shader,
                                                                        uint32_t *fragment_shader,
                                                                        uint32_t *shader_program)
{
    if (!glint::gl_ready(__func__))
        return 0;
    *vertex_shader = load_shader_from_memory(GL_VERTEX_SHADER, vertex_shader_source);
    if (*vertex_shader == 0)
        return 0;
    *fragment_shader = load_shader_from_memory(GL_FRAGMENT_SHADER, fragment_shader_source);
    if (*fragment_shader == 0) {
        // Only the object goes; its name stays in the output. An owner cleaning up after a failure
        // should ask glIsShader first, as release_plain_program does.
        glDeleteShader(*vertex_shader);
        return 0;
    }
    *shader_program = glCreateProgram();
    glAttachShader(*shader_program, *vertex_shader);
    glAttachShader(*shader_program, *fragment_shader);
    ProgramCheck check = link_then_validate(*shader_program);
    if (check != ProgramCheck::passed) {
        // The shaders are still attached here, so OpenGL only marks them for deletion. They
        // disappear once detached, either by the owner or by the deletion of the program.
        glDeleteShader(*vertex_shader);
        glDeleteShader(*fragment_shader);
        // A program that failed to link is kept for its owner's clean-up.
        if (check == ProgramCheck::validation_failed)
            glDeleteProgram(*shader_program);
        return 0;
    }
    glUseProgram(*shader_program);
    return 1;
}

// Reads both files before creating any OpenGL object, so an unreadable file returns 0 with the
// outputs untouched and nothing to undo.
int32_t create_default_shaders_from_files_and_create_and_link_program(const char *vertex_shader_filename,
                                                                      const char *fragment_shader_filename,
                                                                      uint32_t *vertex_shader,
                                                                      uint32_t *fragment_shader,
                                                                      uint32_t *shader_program)
{
    if (!glint::gl_ready(__func__))
        return 0;
    ScopedText vertex_source(read_shader_file(vertex_shader_filename));
    if (!vertex_source)
        return 0;
    ScopedText fragment_source(read_shader_file(fragment_shader_filename));
    if (!fragment_source)
        return 0;
    // The buffers stay alive until this call returns, which is long enough because OpenGL keeps
    // its own copy of the sources.
    return create_default_shaders_from_sources_and_create_and_link_program(
        vertex_source.get(), fragment_source.get(), vertex_shader, fragment_shader, shader_program);
}
