// The demo's screenshot, written by the demo itself headless (the ctest
// fixture demo_screenshot), checked region by region: every part of the
// scene is where the demo's layout puts it, in its colours. No pixel-exact
// reference: the checks are counts and dominant colours, so they hold on any
// renderer that draws the scene.
#include "layout.h"
#include <glint/glint.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

namespace {

struct Rgb {
    int r, g, b;
};

// Window rectangle in OpenGL's convention: origin bottom-left.
struct Rect {
    int x, y, width, height;
};

class DemoScreenshot : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        SDL_Surface *loaded = IMG_Load(GLINT_DEMO_SCREENSHOT);
        ASSERT_NE(loaded, nullptr) << GLINT_DEMO_SCREENSHOT << ": " << SDL_GetError();
        image_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(image_, nullptr);
    }
    static void TearDownTestSuite()
    {
        SDL_FreeSurface(image_);
        image_ = nullptr;
    }
    void SetUp() override { ASSERT_NE(image_, nullptr); }

    // Pixel (x, y) with y counted up from the bottom row, as the demo draws.
    static Rgb at(int x, int y)
    {
        const auto *row = static_cast<const uint8_t *>(image_->pixels) + (image_->h - 1 - y) * image_->pitch;
        return {row[4 * x], row[4 * x + 1], row[4 * x + 2]};
    }
    static int count(const Rect &r, const std::function<bool(Rgb)> &predicate)
    {
        int n = 0;
        for (int y = r.y; y < r.y + r.height; y++)
            for (int x = r.x; x < r.x + r.width; x++)
                n += predicate(at(x, y));
        return n;
    }
    static Rgb mean(const Rect &r)
    {
        long sum[3] = {0, 0, 0};
        for (int y = r.y; y < r.y + r.height; y++)
            for (int x = r.x; x < r.x + r.width; x++) {
                const Rgb c = at(x, y);
                sum[0] += c.r, sum[1] += c.g, sum[2] += c.b;
            }
        const long n = long(r.width) * r.height;
        return {int(sum[0] / n), int(sum[1] / n), int(sum[2] / n)};
    }

    static SDL_Surface *image_;
};
SDL_Surface *DemoScreenshot::image_ = nullptr;

const Rect kView{0, DEMO_VIEW_Y, DEMO_WIDTH, DEMO_VIEW_HEIGHT};
const Rect kSwatchBand{0, DEMO_SWATCH_Y, DEMO_WIDTH, DEMO_SWATCH_BAND_HEIGHT};
const Rect kStrip{0, 0, DEMO_WIDTH, DEMO_STRIP_HEIGHT};
const int kOverlayBottom = DEMO_HEIGHT - (DEMO_TEXT_TOP + (DEMO_TEXT_LINES - 1) * DEMO_TEXT_LINE + 10);

bool magenta(Rgb c) { return c.r > 200 && c.g < 100 && c.b > 160; }
bool brick_red(Rgb c) { return c.r > 110 && c.r > c.g * 3 / 2 && c.r > c.b * 3 / 2 && c.b < 120; }
bool brass(Rgb c) { return c.r > 150 && c.g > 90 && c.b < 90 && c.r > c.g; }
bool sky(Rgb c) { return c.b > 120 && c.b > c.r + 15; }
bool spark(Rgb c) { return c.r > 200 && c.g > 90 && c.b < 110 && c.r > c.g; }
bool hull(Rgb c) { return c.g > 170 && c.b > 160 && c.r < 100; }
bool boots(Rgb c) { return c.r > 230 && c.g > 130 && c.g < 170 && c.b < 60; }
bool turf_or_rock(Rgb c)
{
    return (c.g > c.r + 30 && c.g > c.b + 60) || (c.r > 120 && c.r > c.g + 50 && c.r > c.b + 50);
}

TEST_F(DemoScreenshot, HasTheWindowSize)
{
    EXPECT_EQ(image_->w, DEMO_WIDTH);
    EXPECT_EQ(image_->h, DEMO_HEIGHT);
}

TEST_F(DemoScreenshot, SkyBoxFillsTheViewBehindTheModel)
{
    // The view's upper left, just under the overlay panel: blue sky only.
    const Rect left{10, kOverlayBottom - 50, 120, 40};
    EXPECT_GT(count(left, sky), left.width * left.height * 9 / 10);
    // The sun of the sky box stands low ahead on the right (on the cube
    // map's -Z face, right of the view's centre): a face in the wrong slot
    // or turned would put it elsewhere.
    const auto sunlit = [](Rgb c) { return c.r > 245 && c.g > 245 && c.b > 245; };
    EXPECT_GT(count(Rect{780, kOverlayBottom - 100, 180, 100}, sunlit), 50);
    EXPECT_EQ(count(left, sunlit), 0);
}

TEST_F(DemoScreenshot, ModelShowsItsTexturedAndPlainMaterials)
{
    const Rect middle{DEMO_WIDTH / 4, DEMO_VIEW_Y, DEMO_WIDTH / 2, DEMO_VIEW_HEIGHT};
    EXPECT_GT(count(middle, brick_red), 4000);
    EXPECT_GT(count(middle, brass), 400);
}

TEST_F(DemoScreenshot, PickedTriangleIsHighlightedInTheViewOnly)
{
    EXPECT_GT(count(kView, magenta), 150);
    EXPECT_EQ(count(kSwatchBand, magenta), 0);
    EXPECT_EQ(count(kStrip, magenta), 0);
}

TEST_F(DemoScreenshot, SparkFountainRisesBesideTheModel)
{
    // The emitter stands on the floor's corner, which the model's turn has
    // brought to the right of the pedestal.
    EXPECT_GT(count(Rect{560, DEMO_VIEW_Y + 120, 240, DEMO_VIEW_HEIGHT - 230}, spark), 150);
    EXPECT_EQ(count(Rect{0, DEMO_VIEW_Y + 40, 200, DEMO_VIEW_HEIGHT - 160}, spark), 0) << "nothing on the left";
}

// The sprite (a robot with a teal hull and orange boots, drawn twice its
// pixel size) stands in the strip on the level's turf.
TEST_F(DemoScreenshot, SpriteWalksOnTheLevel)
{
    int left = DEMO_WIDTH, right = -1, bottom = DEMO_STRIP_HEIGHT, top = -1, pixels = 0;
    for (int y = 0; y < DEMO_STRIP_HEIGHT; y++)
        for (int x = 0; x < DEMO_WIDTH; x++) {
            const Rgb c = at(x, y);
            if (!hull(c) && !boots(c))
                continue;
            pixels++;
            left = std::min(left, x), right = std::max(right, x);
            bottom = std::min(bottom, y), top = std::max(top, y);
        }
    ASSERT_GT(pixels, 150);
    EXPECT_LT(right - left, 16 * DEMO_STRIP_ZOOM) << "one sprite, one frame wide";
    EXPECT_GT(top - bottom, 12 * DEMO_STRIP_ZOOM) << "hull and boots, one above the other";
    // Under its boots' soles, within a few pixels, the ground tiles.
    const Rect under{left, bottom - 12, right - left + 1, 8};
    EXPECT_GT(count(under, turf_or_rock), under.width * under.height / 3);
    // The level's ground runs across the strip, with its gaps.
    EXPECT_GT(count(Rect{0, 0, DEMO_WIDTH, 48}, turf_or_rock), DEMO_WIDTH * 48 / 2);
}

// The glyphs of code page 1250 text land at (x + 10 i + column, y + row):
// every character cell of the Central European line holds bright pixels
// exactly when its glyph has lit pixels, and about as many.
TEST_F(DemoScreenshot, CentralEuropeanLineIsDrawnGlyphByGlyph)
{
    char cp1250[128];
    ASSERT_GT(glint_utf8_to_cp1250(cp1250, sizeof cp1250, DEMO_CENTRAL_EUROPEAN_LINE), 0);
    const auto *text = reinterpret_cast<const unsigned char *>(cp1250);
    const int baseline = DEMO_VIEW_Y + DEMO_TEXT_BOTTOM;
    for (size_t i = 0; text[i]; i++) {
        int lit = 0;
        for (int row = 0; text[i] > 32 && row < 16; row++)
            lit += __builtin_popcount(font8x16CP1250[(text[i] - 32) * 16 + row]);
        const Rect cell{DEMO_TEXT_LEFT + 10 * int(i), baseline, 9, 17};
        const int bright = count(cell, [](Rgb c) { return c.r > 180 && c.g > 180 && c.b > 180; });
        if (lit == 0) {
            EXPECT_EQ(bright, 0) << "character " << i;
        } else {
            EXPECT_GE(bright, lit * 2 / 3) << "character " << i << " (code " << int(text[i]) << ")";
        }
    }
}

TEST_F(DemoScreenshot, OverlayLinesAreWritten)
{
    // Every line has its text; the first is yellow, the pick line magenta.
    const auto line = [](int index) {
        return Rect{DEMO_TEXT_LEFT, DEMO_HEIGHT - DEMO_TEXT_TOP - index * DEMO_TEXT_LINE, 600, 16};
    };
    for (int i = 0; i < DEMO_TEXT_LINES; i++)
        EXPECT_GT(count(line(i), [](Rgb c) { return c.r + c.g + c.b > 450 || magenta(c); }), 250) << "line " << i;
    EXPECT_GT(count(line(0), [](Rgb c) { return c.r > 200 && c.g > 160 && c.b < 110; }), 300);
    EXPECT_GT(count(line(3), magenta), 120);
}

// Each cell of the band shows a lit sphere in its material's colours: where
// a material's ambient plus diffuse colour has one clearly strongest
// channel, the sphere's shaded side has it too; black materials stay dark.
TEST_F(DemoScreenshot, MaterialBandShowsAllThirtyFourMaterials)
{
    ASSERT_TRUE(init_materials());
    const int margin = (DEMO_SWATCH_BAND_HEIGHT - DEMO_SWATCH_CELL) / 2;
    const Rgb background = at(DEMO_SWATCH_X / 2, DEMO_SWATCH_Y + 2);
    for (int i = 0; i < DEMO_SWATCH_COUNT; i++) {
        const int cx = DEMO_SWATCH_X + i * DEMO_SWATCH_CELL + DEMO_SWATCH_CELL / 2;
        const int cy = DEMO_SWATCH_Y + margin + DEMO_SWATCH_CELL / 2;
        const Rgb c = mean(Rect{cx + 1, cy - 5, 4, 4});
        const float *ambient = get_material(i, 0), *diffuse = get_material(i, 1);
        const float colour[3] = {ambient[0] + diffuse[0], ambient[1] + diffuse[1], ambient[2] + diffuse[2]};
        const int strongest = colour[0] >= colour[1] && colour[0] >= colour[2] ? 0 : colour[1] >= colour[2] ? 1 : 2;
        float second = 0;
        for (int k = 0; k < 3; k++)
            if (k != strongest && colour[k] > second)
                second = colour[k];
        const int seen[3] = {c.r, c.g, c.b};
        if (colour[strongest] - second > 0.15f) {
            for (int k = 0; k < 3; k++)
                EXPECT_TRUE(k == strongest || seen[k] <= seen[strongest]) << materials[i]->name;
        }
        if (colour[strongest] < 0.05f) {
            EXPECT_LT(c.r + c.g + c.b, 120) << materials[i]->name;
        }
        // The cell's corner is the band's background: the sphere stays in its cell.
        const Rgb corner = at(cx - DEMO_SWATCH_CELL / 2, DEMO_SWATCH_Y + margin);
        EXPECT_EQ(std::memcmp(&corner, &background, sizeof corner), 0) << materials[i]->name;
    }
    cleanup_materials();
}

} // namespace
