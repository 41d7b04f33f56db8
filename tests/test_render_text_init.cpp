// init_draw_text and cleanup_draw_text on a context of the test's own, with
// the engine's vertex array and buffers made here as the engine would: the
// program and glyph buffer they build, their failures and what they release.
#include "gl_test.h"

#include "engine.h"
#include "render_text.h"
#include "render_text_cp1250.h"

#include <GL/glew.h>

#include <string>
#include <vector>

namespace {

using glint_test::capture_stdout;

// The tests share the engine's global names and shader source pointers, so the fixture fills them
// before a test and puts them back afterwards. Without that, a broken source left by one test
// would reach the next.
class TextProgram : public glint_test::GlContextTest {
protected:
    // The base SetUp goes first because the glGen calls need a current context. Index 3 of the
    // four buffers is the one the glyph points are read back from.
    void SetUp() override
    {
        GlContextTest::SetUp();
        glGenVertexArrays(1, &engine_vertex_array);
        glGenBuffers(4, engine_buffers);
    }
    void TearDown() override
    {
        // This also runs after tests that have already cleaned up, so it relies on a second
        // cleanup_draw_text being harmless, which CleanupReleasesEverythingOnce checks.
        cleanup_draw_text();
        glDeleteBuffers(4, engine_buffers);
        glDeleteVertexArrays(1, &engine_vertex_array);
        text_vertex_shader_glsl = default_vertex_source_;
        text_fragment_shader_glsl = default_fragment_source_;
    }

    // Both pointers are copied when the fixture object is constructed, before the test body can
    // replace the globals, so TearDown has the original sources to restore.
    const char *const default_vertex_source_ = text_vertex_shader_glsl;
    const char *const default_fragment_source_ = text_fragment_shader_glsl;
};

GLint program_state(GLuint program, GLenum name)
{
    GLint value = 0;
    glGetProgramiv(program, name, &value);
    return value;
}

TEST_F(TextProgram, BuildsTheProgramAndTheGlyphBuffer)
{
    ASSERT_EQ(init_draw_text(), 1);
    const GLuint program = engine_program[1];
    ASSERT_NE(program, 0u);
    EXPECT_EQ(program_state(program, GL_LINK_STATUS), GL_TRUE);
    EXPECT_EQ(program_state(program, GL_ATTACHED_SHADERS), 2);
    // A uniform that the linked program does not use has location -1, so these checks need the
    // names to be active, not merely declared.
    EXPECT_NE(glGetUniformLocation(program, "u_mvp_matrix"), -1);
    EXPECT_NE(glGetUniformLocation(program, "u_pos"), -1);
    EXPECT_NE(glGetUniformLocation(program, "u_color"), -1);
    EXPECT_EQ(glGetAttribLocation(program, "in_position"), 0);

    // One point (column, row) per lit pixel: glyph after glyph, row 0 first,
    // within a row from the rightmost column.
    std::vector<float> expected;
    // One byte holds one row of eight pixels and sixteen bytes make a glyph, so sizeof counts
    // rows. Byte 17 with value 0x81 gives bit 0 and then bit 7: points (7, 1) and (0, 1).
    for (size_t row = 0; row < sizeof font8x16CP1250; ++row)
        for (int bit = 0; bit < 8; ++bit)
            if (font8x16CP1250[row] >> bit & 1) {
                expected.push_back(float(7 - bit));
                expected.push_back(float(row % 16));
            }
    glBindBuffer(GL_ARRAY_BUFFER, engine_buffers[3]);
    GLint bytes = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
    // The sizes must agree before the read below, since asking for more bytes than the buffer
    // holds is a GL error and would leave the vector unfilled.
    ASSERT_EQ(bytes, GLint(expected.size() * sizeof(float)));
    std::vector<float> stored(expected.size());
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(stored.size() * sizeof(float)), stored.data());
    EXPECT_EQ(stored, expected);
}

TEST_F(TextProgram, CleanupReleasesEverythingOnce)
{
    ASSERT_EQ(init_draw_text(), 1);
    // The names are copied first because cleanup sets the globals to 0, after which there would be
    // nothing left to ask OpenGL about.
    const GLuint program = engine_program[1];
    const GLuint shaders[] = {text_vertex_shader, text_fragment_shader};
    cleanup_draw_text();
    EXPECT_FALSE(glIsProgram(program));
    for (GLuint shader : shaders)
        EXPECT_FALSE(glIsShader(shader));
    EXPECT_EQ(engine_program[1], 0u);
    EXPECT_EQ(text_vertex_shader, 0u);
    EXPECT_EQ(text_fragment_shader, 0u);
    // The glyph buffer belongs to the engine's buffers.
    EXPECT_TRUE(glIsBuffer(engine_buffers[3]));

    cleanup_draw_text();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TextProgram, FailuresReturnZeroAndLeaveTheirObjectsForCleanup)
{
    struct Case {
        const char *what;
        const char *vertex_source;
        const char *fragment_source;
        std::string message;
        bool vertex_compiled, fragment_compiled;
    };
    const char *const broken = "#version 330\nvoid main() { this is not glsl }\n";
    // This compiles on its own, so the failure comes at the link step, with both shaders already
    // attached.
    const char *const no_main = "#version 150\nout vec4 out_color;\n";
    // The table copies the default source pointers while the globals still hold them. The loop
    // overwrites the globals, but later cases keep the right sources.
    const Case cases[] = {
        {"vertex shader does not compile", broken, text_fragment_shader_glsl,
         std::string("Niepoprawna kompilacja shadera: ") + broken, false, false},
        {"fragment shader does not compile", text_vertex_shader_glsl, broken,
         std::string("Niepoprawna kompilacja shadera: ") + broken, true, false},
        {"program does not link", text_vertex_shader_glsl, no_main, "Niepoprawna konsolidacja programu\n", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        text_vertex_shader_glsl = c.vertex_source;
        text_fragment_shader_glsl = c.fragment_source;
        uint8_t result = 1;
        const std::string out = capture_stdout([&] { result = init_draw_text(); });
        EXPECT_EQ(result, 0);
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        const GLuint program = engine_program[1];
        EXPECT_TRUE(glIsProgram(program));
        EXPECT_EQ(text_vertex_shader != 0, c.vertex_compiled);
        EXPECT_EQ(text_fragment_shader != 0, c.fragment_compiled);
        // The count follows how far the build got: 0 when the vertex shader fails, 1 when the
        // fragment shader fails, 2 when the link fails.
        EXPECT_EQ(program_state(program, GL_ATTACHED_SHADERS), int(c.vertex_compiled) + int(c.fragment_compiled));

        const GLuint shaders[] = {text_vertex_shader, text_fragment_shader};
        cleanup_draw_text();
        EXPECT_FALSE(glIsProgram(program));
        for (GLuint shader : shaders)
            EXPECT_FALSE(shader != 0 && glIsShader(shader));
    }
}

} // namespace
