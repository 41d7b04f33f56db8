// The batched 2D and text drawers against the per-quad and per-character
// drawing they replace: the same frame buffer, read back and compared
// exactly, and the same OpenGL state left behind, over levels with empty
// cells, rows of different widths and scrolled off screen, sprites of
// several states and atlases, and every character code, with blending on
// and off. And solid text in window pixels.
#include "engine_test.h"
#include "gl_state.h"
#include "owned.h"

#include "engine.h"
#include "glint_sprites.h"
#include "glint_text.h"
#include "mathext.h"
#include "matrix_stack.h"
#include "platform2d.h"
#include "render_text.h"
#include "render_text_cp1250.h"
#include "shaders.h"
#include "sprite2d.h"
#include "texture.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace glint_test;

namespace {

using Platform = Owned<t_platform2d, free_platform2d>;
using Sprite = Owned<t_sprite2d, free_sprite2d>;

struct Frame {
    std::vector<Rgba> pixels;
    GlState state;
};

// Four tile types of different sizes in a 64 x 32 atlas: 16 x 16, 8 x 24
// (tall), 24 x 8 (wide and short). Rows of different widths, a cell of no
// type (9, 7) that takes no space, rows cut short (their other cells 0),
// and a first row wider than the window.
const char *const kLevel = "tile_types_count: 4\n"
                           "TILE_NUMBER: 0\nframe: 0 0 16 16\n"
                           "TILE_NUMBER: 1\nframe: 16 0 16 16\n"
                           "TILE_NUMBER: 2\nframe: 32 0 8 24\n"
                           "TILE_NUMBER: 3\nframe: 40 8 24 8\n"
                           "map_size_in_tiles: 10 4\nBEGIN_MAP\n"
                           "1 2 0 3 1 1 2 3 1 2\n"
                           "0 1 9 1\n"
                           "3 3 3 3 3 3 3 3 3 3\n"
                           "2 0 0 1 7 7 2 1 3 1\n"
                           "END_MAP\n";

class Batched2d : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        atlas_ = make_atlas(64, 32, 7);
        other_atlas_ = make_atlas(32, 32, 3);
    }
    void TearDown() override
    {
        glDisable(GL_BLEND);
        texture_wrap_s = texture_wrap_t = GL_REPEAT;
        glDeleteTextures(1, &atlas_.texture.texture);
        glDeleteTextures(1, &other_atlas_.texture.texture);
    }

    // Texels of every colour and alpha, linear filtering (so texture
    // coordinates between texels show).
    static t_texturemap make_atlas(uint32_t width, uint32_t height, unsigned seed)
    {
        t_texturemap atlas{{0, width, height}, width, height, 1, 1};
        std::vector<uint8_t> texels(size_t(width) * height * 4);
        for (size_t i = 0; i < texels.size(); ++i)
            texels[i] = uint8_t(i * 37 + seed * 101 + (i / 7) * 13);
        glGenTextures(1, &atlas.texture.texture);
        glBindTexture(GL_TEXTURE_2D, atlas.texture.texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(width), GLsizei(height), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     texels.data());
        return atlas;
    }

    std::vector<GLuint> textures() const { return {atlas_.texture.texture, other_atlas_.texture.texture}; }

    // The window and the state after `draw`, which starts from a cleared
    // window and scrambled state.
    Frame frame(const std::function<void()> &draw) const
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scramble_gl_state(textures());
        draw();
        return {read_pixels(kWidth, kHeight), capture_gl_state(textures())};
    }

    static void expect_same_frames(const Frame &reference, const Frame &batched)
    {
        int differing = 0, lit = 0;
        for (size_t i = 0; i < reference.pixels.size(); ++i) {
            differing += reference.pixels[i] != batched.pixels[i];
            lit += reference.pixels[i] != Rgba{0, 0, 0, 255};
        }
        EXPECT_EQ(differing, 0) << "pixels that differ (of " << lit << " drawn)";
        EXPECT_EQ(state_differences(reference.state, batched.state), "");
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    t_texturemap atlas_{}, other_atlas_{};
    TempDir dir_;
};

// The level drawn one tile per render_texture_on_shape call, as
// render_platform has always drawn it.
void render_platform_tile_by_tile(const t_platform2d &platform)
{
    push_matrix(modelview_matrix);
    get_translation_matrix4x4(aux_matrix1, platform.translate_x, platform.translate_y, 0);
    mult_matrices(aux_matrix2, modelview_matrix, aux_matrix1, 4);
    memcpy(modelview_matrix, aux_matrix2, sizeof modelview_matrix);
    float top = screen_top;
    for (uint32_t row = 0; row < platform.map_size_in_tiles_height; ++row) {
        float left = screen_left, row_height = 0;
        for (uint32_t column = 0; column < platform.map_size_in_tiles_width; ++column) {
            const uint32_t tile = platform.tiles[row * platform.map_size_in_tiles_width + column];
            if (tile >= platform.tile_types_count)
                continue;
            const t_tile_types_properties &type = platform.tile_types_properties[tile];
            row_height = type.tile_h > row_height ? type.tile_h : row_height;
            const float right = left + type.tile_w, bottom = top - type.tile_h;
            const float quad[12] = {left, bottom, 0, right, bottom, 0, left, top, 0, right, top, 0};
            const float s0 = type.x, s1 = type.x + type.w, t0 = type.y, t1 = type.y + type.h;
            const float tex_coords[12] = {s0, t1, s1, t1, s0, t0, s1, t0};
            if (tile != 0)
                render_texture_on_shape(&platform.texturemap->texture, quad, sizeof quad, nullptr, 0, tex_coords,
                                        sizeof tex_coords);
            left = right;
        }
        top -= row_height;
    }
    pop_matrix(modelview_matrix);
}

TEST_F(Batched2d, LevelMatchesTileByTileDrawingWhereverItIsScrolled)
{
    Platform level(load_platform2d_from_file(dir_.write("level.txt", kLevel).c_str(), &atlas_));
    ASSERT_TRUE(level);
    struct Case {
        float translate_x, translate_y;
        bool blend;
        bool wholly_off_screen;
    };
    const Case cases[] = {
        {0, 0, false, false},       {-37.5f, 10.25f, false, false}, {-37.5f, 10.25f, true, false},
        {21.75f, -80, true, false}, {-300, 0, false, true},         {0, 200, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "translation " << c.translate_x << ", " << c.translate_y
                                        << (c.blend ? ", blending" : ""));
        level->translate_x = c.translate_x;
        level->translate_y = c.translate_y;
        if (c.blend) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        GLuint primitives_tile_by_tile = 0, primitives_batched = 0;
        const Frame reference = frame(
            [&] { primitives_tile_by_tile = primitives_generated([&] { render_platform_tile_by_tile(*level); }); });
        const Frame batched =
            frame([&] { primitives_batched = primitives_generated([&] { render_platform(level.get()); }); });
        expect_same_frames(reference, batched);
        EXPECT_EQ(primitives_tile_by_tile, 2u * 27u); // every non-empty tile
        // Tiles wholly outside the view are not sent.
        if (c.wholly_off_screen)
            EXPECT_EQ(primitives_batched, 0u);
        else
            EXPECT_LT(primitives_batched, primitives_tile_by_tile);
        EXPECT_EQ(matrix_stack_head, -1);
        glDisable(GL_BLEND);
    }
}

// Sprites of two atlases in an order that switches between them, of
// several states and frames, overlapping and at different depths; among
// them one without an atlas and a null entry, which draw nothing.
TEST_F(Batched2d, SpritesMatchOneRenderSpriteEach)
{
    const std::string states = dir_.write("states.txt", "SPRITE_STATE_STAND\nframes_count: 2\n"
                                                        "frame: 0 0 16 16\nframe: 16 4 24 20\n"
                                                        "SPRITE_STATE_MOVE_RIGHT\nframes_count: 3\n"
                                                        "frame: 40 0 8 32\nframe: 48 8 16 16\nframe: 3 5 11 9\n");
    std::vector<Sprite> owned;
    std::vector<t_sprite2d *> sprites;
    for (int i = 0; i < 14; ++i) {
        t_texturemap *atlas = i % 5 == 3 ? &other_atlas_ : &atlas_;
        owned.emplace_back(
            create_sprite2d_with_texturemap(float(i * 9 - 10), float(140 - i * 7), float(i % 3) * 0.25f, atlas));
        init_sprite_states(owned.back().get(), states.c_str());
        set_sprite_state(owned.back().get(), i % 2, 0, 0);
        owned.back()->sprite_state[i % 2].current_frame = i % 3;
        sprites.push_back(owned.back().get());
    }
    owned.emplace_back(create_sprite2d(50, 50, 0, nullptr));
    init_static_sprite(owned.back().get(), 30, 30, 0, 0, 1, 1);
    sprites.insert(sprites.begin() + 5, owned.back().get());
    sprites.insert(sprites.begin() + 9, nullptr);
    // Wholly outside the view, last: not sent, yet the state is its own.
    owned.emplace_back(create_sprite2d_with_texturemap(300, 60, 0, &other_atlas_));
    init_static_sprite(owned.back().get(), 20, 20, 0, 0, 0.5f, 0.5f);
    sprites.push_back(owned.back().get());

    for (bool blend : {false, true}) {
        SCOPED_TRACE(blend ? "blending" : "no blending");
        if (blend) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        GLuint primitives_one_by_one = 0, primitives_batched = 0;
        const Frame reference = frame([&] {
            primitives_one_by_one = primitives_generated([&] {
                for (t_sprite2d *sprite : sprites)
                    if (sprite)
                        render_sprite(sprite);
            });
        });
        const Frame batched = frame([&] {
            primitives_batched = primitives_generated([&] { glint_render_sprites(sprites.data(), sprites.size()); });
        });
        expect_same_frames(reference, batched);
        EXPECT_EQ(primitives_one_by_one, 2u * 15u);
        EXPECT_EQ(primitives_batched, 2u * 14u); // the 14 sprites in view
        glDisable(GL_BLEND);
    }
    EXPECT_EQ(primitives_generated([&] { glint_render_sprites(nullptr, 3); }), 0u);
    EXPECT_EQ(primitives_generated([&] { glint_render_sprites(sprites.data(), 0); }), 0u);
}

} // namespace

namespace {

// First point and point count of every glyph in the glyph buffer: the lit
// pixels of the glyphs before it, and its own.
struct GlyphRanges {
    GLint first[224], count[224];
    GlyphRanges()
    {
        GLint next = 0;
        for (int glyph = 0; glyph < 224; ++glyph) {
            count[glyph] = 0;
            for (int row = 0; row < 16; ++row)
                count[glyph] += std::popcount(font8x16CP1250[glyph * 16 + row]);
            first[glyph] = next;
            next += count[glyph];
        }
    }
};

// A line drawn one point draw per character, the pen in u_pos, as draw_text
// has always drawn it.
void draw_text_glyph_by_glyph(float x, float y, const std::string &str, float size, float r, float g, float b,
                              float alpha)
{
    static const GlyphRanges glyphs;
    const float unit_size = (14.0f / size) * 400.0f;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const float width = float(viewport[2]), height = float(viewport[3]);
    float right = unit_size, top = unit_size;
    if (viewport[2] > 0 && viewport[2] < viewport[3])
        top = height * unit_size / width;
    else if (viewport[3] > 0)
        right = width * unit_size / height;
    float projection[16], uploaded[16];
    get_ortho_matrix(projection, 0, right, 0, top, 0, unit_size);
    transpose_matrix(uploaded, projection, 4);
    const bool program_point_size = glIsEnabled(GL_PROGRAM_POINT_SIZE);
    if (program_point_size)
        glDisable(GL_PROGRAM_POINT_SIZE);
    glPointSize(size < 11.9f ? 1.2f : size < 14.0f ? 1.45f : 1.5f);
    glBindVertexArray(engine_vertex_array);
    glBindBuffer(GL_ARRAY_BUFFER, engine_buffers[3]);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(0);
    const GLuint program = engine_program[1];
    glUseProgram(program);
    glUniformMatrix4fv(glGetUniformLocation(program, "u_mvp_matrix"), 1, GL_FALSE, uploaded);
    glUniform4f(glGetUniformLocation(program, "u_color"), r, g, b, alpha);
    for (uint32_t i = 0; i < str.size(); ++i) {
        const unsigned char code = static_cast<unsigned char>(str[i]);
        if (code <= 32)
            continue;
        glUniform2f(glGetUniformLocation(program, "u_pos"), x + float(10 * i), y);
        glDrawArrays(GL_POINTS, glyphs.first[code - 32], glyphs.count[code - 32]);
    }
    glUseProgram(0);
    glBindVertexArray(0);
    if (program_point_size)
        glEnable(GL_PROGRAM_POINT_SIZE);
}

// Every byte from 1 to 255, in lines of 10.
std::vector<std::string> every_character_code()
{
    std::vector<std::string> lines(1);
    for (int code = 1; code < 256; ++code) {
        if (lines.back().size() == 10)
            lines.emplace_back();
        lines.back() += char(code);
    }
    return lines;
}

TEST_F(Batched2d, TextMatchesOnePointDrawPerCharacterForEveryCharacterCode)
{
    struct Case {
        int viewport_width, viewport_height;
        float size, x;
        bool blend;
    };
    // One font pixel per window pixel; two; a portrait viewport with the
    // small point size; fractional positions, blending.
    const Case cases[] = {{400, 400, 14, 2.25f, false}, {400, 400, 28, -3.25f, true}, {128, 300, 11, 1.5f, true}};
    const std::vector<std::string> lines = every_character_code();
    for (const Case &c : cases) {
        for (size_t first = 0; first < lines.size(); first += 6) {
            SCOPED_TRACE(testing::Message() << "size " << c.size << ", lines from " << first);
            glViewport(0, 0, c.viewport_width, c.viewport_height);
            if (c.blend) {
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            }
            const auto draw_lines = [&](auto draw) {
                for (size_t line = first; line < lines.size() && line < first + 6; ++line)
                    draw(c.x, 2.25f + float(line - first) * 19, lines[line], c.size, 1.0f, 0.8f, 0.3f, 0.7f);
            };
            const Frame reference = frame([&] { draw_lines(draw_text_glyph_by_glyph); });
            const Frame batched = frame([&] {
                draw_lines([](float x, float y, const std::string &str, float size, float r, float g, float b,
                              float a) { draw_text(x, y, str.c_str(), size, r, g, b, a); });
            });
            expect_same_frames(reference, batched);
            glDisable(GL_BLEND);
        }
    }
}

// Lines longer than one draw takes (1,024 bytes), seen where their draws
// meet.
TEST_F(Batched2d, LongLinesMatchOnePointDrawPerCharacterWhereTheirDrawsMeet)
{
    std::string line;
    for (int i = 0; i < 2600; ++i)
        line += char(33 + (i * 37) % 223);
    glViewport(0, 0, 400, 400);
    const auto draw_lines = [&](auto draw) {
        draw(-10200.25f, 10.25f, line, 14.0f, 0.9f, 0.9f, 0.9f, 1.0f); // byte 1,024 at x 40
        draw(-20440.25f, 60.25f, line, 14.0f, 0.9f, 0.9f, 0.9f, 1.0f); // byte 2,048 at x 40
    };
    const Frame reference = frame([&] { draw_lines(draw_text_glyph_by_glyph); });
    const Frame batched = frame([&] {
        draw_lines([](float x, float y, const std::string &str, float size, float r, float g, float b, float a) {
            draw_text(x, y, str.c_str(), size, r, g, b, a);
        });
    });
    expect_same_frames(reference, batched);
}

// Solid text: every lit font pixel is exactly the square of pixel_size
// window pixels at its place, whatever the viewport (which only clips), and
// nothing else is drawn.
TEST_F(Batched2d, SolidTextFillsWholeSquaresOfWindowPixels)
{
    const std::string sample = "Ag \xa3\xb9|#\x7f";
    std::string long_text; // more bytes than one draw takes (1,024)
    while (long_text.size() < 2100)
        long_text += sample;
    struct Case {
        int x, y, pixel_size;
        int viewport[4];
        std::string text;
    };
    const Case cases[] = {{3, 5, 1, {0, 0, 128, 128}, sample},
                          {-7, 20, 2, {0, 0, 128, 128}, sample},
                          {10, 90, 3, {0, 0, 128, 128}, sample},
                          {1, 2, 2, {20, 10, 64, 100}, sample},
                          {-10 * 1024 + 5, 40, 1, {0, 0, 128, 128}, long_text}};
    const Rgba colour{255, 51, 153, 255};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.x << ", " << c.y << ", pixel size " << c.pixel_size);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glViewport(c.viewport[0], c.viewport[1], c.viewport[2], c.viewport[3]);
        const std::string &text = c.text;
        glint_draw_text_px(c.x, c.y, text.c_str(), c.pixel_size, 1.0f, 0.2f, 0.6f, 1.0f);
        std::vector<Rgba> expected(size_t(kWidth * kHeight), Rgba{0, 0, 0, 255});
        for (size_t i = 0; i < text.size(); ++i) {
            const unsigned char code = static_cast<unsigned char>(text[i]);
            for (int row = 0; code > 32 && row < 16; ++row)
                for (int column = 0; column < 8; ++column)
                    for (int dy = 0; dy < c.pixel_size; ++dy)
                        for (int dx = 0; dx < c.pixel_size; ++dx) {
                            const int px = c.x + int(i) * 10 * c.pixel_size + column * c.pixel_size + dx;
                            const int py = c.y + row * c.pixel_size + dy;
                            const bool lit = font8x16CP1250[(code - 32) * 16 + row] & (0x80 >> column);
                            const bool shown = px >= c.viewport[0] && px < c.viewport[0] + c.viewport[2] &&
                                               py >= c.viewport[1] && py < c.viewport[1] + c.viewport[3];
                            if (lit && shown && px >= 0 && py >= 0 && px < kWidth && py < kHeight)
                                expected[size_t(py * kWidth + px)] = colour;
                        }
        }
        const std::vector<Rgba> window = read_pixels(kWidth, kHeight);
        int differing = 0;
        for (size_t i = 0; i < window.size(); ++i)
            differing += window[i] != expected[i];
        EXPECT_EQ(differing, 0) << "pixels that differ";
    }
    glViewport(0, 0, kWidth, kHeight);
    const GlState state = capture_gl_state({});
    EXPECT_EQ(state.at("program"), std::vector<double>{0});
    EXPECT_EQ(state.at("vertex array"), std::vector<double>{0});
    EXPECT_EQ(state.at("array buffer"), std::vector<double>{double(engine_buffers[3])});
    EXPECT_EQ(state.at("attribute 0")[5], double(engine_buffers[3]));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Batched2d, SolidTextWidthIsTenFontPixelsPerByteLessTheLastCellsGap)
{
    EXPECT_EQ(glint_text_width_px("A", 1), 8);
    EXPECT_EQ(glint_text_width_px("Ag \xa3", 3), (40 - 2) * 3);
    EXPECT_EQ(glint_text_width_px("", 2), 0);
    EXPECT_EQ(glint_text_width_px(nullptr, 2), 0);
    EXPECT_EQ(glint_text_width_px("abc", 0), 0);
    EXPECT_EQ(glint_text_width_px("abc", INT32_MAX), INT32_MAX);
    EXPECT_EQ(primitives_generated([] { glint_draw_text_px(0, 0, "abc", 0, 1, 1, 1, 1); }), 0u);
}

} // namespace

namespace {

// The built-in fragment shaders with one more uniform declared first, which
// moves every other uniform's location; at its default of 0 it changes no
// colour.
const char *const kShapeFragmentWithUniformFirst = "#version 330\n"
                                                   "uniform float bias;\n"
                                                   "uniform sampler2D tex;\n"
                                                   "uniform int set_alpha;\n"
                                                   "uniform float alpha;\n"
                                                   "in vec2 inout_tex_coord;\n"
                                                   "out vec4 out_color;\n"
                                                   "void main()\n"
                                                   "{\n"
                                                   "    out_color = texture(tex, inout_tex_coord) + vec4(bias);\n"
                                                   "    if (set_alpha == 1 && out_color.a < 0.1) discard;\n"
                                                   "}\n";
const char *const kTextVertexWithUniformFirst =
    "#version 330\n"
    "uniform vec2 bias;\n"
    "uniform mat4 u_mvp_matrix;\n"
    "uniform vec2 u_pos;\n"
    "layout(location = 0) in vec2 in_position;\n"
    "void main() { gl_Position = u_mvp_matrix * vec4(in_position + u_pos + bias, 0.0, 1.0); }\n";

// Locations are looked up once per program: a program put in the engine's
// place (as a host may) gets its own, and the drawers still match the
// per-quad and per-character drawing.
TEST_F(Batched2d, AnotherProgramInTheEnginesPlaceGetsItsOwnLocations)
{
    Platform level(load_platform2d_from_file(dir_.write("level.txt", kLevel).c_str(), &atlas_));
    render_platform(level.get()); // the engine's own program's locations cached
    draw_text(0, 0, "cached", 14, 1, 1, 1, 1);
    const GLuint engine_shape = engine_program[2], engine_text = engine_program[1];
    engine_program[2] = build_program(texture_vertex_shader_glsl, kShapeFragmentWithUniformFirst);
    engine_program[1] = build_program(kTextVertexWithUniformFirst, text_fragment_shader_glsl);
    ASSERT_NE(engine_program[2], 0u);
    ASSERT_NE(engine_program[1], 0u);
    ASSERT_NE(glGetUniformLocation(engine_program[2], "alpha"), glGetUniformLocation(engine_shape, "alpha"));
    ASSERT_NE(glGetUniformLocation(engine_program[1], "u_pos"), glGetUniformLocation(engine_text, "u_pos"));

    const Frame tiles_reference = frame([&] { render_platform_tile_by_tile(*level); });
    const Frame tiles_batched = frame([&] { render_platform(level.get()); });
    const Frame text_reference = frame([] { draw_text_glyph_by_glyph(3, 40, "Locations", 28, 1, 1, 1, 1); });
    const Frame text_batched = frame([] { draw_text(3, 40, "Locations", 28, 1, 1, 1, 1); });

    glDeleteProgram(engine_program[2]);
    glDeleteProgram(engine_program[1]);
    engine_program[2] = engine_shape;
    engine_program[1] = engine_text;
    expect_same_frames(tiles_reference, tiles_batched);
    expect_same_frames(text_reference, text_batched);
}

} // namespace

namespace {

// More tiles in view than one draw takes (65,536): the level goes out in
// several draws, with the same pixels and state.
TEST_F(Batched2d, LevelOfMoreTilesThanOneDrawTakesMatchesTileByTileDrawing)
{
    std::string text = "tile_types_count: 3\nTILE_NUMBER: 1\nframe: 16 0 16 16\nTILE_NUMBER: 2\nframe: 40 8 8 8\n"
                       "map_size_in_tiles: 400 400\nBEGIN_MAP\n";
    for (int row = 0; row < 400; ++row)
        for (int column = 0; column < 400; ++column)
            text += std::to_string((row * 7 + column * 13) % 5 % 3) + (column < 399 ? " " : "\n");
    Platform level(load_platform2d_from_file(dir_.write("level.txt", text).c_str(), &atlas_));
    // The whole map (6,400 x 6,400 units at most; 96,000 tiles drawn) in the
    // window.
    get_ortho_matrix(projection_matrix, 0, 6400, -6400 + 128, 128, -1, 1);
    GLuint primitives_tile_by_tile = 0, primitives_batched = 0;
    const Frame reference =
        frame([&] { primitives_tile_by_tile = primitives_generated([&] { render_platform_tile_by_tile(*level); }); });
    const Frame batched =
        frame([&] { primitives_batched = primitives_generated([&] { render_platform(level.get()); }); });
    expect_same_frames(reference, batched);
    EXPECT_GT(primitives_batched, 2u * 65536u);
    EXPECT_EQ(primitives_batched, primitives_tile_by_tile);
}

} // namespace
