// The log hook: by default the library's messages reach the streams exactly
// as they always did; a host's callback receives the same stream and text
// instead, and can silence them.
#include "gl_test.h"

#include "glint_log.h"
#include "glutils.h"
#include "object3d.h"
#include "shaders.h"
#include "text_utils.h"
#include "texture.h"

#include <SDL2/SDL.h>

#include <functional>
#include <string>
#include <vector>

using namespace glint_test;

namespace {

// Checks where the library's messages go: to standard output or standard error by default, or to a
// host's callback once one is set. A shared table pairs calls that provoke a message with the
// expected stream and text, and the same rows run once without a callback and once with one that
// stores Message values for comparison. The remaining tests cover silencing, very long texts and a
// failed assertion. The callback is state shared by the whole process, so the fixture resets it
// after each test.
struct Message {
    glint_log_stream stream;
    std::string text;
    bool operator==(const Message &) const = default;
};

// Expects user_data to point to a vector of Message; the text is copied into a std::string there.
void record(glint_log_stream stream, const char *message, void *user_data)
{
    static_cast<std::vector<Message> *>(user_data)->push_back({stream, message});
}

void ignore(glint_log_stream, const char *, void *) {}

struct LogCase {
    const char *what;
    std::function<void()> call;
    // The expected message; {sdl} stands for SDL_GetError() after the call.
    glint_log_stream stream;
    std::string text;
};

const std::vector<LogCase> &log_cases()
{
    static const std::vector<LogCase> cases = {
        {"print_log", [] { print_log("loaded %d models\r\n", 3); }, GLINT_LOG_STDERR,
         "[DEBUG]***:loaded 3 models:***\n"},
        {"shader source", [] { load_shader(GL_VERTEX_SHADER, "/nonexistent/a.glsl"); }, GLINT_LOG_STDOUT,
         "Couldn't read shader source: /nonexistent/a.glsl\n"},
        {"OpenGL error",
         [] {
             // Leaves GL_INVALID_ENUM pending, 0x0500 or 1280 in decimal, for the check that
             // follows to pick up.
             glEnable(GL_TEXTURE_WRAP_S); // not a capability
             check_gl_error();
         },
         GLINT_LOG_STDOUT, "GL_INVALID_ENUM [1280]: invalid enumerant\n"},
        {"texture file",
         [] {
             t_texture texture{};
             load_texture(&texture, "/nonexistent/a.png", GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT, 0, 0);
         },
         GLINT_LOG_STDERR, "Could not load image file [/nonexistent/a.png]; Error: {sdl}\n"},
    };
    return cases;
}

// Call this straight after the library call, because SDL_GetError reports the latest error and a
// later SDL failure would replace it. Text without the marker comes back unchanged.
std::string with_sdl_error(std::string text)
{
    const std::string::size_type at = text.find("{sdl}");
    if (at != std::string::npos)
        text.replace(at, 5, SDL_GetError());
    return text;
}

class LogHook : public GlContextTest {
protected:
    // Drops the pointer to a test's local vector, so later tests do not write to it.
    void TearDown() override { glint_set_log_callback(nullptr, nullptr); }
};

TEST_F(LogHook, ByDefaultEachMessageGoesToItsStreamUnchanged)
{
    for (const LogCase &c : log_cases()) {
        SCOPED_TRACE(c.what);
        std::string err;
        // The captures are nested so that one call yields both streams: the inner one fills err,
        // the outer one returns standard output.
        const std::string out = capture_stdout([&] { err = capture_stderr(c.call); });
        const std::string expected = with_sdl_error(c.text);
        EXPECT_EQ(c.stream == GLINT_LOG_STDOUT ? out : err, expected);
        // The other stream must stay empty, which catches a message sent to both.
        EXPECT_EQ(c.stream == GLINT_LOG_STDOUT ? err : out, "");
    }
}

TEST_F(LogHook, ACallbackReceivesTheStreamAndTheExactTextInstead)
{
    for (const LogCase &c : log_cases()) {
        SCOPED_TRACE(c.what);
        std::vector<Message> received;
        glint_set_log_callback(record, &received);
        std::string err;
        const std::string out = capture_stdout([&] { err = capture_stderr(c.call); });
        EXPECT_EQ(out + err, "");
        // Comparing whole vectors also demands exactly one message per call, not split into
        // pieces.
        EXPECT_EQ(received, (std::vector<Message>{{c.stream, with_sdl_error(c.text)}}));
    }
}

TEST_F(LogHook, ACallbackThatDoesNothingSilencesAndNullRestoresTheStreams)
{
    glint_set_log_callback(ignore, nullptr);
    EXPECT_EQ(capture_stderr([] { print_log("quiet"); }), "");
    glint_set_log_callback(nullptr, nullptr);
    EXPECT_EQ(capture_stderr([] { print_log("heard"); }), "[DEBUG]***:heard:***\n");
}

TEST_F(LogHook, LongMessagesArriveWhole)
{
    // A shader's info log can be longer than any fixed line buffer.
    const std::string name = "/nonexistent/" + std::string(3000, 'x') + ".glsl";
    std::vector<Message> received;
    glint_set_log_callback(record, &received);
    // The message comes to 3048 characters: 29 of prefix, 3018 of path and the newline.
    load_shader(GL_FRAGMENT_SHADER, name.c_str());
    EXPECT_EQ(received, (std::vector<Message>{{GLINT_LOG_STDOUT, "Couldn't read shader source: " + name + "\n"}}));
}

void write_to_stderr_marked(glint_log_stream stream, const char *message, void *)
{
    // The prefix proves that the text came through the callback and not from the default output.
    fprintf(stderr, "host log %d: %s", int(stream), message);
}

TEST(LogHookAssertion, AFailedCheckReachesTheCallbackBeforeTheProcessEnds)
{
    // This style starts the test binary afresh for the child instead of continuing from a fork, so
    // threads already running here do not matter.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in the child, so the callback set there never reaches this process. The
    // pattern is matched against the child's standard error and leaves the line number open.
    EXPECT_DEATH(
        {
            glint_set_log_callback(write_to_stderr_marked, nullptr);
            object3d_render(nullptr);
        },
        "host log 2: [a-z_]+: src/object3d/gpu\\.cpp:[0-9]+: object3d_render: "
        "Assertion `object' failed\\.");
}

} // namespace
