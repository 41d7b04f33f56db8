// The headless rig itself: a real context on Mesa, a #version 330 program, a
// draw and the pixels read back.
#include "gl_test.h"

using namespace glint_test;

namespace {

// Proves that the test context can do what the other OpenGL tests rely on. One test asks the
// context for its version and profile; the other takes a minimal shader pair through building, a
// buffer upload, a draw and a pixel read-back. Both get their context from the shared fixture.
const char *kVertex = "#version 330\n"
                      "layout(location = 0) in vec2 position;\n"
                      "void main() { gl_Position = vec4(position, 0.0, 1.0); }\n";
const char *kFragment = "#version 330\n"
                        "out vec4 color;\n"
                        "void main() { color = vec4(0.0, 1.0, 0.0, 1.0); }\n";

class GlRig : public GlContextTest {};

TEST_F(GlRig, ContextIsCoreAtLeast32)
{
    GLint major = 0, minor = 0, profile = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    // Folds the version into one number, so 3.2 gives 32 and 4.5 gives 45.
    EXPECT_GE(major * 10 + minor, 32);
    EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
}

TEST_F(GlRig, DrawsTriangleCoveringLeftHalfOnly)
{
    GLuint program = build_program(kVertex, kFragment);
    ASSERT_NE(program, 0u);
    // Covers x in [-1, 0]: the left half of the window, full height.
    const float corners[] = {-1, -1, 0, -1, 0, 3, -1, 3};
    GLuint vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glUseProgram(program);
    // The fan makes two triangles forming a rectangle up to y = 3; clipping cuts it at the
    // window's top edge.
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glFinish();

    EXPECT_EQ(read_pixel(10, 10), (Rgba{0, 255, 0, 255}));
    // Green just left of the middle and black just right of it pin the edge to x = 0.
    EXPECT_EQ(read_pixel(kWidth / 2 - 1, kHeight - 1), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(read_pixel(kWidth / 2 + 1, 10), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(program);
}

} // namespace
