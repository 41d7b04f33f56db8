/*
 * Runs a program through the shell with its output sent to files, and judges screenshots by
 * colour. A Screenshot holds an image converted to RGBA, whatever its format on disk.
 * expect_region counts the pixels in a rectangle that pass a colour test and compares their share
 * of the area with the region's limits.
 */
#include "program_run.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdlib>
#include <sys/wait.h>

namespace glint_test {

static std::string quoted(const std::string &text)
{
    // Nothing is special inside single quotes except the quote itself, which is closed, escaped
    // and reopened: it's becomes 'it'\''s'.
    std::string result = "'";
    for (char c : text)
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

ProgramRun run_program(const std::string &program, const std::vector<std::string> &arguments,
                       const std::string &directory)
{
    const std::string out = directory + "/.program_stdout", err = directory + "/.program_stderr";
    // Leak detection is off so that leaks in a sanitizer build do not change the exit status or
    // add to standard error. If cd fails, the program does not run.
    std::string command = "cd " + quoted(directory) + " && ASAN_OPTIONS=detect_leaks=0 " + quoted(program);
    for (const std::string &argument : arguments)
        command += " " + quoted(argument);
    command += " >" + quoted(out) + " 2>" + quoted(err);
    const int status = std::system(command.c_str());
    // For a signal death exit_status keeps its initial value. A program the shell cannot find
    // still counts as a normal exit, with 127.
    ProgramRun run;
    // The shell reports a child killed by a signal as 128 + the signal.
    if (WIFEXITED(status) && WEXITSTATUS(status) < 128)
        run.exit_status = WEXITSTATUS(status);
    run.out = read_whole_file(out);
    run.err = read_whole_file(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    return run;
}

Screenshot::Screenshot(const std::string &path)
{
    SDL_Surface *loaded = IMG_Load(path.c_str());
    if (!loaded)
        return;
    SDL_Surface *rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba)
        return;
    width_ = rgba->w;
    height_ = rgba->h;
    pixels_.resize(size_t(width_) * size_t(height_));
    for (int y = 0; y < height_; ++y) {
        // Steps by pitch, as SDL may pad rows beyond width * 4 bytes.
        const auto *row = static_cast<const uint8_t *>(rgba->pixels) + size_t(y) * size_t(rgba->pitch);
        for (int x = 0; x < width_; ++x)
            pixels_[size_t(y) * size_t(width_) + size_t(x)] = {row[4 * x], row[4 * x + 1], row[4 * x + 2],
                                                               row[4 * x + 3]};
    }
    SDL_FreeSurface(rgba);
}

Rgba Screenshot::at(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return {};
    return pixels_[size_t(y) * size_t(width_) + size_t(x)];
}

int Screenshot::count(int x0, int y0, int x1, int y1, const std::function<bool(Rgba)> &test) const
{
    int matching = 0;
    // x1 and y1 are exclusive. Positions outside the image are skipped before `test` runs, so the
    // zero pixel at() returns for them can never match.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            matching += x < width_ && y < height_ && x >= 0 && y >= 0 && test(at(x, y));
    return matching;
}

static bool dominates(int channel, int other1, int other2)
{
    // Both other channels must be under half of this one: with 100, a 49 passes (98 < 100) and a
    // 50 does not.
    return channel >= 100 && other1 * 2 < channel && other2 * 2 < channel;
}

bool mostly_red(Rgba c) { return dominates(c.r, c.g, c.b); }
bool mostly_green(Rgba c) { return dominates(c.g, c.r, c.b); }
bool mostly_blue(Rgba c) { return dominates(c.b, c.r, c.g); }

// Works on a copy, so one rectangle can be reused with several tests and limits.
Region with(Region region, bool (*test)(Rgba), double at_least, double at_most)
{
    region.test = test;
    region.at_least = at_least;
    region.at_most = at_most;
    return region;
}

void expect_region(const Screenshot &shot, const Region &r)
{
    // The full rectangle is the divisor, so parts off the image lower the share: half outside
    // gives at most 0.5. An empty rectangle gives 0 / 0, a NaN that fails both comparisons and so
    // the test.
    const double area = double(r.x1 - r.x0) * double(r.y1 - r.y0);
    const double share = shot.count(r.x0, r.y0, r.x1, r.y1, r.test) / area;
    EXPECT_TRUE(share >= r.at_least && share <= r.at_most)
        << "region (" << r.x0 << ", " << r.y0 << ") to (" << r.x1 << ", " << r.y1 << "): share " << share << ", wanted "
        << r.at_least << " to " << r.at_most << "; centre pixel " << shot.at((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
}

} // namespace glint_test
