/*
 * Starts the engine at most once per process and gives each test a pixel-aligned projection,
 * viewport and cleared frame. SetUpTestSuite records the outcome in the shared started_ flag,
 * which SetUp checks before it touches any OpenGL state.
 */
#include "engine_test.h"

#include "engine.h"

#include <cstdlib>

namespace glint_test {

bool EngineTest::started_ = false;

void EngineTest::SetUpTestSuite()
{
    // Set before the start is tried, so a failed start is not repeated by a later suite; its tests
    // then fail in SetUp because started_ stays false.
    static bool attempted = false;
    if (attempted)
        return;
    attempted = true;
    use_headless_defaults();
    started_ = init_engine_with_sdl_window(kWidth, kHeight, "glint engine test", 0.0f, float(kWidth), 0.0f,
                                           float(kHeight), -1.0f, 1.0f) == 1;
    if (started_)
        atexit(cleanup_engine);
}

// Each axis maps to clip space as 2 * v / 128 - 1, so x = 0 gives -1, 64 gives 0 and 128 gives 1.
static void set_pixel_projection()
{
    // Row-major orthographic projection of [0, 128] x [0, 128] x [-1, 1].
    const float ortho[16] = {
        2.0f / EngineTest::kWidth,
        0,
        0,
        -1, //
        0,
        2.0f / EngineTest::kHeight,
        0,
        -1, //
        0,
        0,
        -1,
        0, //
        0,
        0,
        0,
        1,
    };
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) {
        projection_matrix[i] = ortho[i];
        modelview_matrix[i] = identity[i];
    }
}

void EngineTest::SetUp()
{
    ASSERT_TRUE(started_) << "the engine did not start";
    set_pixel_projection();
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

} // namespace glint_test
