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

// Colour tests for screenshots: the channel that clearly dominates, and
// nearness to a colour within `tolerance` per channel.
bool mostly_red(Rgba c);
bool mostly_green(Rgba c);
bool mostly_blue(Rgba c);
bool near_colour(Rgba c, Rgba expected, int tolerance);

} // namespace glint_test
