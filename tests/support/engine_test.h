// Test support: the engine itself, started once per test process with a
// window of its own, for pixel tests on the engine's state (its programs,
// vertex array, buffers and matrices).
#pragma once

#include "gl_test.h"

namespace glint_test {

// The engine's window is 128x128 pixels and its world bounds match it:
// left 0, right 128, bottom 0, top 128, near -1, far 1. Before every test
// projection_matrix is the orthographic projection of those bounds and
// modelview_matrix the identity, so a vertex at (x, y, 0) lands on window
// pixel (x, y); pixel (i, j) has its centre at (i + 0.5, j + 0.5). The
// viewport covers the window, and colour and depth are cleared (opaque
// black). The engine's own start-up state (depth test on, the plain program
// current) is otherwise left as start-up made it, and a test's changes carry
// over to later tests of the same process.
//
// The engine starts at most once per process: the first suite starts it and
// it is shut down when the process exits, so several suites of one binary
// share it when the binary is run directly.
class EngineTest : public ::testing::Test {
public:
    static constexpr int kWidth = 128;
    static constexpr int kHeight = 128;

protected:
    static void SetUpTestSuite();
    void SetUp() override;

    // Whether start-up succeeded in this process.
    static bool started_;
};

} // namespace glint_test
