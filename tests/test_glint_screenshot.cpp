// Screenshots: the read framebuffer as a PNG, top row first, at the size of
// what is read (the engine's window or a framebuffer object's attachment).
#include "engine_test.h"
#include "program_run.h"

#include "glint_screenshot.h"

#include <SDL2/SDL_image.h>

#include <string>

// The saved files are read back with glint_test::Screenshot (rows top first);
// this file's fixture is named Screenshot too.
using glint_test::capture_stderr;
using glint_test::EngineTest;
using glint_test::Rgba;
using glint_test::TempDir;

namespace {

// Fills the rectangle (x, y, w, h) of the draw framebuffer, origin bottom left.
void fill(int x, int y, int w, int h, float r, float g, float b)
{
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
}

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kBlack{0, 0, 0, 255};

class Screenshot : public EngineTest {
protected:
    TempDir dir;
};

TEST_F(Screenshot, WindowBackBufferIsSavedTheRightWayUp)
{
    fill(0, kHeight - 8, 8, 8, 1, 0, 0); // the top left corner as seen on screen
    fill(kWidth - 4, 0, 4, 4, 0, 0, 1);  // the bottom right corner
    const std::string path = dir.file("window.png");
    ASSERT_EQ(glint_save_screenshot(path.c_str()), 1);
    const glint_test::Screenshot image(path);
    ASSERT_TRUE(image.loaded()) << IMG_GetError();
    EXPECT_EQ(image.width(), kWidth);
    EXPECT_EQ(image.height(), kHeight);
    EXPECT_EQ(image.at(0, 0), kRed);
    EXPECT_EQ(image.at(7, 7), kRed);
    EXPECT_EQ(image.at(8, 8), kBlack);
    EXPECT_EQ(image.at(kWidth - 1, kHeight - 1), kBlue);
    EXPECT_EQ(image.at(kWidth - 5, kHeight - 1), kBlack);
}

TEST_F(Screenshot, FramebufferObjectIsSavedAtItsAttachmentsSizeAndPackStateIsKept)
{
    GLuint renderbuffer = 0, framebuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 6, 3);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    glViewport(0, 0, 6, 3);
    fill(0, 0, 6, 3, 0, 0, 0);
    fill(0, 2, 1, 1, 1, 0, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 8);
    glPixelStorei(GL_PACK_ROW_LENGTH, 100);

    const std::string path = dir.file("fbo.png");
    EXPECT_EQ(glint_save_screenshot(path.c_str()), 1);
    GLint alignment = 0, row_length = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &row_length);
    EXPECT_EQ(alignment, 8);
    EXPECT_EQ(row_length, 100);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &renderbuffer);

    const glint_test::Screenshot image(path);
    ASSERT_TRUE(image.loaded()) << IMG_GetError();
    EXPECT_EQ(image.width(), 6);
    EXPECT_EQ(image.height(), 3);
    EXPECT_EQ(image.at(0, 0), kRed);
    EXPECT_EQ(image.at(0, 2), kBlack);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Screenshot, FailuresReturn0WithALine)
{
    const std::string unwritable = dir.file("missing/dir/shot.png");
    std::string err = capture_stderr([&] { EXPECT_EQ(glint_save_screenshot(unwritable.c_str()), 0); });
    EXPECT_EQ(err.rfind("glint_save_screenshot: could not write " + unwritable + ": ", 0), 0u) << err;
    EXPECT_EQ(err.back(), '\n');
    err = capture_stderr([] { EXPECT_EQ(glint_save_screenshot(nullptr), 0); });
    EXPECT_EQ(err, "glint_save_screenshot: no file name\n");
}

} // namespace
