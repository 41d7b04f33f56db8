// Every example runs headless and writes its screenshot; each screenshot
// shows the example's content in known places (pixel (0, 0) at the top
// left; windows of 640x400 pixels but for hello_text's 640x200).
#include "program_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace glint_test;
using ::testing::HasSubstr;

namespace {

#ifdef GLINT_EXAMPLES_DIR
// The build supplies the directory. Without it the pointer is null, and the tests below skip
// themselves instead of failing.
constexpr const char *kExamples = GLINT_EXAMPLES_DIR;
#else
constexpr const char *kExamples = nullptr;
#endif

// Colours of examples/assets: the checker's two, the star, the atlas cells.
bool orange(Rgba c) { return near_colour(c, {240, 140, 40, 255}, 30); }
bool teal(Rgba c) { return near_colour(c, {30, 160, 170, 255}, 30); }
// For places where either square of the checker may lie under a pixel.
bool checker(Rgba c) { return orange(c) || teal(c); }
bool star_yellow(Rgba c) { return near_colour(c, {250, 210, 40, 255}, 20); }
bool black(Rgba c) { return near_colour(c, {0, 0, 0, 255}, 8); }
bool cell_red(Rgba c) { return near_colour(c, {230, 40, 40, 255}, 30); }
bool cell_green(Rgba c) { return near_colour(c, {40, 200, 60, 255}, 30); }
bool cell_blue(Rgba c) { return near_colour(c, {50, 90, 230, 255}, 30); }
bool cell_yellow(Rgba c) { return near_colour(c, {240, 220, 40, 255}, 30); }
bool cell_white(Rgba c) { return near_colour(c, {240, 240, 240, 255}, 20); }
bool sky(Rgba c) { return near_colour(c, {115, 153, 217, 255}, 6); }
// Only a lower limit, so the dim pixels at the smoothed edges of letters do not count as white.
bool white(Rgba c) { return c.r > 200 && c.g > 200 && c.b > 200; }
bool grass(Rgba c) { return near_colour(c, {150, 210, 90, 255}, 10); }
// Two shades, because the tiles are drawn in more than one tone; a pixel of either counts.
bool earth(Rgba c) { return near_colour(c, {175, 92, 70, 255}, 10) || near_colour(c, {130, 62, 58, 255}, 10); }
bool stone(Rgba c)
{
    return near_colour(c, {205, 178, 130, 255}, 10) || near_colour(c, {240, 222, 180, 255}, 10) ||
           near_colour(c, {140, 110, 85, 255}, 10) || near_colour(c, {70, 50, 55, 255}, 10);
}
bool hull(Rgba c) { return near_colour(c, {60, 200, 190, 255}, 30); }
bool level_sky(Rgba c) { return near_colour(c, {140, 191, 242, 255}, 6); }
// Compares channels instead of naming a colour, since blended particles vary in brightness. A
// pixel of 120, 60, 50 passes, as 120 is above 60 and above 90; 50, 0, 0 is too dark.
bool warm(Rgba c) { return c.r > 60 && c.r > c.b + 40; }
bool cool(Rgba c) { return c.b > 60 && c.b > c.r + 40; }
bool night(Rgba c) { return c.r < 20 && c.g < 20 && c.b < 30; }
bool roof(Rgba c) { return mostly_red(c); }
bool lawn(Rgba c) { return mostly_green(c); }
// Light changes how bright a wall is, so only the lead of red over blue is tested. This and the
// teal test cannot both hold for one pixel.
bool wall_orange(Rgba c) { return c.r > c.b + 40; }
bool wall_teal(Rgba c) { return c.b > c.r + 40 && c.g > c.r + 40; }
bool lit_grey(Rgba c) { return near_colour(c, {204, 204, 204, 255}, 30); }
// Red and green must lie close together: 150, 140, 120 passes, while a strong red such as 200, 60,
// 50 fails with a gap of 140.
bool tower_stone(Rgba c) { return c.r > 90 && c.r >= c.b && std::abs(int(c.r) - int(c.g)) < 30; }
bool model_sky(Rgba c) { return near_colour(c, {153, 191, 230, 255}, 6); }
bool dark_background(Rgba c) { return near_colour(c, {26, 26, 31, 255}, 4); }
// Half a star over a teal square gives about 140, 185, 105, and over an orange one 245, 175, 40.
// Neither is close enough to the pure colours, so this tells blending from plain drawing.
bool blend_of_star_and_checker(Rgba c) { return !star_yellow(c) && !checker(c) && c.r > 100; }

struct ExampleCase {
    const char *name;
    int height; // all are 640 pixels wide
    // Passed to the program ahead of the screenshot option.
    std::vector<std::string> options;
    // Looked up as a substring, so it may stop in the middle of a line or span two, as in the
    // weld_and_sort case.
    const char *prints; // a line of its standard output, or null
    std::vector<Region> regions;
};

// GoogleTest finds this by the argument's namespace and prints a case by its name, not as raw
// bytes.
std::ostream &operator<<(std::ostream &os, const ExampleCase &c) { return os << c.name; }

const std::vector<ExampleCase> &example_cases()
{
    // Built on the first call, so it is ready whenever the instantiation below asks. A region is
    // left, top, right, bottom in pixels, a colour test, then the least and the greatest share of
    // pixels that pass. Orange and teal at 0.4 to 0.6 each thus demand an even checker. In
    // matrix_stack the planets' boxes are centred 80, 125 and 170 pixels from the sun at (320,
    // 210), in directions 120 degrees apart.
    static const std::vector<ExampleCase> cases = {
        {"hello_text",
         200,
         {},
         "hello_text: done",
         // One line of white text on black, from x 20 and about 80 pixels down.
         {with({10, 98, 250, 118}, white, 0.05, 0.5), with({10, 0, 630, 90}, black, 1.0),
          with({10, 125, 630, 200}, black, 1.0)}},
        {"textures",
         400,
         {},
         "atlas: 4 x 2 cells of 32 x 32 pixels",
         {with({40, 50, 180, 190}, orange, 0.4, 0.6), with({40, 50, 180, 190}, teal, 0.4, 0.6),
          with({220, 50, 360, 190}, checker, 0.95), // repeated
          with({400, 120, 440, 160}, cell_red),     // the whole atlas: its bottom row of cells on the left
          with({40, 276, 84, 320}, cell_red), with({114, 276, 158, 320}, cell_green),
          with({188, 276, 232, 320}, cell_blue), with({262, 276, 306, 320}, cell_yellow)}},
        {"alpha_keying",
         400,
         {},
         nullptr,
         {with({42, 82, 60, 100}, black),          // plain: the star's black corner
          with({247, 82, 265, 100}, checker),      // keyed: the backdrop shows
          with({105, 145, 125, 165}, star_yellow), // both stars' middles
          with({310, 145, 330, 165}, star_yellow),
          with({515, 145, 535, 165}, blend_of_star_and_checker), // keyed and half transparent
          with({90, 305, 130, 345}, checker)}},                  // the indexed hexagon
        {"model",
         400,
         {},
         "house.obj: 34 vertices, 3 surfaces, 3 materials",
         {with({260, 95, 320, 125}, roof), with({60, 300, 200, 340}, lawn), // lit from the upper left
          with({300, 200, 420, 280}, wall_orange, 0.25, 0.75), with({300, 200, 420, 280}, wall_teal, 0.25, 0.75),
          with({500, 20, 620, 80}, model_sky)}},
        {"gltf_model",
         400,
         {},
         "tower.gltf: 60 vertices, 2 surfaces, 2 materials",
         {with({270, 60, 330, 85}, roof), with({290, 230, 380, 330}, tower_stone),
          with({500, 20, 620, 80}, model_sky)}},
        {"weld_and_sort",
         400,
         {},
         "vertices: 1584 -> 266\nmisses per triangle: 3.000 -> 0.9",
         {with({300, 180, 340, 220}, lit_grey), with({560, 300, 640, 400}, dark_background)}},
        {"matrix_stack",
         400,
         {},
         nullptr,
         {with({300, 190, 340, 230}, cell_yellow), // the sun
          with({394, 204, 406, 216}, cell_red),    // planets a third of a turn apart
          with({251, 96, 263, 108}, cell_green), with({229, 351, 241, 363}, cell_blue)}},
        {"camera",
         400,
         {},
         nullptr,
         {with({205, 70, 250, 95}, sky), with({0, 350, 640, 400}, orange, 0.3, 0.7),
          with({0, 350, 640, 400}, teal, 0.3, 0.7), with({280, 120, 360, 280}, cell_blue)}},
        {"sprites_and_level",
         400,
         {},
         "level: 40 x 13 tiles, 1280 x 416 units",
         {with({0, 353, 640, 359}, grass), with({0, 366, 640, 400}, earth), // the ground rows
          with({192, 258, 316, 286}, stone),                                // a floating platform
          with({212, 322, 220, 330}, hull),                                 // the walker, standing on the grass
          with({500, 50, 600, 100}, level_sky)}},
        {"particles",
         400,
         {},
         nullptr,
         {with({165, 280, 195, 330}, warm, 0.5), with({445, 280, 475, 330}, cool, 0.5), // the two fountains
          with({560, 340, 640, 400}, night, 0.95)}},
        {"picking", 400, {}, "picked triangle 15", {with({316, 196, 324, 204}, cell_white, 1.0)}},
    };
    return cases;
}

class ExampleTest : public ::testing::TestWithParam<ExampleCase> {
protected:
    void SetUp() override
    {
        // Skipping in SetUp also keeps the test body from running, so the null pointer is never
        // made into a string.
        if (!kExamples)
            GTEST_SKIP() << "the examples are not built";
    }
    // Each test gets a new fixture and so its own directory; a screenshot left by another example
    // cannot be mistaken for this one's.
    TempDir dir_;
};

TEST_P(ExampleTest, RunsHeadlessAndDrawsItsFeature)
{
    const ExampleCase &c = GetParam();
    std::vector<std::string> options = c.options;
    // The file name is relative and lands in the working directory given to run_program, where the
    // test then looks for it.
    options.insert(options.end(), {"--screenshot", "shot.png"});
    const ProgramRun run = run_program(std::string(kExamples) + "/" + c.name, options, dir_.path());
    // Fatal, because a failed run has no picture worth checking; the program's error output
    // explains the failure.
    ASSERT_EQ(run.exit_status, 0) << run.err;
    // Null means that the case expects no particular output, and HasSubstr cannot be built from
    // it.
    if (c.prints) {
        EXPECT_THAT(run.out, HasSubstr(c.prints));
    }
    const Screenshot shot(dir_.file("shot.png"));
    ASSERT_TRUE(shot.loaded());
    // The size is settled before the regions, whose coordinates only make sense for a picture of
    // these dimensions.
    ASSERT_EQ(shot.width(), 640);
    ASSERT_EQ(shot.height(), c.height);
    for (const Region &region : c.regions)
        expect_region(shot, region);
}

// Names each test after its example instead of a number. GoogleTest accepts letters, digits and
// underscores there, which a new case's name has to respect.
INSTANTIATE_TEST_SUITE_P(Examples, ExampleTest, ::testing::ValuesIn(example_cases()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ExampleHost, RefusesOptionsItDoesNotKnow)
{
    // A plain TEST has no SetUp, so the check is repeated before the path is put together.
    if (!kExamples)
        GTEST_SKIP() << "the examples are not built";
    TempDir dir;
    const ProgramRun run = run_program(std::string(kExamples) + "/textures", {"--bogus"}, dir.path());
    // An unknown option ends the program with status 2 and a usage line on standard error, before
    // a screenshot is asked for.
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_THAT(run.err, HasSubstr("usage: "));
}

} // namespace
