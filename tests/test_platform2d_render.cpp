// Tile platforms drawn through the engine: the minimal level draws exactly its
// middle cell, the translation moves the map and the model-view comes back,
// and levels without drawable tiles issue no draw.
#include "engine_test.h"
#include "owned.h"

#include "engine.h"
#include "matrix_stack.h"
#include "platform2d.h"
#include "shaders.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace glint_test;

namespace {

using Platform = Owned<t_platform2d, free_platform2d>;

const char *const kMinimalLevel = "tile_types_count: 2\nmap_size_in_tiles: 3 1\nTILE_NUMBER: 0\nframe: 0 0 16 16\n"
                                  "TILE_NUMBER: 1\nframe: 16 0 16 16\nBEGIN_MAP\n0 1 0\nEND_MAP\n";

// A 32 x 16 atlas, blue on the left half (type 0) and green on the right
// (type 1), nearest filtering.
class Platform2dRender : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        std::vector<uint8_t> pixels(32 * 16 * 3);
        for (size_t i = 0; i < 32 * 16; ++i)
            pixels[i * 3 + (i % 32 < 16 ? 2 : 1)] = 255;
        glGenTextures(1, &atlas_.texture.texture);
        glBindTexture(GL_TEXTURE_2D, atlas_.texture.texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 32, 16, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // The half-texel shift of the tiles' x would wrap the last column
        // onto the atlas's left edge.
        texture_wrap_s = GL_CLAMP_TO_EDGE;
    }
    void TearDown() override
    {
        texture_wrap_s = GL_REPEAT;
        glDeleteTextures(1, &atlas_.texture.texture);
    }

    Platform load(const std::string &text)
    {
        return Platform(load_platform2d_from_file(dir_.write("level.txt", text).c_str(), &atlas_));
    }

    // Every window pixel: green inside the 16 x 16 square whose top-left
    // pixel is (left, top), black elsewhere.
    static void expect_only_square_green(int left, int top)
    {
        const std::vector<Rgba> window = read_pixels(kWidth, kHeight);
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const bool inside = x >= left && x < left + 16 && y <= top && y > top - 16;
                const Rgba expected = inside ? Rgba{0, 255, 0, 255} : Rgba{0, 0, 0, 255};
                wrong += window[size_t(y * kWidth + x)] != expected;
            }
        EXPECT_EQ(wrong, 0) << "pixels that differ";
    }

    t_texturemap atlas_{{0, 32, 16}, 32, 16, 1, 1};
    TempDir dir_;
};

TEST_F(Platform2dRender, MinimalLevelDrawsExactlyItsMiddleCell)
{
    Platform level = load(kMinimalLevel);
    EXPECT_EQ(primitives_generated([&] { render_platform(level.get()); }), 2u);
    expect_only_square_green(16, 127);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Platform2dRender, TranslationMovesTheMapAndTheModelViewIsRestored)
{
    Platform level = load(kMinimalLevel);
    level->translate_x = 32;
    level->translate_y = -16;
    modelview_matrix[3] = 8; // the host's own model-view applies too
    const std::vector<float> before(modelview_matrix, modelview_matrix + 16);
    render_platform(level.get());
    expect_only_square_green(56, 111);
    EXPECT_EQ(std::vector<float>(modelview_matrix, modelview_matrix + 16), before);
    EXPECT_EQ(matrix_stack_head, -1);
}

TEST_F(Platform2dRender, LevelsWithoutDrawableTilesIssueNoDraw)
{
    const std::string map = "map_size_in_tiles: 3 1\nBEGIN_MAP\n0 1 0\n";
    for (const std::string &text :
         {"tile_types_count: 0\nTILE_NUMBER: 1\nframe: 16 0 16 16\n" + map, "tile_types_count: 256\n" + map,
          "tile_types_count: 1\n" + map, std::string("tile_types_count: 2\n"), std::string()}) {
        Platform level = load(text);
        EXPECT_EQ(primitives_generated([&] { render_platform(level.get()); }), 0u) << text;
    }
    expect_only_square_green(-100, -100);
}

} // namespace
