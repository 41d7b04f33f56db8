// Test support: an OpenGL context that the test makes itself through GLX on
// its own X connection, the way a host with its own windowing code would.
// SDL knows nothing about it, so it survives SDL_Quit: a test can check what
// a library call did (or did not do) to OpenGL objects after SDL shut down.
#pragma once

#include <memory>

namespace glint_test {

class HostGlxContext {
public:
    // A 3.2 core context on a small unmapped window, made current. On failure
    // ok() is false and a test should fail or skip.
    HostGlxContext();
    ~HostGlxContext();
    HostGlxContext(const HostGlxContext &) = delete;
    HostGlxContext &operator=(const HostGlxContext &) = delete;

    bool ok() const { return current_; }

private:
    struct Handles;
    std::unique_ptr<Handles> handles_;
    bool current_ = false;
};

} // namespace glint_test
