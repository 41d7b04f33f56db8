// glint_model_draw on the running engine: a model of two materials (one
// plain colour, one texture map) read from files, drawn with the built-in
// lit program; the pixels show the colours, the texture the right way round,
// the light's angle, and each face lit by its own normal where a model has
// no normals.
#include "engine_test.h"
#include "image_files.h"

#include "glint_model.h"
#include "mathext.h"
#include "object3d.h"

#include <GL/glew.h>

#include <cmath>
#include <string>

using namespace glint_test;

namespace {

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kYellow{255, 255, 0, 255};
constexpr Rgba kMagenta{255, 0, 255, 255};
constexpr Rgba kBlack{0, 0, 0, 255};

// Pixel centres sit a little off the texel centres: linear filtering mixes
// in a few percent of the neighbours.
void expect_texel(int x, int y, const Rgba &texel)
{
    EXPECT_TRUE(near_colour(read_pixel(x, y), texel, 8)) << x << ", " << y << ": " << read_pixel(x, y);
}

// Two squares of 48 pixels facing the viewer: on the left x 8..56 in the
// material "paint", on the right x 72..120 in "photo" with its map over the
// whole square; both y 8..56.
const char *const kTwoMaterials = "mtllib two.mtl\n"
                                  "v 8 8 0\nv 56 8 0\nv 56 56 0\nv 8 56 0\n"
                                  "v 72 8 0\nv 120 8 0\nv 120 56 0\nv 72 56 0\n"
                                  "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                                  "vn 0 0 1\n"
                                  "usemtl paint\nf 1/1/1 2/2/1 3/3/1\nf 1/1/1 3/3/1 4/4/1\n"
                                  "usemtl photo\nf 5/1/1 6/2/1 7/3/1\nf 5/1/1 7/3/1 8/4/1\n";

class ModelDraw : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        get_ortho_matrix(projection, 0, float(kWidth), 0, float(kHeight), -1, 1);
        get_identity_matrix(model_view);
    }
    void TearDown() override { object3d_free(model); }

    // A 2x2 map, rows top first: green, blue over yellow, magenta.
    void write_two_materials()
    {
        Image map;
        map.width = map.height = 2;
        map.bytes_per_pixel = 3;
        map.pixels = {0, 255, 0, 0, 0, 255, 255, 255, 0, 255, 0, 255};
        save_png(map, dir.file("map.png"));
        dir.write("two.mtl", "newmtl paint\nKd 1 0 0\nnewmtl photo\nKd 1 1 1\nmap_Kd map.png\n");
        load(dir.write("two.obj", kTwoMaterials));
    }
    void load(const std::string &path)
    {
        model = object3d_load_from_obj_file(path.c_str(), 0);
        ASSERT_NE(model, nullptr);
    }

    TempDir dir;
    t_object3d *model = nullptr;
    float projection[16];
    float model_view[16];
};

TEST_F(ModelDraw, TwoMaterialsShowTheirColourAndTheirTexture)
{
    write_two_materials();
    const float towards_viewer[3] = {0, 0, 2};
    ASSERT_EQ(glint_model_draw(model, model_view, projection, towards_viewer), 1);
    EXPECT_EQ(read_pixel(32, 32), kRed);
    // The map's texel centres: its bottom row at the bottom of the square.
    expect_texel(84, 20, kYellow);
    expect_texel(108, 20, kMagenta);
    expect_texel(84, 44, kGreen);
    expect_texel(108, 44, kBlue);
    EXPECT_EQ(read_pixel(64, 32), kBlack);
    EXPECT_EQ(read_pixel(32, 100), kBlack);
    GLint program = -1, vertex_array = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertex_array);
    EXPECT_EQ(program, 0);
    EXPECT_EQ(vertex_array, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ModelDraw, LightAtAnAngleDimsAndTheModelViewMovesAndTurnsTheNormals)
{
    write_two_materials();
    // 60 degrees off the normal: 0.25 + 0.75 * cos 60 = 0.625 of the colour.
    const float at_sixty[3] = {0, std::sqrt(3.0f) / 2, 0.5f};
    ASSERT_EQ(glint_model_draw(model, model_view, projection, at_sixty), 1);
    EXPECT_TRUE(near_colour(read_pixel(32, 32), Rgba{159, 0, 0, 255}, 1)) << read_pixel(32, 32);

    // Turned half round about the vertical through x = 64 the squares swap
    // places and face away; the light from behind then falls straight on
    // them, and a light from the front leaves the ambient quarter.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    float to_axis[16], turn[16], back[16], partial[16];
    get_translation_matrix4x4(to_axis, -64, 0, 0);
    get_rotation_y_matrix4x4(turn, float(M_PI));
    get_translation_matrix4x4(back, 64, 0, 0);
    mult_matrices(partial, turn, to_axis, 4);
    mult_matrices(model_view, back, partial, 4);
    glDisable(GL_DEPTH_TEST);
    const float from_behind[3] = {0, 0, -1}, from_front[3] = {0, 0, 1};
    ASSERT_EQ(glint_model_draw(model, model_view, projection, from_behind), 1);
    EXPECT_TRUE(near_colour(read_pixel(96, 32), kRed, 1)) << read_pixel(96, 32);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_EQ(glint_model_draw(model, model_view, projection, from_front), 1);
    glEnable(GL_DEPTH_TEST);
    EXPECT_TRUE(near_colour(read_pixel(96, 32), Rgba{64, 0, 0, 255}, 1)) << read_pixel(96, 32);
}

// A roof seen from above, without "vn" lines: its left face turned 45 degrees
// to the left, its right face 45 degrees to the right. Lit from the right at
// 45 degrees, each face shows its own shade: the light grazes the left one
// (the ambient quarter) and falls straight on the right one; seen from
// behind, the faces keep the normals of their winding.
TEST_F(ModelDraw, WithoutNormalsEachFaceIsLitByItsOwnNormal)
{
    dir.write("plain.mtl", "newmtl sky\nKd 0 0.4 1\n");
    load(dir.write("roof.obj", "mtllib plain.mtl\n"
                               "v 8 8 -56\nv 64 8 0\nv 64 120 0\nv 8 120 -56\nv 120 8 -56\nv 120 120 -56\n"
                               "usemtl sky\nf 1 2 3 4\nf 2 5 6 3\n"));
    get_ortho_matrix(projection, 0, float(kWidth), 0, float(kHeight), -100, 100);
    const float from_the_right[3] = {1, 0, 1};
    ASSERT_EQ(glint_model_draw(model, model_view, projection, from_the_right), 1);
    EXPECT_TRUE(near_colour(read_pixel(30, 60), Rgba{0, 26, 64, 255}, 2)) << read_pixel(30, 60);
    EXPECT_TRUE(near_colour(read_pixel(100, 60), Rgba{0, 102, 255, 255}, 2)) << read_pixel(100, 60);

    // Turned half round about the vertical through x = 64: the right face,
    // now on the left, faces away with its normal at (-1, 0, -1).
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    float to_axis[16], turn[16], back[16], partial[16];
    get_translation_matrix4x4(to_axis, -64, 0, 0);
    get_rotation_y_matrix4x4(turn, float(M_PI));
    get_translation_matrix4x4(back, 64, 0, -56);
    mult_matrices(partial, turn, to_axis, 4);
    mult_matrices(model_view, back, partial, 4);
    const float from_behind_left[3] = {-1, 0, -1};
    ASSERT_EQ(glint_model_draw(model, model_view, projection, from_behind_left), 1);
    EXPECT_TRUE(near_colour(read_pixel(30, 60), Rgba{0, 102, 255, 255}, 2)) << read_pixel(30, 60);
    EXPECT_TRUE(near_colour(read_pixel(100, 60), Rgba{0, 26, 64, 255}, 2)) << read_pixel(100, 60);
}

TEST_F(ModelDraw, RepeatedDrawsUploadOnceAndANullArgumentDrawsNothing)
{
    write_two_materials();
    ASSERT_EQ(glint_model_draw(model, model_view, projection, nullptr), 1);
    const uint32_t vertex_buffer = model->vertex_buffer;
    ASSERT_EQ(glint_model_draw(model, model_view, projection, nullptr), 1);
    EXPECT_EQ(model->vertex_buffer, vertex_buffer);
    EXPECT_EQ(read_pixel(32, 32), kRed);

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    std::string err = capture_stderr([&] { EXPECT_EQ(glint_model_draw(model, nullptr, projection, nullptr), 0); });
    EXPECT_EQ(err, "glint_model_draw: no object or no matrix\n");
    err = capture_stderr([&] { EXPECT_EQ(glint_model_draw(nullptr, model_view, projection, nullptr), 0); });
    EXPECT_EQ(err, "glint_model_draw: no object or no matrix\n");
    EXPECT_EQ(read_pixel(32, 32), kBlack);
}

} // namespace
