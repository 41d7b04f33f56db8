// check_gl_error with real errors provoked on a real context. Out of memory
// and a lost context cannot be provoked on demand here.
#include "gl_test.h"

#include "glutils.h"

#include <string>

using namespace glint_test;

namespace {

// Raises OpenGL errors on a live context and compares what check_gl_error prints and returns with
// fixed expectations. A table pairs small functions that each cause one error with the line and
// result to expect, and one test walks through it; the stack overflow needs a loop and has its own
// test. OpenGL keeps an error until it is read, so the provoking tests also check that none is
// left over.
class CheckGlError : public GlContextTest {};

struct Provoked {
    const char *what;
    void (*provoke)();
    const char *expected_line;
    // The OpenGL code in each row but "invalid operation", where check_gl_error returns 1.
    int32_t expected_result;
};

void enable_bogus_capability() { glEnable(0xDEAD); }
void negative_viewport() { glViewport(0, 0, -1, -1); }
// Binding a name that glGenVertexArrays did not hand out is an invalid operation.
void bind_unknown_vertex_array() { glBindVertexArray(0xBEEF); }
void pop_empty_debug_group() { glPopDebugGroup(); }
// A new framebuffer has no attachments and so is incomplete, which makes the clear fail. Binding 0
// again before the deletion leaves the default framebuffer in place for the next row.
void clear_incomplete_framebuffer()
{
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
}

const Provoked kProvoked[] = {
    {"invalid enum", enable_bogus_capability, "GL_INVALID_ENUM [1280]: invalid enumerant\n", 1280},
    {"invalid value", negative_viewport, "GL_INVALID_VALUE [1281]: invalid value\n", 1281},
    {"invalid operation", bind_unknown_vertex_array, "GL_INVALID_OPERATION [1282]: invalid operation\n", 1},
    {"stack underflow", pop_empty_debug_group, "GL_STACK_UNDERFLOW [1284]: stack underflow\n", 1284},
    {"invalid framebuffer operation", clear_incomplete_framebuffer,
     "GL_INVALID_FRAMEBUFFER_OPERATION [1286]: invalid framebuffer operation\n", 1286},
};

TEST_F(CheckGlError, NoErrorPrintsNothingAndReturnsZero)
{
    // Starts at -1, so the 0 checked below has to come from the call.
    int32_t result = -1;
    EXPECT_EQ(capture_stdout([&] { result = check_gl_error(); }), "");
    EXPECT_EQ(result, 0);
}

TEST_F(CheckGlError, EachProvokedErrorIsReportedOnceWithItsResult)
{
    for (const Provoked &p : kProvoked) {
        SCOPED_TRACE(p.what);
        p.provoke();
        int32_t result = -1;
        EXPECT_EQ(capture_stdout([&] { result = check_gl_error(); }), p.expected_line);
        EXPECT_EQ(result, p.expected_result);
        // The error was taken off the queue.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(CheckGlError, StackOverflowIsReportedAsItsCode)
{
    GLint depth = 0;
    glGetIntegerv(GL_MAX_DEBUG_GROUP_STACK_DEPTH, &depth);
    ASSERT_GT(depth, 0);
    // The stack starts with the default group, so `depth` pushes overflow it.
    for (GLint i = 0; i < depth; ++i)
        glPushDebugGroup(GL_DEBUG_SOURCE_APPLICATION, 1, -1, "group");
    int32_t result = -1;
    EXPECT_EQ(capture_stdout([&] { result = check_gl_error(); }), "GL_STACK_OVERFLOW [1283]: stack overflow\n");
    EXPECT_EQ(result, 1283);
    // One pop fewer than pushes, because the last push failed: with a depth of 64, 63 groups went
    // on. One more pop would raise a stack underflow.
    for (GLint i = 1; i < depth; ++i)
        glPopDebugGroup();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace
