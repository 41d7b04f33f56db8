// The OBJ and MTL readers: keywords, corners, vertex reuse, smoothing
// groups, fans and polylines, materials and maps, and malformed input.

#include "gl_test.h"
#include "image_files.h"
#include "object3d.h"
#include "object3d/object3d.hpp"
#include "object3d_consistency.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <sched.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Triangle = std::array<uint32_t, 3>;
using Segment = std::array<uint32_t, 2>;
using Vec3 = std::array<float, 3>;

class ObjReaderTest : public glint_test::GlContextTest {
protected:
    void TearDown() override { object3d_free(object_); }

    // Loads `text` as model.obj (and `materials` as materials.mtl when given).
    t_object3d *load(const std::string &text, const std::string &materials = "")
    {
        if (!materials.empty())
            dir_.write("materials.mtl", materials);
        object3d_free(object_);
        object_ = object3d_load_from_obj_file(dir_.write("model.obj", text).c_str(), 0);
        return object_;
    }

    std::vector<Triangle> polygons(int32_t surface = 0) const
    {
        std::vector<Triangle> result;
        const t_object3d_surface &s = object3d_surfaces(object_)[surface];
        for (uint64_t i = 0; i < s.polygons.items_count; ++i) {
            const uint32_t *v = object3d_polygons(&s)[i].vertex_indices;
            result.push_back({v[0], v[1], v[2]});
        }
        return result;
    }

    std::vector<Segment> lines(int32_t surface = 0) const
    {
        std::vector<Segment> result;
        const t_object3d_surface &s = object3d_surfaces(object_)[surface];
        for (uint64_t i = 0; i < s.lines.items_count; ++i)
            result.push_back({object3d_lines(&s)[i].vertex_indices[0], object3d_lines(&s)[i].vertex_indices[1]});
        return result;
    }

    const t_object3d_vertex &vertex(uint32_t index) const { return object3d_vertices(object_)[index]; }
    static Vec3 vec3(const float *v) { return {v[0], v[1], v[2]}; }
    const t_object3d_iset &corner(uint64_t index) const
    {
        return static_cast<const t_object3d_iset *>(object_->cached_iv.buffer)[index];
    }
    const t_object3d_property &property(int32_t material, int p) const
    {
        return object3d_materials(object_)[material].properties[p];
    }

    glint_test::TempDir dir_;
    t_object3d *object_ = nullptr;
};

const char kSquare[] = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";

} // namespace

TEST_F(ObjReaderTest, FacesAreFansAndNegativeIndicesCountFromTheEnd)
{
    load(std::string(kSquare) + "f 1 2 3 4\n");
    EXPECT_EQ(polygons(), (std::vector<Triangle>{{0, 1, 2}, {0, 2, 3}}));
    EXPECT_EQ(object_->vertices.items_count, 4u);
    EXPECT_EQ(vec3(vertex(2).coords), (Vec3{1, 1, 0}));

    load("v 0 0 0\nv 1 0 0\nv 0 1 0\nf -3 -2 -1\nf 1 2 3\n");
    EXPECT_EQ(polygons(), (std::vector<Triangle>{{0, 1, 2}, {0, 1, 2}}));
    EXPECT_EQ(object_->vertices.items_count, 3u);
}

TEST_F(ObjReaderTest, CornersReuseTheVertexOfTheMostRecentCornerOfTheirPosition)
{
    const std::string positions = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 0 0\nv 2 1 0\nv 3 1 0\n";
    const std::string coords = "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvt 0.5 0\nvt 0.5 1\nvt 0.25 1\n";
    load(positions + coords + "f 1/1 2/2 3/3\nf 1/1 3/3 4/4\n");
    EXPECT_EQ(object_->vertices.items_count, 4u);
    EXPECT_EQ(polygons(), (std::vector<Triangle>{{0, 1, 2}, {0, 2, 3}}));

    // The second face moved position 1's most recent corner to texture 2, so
    // the third face's 1/1 does not find the first face's vertex.
    load(positions + coords + "f 1/1 2/2 3/3\nf 1/2 4/4 5/5\nf 1/1 6/6 7/7\n");
    int at_position_1 = 0;
    for (uint64_t i = 0; i < object_->vertices.items_count; ++i)
        at_position_1 += vec3(vertex(static_cast<uint32_t>(i)).coords) == Vec3{0, 0, 0};
    EXPECT_EQ(at_position_1, 3);
    EXPECT_EQ(object_->vertices.items_count, 9u);
}

TEST_F(ObjReaderTest, CornerFormatsFillTextureCoordinatesAndNormals)
{
    load(std::string(kSquare) + "vt 0.25 0.75\nvn 0 0 1\nvn 1 0 0\nf 1//1 2//1 3//1\nf 1/1/2 2/1 4\n");
    ASSERT_EQ(object_->vertices.items_count, 6u);
    for (uint32_t v = 0; v < 3; ++v) {
        EXPECT_EQ(vertex(v).texture_coords[0], 0.0f);
        EXPECT_EQ(vec3(vertex(v).normal_vector), (Vec3{0, 0, 1}));
    }
    EXPECT_EQ(vertex(3).texture_coords[1], 0.75f);
    EXPECT_EQ(vec3(vertex(3).normal_vector), (Vec3{1, 0, 0}));
    EXPECT_EQ(vec3(vertex(4).normal_vector), (Vec3{0, 0, 0}));
    EXPECT_EQ(corner(3).texture_index, 0);
    EXPECT_EQ(corner(3).normal_index, 1);
    EXPECT_EQ(corner(4).normal_index, -1);
    EXPECT_EQ(corner(5).texture_index, -1);
}

TEST_F(ObjReaderTest, SmoothingGroupsSumFaceNormalsAndSeparateVertices)
{
    // Two faces folded along the edge 1-2: one in z = 0, one in x = 0.
    const std::string fold = "v 0 0 0\nv 0 1 0\nv 1 0 0\nv 0 0 1\n";
    load(fold + "s 1\nf 1 3 2\nf 1 2 4\n");
    const float r = 1.0f / std::sqrt(2.0f);
    EXPECT_NEAR(vertex(0).normal_vector[0], r, 1e-6);
    EXPECT_NEAR(vertex(0).normal_vector[2], r, 1e-6);
    EXPECT_EQ(object_->vertices.items_count, 4u);

    for (const char *group : {"s 0", "s off"}) {
        load(fold + group + "\nf 1 3 2\nf 1 2 4\n");
        EXPECT_EQ(vec3(vertex(0).normal_vector), (Vec3{0, 0, 0})) << group;
    }

    load(fold + "s 1\nf 1 3 2\ns 2\nf 1 2 4\n");
    EXPECT_EQ(object_->vertices.items_count, 6u);
    EXPECT_EQ(corner(3).gi, 2);
}

TEST_F(ObjReaderTest, PolylinesBecomeSegmentsAndKeepClearOfFaceVertices)
{
    load(std::string(kSquare) + "vt 0.5 0.5\nl 1 2/1 3\nl 4\nf 1 2 3\nl 1 3 2/1\n");
    // The last line takes over the face's vertices of 1 and 3, but not of
    // 2/1: the most recent corner of position 2 has no texture index.
    EXPECT_EQ(lines(), (std::vector<Segment>{{0, 1}, {1, 2}, {4, 6}, {6, 7}}));
    EXPECT_EQ(vertex(1).texture_coords[0], 0.5f);
    // Line corners carry values that no face corner matches, so the face
    // makes vertices of its own even for the keys the line used.
    EXPECT_EQ(corner(0).gi, INT32_MIN);
    EXPECT_EQ(corner(0).normal_index, INT32_MIN);
    EXPECT_EQ(polygons(), (std::vector<Triangle>{{4, 5, 6}}));
}

TEST_F(ObjReaderTest, CornersWithoutAPositionGetAVertexOfTheirOwnAtTheOrigin)
{
    load(std::string(kSquare) + "f 1 0 3\nf 1 9 3\nf 1 -9 3\nf 1 9 3\nl 2 0\n");
    ASSERT_EQ(polygons().size(), 4u);
    for (const Triangle &t : polygons())
        for (uint32_t v : t)
            EXPECT_LT(v, object_->vertices.items_count);
    // Every corner without a position has a vertex of its own.
    EXPECT_EQ(object_->vertices.items_count, 2u + 4u + 2u);
    EXPECT_EQ(vec3(vertex(polygons()[1][1]).coords), (Vec3{0, 0, 0}));
    EXPECT_EQ(corner(1).vertex_index, -1);
    EXPECT_EQ(corner(4).vertex_index, 8);
    EXPECT_EQ(corner(7).vertex_index, -5);
    EXPECT_EQ(corner(4)._ii, -1);
}

TEST_F(ObjReaderTest, ShortNumberLinesLeaveZerosAndIgnoredLinesChangeNothing)
{
    load("v 1\nvn 0 2\nvt 0.5\nv\n# f 1 1 1\no thing\ng part\n\n   \nvp 1 2\nV 1 2 3\nf 1/1/1 2/1/1 1/1/1\n");
    ASSERT_EQ(object_->cached_vertex_indices.items_count, 2u);
    EXPECT_EQ(vec3(vertex(0).coords), (Vec3{1, 0, 0}));
    EXPECT_EQ(vec3(vertex(1).coords), (Vec3{0, 0, 0}));
    EXPECT_EQ(vertex(0).texture_coords[0], 0.5f);
    EXPECT_EQ(vertex(0).texture_coords[1], 0.0f);
    EXPECT_EQ(vec3(vertex(0).normal_vector), (Vec3{0, 1, 0}));
    EXPECT_EQ(object_->vertices.items_count, 2u);
}

TEST_F(ObjReaderTest, LinesLongerThan2047CharactersAreReadInPieces)
{
    // The piece after the first 2047 characters of the comment is a line of
    // its own, and a face can go on in its second piece.
    std::string text = std::string(kSquare) + "#" + std::string(2046, 'x') + "v 7 8 9\n";
    text += "f 1" + std::string(2040, ' ') + "2 3 4 5\n";
    load(text);
    ASSERT_EQ(object_->cached_vertex_indices.items_count, 5u);
    EXPECT_EQ(vec3(static_cast<const t_object3d_vec3 *>(object_->cached_vertex_indices.buffer)[4].v), (Vec3{7, 8, 9}));
    // "f 1" + spaces + "2 3" fills the first piece; " 4 5" is no keyword.
    EXPECT_EQ(polygons(), (std::vector<Triangle>{{0, 1, 2}}));
}

TEST_F(ObjReaderTest, MissingFilesGiveEmptyObjects)
{
    for (const char *name : {static_cast<const char *>(nullptr), "/nonexistent/model.obj"}) {
        t_object3d *object = object3d_load_from_obj_file(name, 0);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->surfaces.items_count, 0u);
        EXPECT_EQ(object->materials.items_count, 0u);
        EXPECT_EQ(object->vertices.items_count, 0u);
        EXPECT_EQ(object->position_loc, -1);
        EXPECT_EQ(object->c_loc[OBJ_KN], -1);
        EXPECT_EQ(object->M_loc[0], -1);
        object3d_free(object);
    }
    EXPECT_EQ(object3d_load_from_file(nullptr, 0, 0), nullptr);
    EXPECT_EQ(object3d_load_from_file("/nonexistent/model.obj", 0, 0), nullptr);
}

TEST_F(ObjReaderTest, LoadFromFileReturnsTheModel)
{
    std::string path = dir_.write("model.obj", std::string(kSquare) + "f 1 2 3 4\n");
    t_object3d *object = object3d_load_from_file(path.c_str(), 1, 1);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->vertices.items_count, 4u);
    EXPECT_EQ(static_cast<t_object3d_surface *>(object->surfaces.buffer)[0].polygons.items_count, 2u);
    object3d_free(object);
}

// ---- Materials -----------------------------------------------------------------

TEST_F(ObjReaderTest, UsemtlReadsTheNamedMaterialOnly)
{
    load(std::string("mtllib materials.mtl\n") + kSquare + "usemtl red\nf 1 2 3\n",
         "newmtl red\nKd 1 0 0\nd 0.25\nNs 96\nKa 0.5\nnewmtl blue\nKd 0 0 1\nTr 0.9\n");
    ASSERT_EQ(object_->materials.items_count, 1u);
    EXPECT_STREQ(object3d_get_material_name(object_, 0), "red");
    float color[4];
    object3d_get_material_color(object_, 0, OBJ_KD, color);
    EXPECT_EQ((std::array<float, 4>{color[0], color[1], color[2], color[3]}), (std::array<float, 4>{1, 0, 0, 0.25f}));
    object3d_get_material_color(object_, 0, OBJ_NS, color);
    EXPECT_EQ((std::array<float, 4>{color[0], color[1], color[2], color[3]}), (std::array<float, 4>{96, 0, 0, 0}));
    object3d_get_material_color(object_, 0, OBJ_KA, color);
    EXPECT_EQ((std::array<float, 4>{color[0], color[1], color[2], color[3]}),
              (std::array<float, 4>{0.5f, 0.2f, 0.2f, 1}));

    load(std::string("mtllib materials.mtl\n") + kSquare + "usemtl blue\nf 1 2 3\n");
    object3d_get_material_color(object_, 0, OBJ_KD, color);
    EXPECT_NEAR(color[3], 0.1f, 1e-6);
}

TEST_F(ObjReaderTest, EveryUsemtlOpensASurfaceWithAMaterialOfItsOwn)
{
    glint_test::save_png(glint_test::Image::pattern(4, 4, 4), dir_.file("wood.png"));
    load(std::string("mtllib materials.mtl\n") + kSquare + "f 1 2 3\nusemtl wood\nf 1 2 3\nusemtl wood\nf 2 3 4\n" +
             "usemtl\nf 1 3 4\nusemtl none\nf 1 2 4\n",
         "newmtl wood\nmap_Kd wood.png\nnewmtl\nKd 0 1 0\n");
    // The default material of the first face, two woods, the unnamed one,
    // and the material "none" that the file does not define.
    ASSERT_EQ(object_->surfaces.items_count, 5u);
    ASSERT_EQ(object_->materials.items_count, 5u);
    EXPECT_EQ(object3d_get_material_name(object_, 0), nullptr);
    EXPECT_STREQ(object3d_get_material_name(object_, 1), "wood");
    EXPECT_STREQ(object3d_get_material_name(object_, 2), "wood");
    EXPECT_STREQ(object3d_get_material_name(object_, 3), "");
    EXPECT_EQ(object3d_get_material_name(object_, 4), nullptr);
    GLuint first = object3d_get_material_map(object_, 1, OBJ_KD),
           second = object3d_get_material_map(object_, 2, OBJ_KD);
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(property(1, OBJ_KD).texture_map.original_width, 4u);
    EXPECT_EQ(std::string(property(1, OBJ_KD).texture_filename), dir_.path() + "/wood.png");
    float color[4];
    object3d_get_material_color(object_, 3, OBJ_KD, color);
    EXPECT_EQ(color[1], 1.0f);
}

TEST_F(ObjReaderTest, UsemtlBeforeMtllibKeepsTheDefaults)
{
    load(std::string(kSquare) + "usemtl red\nf 1 2 3\nmtllib materials.mtl\n", "newmtl red\nKd 1 0 0\n");
    ASSERT_EQ(object_->materials.items_count, 1u);
    EXPECT_EQ(object3d_get_material_name(object_, 0), nullptr);
    float color[4];
    object3d_get_material_color(object_, 0, OBJ_KD, color);
    EXPECT_EQ(color[0], 0.8f);
}

TEST_F(ObjReaderTest, MapLinesTakeOptionsAndFileNamesWithSpaces)
{
    struct Case {
        const char *line;
        std::string file;
        int32_t opt;
        Vec3 scale, offset;
    };
    const Case cases[] = {
        {"map_Kd -clamp on -s 2 2 -o 0.5 0 0 wood.png", "wood.png", 1, {2, 2, 1}, {0.5f, 0, 0}},
        {"map_Kd photo.jpeg", "photo.jpeg", 0, {1, 1, 1}, {0, 0, 0}},
        {"map_Kd tex.PNG", "", 0, {1, 1, 1}, {0, 0, 0}},
        {"map_Kd -bm 0.5 tex.png", "-bm 0.5 tex.png", 0, {1, 1, 1}, {0, 0, 0}},
        {"map_Kd -clamp off -s 3 -o 1 2 my old photo.jpg rest", "my old photo.jpg", 0, {3, 1, 1}, {1, 2, 0}},
        {"map_Kd -clamp -s x.tga", "x.tga", 0, {1, 1, 1}, {0, 0, 0}}, // "-s" is the clamp word
        {"map_Kd -clamp", "", 0, {1, 1, 1}, {0, 0, 0}},
        {"map_Kd -clampon -s1e2 a.png.tga", "a.png.tga", 1, {100, 1, 1}, {0, 0, 0}},
    };
    for (const Case &c : cases) {
        load(std::string("mtllib materials.mtl\n") + kSquare + "usemtl m\nf 1 2 3\n",
             std::string("newmtl m\n") + c.line + "\r\n");
        const t_object3d_property &p = property(0, OBJ_KD);
        EXPECT_EQ(std::string(p.texture_filename), dir_.path() + "/" + c.file) << c.line;
        EXPECT_EQ(p.opt, c.opt) << c.line;
        EXPECT_EQ(vec3(p.scale), c.scale) << c.line;
        EXPECT_EQ(vec3(p.offset), c.offset) << c.line;
        EXPECT_EQ(p.texture_map.texture, 0u) << c.line;
    }
}

// Every map is loaded trilinear, clamped and mipmapped; its rows are flipped
// exactly when the path contains ".png" (the same PNG named ".jpg" is not).
// A height field of 15 cm in 2 mm steps (the size of a scanned figurine): its
// faces' cross products are far shorter than the vector tolerance, yet every
// vertex gets a unit normal, from the reader's smoothing group and from
// object3d_calculate_normals alike.
TEST_F(ObjReaderTest, TinyModelsGetUnitVertexNormals)
{
    constexpr int kSide = 76;
    std::string text = "s 1\n";
    for (int j = 0; j < kSide; ++j)
        for (int i = 0; i < kSide; ++i)
            text += "v " + std::to_string(0.002 * i) + " " + std::to_string(0.002 * j) + " " +
                    std::to_string(0.004 * std::sin(0.2 * i) * std::cos(0.15 * j)) + "\n";
    for (int j = 0; j + 1 < kSide; ++j)
        for (int i = 0; i + 1 < kSide; ++i) {
            const int a = j * kSide + i + 1, b = a + 1, c = a + kSide, d = c + 1;
            text += "f " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(d) + "\n";
            text += "f " + std::to_string(a) + " " + std::to_string(d) + " " + std::to_string(c) + "\n";
        }
    ASSERT_NE(load(text), nullptr);
    for (const char *way : {"read", "calculated"}) {
        SCOPED_TRACE(way);
        if (std::string(way) == "calculated") {
            object3d_calculate_normals(object_);
            object3d_proc(object_);
        }
        ASSERT_EQ(object_->vertices.items_count, uint64_t(kSide * kSide));
        for (uint64_t v = 0; v < object_->vertices.items_count; ++v) {
            const float *n = object3d_vertices(object_)[v].normal_vector;
            ASSERT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0f, 1e-4f) << "vertex " << v;
            ASSERT_GT(n[2], 0.5f) << "vertex " << v << " faces up";
        }
    }
}

// Texture coordinates count from the image's bottom row, so every map goes up
// bottom row first, whatever its format or name.
TEST_F(ObjReaderTest, MapsAreLoadedMipmappedClampedAndBottomRowFirst)
{
    const glint_test::Image image = glint_test::Image::pattern(4, 8, 4);
    glint_test::save_png(image, dir_.file("rows.png"));
    glint_test::save_png(image, dir_.file("rows.jpg"));
    load(std::string("mtllib materials.mtl\n") + kSquare + "usemtl m\nf 1 2 3\n",
         "newmtl m\nmap_Kd rows.png\nmap_Ka rows.jpg\n");
    for (int p : {OBJ_KD, OBJ_KA}) {
        SCOPED_TRACE(p);
        glBindTexture(GL_TEXTURE_2D, object3d_get_material_map(object_, 0, p));
        GLint value = 0;
        for (auto [name, expected] : {std::pair<GLenum, GLint>{GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR},
                                      {GL_TEXTURE_MAG_FILTER, GL_LINEAR},
                                      {GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE},
                                      {GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE}}) {
            glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
            EXPECT_EQ(value, expected) << name;
        }
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 3, GL_TEXTURE_HEIGHT, &value); // 8, 4, 2, 1
        EXPECT_EQ(value, 1);
        const std::vector<uint8_t> texels = glint_test::read_texture_rgba(GL_TEXTURE_2D);
        for (int y = 0; y < image.height; ++y) {
            const uint8_t *row = image.pixel(0, image.height - 1 - y);
            EXPECT_TRUE(std::equal(row, row + 4 * image.width, texels.begin() + 4 * image.width * y)) << y;
        }
    }
}

TEST_F(ObjReaderTest, PathsLongerThanTheLineBufferAreHandledWhole)
{
    // A model directory of more than 2047 characters: its material file is
    // found and its map paths are joined in full.
    std::string directory = dir_.path();
    while (directory.size() < 2300) {
        directory += "/" + std::string(200, 'd');
        ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
    }
    std::string long_name(1500, 'n');
    FILE *materials = fopen((directory + "/materials.mtl").c_str(), "w");
    fprintf(materials, "newmtl %s\nKd 0 0 1\nmap_Ka %s.tga\n", long_name.c_str(), long_name.c_str());
    fclose(materials);
    FILE *model = fopen((directory + "/model.obj").c_str(), "w");
    fprintf(model, "mtllib materials.mtl\n%susemtl %s\nf 1 2 3\n", kSquare, long_name.c_str());
    fclose(model);
    object_ = object3d_load_from_obj_file((directory + "/model.obj").c_str(), 0);
    ASSERT_EQ(object_->materials.items_count, 1u);
    EXPECT_EQ(std::string(object3d_get_material_name(object_, 0)), long_name);
    EXPECT_EQ(std::string(property(0, OBJ_KA).texture_filename), directory + "/" + long_name + ".tga");
}

// Editors and exporters save by renaming a new file over the old one. A load
// that is under way when that happens reads the file it opened, on every
// scanning thread: the object is the whole of one file, never a mix. The two
// files have the same layout (big enough to be scanned on threads) and differ
// only in the x of every position, so a mix shows as vertices of both.
TEST(ObjReaderThreads, AFileRenamedOverTheModelDuringALoadIsNotRead)
{
    cpu_set_t processors;
    if (sched_getaffinity(0, sizeof processors, &processors) != 0 || CPU_COUNT(&processors) < 2)
        GTEST_SKIP() << "large files are scanned on threads only with two processors or more";
    glint_test::TempDir dir;
    const int triangles = 200000; // 7 MB, above the size from which threads scan
    auto model_of_x = [&](char x) {
        std::string text;
        for (int i = 0; i < triangles; ++i)
            text += std::string("v ") + x + " 0 0\nv " + x + " 1 0\nv " + x + " 0 1\nf -3 -2 -1\n";
        return text;
    };
    const std::string one = dir.write("one.obj", model_of_x('1')), two = dir.write("two.obj", model_of_x('2'));
    const std::string path = dir.file("model.obj"), next = dir.file("next.obj");
    ASSERT_EQ(link(one.c_str(), path.c_str()), 0);

    std::atomic<bool> stop{false};
    std::thread saver([&] {
        for (int i = 0; !stop; ++i) {
            if (link((i % 2 ? one : two).c_str(), next.c_str()) == 0)
                rename(next.c_str(), path.c_str());
        }
    });
    int mixed = 0;
    for (int load = 0; load < 6; ++load) {
        t_object3d *object = object3d_load_from_obj_file(path.c_str(), 0);
        ASSERT_NE(object, nullptr);
        ASSERT_EQ(object->vertices.items_count, 3u * triangles);
        const t_object3d_vertex *vertices = object3d_vertices(object);
        for (uint64_t i = 1; i < object->vertices.items_count; ++i)
            if (vertices[i].coords[0] != vertices[0].coords[0]) {
                ++mixed;
                break;
            }
        object3d_free(object);
    }
    stop = true;
    saver.join();
    EXPECT_EQ(mixed, 0) << "loads that read from both files";
}

// Out of memory for real, at many points of a load: whatever list cannot
// grow, the object that comes back is consistent, and no polygon refers to a
// vertex that was never made.
TEST(ObjReaderMemory, ExhaustionLeavesNoPolygonWithoutItsVertices)
{
    if (!glint_test::AddressSpaceCeiling::supported())
        GTEST_SKIP() << "the address-space limit does not work under AddressSanitizer";
    // A small model, read in file order, and one of more than 4 MiB, read
    // in parts on threads (and built on them with 6 processors or more).
    struct Case {
        int faces;
        std::vector<size_t> headrooms_mib;
    };
    for (const Case &model :
         {Case{60000, {1, 2, 3, 4, 6, 8, 12}}, Case{250000, {1, 2, 4, 8, 16, 24, 32, 48, 64, 96, 128, 192, 256}}}) {
        SCOPED_TRACE(model.faces);
        glint_test::TempDir dir;
        std::string text;
        for (int i = 0; i < model.faces + 2; ++i)
            text += "v " + std::to_string(i) + " 1 2\n";
        for (int i = 1; i <= model.faces; ++i)
            text += "f " + std::to_string(i) + " " + std::to_string(i + 1) + " " + std::to_string(i + 2) + "\n";
        const std::string path = dir.write("model.obj", text);
        // The ceilings must reach both outcomes, or the checks below see
        // nothing: a load that builds polygons, and one whose corners were
        // refused.
        bool some_polygons = false, some_corners_refused = false;
        for (size_t headroom_mib : model.headrooms_mib) {
            t_object3d *object;
            {
                glint_test::AddressSpaceCeiling ceiling(headroom_mib << 20);
                object = object3d_load_from_obj_file(path.c_str(), 0);
            }
            if (!object)
                continue;
            some_polygons |= glint_test::count_in_surfaces(*object, &t_object3d_surface::polygons) > 0;
            some_corners_refused |= object->cached_iv.items_count < 3u * static_cast<uint64_t>(model.faces);
            SCOPED_TRACE(headroom_mib);
            ASSERT_NO_FATAL_FAILURE(glint_test::expect_consistent(*object));
            object3d_free(object);
        }
        EXPECT_TRUE(some_polygons) << "no ceiling left room for a polygon";
        EXPECT_TRUE(some_corners_refused) << "no ceiling refused a corner";
    }
}
