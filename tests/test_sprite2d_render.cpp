// Sprites drawn through the engine: an atlas loaded by the sprite itself, a
// frame from a state file landing on the window pixels its rectangle covers
// (opaque atlases: the window has no alpha channel).
#include "engine_test.h"
#include "image_files.h"
#include "owned.h"

#include "engine.h"
#include "sprite2d.h"

#include <vector>

using namespace glint_test;

namespace {

using Sprite = Owned<t_sprite2d, free_sprite2d>;

// The texels of the atlas's texture as uploaded, rows in upload order.
std::vector<uint8_t> atlas_texels(const t_sprite2d &sprite)
{
    glBindTexture(GL_TEXTURE_2D, sprite.texturemap->texture.texture);
    return read_texture_rgba(GL_TEXTURE_2D);
}

Rgba texel(const std::vector<uint8_t> &texels, int width, int x, int row)
{
    const uint8_t *p = &texels[size_t(row * width + x) * 4];
    return Rgba{p[0], p[1], p[2], p[3]};
}

class Sprite2dRender : public EngineTest {
protected:
    TempDir dir_;
};

// Frames are named from the image's top-left, so the atlas goes up top row
// first whatever the name says.
TEST_F(Sprite2dRender, AtlasIsLoadedTopRowFirstAndOwnedWhateverItsName)
{
    const Image image = Image::pattern(32, 16, 4);
    Sprite png(create_sprite2d(1, 2, 3, save_png(image, dir_.file("hero.png")).c_str()));
    Sprite other(create_sprite2d(1, 2, 3, save_png(image, dir_.file("hero.PNG")).c_str()));
    ASSERT_TRUE(png && other);
    EXPECT_EQ(png->free_texturemap, 1);
    EXPECT_EQ(png->texturemap->texture.original_width, 32u);
    EXPECT_EQ(png->texturemap->cols, 1u);
    EXPECT_EQ(png->texturemap->rows, 1u);
    for (const Sprite *sprite : {&png, &other}) {
        const auto texels = atlas_texels(**sprite);
        for (int row : {0, 5, 15}) {
            const uint8_t *p = image.pixel(3, row);
            EXPECT_EQ(texel(texels, 32, 3, row), (Rgba{p[0], p[1], p[2], p[3]})) << row;
        }
    }
    EXPECT_EQ(create_sprite2d(0, 0, 0, dir_.file("missing.png").c_str()), nullptr);
}

// The frame's top row of texels (texture y = the frame's y) lands on the
// sprite's top row of pixels, one texel per pixel.
TEST_F(Sprite2dRender, FrameLandsOnTheRectangleBelowAndRightOfThePosition)
{
    Sprite sprite(create_sprite2d(40, 60, 0, save_png(Image::pattern(32, 32, 3), dir_.file("sheet.png")).c_str()));
    ASSERT_TRUE(sprite);
    const std::string states = dir_.write("states.txt", "SPRITE_STATE_STAND\nframes_count: 2\n"
                                                        "frame: 0 0 4 4\nframe: 8 4 16 8\n");
    init_sprite_states(sprite.get(), states.c_str());
    sprite->sprite_state[0].current_frame = 1;
    ASSERT_EQ(sprite->sprite_state[0].frame_sizes[1].sprite_w, 16);
    ASSERT_EQ(sprite->sprite_state[0].frame_sizes[1].sprite_h, 8);

    EXPECT_EQ(primitives_generated([&] { render_sprite(sprite.get()); }), 2u);
    const auto texels = atlas_texels(*sprite);
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 16; ++i)
            ASSERT_EQ(read_pixel(40 + i, 59 - j), texel(texels, 32, 8 + i, 4 + j)) << "pixel " << i << ", " << j;
    const Rgba black{0, 0, 0, 255};
    EXPECT_EQ(read_pixel(39, 55), black);
    EXPECT_EQ(read_pixel(56, 55), black);
    EXPECT_EQ(read_pixel(48, 60), black);
    EXPECT_EQ(read_pixel(48, 51), black);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Sprite2dRender, SpriteWithoutAtlasDrawsNothing)
{
    Sprite sprite(create_sprite2d(10, 20, 0, nullptr));
    init_static_sprite(sprite.get(), 8, 8, 0, 0, 1, 1);
    EXPECT_EQ(primitives_generated([&] { render_sprite(sprite.get()); }), 0u);
}

} // namespace
