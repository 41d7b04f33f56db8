// Test support: programs of the project (the viewer, the examples) run as
// child processes, and the PNG screenshots they write, read back for checks
// of what is drawn where.
#pragma once

#include "gl_test.h"

#include <functional>
#include <string>
#include <vector>

namespace glint_test {

struct ProgramRun {
    int exit_status = -1; // -1 when the program did not exit normally (a crash)
    std::string out, err;
};

// Runs `program` with `arguments` in `directory`, standard output and error
// captured apart. Leak checking is off in the child (a sanitizer build's
// drivers keep memory to the end), everything else as in this process.
ProgramRun run_program(const std::string &program, const std::vector<std::string> &arguments,
                       const std::string &directory);

// A screenshot read with SDL2_image, pixel (x, y) counted from the top left.
class Screenshot {
public:
    explicit Screenshot(const std::string &path);
    bool loaded() const { return width_ > 0; }
    int width() const { return width_; }
    int height() const { return height_; }
    Rgba at(int x, int y) const;
    // How many pixels of the rectangle [x0, x1) x [y0, y1) satisfy `test`.
    int count(int x0, int y0, int x1, int y1, const std::function<bool(Rgba)> &test) const;

private:
    int width_ = 0, height_ = 0;
    std::vector<Rgba> pixels_;
};

// Colour tests for screenshots: the channel that clearly dominates (nearness
// to a colour is near_colour of gl_test.h).
bool mostly_red(Rgba c);
bool mostly_green(Rgba c);
bool mostly_blue(Rgba c);

// A rectangle [x0, x1) x [y0, y1) of a screenshot and the share of its
// pixels that must pass `test`.
struct Region {
    int x0, y0, x1, y1;
    bool (*test)(Rgba) = nullptr;
    double at_least = 0.9;
    double at_most = 1.0;
};
Region with(Region region, bool (*test)(Rgba), double at_least = 0.9, double at_most = 1.0);
// Adds a test failure unless the region's share is within its bounds.
void expect_region(const Screenshot &shot, const Region &region);

} // namespace glint_test
