// One picture saved as PNG, JPEG, bottom-first TGA and top-first TGA gives the
// same frame buffer both ways it is drawn: as a sprite (and a level tile)
// whose frames are named in image pixels from the top-left, and as the map of
// a model quad whose texture coordinates count from the image's bottom.
#include "engine_test.h"
#include "image_files.h"
#include "owned.h"

#include "glint_model.h"
#include "mathext.h"
#include "object3d.h"
#include "platform2d.h"
#include "sprite2d.h"

#include <string>
#include <vector>

using namespace glint_test;

namespace {

using Sprite = Owned<t_sprite2d, free_sprite2d>;
using Model = Owned<t_object3d, object3d_free>;
using Platform = Owned<t_platform2d, free_platform2d>;

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kYellow{255, 255, 0, 255};

// 32 x 32 pixels, quadrants of one colour each: red top-left, green
// top-right, blue bottom-left, yellow bottom-right (large flat blocks, so
// JPEG keeps them).
Image quadrants()
{
    Image image;
    image.width = image.height = 32;
    image.bytes_per_pixel = 3;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const Rgba c = y < 16 ? (x < 16 ? kRed : kGreen) : (x < 16 ? kBlue : kYellow);
            image.pixels.insert(image.pixels.end(), {c.r, c.g, c.b});
        }
    return image;
}

// A quad of 48 x 48 pixels from (72, 8), "vt 0 0" at its bottom-left.
const char *const kQuad = "mtllib quad.mtl\n"
                          "v 72 8 0\nv 120 8 0\nv 120 56 0\nv 72 56 0\n"
                          "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\n"
                          "usemtl picture\nf 1/1/1 2/2/1 3/3/1\nf 1/1/1 3/3/1 4/4/1\n";

// Two frames: the whole image, and its top-right quadrant (pixels 16 to 31
// across, 0 to 15 down).
const char *const kFrames = "SPRITE_STATE_STAND\nframes_count: 2\nframe: 0 0 32 32\nframe: 16 0 16 16\n";

// A row of an empty tile and one of the bottom-right quadrant, from the
// top-left of the screen: drawn at x 16 to 32 and y 128 down to 112 before
// the level's translation.
const char *const kLevel = "tile_types_count: 2\nmap_size_in_tiles: 2 1\nTILE_NUMBER: 0\nframe: 0 0 16 16\n"
                           "TILE_NUMBER: 1\nframe: 16 16 16 16\nBEGIN_MAP\n0 1\nEND_MAP\n";

struct Probe {
    const char *what;
    int x, y;
    Rgba colour;
};

// Where each quadrant must show: the whole frame drawn at (8, 120) down to
// (40, 88), the top-right frame at (48, 120) down to (64, 104), the tile at
// (76, 128) down to (92, 112), the quad.
const Probe kProbes[] = {
    {"sprite, top-left", 16, 112, kRed},      {"sprite, top-right", 32, 112, kGreen},
    {"sprite, bottom-left", 16, 96, kBlue},   {"sprite, bottom-right", 32, 96, kYellow},
    {"top-right frame", 56, 112, kGreen},     {"top-right frame, corner", 49, 119, kGreen},
    {"bottom-right tile", 84, 120, kYellow},  {"quad, top-left", 84, 44, kRed},
    {"quad, top-right", 108, 44, kGreen},     {"quad, bottom-left", 84, 20, kBlue},
    {"quad, bottom-right", 108, 20, kYellow},
};

class ImageOrientation : public EngineTest {
protected:
    // Draws the picture saved as `file` both ways and returns the frame.
    std::vector<Rgba> draw_both_ways(const std::string &file)
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        Sprite sprite(create_sprite2d(8, 120, 0, dir_.file(file).c_str()));
        EXPECT_TRUE(sprite);
        if (!sprite)
            return {};
        init_sprite_states(sprite.get(), dir_.write("frames.txt", kFrames).c_str());
        render_sprite(sprite.get());
        sprite->x = 48;
        sprite->sprite_state[0].current_frame = 1;
        render_sprite(sprite.get());
        Platform level(load_platform2d_from_file(dir_.write("level.txt", kLevel).c_str(), sprite->texturemap));
        EXPECT_TRUE(level);
        if (level) {
            level->translate_x = 60;
            render_platform(level.get());
        }

        dir_.write("quad.mtl", "newmtl picture\nKd 1 1 1\nmap_Kd " + file + "\n");
        Model model(object3d_load_from_obj_file(dir_.write("quad.obj", kQuad).c_str(), 0));
        EXPECT_TRUE(model);
        float projection[16], model_view[16];
        get_ortho_matrix(projection, 0, float(kWidth), 0, float(kHeight), -1, 1);
        get_identity_matrix(model_view);
        const float towards_viewer[3] = {0, 0, 1};
        if (model) {
            EXPECT_EQ(glint_model_draw(model.get(), model_view, projection, towards_viewer), 1);
        }
        return read_pixels(kWidth, kHeight);
    }

    static void expect_probes(const std::vector<Rgba> &frame, int tolerance)
    {
        for (const Probe &p : kProbes) {
            const Rgba seen = frame[size_t(p.y * kWidth + p.x)];
            EXPECT_TRUE(near_colour(seen, p.colour, tolerance)) << p.what << ": " << seen;
        }
    }

    TempDir dir_;
};

TEST_F(ImageOrientation, EveryFormatGivesTheSameUprightSpriteAndModelMap)
{
    const Image image = quadrants();
    save_png(image, dir_.file("picture.png"));
    save_jpg(image, dir_.file("picture.jpg"), 100);
    dir_.write("bottom.tga", tga_picture(image, TgaRows::kBottomFirst));
    dir_.write("top.tga", tga_picture(image, TgaRows::kTopFirst));

    const std::vector<Rgba> png = draw_both_ways("picture.png");
    ASSERT_EQ(png.size(), size_t(kWidth * kHeight));
    {
        SCOPED_TRACE("PNG");
        expect_probes(png, 8);
    }
    for (const char *tga : {"bottom.tga", "top.tga"}) {
        SCOPED_TRACE(tga);
        const std::vector<Rgba> frame = draw_both_ways(tga);
        EXPECT_TRUE(frame == png) << "the frame differs from the PNG's";
    }
    SCOPED_TRACE("JPEG");
    expect_probes(draw_both_ways("picture.jpg"), 24);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace
