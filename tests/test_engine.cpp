// The engine's start-up and shut-down on a real window and context.
#include "engine_test.h"
#include "host_glx_context.h"

#include "engine.h"
#include "materials.h"
#include "shaders.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <regex>
#include <string>
#include <utility>
#include <vector>

using namespace glint_test;

namespace {

// What start-up may print on a healthy system: the errors that the loader
// leaves queued, and a refused vertical sync.
void expect_only_loader_noise(const std::string &out)
{
    // The star lets the group match no line at all, so a quiet start passes too. regex_match needs
    // the whole output to fit, so one line of another kind fails the check.
    static const std::regex noise("(GL_INVALID_ENUM \\[1280\\]: [^\n]*\n|Błąd podczas ustawiania VSync: [^\n]*\n)*");
    EXPECT_TRUE(std::regex_match(out, noise)) << out;
}

// The bounds go in as left, right, bottom, top, near, far. A process gets one successful start, so
// each test that expects 1 from this call has to run in a process of its own.
uint8_t start_with_window(const char *caption = "glint")
{
    return init_engine_with_sdl_window(128, 96, caption, -4, 4, -3, 3, 0.5f, 100);
}

TEST(EngineStartup, WithWindowBringsUpEverything)
{
    use_headless_defaults();
    uint8_t started = 0;
    // The flag starts at 0 and is set inside the lambda, so the result outlives the capture. The
    // captured text is then both checked and shown if the start fails.
    std::string out = capture_stdout([&] { started = start_with_window(); });
    ASSERT_EQ(started, 1) << out;
    expect_only_loader_noise(out);

    EXPECT_NE(g_window, nullptr);
    EXPECT_NE(g_context, nullptr);
    EXPECT_EQ(SDL_GL_GetCurrentContext(), g_context);
    EXPECT_EQ(screen_width, 128);
    EXPECT_EQ(screen_height, 96);
    // Comparing two arrays checks all six bounds at once, in the order in which start-up takes
    // them.
    EXPECT_EQ((std::array<float, 6>{screen_left, screen_right, screen_bottom, screen_top, screen_near, screen_far}),
              (std::array<float, 6>{-4, 4, -3, 3, 0.5f, 100}));
    int w = 0, h = 0;
    SDL_GetWindowSize(g_window, &w, &h);
    EXPECT_EQ(w, 128);
    EXPECT_EQ(h, 96);

    // What was asked for: the version and profile are kept as requested, the
    // sizes are those obtained (at least the requested ones).
    const std::pair<SDL_GLattr, int> exact[] = {{SDL_GL_CONTEXT_MAJOR_VERSION, 3},
                                                {SDL_GL_CONTEXT_MINOR_VERSION, 2},
                                                {SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE},
                                                {SDL_GL_DOUBLEBUFFER, 1}};
    const std::pair<SDL_GLattr, int> at_least[] = {
        {SDL_GL_RED_SIZE, 8}, {SDL_GL_GREEN_SIZE, 8}, {SDL_GL_BLUE_SIZE, 8}, {SDL_GL_DEPTH_SIZE, 24}};
    auto attribute_value = [](SDL_GLattr attribute) {
        // No expected value is negative, so a query that leaves -1 behind cannot pass by accident.
        int value = -1;
        EXPECT_EQ(SDL_GL_GetAttribute(attribute, &value), 0);
        return value;
    };
    for (auto [attribute, expected] : exact)
        EXPECT_EQ(attribute_value(attribute), expected) << "attribute " << attribute;
    for (auto [attribute, expected] : at_least)
        EXPECT_GE(attribute_value(attribute), expected) << "attribute " << attribute;
    // SDL only repeats the profile that was requested, so the context itself is asked as well.
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);

    EXPECT_TRUE(glIsVertexArray(engine_vertex_array));
    // Bound while the buffers are made; the text start-up that follows
    // leaves no vertex array bound.
    GLint bound_vertex_array = -1;
    // The variable starts at -1, so the check for 0 passes only if the query really wrote a value.
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound_vertex_array);
    EXPECT_EQ(bound_vertex_array, 0);
    // A generated buffer name becomes a buffer object only when it is first bound, so the test
    // asks for a non-zero name and not for glIsBuffer.
    for (uint32_t buffer : engine_buffers)
        EXPECT_NE(buffer, 0u);

    for (uint32_t program : engine_program)
        EXPECT_TRUE(glIsProgram(program)) << program;
    GLint current = 0;
    // Start-up leaves the plain program, engine_program[0], in use; the later ones are only built.
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(GLuint(current), engine_program[0]);
    EXPECT_TRUE(glIsShader(plain_vertex_shader));
    EXPECT_TRUE(glIsShader(plain_fragment_shader));

    // Asserted, because the next line reads through the pointer.
    ASSERT_NE(materials[33], nullptr);
    EXPECT_STREQ(materials[33]->name, "yellow rubber");

    float clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ((std::array<float, 4>{clear[0], clear[1], clear[2], clear[3]}), (std::array<float, 4>{0, 0, 0, 1}));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    // OpenGL keeps an error until it is read, so this covers the whole start-up as well as the
    // queries above.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    // IMG_Init(0) loads nothing and returns the formats that are already set up, so it works as a
    // plain query.
    EXPECT_TRUE(IMG_Init(0) & IMG_INIT_JPG);
    EXPECT_GT(TTF_WasInit(), 0);
    cleanup_engine();
}

TEST(EngineStartup, SecondStartReturnsZeroAndChangesNothing)
{
    use_headless_defaults();
    ASSERT_EQ(start_with_window(), 1);
    SDL_Window *window = g_window;
    uint32_t program = engine_program[0];
    // Starts at 1 so that the 0 expected below must come from the call.
    uint8_t again = 1;
    std::string out = capture_stdout([&] {
        // Every argument differs from the first start, such as 64 against 128 or 6 against 100, so
        // a value stored by the refused call would show in the checks below. The shorter entry
        // point is refused in the same way, and both stay silent.
        again = init_engine_with_sdl_window(64, 64, "again", 1, 2, 3, 4, 5, 6);
        EXPECT_EQ(init_engine(), 0);
    });
    EXPECT_EQ(again, 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(g_window, window);
    EXPECT_EQ(engine_program[0], program);
    EXPECT_EQ(screen_width, 128);
    EXPECT_EQ(screen_left, -4);
    EXPECT_EQ(screen_far, 100);
    cleanup_engine();
}

TEST(EngineShutdown, ReleasesEverythingAndStopsSdl)
{
    use_headless_defaults();
    ASSERT_EQ(start_with_window(), 1);
    cleanup_engine();
    EXPECT_EQ(g_window, nullptr);
    EXPECT_EQ(g_context, nullptr);
    // With 0 as its argument SDL_WasInit returns the mask of all running subsystems, so 0 means
    // that none is left.
    EXPECT_EQ(SDL_WasInit(0), 0u);
    EXPECT_EQ(TTF_WasInit(), 0);
    // Every slot of the table has to be null again, not just the one that the start-up test looks
    // at.
    for (MaterialParameters *m : materials)
        EXPECT_EQ(m, nullptr);
    // The deleted names are forgotten.
    for (uint32_t program : engine_program)
        EXPECT_EQ(program, 0u);
    EXPECT_EQ(texture_vertex_shader, 0u);
    EXPECT_EQ(texture_fragment_shader, 0u);
    EXPECT_EQ(engine_vertex_array, 0u);
    EXPECT_EQ(plain_vertex_shader, 0u);
    EXPECT_EQ(plain_fragment_shader, 0u);
    for (uint32_t buffer : engine_buffers)
        EXPECT_EQ(buffer, 0u);
}

TEST(EngineShutdown, StartAfterCleanupReturnsZero)
{
    use_headless_defaults();
    ASSERT_EQ(start_with_window(), 1);
    cleanup_engine();
    // Clean-up does not give the one start back. The refusal comes before SDL is touched: nothing
    // is printed, no window appears and no subsystem runs afterwards.
    std::string out = capture_stdout([] { EXPECT_EQ(start_with_window("later"), 0); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(g_window, nullptr);
    EXPECT_EQ(SDL_WasInit(0), 0u);
}

TEST(EngineStartup, RefusedWindowStopsStartUpWithTheRequestedSizeKept)
{
    use_headless_defaults();
    uint8_t started = 1;
    // SDL itself turns down a window of this size, and its own error text follows the engine's
    // prefix in the output.
    std::string out =
        capture_stdout([&] { started = init_engine_with_sdl_window(20000, 20000, "huge", 1, 2, 3, 4, 5, 6); });
    EXPECT_EQ(started, 0);
    EXPECT_EQ(out, "Błąd podczas tworzenia okna: Window is too large.\n");
    EXPECT_EQ(g_window, nullptr);
    // Size and bounds are stored before the window is tried and are not rolled back when that
    // fails.
    EXPECT_EQ(screen_width, 20000);
    EXPECT_EQ(screen_height, 20000);
    EXPECT_EQ(screen_left, 1);
    EXPECT_EQ(screen_far, 6);

    // Nothing OpenGL was made, so nothing OpenGL is released; SDL stops.
    cleanup_engine();
    EXPECT_EQ(SDL_WasInit(0), 0u);
    for (uint32_t buffer : engine_buffers)
        EXPECT_EQ(buffer, 0u);

    // Only a successful start-up counts as the process's one start.
    EXPECT_EQ(start_with_window(), 1);
    // The new start replaces the 20000 that the refused one left behind.
    EXPECT_EQ(screen_width, 128);
    cleanup_engine();
}

TEST(EngineStartup, SdlThatCannotStartIsReported)
{
    // The final 1 makes setenv replace a value that is already there, so SDL is bound to look for
    // a driver that does not exist.
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    uint8_t started = 1;
    std::string out = capture_stdout([&] { started = start_with_window(); });
    EXPECT_EQ(started, 0);
    // The expected line is built from SDL's current error, so the test does not depend on SDL's
    // wording. It does need the message to be still in place after the failed start.
    EXPECT_EQ(out, std::string("Błąd podczas inicjalizacji silnika SDL2: ") + SDL_GetError() + "\n");
    EXPECT_EQ(g_window, nullptr);
    EXPECT_EQ(SDL_WasInit(0), 0u);
    // Clean-up has to cope with a start that got no further than SDL's own initialisation.
    cleanup_engine();
}

TEST(EngineStartup, WithoutAnyContextGlewFails)
{
    use_headless_defaults();
    uint8_t started = 1;
    std::string out;
    // The two captures are nested around a single call, so each stream is checked on its own: the
    // GLEW failure goes to standard error, while standard output stays empty.
    std::string err = capture_stderr([&] { out = capture_stdout([&] { started = init_engine(); }); });
    EXPECT_EQ(started, 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "glewInit failed: Missing GL version\n");
    // GLEW is set up before any OpenGL object or material is made, so a failure there leaves both
    // at their empty values.
    EXPECT_EQ(engine_vertex_array, 0u);
    EXPECT_EQ(materials[0], nullptr);
    cleanup_engine();
    EXPECT_EQ(SDL_WasInit(0), 0u);
}

// The host made its own window and context, without SDL.
class EngineOnHostContext : public ::testing::Test {
protected:
    void SetUp() override
    {
        use_headless_defaults();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test here runs
        // without a context.
        ASSERT_TRUE(host_.ok()) << "no GLX context";
    }
    // Built with the fixture, before SetUp, and destroyed after the test body. The context is
    // therefore still there when a test calls cleanup_engine and then queries OpenGL.
    HostGlxContext host_;
};

TEST_F(EngineOnHostContext, InitEngineAdoptsTheCurrentContext)
{
    // Set before the start to values that the engine would have to overwrite, so that the checks
    // below can tell whether it did.
    screen_left = -7;
    screen_top = 7;
    uint8_t started = 0;
    EXPECT_EQ(capture_stdout([&] { started = init_engine(); }), "");
    ASSERT_EQ(started, 1);
    EXPECT_EQ(g_window, nullptr);
    EXPECT_EQ(g_context, nullptr);
    EXPECT_EQ(screen_width, 0);
    EXPECT_EQ(screen_height, 0);
    EXPECT_EQ(screen_left, -7) << "init_engine leaves the bounds alone";
    EXPECT_EQ(screen_top, 7);
    EXPECT_TRUE(glIsProgram(engine_program[0]));
    EXPECT_TRUE(glIsVertexArray(engine_vertex_array));
    EXPECT_EQ(init_engine(), 0);

    // Copied first, because cleanup_engine sets the engine's own variables to 0.
    const uint32_t program = engine_program[0], vertex_array = engine_vertex_array;
    cleanup_engine();
    // The host's context lives on; the engine's objects in it are gone (the
    // plain program is still current, so it is only marked for deletion).
    GLint deleted = GL_FALSE;
    glGetProgramiv(program, GL_DELETE_STATUS, &deleted);
    EXPECT_EQ(deleted, GL_TRUE);
    EXPECT_FALSE(glIsVertexArray(vertex_array));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(EngineOnHostContext, NullCaptionStoresBoundsAndMakesNoWindow)
{
    // With a null caption the call succeeds without a window: the six bounds are stored, but the
    // requested 640 by 480 is dropped and the screen size stays 0.
    ASSERT_EQ(init_engine_with_sdl_window(640, 480, nullptr, 1, 2, 3, 4, 5, 6), 1);
    EXPECT_EQ(g_window, nullptr);
    EXPECT_EQ(screen_width, 0);
    EXPECT_EQ(screen_height, 0);
    EXPECT_EQ((std::array<float, 6>{screen_left, screen_right, screen_bottom, screen_top, screen_near, screen_far}),
              (std::array<float, 6>{1, 2, 3, 4, 5, 6}));
    cleanup_engine();
}

TEST_F(EngineOnHostContext, ErrorsQueuedBeforeStartUpAreReportedAndStartUpGoesOn)
{
    // No capability has this number, so OpenGL queues GL_INVALID_ENUM, which start-up finds and
    // prints before it carries on.
    glEnable(0xDEAD);
    uint8_t started = 0;
    EXPECT_EQ(capture_stdout([&] { started = init_engine(); }), "GL_INVALID_ENUM [1280]: invalid enumerant\n");
    EXPECT_EQ(started, 1);
    cleanup_engine();
}

TEST_F(EngineOnHostContext, AnotherQueuedErrorIsReportedOnceAndEndsTheDrain)
{
    // A negative width or height queues GL_INVALID_VALUE, a different code from the one in the
    // test above.
    glViewport(0, 0, -1, -1);
    uint8_t started = 0;
    EXPECT_EQ(capture_stdout([&] { started = init_engine(); }), "GL_INVALID_VALUE [1281]: invalid value\n");
    EXPECT_EQ(started, 1);
    cleanup_engine();
}

// The built-in sources are pointer variables, so a test can swap in a source
// that fails to show how start-up reports it and shut-down cleans up.
class SwappedSource {
public:
    // The pointer is taken by reference, so the assignment changes the engine's own variable. The
    // initialisers run before the body, so saved_ holds the old source by then. The replacement
    // text is not copied and must last as long as the swap.
    SwappedSource(const char *&source, const char *replacement) : source_(source), saved_(source)
    {
        source = replacement;
    }
    // Restoring in the destructor puts the built-in source back however the block is left.
    ~SwappedSource() { source_ = saved_; }

private:
    const char *&source_;
    const char *saved_;
};

TEST_F(EngineOnHostContext, PlainShaderThatDoesNotCompileFailsStartUp)
{
    const char *broken = "#version 330\nvoid main() { nonsense; }\n";
    uint8_t started = 1;
    std::string out;
    {
        // The swap lasts only for this block, so the built-in source is back before the checks and
        // the clean-up.
        SwappedSource swap(plain_vertex_shader_glsl, broken);
        out = capture_stdout([&] { started = init_engine(); });
    }
    EXPECT_EQ(started, 0);
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test. What follows the bracket is the driver's log, which differs between systems.
    EXPECT_EQ(out.rfind(std::string("Niepoprawna kompilacja shadera: ") + broken + " [", 0), 0u) << out;
    // A shader that fails to compile leaves no name behind, and the program is not created at all.
    EXPECT_EQ(plain_vertex_shader, 0u);
    EXPECT_EQ(engine_program[0], 0u);
    cleanup_engine();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(EngineOnHostContext, PlainProgramThatDoesNotLinkIsKeptUntilShutdown)
{
    uint8_t started = 1;
    std::string out;
    {
        // This source compiles, but it has no main, so the fault shows only when the program is
        // linked.
        SwappedSource swap(plain_fragment_shader_glsl, "#version 330\nout vec4 c;\nvoid paint() { c = vec4(1.0); }\n");
        out = capture_stdout([&] { started = init_engine(); });
    }
    EXPECT_EQ(started, 0);
    EXPECT_EQ(out.rfind("Niepoprawna konsolidacja programu\n", 0), 0u) << out;
    // The names are copied because the clean-up below zeroes them, and the objects are looked up
    // again afterwards.
    const uint32_t program = engine_program[0], vertex = plain_vertex_shader, fragment = plain_fragment_shader;
    ASSERT_TRUE(glIsProgram(program));
    GLint attached = 0;
    glGetProgramiv(program, GL_ATTACHED_SHADERS, &attached);
    EXPECT_EQ(attached, 2);

    cleanup_engine();
    // A program that did not link was never put in use, so it goes at once and lets go of its
    // shaders. In the adoption test the program is still current and is only marked.
    EXPECT_FALSE(glIsProgram(program));
    EXPECT_FALSE(glIsShader(vertex));
    EXPECT_FALSE(glIsShader(fragment));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // A start-up that failed does not count as the process's one start.
    EXPECT_EQ(init_engine(), 1);
    cleanup_engine();
}

TEST_F(EngineOnHostContext, PlainProgramThatDoesNotValidateLeavesNothingToRelease)
{
    // Two active samplers of different types on texture unit 0.
    const char *conflicting = "#version 330\nuniform sampler2D a;\nuniform samplerCube b;\nout vec4 c;\n"
                              "void main() { c = texture(a, vec2(0.5)) + texture(b, vec3(1.0)); }\n";
    // A sampler uniform that is never set reads unit 0, so both land there. The source compiles
    // and links, and the clash comes up only in validation.
    uint8_t started = 1;
    std::string out;
    {
        SwappedSource swap(plain_fragment_shader_glsl, conflicting);
        out = capture_stdout([&] { started = init_engine(); });
    }
    EXPECT_EQ(started, 0);
    EXPECT_EQ(out.rfind("Niepoprawna walidacja programu\n", 0), 0u) << out;
    // The failed start has already deleted the program but leaves its number here, so a non-zero
    // name does not prove a live program.
    EXPECT_NE(engine_program[0], 0u);
    EXPECT_FALSE(glIsProgram(engine_program[0]));
    cleanup_engine();
    // Deleting a program name that OpenGL does not know queues GL_INVALID_VALUE, so an empty queue
    // shows that the clean-up passed over the old number.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(EngineOnHostContext, BuffersAreDeletedOnlyAsAFullSet)
{
    ASSERT_EQ(init_engine(), 1);
    const std::array<uint32_t, 4> buffers{engine_buffers[0], engine_buffers[1], engine_buffers[2], engine_buffers[3]};
    for (uint32_t buffer : buffers)
        glBindBuffer(GL_ARRAY_BUFFER, buffer); // a name exists as a buffer once bound
    // One zero makes the set incomplete, and clean-up then leaves all four buffers alone,
    // including the three whose names it still has.
    engine_buffers[2] = 0;
    cleanup_engine();
    for (uint32_t buffer : buffers)
        EXPECT_TRUE(glIsBuffer(buffer)) << buffer;
    // The test deletes the buffers itself, from its own copy of the names.
    glDeleteBuffers(4, buffers.data());
}

TEST(EngineShutdown, SecondCleanupAfterTheContextIsGoneTouchesNoOpenGlObject)
{
    use_headless_defaults();
    ASSERT_EQ(start_with_window(), 1);
    const uint32_t old_program = engine_program[0], old_vertex_array = engine_vertex_array;
    const uint32_t old_shaders[] = {plain_vertex_shader, plain_fragment_shader};
    const uint32_t old_buffer = engine_buffers[0];
    cleanup_engine();

    // A new context numbers its objects from the start again, so the names
    // that the engine held now belong to this host's objects.
    HostGlxContext host;
    // Made only after the first clean-up, which has ended the engine's own context.
    ASSERT_TRUE(host.ok());
    std::vector<GLuint> programs, shaders;
    GLuint vertex_array = 0, buffers[4] = {};
    glGenVertexArrays(1, &vertex_array);
    glBindVertexArray(vertex_array);
    glGenBuffers(4, buffers);
    for (GLuint buffer : buffers)
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const uint32_t highest_old_name = std::max({old_program, old_shaders[0], old_shaders[1]});
    // Shaders and programs share one range of names, so a pair is made per round until the names
    // reach the engine's highest. If that was 6 and names count up from 1, the pairs 1-2, 3-4 and
    // 5-6 do it. The empty test comes first because back() needs an element.
    while (programs.empty() || std::max(programs.back(), shaders.back()) < highest_old_name) {
        shaders.push_back(glCreateShader(GL_VERTEX_SHADER));
        programs.push_back(glCreateProgram());
    }
    // These asserts check the set-up, not the engine: unless the new objects carry the old
    // numbers, the clean-up below would prove nothing.
    ASSERT_EQ(vertex_array, old_vertex_array);
    ASSERT_EQ(buffers[0], old_buffer);
    // The old number may now belong to either kind, as the loop does not repeat the engine's order
    // of creation.
    ASSERT_TRUE(glIsProgram(old_program) || glIsShader(old_program));
    for (uint32_t shader : old_shaders)
        ASSERT_TRUE(glIsProgram(shader) || glIsShader(shader));

    // The first clean-up zeroed the stored names, so this one has nothing to delete and the host's
    // objects survive.
    cleanup_engine();
    EXPECT_TRUE(glIsVertexArray(vertex_array));
    for (GLuint buffer : buffers)
        EXPECT_TRUE(glIsBuffer(buffer));
    for (GLuint program : programs)
        EXPECT_TRUE(glIsProgram(program));
    for (GLuint shader : shaders)
        EXPECT_TRUE(glIsShader(shader));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Gives the shared fixture a suite name of its own here.
class EngineFixture : public EngineTest {};

TEST_F(EngineFixture, PlainProgramPaintsRedThroughTheSharedVertexArray)
{
    // Four corners in clip space, x, y, z each: bottom left, bottom right, top left, top right. As
    // a strip they form two triangles that cover the whole viewport without any matrix.
    const float strip[] = {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0};
    glUseProgram(engine_program[0]);
    glBindVertexArray(engine_vertex_array);
    glBindBuffer(GL_ARRAY_BUFFER, engine_buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof strip, strip, GL_STATIC_DRAW);
    // The vertex array records this layout together with the buffer bound at the time, so both are
    // bound first. Stride 0 means tightly packed, and the null pointer is offset 0 in the buffer.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(0);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glFinish();
    // Two opposite corners show that the strip reaches the whole picture.
    EXPECT_EQ(read_pixel(0, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(read_pixel(kWidth - 1, kHeight - 1), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(screen_right, float(kWidth));
    // The first element of an orthographic matrix is 2 / (right - left), which is 2 / kWidth when
    // left is 0.
    EXPECT_EQ(projection_matrix[0], 2.0f / kWidth);
}

} // namespace
