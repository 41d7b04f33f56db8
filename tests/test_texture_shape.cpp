// Textured shapes through the engine's textured-shape program: where they
// land, strips and indexed triangles, alpha keying, wrap modes, the state
// left behind.
#include "engine_test.h"
#include "float_matchers.h"
#include "image_files.h"

#include "engine.h"
#include "mathext.h"
#include "shaders.h"
#include "texture.h"

#include <array>
#include <vector>

using namespace glint_test;

namespace {

// Draws small quads through the textured-shape calls, reads pixels back and compares them with the
// source image's texels. Each test builds a texture with make_texture, usually draws it through
// quad and draw_strip, and checks colours with rgb_at and rgb_of. Expected positions take one
// world unit as one pixel unless a test changes modelview_matrix. The wrap modes and matrices are
// engine globals that a draw reads, so tests set them before drawing. The fixture owns the
// textures from make_texture, and TearDown deletes them and resets the wrap modes and blending.
class TextureShape : public EngineTest {
protected:
    void TearDown() override
    {
        // The wrap modes outlive a test, so without this reset the last pair tried by the wrap
        // test would shape later draws.
        texture_wrap_s = GL_REPEAT;
        texture_wrap_t = GL_REPEAT;
        glDisable(GL_BLEND);
        for (GLuint name : textures_)
            glDeleteTextures(1, &name);
    }

    // A texture of `image`, nearest filtering, no mipmaps; texel row 0 is
    // image row 0 and lies at t = 0.
    t_texture make_texture(const Image &image)
    {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        // GL's default minifying filter reads mipmaps; with only level 0 uploaded the texture
        // would then be incomplete and its texels would not be sampled.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // Rows are packed without padding. A 2-pixel RGB row is 6 bytes, but the default alignment
        // of 4 would step 8 bytes, skewing the second row and reading past the pixels.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0,
                     image.bytes_per_pixel == 4 ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, image.pixels.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // Unbinding forces a draw to bind the texture itself, so the test of the state left behind
        // cannot pass on a binding made here.
        glBindTexture(GL_TEXTURE_2D, 0);
        textures_.push_back(name);
        return t_texture{name, uint64_t(image.width), uint64_t(image.height)};
    }

    static void clear(float r, float g, float b)
    {
        glClearColor(r, g, b, 1);
        // Depth is cleared with colour because the quads all lie at z 0: under a depth test of
        // GL_LESS a second draw at equal depth would be rejected.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

private:
    // The names to delete in TearDown; a t_texture handed to a test does not own its GL texture.
    std::vector<GLuint> textures_;
};

// A quad from (x0, y0) to (x1, y1) at z 0, in strip order, with texture
// coordinates from (s0, t0) to (s1, t1).
struct Quad {
    std::array<float, 12> positions;
    std::array<float, 8> tex_coords;
};
Quad quad(float x0, float y0, float x1, float y1, float s0 = 0, float t0 = 0, float s1 = 1, float t1 = 1)
{
    // Order is lower left, lower right, upper left, upper right. The index lists in the indexed
    // test refer to these positions, so reordering breaks them as well as the strip.
    return Quad{{x0, y0, 0, x1, y0, 0, x0, y1, 0, x1, y1, 0}, {s0, t0, s1, t0, s0, t1, s1, t1}};
}

void draw_strip(const t_texture &texture, const Quad &q, int32_t set_alpha = 0, float alpha = 1.0f)
{
    // Null indices with size 0 select the strip. Sizes are in bytes: 48 bytes of positions are 4
    // vertices of 12 bytes each.
    render_texture_on_shape_with_alpha(&texture, q.positions.data(), sizeof q.positions, nullptr, 0,
                                       q.tex_coords.data(), sizeof q.tex_coords, set_alpha, alpha);
}

// Alpha is left out, so comparisons cover just the colour and work for images of 3 or 4 bytes per
// pixel.
struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb &) const = default;
};
std::ostream &operator<<(std::ostream &os, const Rgb &c)
{
    // Without the casts a uint8_t would be streamed as a character, not as a number.
    return os << "rgb(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
}
Rgb rgb_at(int x, int y)
{
    const Rgba p = read_pixel(x, y);
    return Rgb{p.r, p.g, p.b};
}
Rgb rgb_of(const Image &image, int x, int y)
{
    const uint8_t *p = image.pixel(x, y);
    return Rgb{p[0], p[1], p[2]};
}

// Every 16 x 16 pixel block of a 4 x 4 texture spread over 64 x 64 pixels
// whose lower left corner is at (left, bottom) shows its texel, and the
// pixels just outside show the background.
void expect_texture_drawn_at(const Image &image, int left, int bottom, Rgb background = {0, 0, 0})
{
    // Samples sit at block centres, 8 pixels in, so rounding at block edges cannot matter. With
    // left 32, texel column 3 is read at x = 32 + 48 + 8 = 88.
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(rgb_at(left + 16 * i + 8, bottom + 16 * j + 8), rgb_of(image, i, j))
                << "texel " << i << ", " << j;
    // One pixel beyond each side pins the extent: for left 32 the shape covers x 32 to 95, so 31
    // and 96 must be background.
    EXPECT_EQ(rgb_at(left - 1, bottom + 8), background);
    EXPECT_EQ(rgb_at(left + 64, bottom + 8), background);
    EXPECT_EQ(rgb_at(left + 8, bottom - 1), background);
    EXPECT_EQ(rgb_at(left + 8, bottom + 64), background);
}

TEST_F(TextureShape, StartUpBuiltTheProgram)
{
    // An assertion, because the queries below need a real program name.
    ASSERT_NE(engine_program[2], 0u);
    EXPECT_TRUE(glIsProgram(engine_program[2]));
    GLint shaders = 0;
    glGetProgramiv(engine_program[2], GL_ATTACHED_SHADERS, &shaders);
    EXPECT_EQ(shaders, 2);
    EXPECT_TRUE(glIsShader(texture_vertex_shader));
    EXPECT_TRUE(glIsShader(texture_fragment_shader));
}

TEST_F(TextureShape, QuadStripLandsWhereTheMatricesPutIt)
{
    const Image image = Image::pattern(4, 4, 3);
    const t_texture texture = make_texture(image);
    EXPECT_EQ(primitives_generated([&] { draw_strip(texture, quad(32, 32, 96, 96)); }), 2u);
    expect_texture_drawn_at(image, 32, 32);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Model-view applies first: the shape is scaled by 2 and moved by (16, 8) in
// world units before the projection. The other order would throw it off the
// window.
TEST_F(TextureShape, ModelViewAppliesBeforeProjectionAndTheTransposeIsKept)
{
    const Image image = Image::pattern(4, 4, 4);
    const t_texture texture = make_texture(image);
    // Row-major, with the translation in the fourth column. The corner (32, 32) goes to (2 * 32 +
    // 16, 2 * 32 + 8) = (80, 72), so the quad covers the 64 x 64 pixels from (16, 8).
    const float move_and_scale[16] = {2, 0, 0, 16, 0, 2, 0, 8, 0, 0, 1, 0, 0, 0, 0, 1};
    std::copy(std::begin(move_and_scale), std::end(move_and_scale), modelview_matrix);
    draw_strip(texture, quad(0, 0, 32, 32));
    expect_texture_drawn_at(image, 16, 8);

    float product[16], transposed[16];
    // Projection times model-view, with the model-view on the right so that it acts on the vertex
    // first. The engine is expected to keep the transpose of this product.
    mult_matrices(product, projection_matrix, modelview_matrix, 4);
    transpose_matrix(transposed, product, 4);
    // Tolerance 0 demands the very same floats, so the product here must be formed with the
    // engine's own functions and operand order.
    EXPECT_THAT(mvp_matrix, AreNear(0.0f, transposed));
    EXPECT_THAT(aux_matrix1, AreNear(0.0f, transposed));
}

TEST_F(TextureShape, IndexedTrianglesDrawOnlyTheTrianglesIndexed)
{
    const Image image = Image::pattern(4, 4, 3);
    const t_texture texture = make_texture(image);
    const Quad q = quad(32, 32, 96, 96);
    // The second triangle starts 2, 1 rather than 1, 2 so that both wind the same way.
    const uint32_t both[] = {0, 1, 2, 2, 1, 3};
    const uint32_t lower_right[] = {0, 1, 3};
    // The size is in bytes, not indices: 24 bytes are 6 indices, hence 2 triangles.
    auto draw = [&](const uint32_t *indices, uint32_t size) {
        render_texture_on_shape(&texture, q.positions.data(), sizeof q.positions, indices, size, q.tex_coords.data(),
                                sizeof q.tex_coords);
    };
    EXPECT_EQ(primitives_generated([&] { draw(both, sizeof both); }), 2u);
    expect_texture_drawn_at(image, 32, 32);

    // Pixels of the first draw would otherwise fill the upper left half and hide whether the
    // second draw left it out.
    clear(0, 0, 0);
    EXPECT_EQ(primitives_generated([&] { draw(lower_right, sizeof lower_right); }), 1u);
    // Texel (3, 0) is read at (88, 40), below the diagonal and inside the triangle; texel (0, 3)
    // at (40, 88) lies above it.
    EXPECT_EQ(rgb_at(32 + 16 * 3 + 8, 32 + 8), rgb_of(image, 3, 0));
    EXPECT_EQ(rgb_at(32 + 8, 32 + 16 * 3 + 8), (Rgb{0, 0, 0})) << "upper left triangle not indexed";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A strip of n vertices makes n - 2 triangles; leftover bytes of a partial
// vertex are not drawn.
TEST_F(TextureShape, StripVertexCountIsTheByteSizeOverTwelve)
{
    const t_texture texture = make_texture(Image::pattern(4, 4, 3));
    // Seven vertices, though at most six are drawn: the largest size passed is 6 * 12 + 4 = 76
    // bytes, and the spare vertex keeps those last 4 bytes inside the 84-byte array.
    const float positions[] = {0, 0, 0, 64, 0, 0, 0, 64, 0, 64, 64, 0, 128, 0, 0, 128, 64, 0, 0, 0, 0};
    const float tex_coords[12] = {};
    for (uint32_t vertices : {3u, 4u, 6u}) {
        SCOPED_TRACE(vertices);
        EXPECT_EQ(primitives_generated([&] {
                      // For 3 vertices the size is 40 bytes: 40 / 12 gives 3 with 4 bytes left
                      // over, so one triangle.
                      render_texture_on_shape(&texture, positions, vertices * 12 + 4, nullptr, 0, tex_coords,
                                              sizeof tex_coords);
                  }),
                  vertices - 2);
    }
}

// Texels of the 4 x 1 test texture and whether keying discards them.
struct KeyedTexel {
    uint8_t r, g, b, a;
    bool discarded;
};
const KeyedTexel kKeyedTexels[] = {
    {200, 180, 160, 255, false}, // bright and opaque
    {200, 180, 160, 20, true},   // alpha 0.08
    {10, 10, 10, 255, true},     // red + green + blue 0.12
    {60, 0, 0, 255, false},      // red + green + blue 0.24
};
// Together the two tables bracket both limits: alpha 20 is discarded and 26 kept, a colour sum of
// 40 is discarded and 60 kept.
const KeyedTexel kMoreKeyedTexels[] = {
    {200, 180, 160, 40, false}, // alpha 0.16
    {40, 0, 0, 255, true},      // red + green + blue 0.16
    {0, 0, 0, 0, true},
    {255, 255, 255, 26, false}, // alpha just above 0.1
};

// Taking the array by reference fixes its length at 4 at compile time, matching the image width
// below.
Image keyed_image(const KeyedTexel (&texels)[4])
{
    Image image{4, 1, 4, {}};
    for (const KeyedTexel &t : texels)
        image.pixels.insert(image.pixels.end(), {t.r, t.g, t.b, t.a});
    return image;
}

TEST_F(TextureShape, AlphaKeyingDiscardsExactlyWhenSetAlphaIsOne)
{
    // Blue differs from every texel, so a black texel that is drawn can be told from one that is
    // discarded.
    const Rgb background{0, 0, 255};
    for (const auto *texels : {&kKeyedTexels, &kMoreKeyedTexels}) {
        const t_texture texture = make_texture(keyed_image(*texels));
        // 2 and -1 show that keying needs exactly 1, not just a nonzero value.
        for (int32_t set_alpha : {0, 1, 2, -1}) {
            SCOPED_TRACE(testing::Message() << "set_alpha " << set_alpha);
            clear(0, 0, 1);
            draw_strip(texture, quad(0, 0, 128, 16), set_alpha);
            for (int i = 0; i < 4; ++i) {
                const KeyedTexel &t = (*texels)[i];
                // Each texel is 32 pixels wide, so the centres are at x = 16, 48, 80 and 112.
                const Rgb drawn = rgb_at(32 * i + 16, 8);
                if (set_alpha == 1 && t.discarded)
                    EXPECT_EQ(drawn, background) << "texel " << i;
                else
                    EXPECT_EQ(drawn, (Rgb{t.r, t.g, t.b})) << "texel " << i;
            }
        }
    }
}

// With keying on, kept texels carry `alpha`, which the host's blending shows;
// without keying the texel's own alpha is drawn, and render_texture_on_shape
// never keys.
TEST_F(TextureShape, KeptTexelsTakeTheAlphaGiven)
{
    const t_texture texture = make_texture(keyed_image(kKeyedTexels));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    clear(0, 0, 0);
    draw_strip(texture, quad(0, 0, 128, 16), 1, 0.5f);
    // Over black, blending leaves colour times alpha: 200 * 0.5 = 100, and likewise 90 and 80.
    EXPECT_EQ(rgb_at(16, 8), (Rgb{100, 90, 80}));
    EXPECT_EQ(rgb_at(112, 8), (Rgb{30, 0, 0}));
    EXPECT_EQ(rgb_at(48, 8), (Rgb{0, 0, 0}));

    clear(0, 0, 0);
    const Quad q = quad(0, 0, 128, 16);
    render_texture_on_shape(&texture, q.positions.data(), sizeof q.positions, nullptr, 0, q.tex_coords.data(),
                            sizeof q.tex_coords);
    EXPECT_EQ(rgb_at(16, 8), (Rgb{200, 180, 160}));
    const Rgb faint = rgb_at(48, 8); // alpha 20 of 255: blended, not discarded
    // 200 * 20 / 255 is about 15.7; the tolerance of 1 allows for rounding to 8 bits.
    EXPECT_NEAR(faint.r, 200 * 20 / 255.0, 1);
    EXPECT_NEAR(faint.g, 180 * 20 / 255.0, 1);
    EXPECT_NEAR(faint.b, 160 * 20 / 255.0, 1);
    // Keying would discard this dark texel, so seeing it shows that the plain call does not key.
    EXPECT_EQ(rgb_at(80, 8), (Rgb{10, 10, 10}));
}

// A 2 x 2 texture stretched over s and t from -1 to 2: at s = -0.25 repeating
// shows column 1, clamping column 0; the same for t and rows.
TEST_F(TextureShape, WrapModesAreAppliedAtEveryDrawAndKept)
{
    const Image image = Image::pattern(2, 2, 3);
    const t_texture texture = make_texture(image);
    const Quad q = quad(0, 0, 128, 128, -1, -1, 2, 2);
    const int at = 32; // s = t = -1 + 3 * 32.5 / 128, about -0.24
    // At -0.24, repeating gives 0.76, which is column 1; clamping gives the edge, column 0;
    // mirroring gives 0.24, column 0 again.
    const struct {
        GLint wrap_s, wrap_t;
        int column, row;
    } cases[] = {
        {GL_REPEAT, GL_REPEAT, 1, 1},          {GL_CLAMP_TO_EDGE, GL_REPEAT, 0, 1},
        {GL_REPEAT, GL_CLAMP_TO_EDGE, 1, 0},   {GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, 0, 0},
        {GL_MIRRORED_REPEAT, GL_REPEAT, 0, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.wrap_s << " " << c.wrap_t);
        texture_wrap_s = c.wrap_s;
        texture_wrap_t = c.wrap_t;
        clear(0, 0, 0);
        draw_strip(texture, q);
        EXPECT_EQ(rgb_at(at, at), rgb_of(image, c.column, c.row));
        GLint kept_s = 0, kept_t = 0;
        // The query reads the bound texture. make_texture sets no wrap mode, so these values must
        // come from the draw.
        glBindTexture(GL_TEXTURE_2D, texture.texture);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &kept_s);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &kept_t);
        EXPECT_EQ(kept_s, c.wrap_s);
        EXPECT_EQ(kept_t, c.wrap_t);
    }
}

TEST_F(TextureShape, AtlasIsDrawnThroughItsLeadingTexture)
{
    TempDir dir;
    const Image image = Image::pattern(4, 4, 4);
    t_texturemap *atlas = load_texturemap_from_file(save_png(image, dir.file("sheet.png")).c_str(), 2, 2, GL_NEAREST,
                                                    GL_NEAREST, GL_REPEAT, GL_REPEAT, 0, 0);
    ASSERT_NE(atlas, nullptr);
    // Coordinates from 0 to 1 show the whole sheet, not one cell of the atlas.
    draw_strip(atlas->texture, quad(32, 32, 96, 96));
    expect_texture_drawn_at(image, 32, 32);
    // The atlas did not come from make_texture, so TearDown would not release it.
    free_texturemap(atlas);
}

TEST_F(TextureShape, LeavesProgramZeroAndNoVertexArrayButTheTextureAndCoordinatesBound)
{
    const t_texture texture = make_texture(Image::pattern(4, 4, 3));
    const GLboolean depth_test = glIsEnabled(GL_DEPTH_TEST);
    draw_strip(texture, quad(0, 0, 8, 8));
    // Results expected to be 0 start at -1, so a query that writes nothing cannot pass.
    GLint program = -1, vertex_array = -1, bound_texture = 0, array_buffer = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertex_array);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound_texture);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &array_buffer);
    EXPECT_EQ(program, 0);
    EXPECT_EQ(vertex_array, 0);
    EXPECT_EQ(GLuint(bound_texture), texture.texture);
    EXPECT_EQ(GLuint(array_buffer), engine_buffers[2]);
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), depth_test);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace
