// Shader and program helpers on a real context: exact messages, the driver's
// own logs, what each failure leaves behind, and the built-in sources.
#include "gl_test.h"

#include "shaders.h"

#include <string>
#include <vector>

using namespace glint_test;

namespace {

const char *kVertex = "#version 330\n"
                      "layout(location = 0) in vec4 in_position;\n"
                      "void main() { gl_Position = in_position; }\n";
const char *kFragment = "#version 330\n"
                        "out vec4 color;\n"
                        "void main() { color = vec4(0.0, 0.0, 1.0, 1.0); }\n";
// The body is invalid in every stage, so the same text serves as a broken vertex shader and as a
// broken fragment shader.
const char *kBroken = "#version 330\n"
                      "void main() { this is not glsl; }\n";
// Compiles, but has no main(): the program does not link.
const char *kUnmatchedFragment = "#version 330\n"
                                 "out vec4 color;\n"
                                 "void paint() { color = vec4(1.0); }\n";
// Links, but two active samplers of different types share unit 0: the
// program does not validate.
const char *kConflictingSamplers =
    "#version 330\n"
    "uniform sampler2D flat_map;\n"
    "uniform samplerCube cube_map;\n"
    "out vec4 color;\n"
    "void main() { color = texture(flat_map, vec2(0.5)) + texture(cube_map, vec3(1.0)); }\n";

// The driver's compile log for `source`, fetched independently of the library.
std::string driver_compile_log(GLenum type, const char *source)
{
    // Compiling the same source a second time gives the text that the library's printed log is
    // compared with, without relying on the library to fetch it.
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The extra zeroed element keeps the vector non-empty when the log length is 0, so data()
    // still points to a terminated, empty string.
    std::vector<char> log(size_t(length) + 1);
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    glDeleteShader(shader);
    return log.data();
}

// Reads the log the program holds at this moment, which the latest link or validation wrote. Call
// it after the step under test and before the program is deleted.
std::string program_log(GLuint program)
{
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(size_t(length) + 1);
    glGetProgramInfoLog(program, length, nullptr, log.data());
    return log.data();
}

GLint shader_param(GLuint shader, GLenum which)
{
    // A failed query leaves value untouched, and -1 differs from both GL_FALSE and GL_TRUE, so a
    // bad shader name cannot pass for a real status.
    GLint value = -1;
    glGetShaderiv(shader, which, &value);
    return value;
}

GLuint current_program()
{
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    return GLuint(program);
}

class Shaders : public GlContextTest {};

// The comparison is byte for byte, tabs and line ends included, so any edit to a built-in source
// has to be repeated here.
TEST_F(Shaders, BuiltInSourcesAreExact)
{
    EXPECT_STREQ(plain_vertex_shader_glsl, "//GLSL 3.30\n#version 330\n#define POSITION 0\nlayout(location = POSITION) "
                                           "in vec4 in_position;\nvoid main()\n{\n    gl_Position = in_position;\n}\n");
    EXPECT_STREQ(plain_fragment_shader_glsl, "//GLSL 3.30\n#version 330\nout vec4 out_color;\nvoid main()\n{\n    "
                                             "out_color = vec4(1.0, 0.0, 0.0, 1.0);\n}\n");
    EXPECT_STREQ(texture_vertex_shader_glsl,
                 "//GLSL 3.30\n#version 330\nuniform mat4 u_mvp_matrix;\n#define POSITION 0\n#define TEX_COORD 1\n"
                 "layout(location = POSITION) in vec4 in_position;\nlayout(location = TEX_COORD) in vec2 "
                 "in_tex_coord;\nout vec2 inout_tex_coord;\nvoid main()\n{\n    gl_Position = u_mvp_matrix * "
                 "in_position;\n    inout_tex_coord = in_tex_coord;\n}\n");
    EXPECT_STREQ(texture_fragment_shader_glsl,
                 "//GLSL 3.30\n#version 330\nuniform sampler2D tex;\nuniform int set_alpha;\nuniform float alpha;\nin "
                 "vec2 inout_tex_coord;\nout vec4 out_color;\nvoid main()\n{\n    out_color = texture(tex, "
                 "inout_tex_coord);\n    if (set_alpha == 1) {\n        if (out_color.a < 0.1 || (out_color.r + "
                 "out_color.g + out_color.b < 0.2)) {\n            discard;\n        }\n    \t out_color.a = "
                 "alpha;\n\t }\n}\n");
    EXPECT_EQ(texture_wrap_s, GL_REPEAT);
    EXPECT_EQ(texture_wrap_t, GL_REPEAT);
    // The OR of the four names is 0 only if each of them is 0, which shows that no built-in shader
    // has been created at this point.
    EXPECT_EQ(plain_vertex_shader | plain_fragment_shader | texture_vertex_shader | texture_fragment_shader, 0u);
}

TEST_F(Shaders, LoadShaderCompilesAFile)
{
    TempDir dir;
    std::string path = dir.write("plain.vert", kVertex);
    GLuint shader = 0;
    // capture_stdout returns what was printed while the lambda ran; a successful load must print
    // nothing.
    EXPECT_EQ(capture_stdout([&] { shader = load_shader(GL_VERTEX_SHADER, path.c_str()); }), "");
    ASSERT_NE(shader, 0u);
    EXPECT_EQ(shader_param(shader, GL_SHADER_TYPE), GL_VERTEX_SHADER);
    EXPECT_EQ(shader_param(shader, GL_COMPILE_STATUS), GL_TRUE);
    glDeleteShader(shader);
}

TEST_F(Shaders, LoadShaderReportsFilesThatYieldNothing)
{
    TempDir dir;
    // Three ways to get no source text: a path that does not exist, a file of zero bytes, and a
    // directory in place of a file.
    const std::string paths[] = {dir.file("missing.vert"), dir.write("empty.vert", ""), dir.path()};
    for (const std::string &path : paths) {
        SCOPED_TRACE(path);
        // Starting from 1 proves that the 0 checked below was returned by load_shader and is not a
        // leftover.
        GLuint shader = 1;
        EXPECT_EQ(capture_stdout([&] { shader = load_shader(GL_VERTEX_SHADER, path.c_str()); }),
                  "Couldn't read shader source: " + path + "\n");
        EXPECT_EQ(shader, 0u);
    }
}

// The expected output is the head with the path, the shader's number, "]", a line end, the
// driver's log and a final line end. The test takes it apart in that order, because the number is
// not known beforehand.
TEST_F(Shaders, LoadShaderReportsACompileErrorWithTheDriversLog)
{
    TempDir dir;
    std::string path = dir.write("broken.frag", kBroken);
    GLuint shader = 1;
    std::string out = capture_stdout([&] { shader = load_shader(GL_FRAGMENT_SHADER, path.c_str()); });
    EXPECT_EQ(shader, 0u);
    std::string log = driver_compile_log(GL_FRAGMENT_SHADER, kBroken);
    ASSERT_FALSE(log.empty());
    // The failed shader's name is in the message, and it is deleted.
    const std::string head = "Niepoprawna kompilacja shadera: " + path + " [";
    ASSERT_EQ(out.substr(0, head.size()), head) << out;
    // The search starts behind the head, so a bracket inside the path cannot be taken for the one
    // that closes the number.
    size_t close = out.find("]\n", head.size());
    ASSERT_NE(close, std::string::npos);
    GLuint failed = GLuint(std::stoul(out.substr(head.size(), close - head.size())));
    EXPECT_NE(failed, 0u);
    // The number printed is that of a shader that existed during the call; it must no longer name
    // one afterwards.
    EXPECT_FALSE(glIsShader(failed));
    // Skipping two characters passes over "]" and its line end, leaving only the log and the line
    // end added after it.
    EXPECT_EQ(out.substr(close + 2), log + "\n");
}

// With no path to report, the message carries the whole source text where the file variant prints
// the path, and a null source appears as "(null)".
TEST_F(Shaders, LoadShaderFromMemoryNamesTheSourceItself)
{
    GLuint shader = 1;
    EXPECT_EQ(capture_stdout([&] { shader = load_shader_from_memory(GL_VERTEX_SHADER, nullptr); }),
              "Couldn't read shader source: (null)\n");
    EXPECT_EQ(shader, 0u);

    std::string out = capture_stdout([&] { shader = load_shader_from_memory(GL_VERTEX_SHADER, kBroken); });
    EXPECT_EQ(shader, 0u);
    const std::string head = std::string("Niepoprawna kompilacja shadera: ") + kBroken + " [";
    // Only the start and the last character are compared, since the shader's number in between
    // changes from run to run.
    EXPECT_EQ(out.substr(0, head.size()), head) << out;
    EXPECT_EQ(out.substr(out.size() - 1), "\n");

    EXPECT_EQ(capture_stdout([&] { shader = load_shader_from_memory(GL_FRAGMENT_SHADER, kFragment); }), "");
    EXPECT_EQ(shader_param(shader, GL_COMPILE_STATUS), GL_TRUE);
    glDeleteShader(shader);
}

TEST_F(Shaders, InfoLogsPrintNothingWhenEmptyAndTheLogWithALineEndOtherwise)
{
    GLuint good = load_shader_from_memory(GL_VERTEX_SHADER, kVertex);
    // The empty output expected next depends on the driver leaving no log for a clean compile, so
    // the test stops here on a driver that does.
    ASSERT_EQ(shader_param(good, GL_INFO_LOG_LENGTH), 0) << "this driver logs clean compiles";
    EXPECT_EQ(capture_stdout([&] { print_shader_info_log(good); }), "");

    // Built by hand because load_shader_from_memory returns 0 on a compile error, which would
    // leave no shader whose log could be printed.
    GLuint bad = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(bad, 1, &kBroken, nullptr);
    glCompileShader(bad);
    EXPECT_EQ(capture_stdout([&] { print_shader_info_log(bad); }),
              driver_compile_log(GL_FRAGMENT_SHADER, kBroken) + "\n");

    // A program that was never linked or validated has an empty log.
    GLuint program = glCreateProgram();
    EXPECT_EQ(capture_stdout([&] { print_program_info_log(program); }), "");
    glDeleteShader(good);
    glDeleteShader(bad);
    glDeleteProgram(program);
}

// A program with the two given sources attached, not linked yet.
GLuint attached_program(const char *vertex, const char *fragment)
{
    GLuint program = glCreateProgram();
    GLuint vs = load_shader_from_memory(GL_VERTEX_SHADER, vertex);
    GLuint fs = load_shader_from_memory(GL_FRAGMENT_SHADER, fragment);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Deleting an attached shader only marks it; it stays alive until the program lets go of it.
    // Callers therefore have just the program to delete.
    glDeleteShader(vs);
    glDeleteShader(fs);
    return program;
}

// Covers the three outcomes in turn: a valid program gives 1 and prints nothing, a link failure
// and a validation failure each give 0 and print their own heading followed by the program's log.
// Since the program survives both failures, its log can be read back for the comparison.
TEST_F(Shaders, LinkAndValidateProgram)
{
    GLuint good = attached_program(kVertex, kFragment);
    uint8_t result = 0;
    EXPECT_EQ(capture_stdout([&] { result = link_and_validate_program(good); }), "");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(current_program(), 0u) << "the program is not made current";

    GLuint unlinked = attached_program(kVertex, kUnmatchedFragment);
    std::string out = capture_stdout([&] { result = link_and_validate_program(unlinked); });
    EXPECT_EQ(result, 0);
    // Without this check an empty log would let the comparison below pass without showing that any
    // log text was printed.
    ASSERT_FALSE(program_log(unlinked).empty());
    EXPECT_EQ(out, "Niepoprawna konsolidacja programu\n" + program_log(unlinked) + "\n");
    EXPECT_TRUE(glIsProgram(unlinked)) << "nothing is deleted";

    // Sampler uniforms start at 0 after linking, so both samplers point to unit 0 without being
    // set, and the failure appears only at validation.
    GLuint invalid = attached_program(kVertex, kConflictingSamplers);
    out = capture_stdout([&] { result = link_and_validate_program(invalid); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(out, "Niepoprawna walidacja programu\n" + program_log(invalid) + "\n");
    EXPECT_TRUE(glIsProgram(invalid));
    for (GLuint program : {good, unlinked, invalid})
        glDeleteProgram(program);
}

// The starting values are recognisable markers, none of them 0. A test can thus tell an output
// that was never written (still 0xBBBB, say) from one that was set to 0 on failure.
struct Names {
    uint32_t vertex = 0xAAAA, fragment = 0xBBBB, program = 0xCCCC;
};

// Runs the build with its output captured and returns its result, which starts at -1 so that it
// matches neither success (1) nor failure (0). Pass out to examine the printed text; with the
// default null it is dropped.
int32_t build_from_sources(const char *vertex, const char *fragment, Names &names, std::string *out = nullptr)
{
    int32_t result = -1;
    std::string printed = capture_stdout([&] {
        result = create_default_shaders_from_sources_and_create_and_link_program(vertex, fragment, &names.vertex,
                                                                                 &names.fragment, &names.program);
    });
    if (out)
        *out = printed;
    return result;
}

// On success the caller owns all three objects: neither shader is marked for deletion, so the
// program and both shaders have to be deleted separately.
TEST_F(Shaders, ProgramFromSourcesIsLeftCurrentWithItsShadersAttached)
{
    Names names;
    std::string out;
    ASSERT_EQ(build_from_sources(kVertex, kFragment, names, &out), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(current_program(), names.program);
    GLuint attached[2] = {};
    GLsizei count = 0;
    glGetAttachedShaders(names.program, 2, &count, attached);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(attached[0], names.vertex);
    EXPECT_EQ(attached[1], names.fragment);
    EXPECT_EQ(shader_param(names.vertex, GL_DELETE_STATUS), GL_FALSE);
    EXPECT_EQ(shader_param(names.fragment, GL_DELETE_STATUS), GL_FALSE);
    // A program that is still current is only marked by glDeleteProgram, so it is released first
    // to make the deletion take effect at once.
    glUseProgram(0);
    glDeleteProgram(names.program);
    glDeleteShader(names.vertex);
    glDeleteShader(names.fragment);
}

// The vertex shader is compiled first. Its failure writes 0 to the vertex output and ends the
// build, so the fragment and program outputs keep their markers.
TEST_F(Shaders, ProgramFromSourcesWithABrokenVertexShaderMakesNothingElse)
{
    Names names;
    EXPECT_EQ(build_from_sources(kBroken, kFragment, names), 0);
    EXPECT_EQ(names.vertex, 0u);
    EXPECT_EQ(names.fragment, 0xBBBBu);
    EXPECT_EQ(names.program, 0xCCCCu);
}

TEST_F(Shaders, ProgramFromSourcesWithABrokenFragmentShaderDeletesTheVertexShader)
{
    Names names;
    std::string out;
    EXPECT_EQ(build_from_sources(kVertex, kBroken, names, &out), 0);
    // rfind with position 0 can match only at the start of the text, so this tests for a prefix;
    // the shader's number and the log that follow are left unchecked.
    EXPECT_EQ(out.rfind(std::string("Niepoprawna kompilacja shadera: ") + kBroken, 0), 0u) << out;
    EXPECT_NE(names.vertex, 0u) << "the deleted name stays in its place";
    // The vertex output is not reset, so a non-zero name after a failed build does not mean that a
    // shader exists.
    EXPECT_FALSE(glIsShader(names.vertex));
    EXPECT_EQ(names.fragment, 0u);
    EXPECT_EQ(names.program, 0xCCCCu) << "no program is created";
}

// A link failure returns 0 yet leaves the program alive, so the caller must still delete it. This
// differs from a validation failure, which removes the program as well.
TEST_F(Shaders, ProgramFromSourcesThatDoesNotLinkKeepsTheProgram)
{
    Names names;
    std::string out;
    EXPECT_EQ(build_from_sources(kVertex, kUnmatchedFragment, names, &out), 0);
    ASSERT_TRUE(glIsProgram(names.program));
    EXPECT_EQ(out, "Niepoprawna konsolidacja programu\n" + program_log(names.program) + "\n");
    // Both shaders are deleted; they live on only while attached.
    EXPECT_EQ(shader_param(names.vertex, GL_DELETE_STATUS), GL_TRUE);
    EXPECT_EQ(shader_param(names.fragment, GL_DELETE_STATUS), GL_TRUE);
    // The failed program must not have been made current.
    EXPECT_EQ(current_program(), 0u);
    glDeleteProgram(names.program);
    // Deleting the program drops the last attachment, and the shader already marked for deletion
    // disappears with it.
    EXPECT_FALSE(glIsShader(names.vertex));
}

TEST_F(Shaders, ProgramFromSourcesThatDoesNotValidateIsDeleted)
{
    Names names;
    std::string out;
    EXPECT_EQ(build_from_sources(kVertex, kConflictingSamplers, names, &out), 0);
    EXPECT_EQ(out.rfind("Niepoprawna walidacja programu\n", 0), 0u) << out;
    // The program is gone by now, so its log cannot be fetched for an exact comparison; the test
    // only asks that some text follows the heading.
    EXPECT_GT(out.size(), std::string("Niepoprawna walidacja programu\n").size()) << "the log follows";
    // With the program deleted nothing holds the shaders any longer, so all three names must be
    // dead, whatever values the outputs still carry.
    EXPECT_FALSE(glIsProgram(names.program));
    EXPECT_FALSE(glIsShader(names.vertex));
    EXPECT_FALSE(glIsShader(names.fragment));
    EXPECT_EQ(current_program(), 0u);
}

// When either file yields no text, the build returns 0, prints nothing and leaves the vertex and
// program outputs alone. This is quieter than load_shader, which reports the path.
TEST_F(Shaders, ProgramFromFiles)
{
    TempDir dir;
    std::string vertex = dir.write("a.vert", kVertex);
    std::string fragment = dir.write("a.frag", kFragment);
    std::string empty = dir.write("empty.frag", "");
    std::string missing = dir.file("missing.vert");
    struct Case {
        // References, not copies: the strings named in the cases are locals of the test and
        // outlive the loop.
        const std::string &vertex, &fragment;
    };
    for (const Case &c : {Case{missing, fragment}, Case{vertex, missing}, Case{vertex, empty}}) {
        SCOPED_TRACE(c.vertex + " " + c.fragment);
        Names names;
        int32_t result = -1;
        EXPECT_EQ(capture_stdout([&] {
                      result = create_default_shaders_from_files_and_create_and_link_program(
                          c.vertex.c_str(), c.fragment.c_str(), &names.vertex, &names.fragment, &names.program);
                  }),
                  "");
        EXPECT_EQ(result, 0);
        // This holds even where the vertex file is good and only the fragment file is missing or
        // empty, so no vertex shader name is handed out before both files have been read.
        EXPECT_EQ(names.vertex, 0xAAAAu);
        EXPECT_EQ(names.program, 0xCCCCu);
    }
    Names names;
    ASSERT_EQ(create_default_shaders_from_files_and_create_and_link_program(
                  vertex.c_str(), fragment.c_str(), &names.vertex, &names.fragment, &names.program),
              1);
    EXPECT_EQ(current_program(), names.program);
    glUseProgram(0);
    glDeleteProgram(names.program);
    glDeleteShader(names.vertex);
    glDeleteShader(names.fragment);
}

TEST_F(Shaders, BuiltInProgramsBuild)
{
    Names plain, textured;
    EXPECT_EQ(build_from_sources(plain_vertex_shader_glsl, plain_fragment_shader_glsl, plain), 1);
    EXPECT_EQ(build_from_sources(texture_vertex_shader_glsl, texture_fragment_shader_glsl, textured), 1);
    // Locations 0 and 1 are the ones the vertex arrays in TexturedShapeKeying are set up for.
    EXPECT_EQ(glGetAttribLocation(textured.program, "in_position"), 0);
    EXPECT_EQ(glGetAttribLocation(textured.program, "in_tex_coord"), 1);
    // glGetUniformLocation gives -1 for a name that is not an active uniform, so a renamed or
    // unused one fails here.
    for (const char *uniform : {"u_mvp_matrix", "tex", "set_alpha", "alpha"})
        EXPECT_GE(glGetUniformLocation(textured.program, uniform), 0) << uniform;
}

// The textured-shape fragment shader's keying, drawn into an RGBA8 target so
// that the written alpha can be read back.
class TexturedShapeKeying : public GlContextTest {
protected:
    void SetUp() override
    {
        // The base class goes first because everything below needs a current OpenGL context.
        GlContextTest::SetUp();
        // A successful build leaves its program current, and the glUniform calls at the end of
        // this method rely on that.
        ASSERT_EQ(build_from_sources(texture_vertex_shader_glsl, texture_fragment_shader_glsl, names_), 1);
        glGenTextures(2, targets_);
        // targets_[0] is the texture drawn into; targets_[1] is kept for the one-texel source that
        // draw() uploads.
        glBindTexture(GL_TEXTURE_2D, targets_[0]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, targets_[0], 0);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        // Matches the 4 by 4 target, so that the strip covers every pixel of it.
        glViewport(0, 0, 4, 4);

        // Four corners in strip order spanning -1..1 in x and y, which fills the viewport once the
        // matrix is the identity. Attribute 0 gets three floats per vertex, and OpenGL supplies 1
        // for the missing w.
        const float strip[] = {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0};
        const float coords[] = {0, 0, 1, 0, 0, 1, 1, 1};
        glGenVertexArrays(1, &vertex_array_);
        glBindVertexArray(vertex_array_);
        glGenBuffers(2, buffers_);
        glBindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
        glBufferData(GL_ARRAY_BUFFER, sizeof strip, strip, GL_STATIC_DRAW);
        // The attribute keeps the buffer bound to GL_ARRAY_BUFFER at this call, so each buffer
        // must be bound before its own pointer is set; the null pointer is an offset of 0 into it.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, buffers_[1]);
        glBufferData(GL_ARRAY_BUFFER, sizeof coords, coords, GL_STATIC_DRAW);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(1);
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        glUniformMatrix4fv(glGetUniformLocation(names_.program, "u_mvp_matrix"), 1, GL_FALSE, identity);
        glUniform1i(glGetUniformLocation(names_.program, "tex"), 0);
    }

    void TearDown() override
    {
        // Going back to framebuffer 0 first leaves the context drawing to its default target
        // before the test's framebuffer and its texture are deleted.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteTextures(2, targets_);
        glDeleteBuffers(2, buffers_);
        glDeleteVertexArrays(1, &vertex_array_);
        glUseProgram(0);
        glDeleteProgram(names_.program);
        glDeleteShader(names_.vertex);
        glDeleteShader(names_.fragment);
    }

    // Clears the target to a marker colour, then draws a texture of one texel.
    Rgba draw(Rgba texel, int set_alpha, float alpha)
    {
        // This binding also takes the render target off the texture unit; sampling a texture while
        // drawing into it has undefined results.
        glBindTexture(GL_TEXTURE_2D, targets_[1]);
        // With a single texel, every coordinate samples the same colour, so any pixel of the
        // target can stand for the whole draw.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &texel);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glUniform1i(glGetUniformLocation(names_.program, "set_alpha"), set_alpha);
        glUniform1f(glGetUniformLocation(names_.program, "alpha"), alpha);
        // The same blue as kMarker, so a discarded fragment leaves exactly that value to be read.
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glFinish();
        // Pixel (2, 2) lies inside the 4 by 4 target, which is still the bound framebuffer.
        return read_pixel(2, 2);
    }

    Names names_;
    // The zero starting values matter if SetUp stops early: TearDown still runs, and OpenGL
    // ignores the name 0 in these delete calls.
    GLuint targets_[2] = {}, framebuffer_ = 0, vertex_array_ = 0, buffers_[2] = {};
};

const Rgba kMarker{0, 0, 255, 255};

TEST_F(TexturedShapeKeying, DiscardsNearTransparentAndNearBlackTexelsOnlyWhenSetAlphaIsOne)
{
    const Rgba transparent{200, 200, 200, 13}; // alpha 0.05
    const Rgba near_black{13, 13, 13, 255};    // red + green + blue 0.15
    // Each texel trips only one condition: the first has a colour sum of 600/255, far above 0.2,
    // and the second has full alpha. Both halves of the shader's test are thus exercised
    // separately.
    for (Rgba texel : {transparent, near_black}) {
        SCOPED_TRACE(::testing::PrintToString(texel));
        EXPECT_EQ(draw(texel, 1, 1.0f), kMarker);
        EXPECT_EQ(draw(texel, 0, 1.0f), texel);
        // The shader compares set_alpha with 1 exactly, so 2 leaves keying off just as 0 does.
        EXPECT_EQ(draw(texel, 2, 1.0f), texel);
    }
}

TEST_F(TexturedShapeKeying, KeptTexelsTakeTheUniformAlpha)
{
    // Passes both thresholds: alpha is 1.0 and the colour sum is 350/255, about 1.37.
    const Rgba texel{200, 100, 50, 255};
    // The uniform replaces the sampled alpha and does not scale the colour: 0.4 * 255 = 102, while
    // red, green and blue stay as they were.
    EXPECT_EQ(draw(texel, 1, 0.4f), (Rgba{200, 100, 50, 102}));
    EXPECT_EQ(draw(texel, 0, 0.4f), texel) << "without keying the texel is written as sampled";
    // Just above both thresholds: alpha 26/255 > 0.1 and a sum of 52/255 > 0.2.
    EXPECT_EQ(draw(Rgba{18, 17, 17, 26}, 1, 1.0f), (Rgba{18, 17, 17, 255}));
}

} // namespace
