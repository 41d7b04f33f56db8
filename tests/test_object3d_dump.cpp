// The debugging dump of an object.
#include "object3d.h"
#include "object3d_test.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace glint_test;

namespace {

// Returns the whole standard output of one dump as a string, so the tests compare it byte for
// byte, with spaces, padding and line ends included. The object is only read and stays with the
// caller.
std::string dump(const t_object3d *object)
{
    return capture_stdout([&] { object3d_dump(object); });
}

// Builds the four lines that open a list in the dump; the items themselves are appended by the
// caller. `indent` is 4 for the lists of the object and 12 for the two lists inside a surface.
// `count` is what the list holds and `capacity` what it has room for: three cached vertices are
// shown as 3 and 4.
std::string list_head(int indent, int item_size, int count, int capacity)
{
    // Parentheses are needed: with braces the two values would be taken as a list of characters,
    // not as a length and a fill character.
    std::string pad(indent, ' ');
    return pad + "item size:   " + std::to_string(item_size) + "\n" + pad + "items count: " + std::to_string(count) +
           "\n" + pad + "available items count: " + std::to_string(capacity) + "\n" + pad + "items:\n";
}

// The reader's records, as the dump reads them.
struct Vec3 {
    // Three floats and an int32_t make 16 bytes, the item size expected for the cached vertices
    // and normals. The last test writes whole records through a cast pointer, so size and field
    // order have to agree with what the dump reads.
    float v[3];
    int32_t ii;
};
struct Vec2 {
    // Two floats and an int32_t make 12 bytes, the item size of the cached texture coordinates.
    float v[2];
    int32_t ii;
};
struct Corner {
    // Six int32_t make 24 bytes, the ISET item size. Here texture_index stands before
    // normal_index, but the dump prints the normal first: {1, 2, 3, 4, 5, -1} comes out with
    // normal_index 5 and texture_index 4.
    int32_t vi, gi, vertex_index, texture_index, normal_index, ii;
};

} // namespace

TEST(Dump, NullPrintsNothing) { EXPECT_EQ(dump(nullptr), ""); }

TEST(Dump, AnEmptyObjectPrintsTheSevenTitlesWithTheirBookkeeping)
{
    // A path that can't be opened still gives an object with empty lists. A null result would dump
    // as an empty string and fail the comparison.
    t_object3d *object = object3d_load_from_obj_file("no/such/model.obj", 0);
    // Material and surface sizes come from sizeof, the others are spelled out. 44 is eleven
    // floats: three each for tangent, normal and coords, two for the texture coordinates. 16, 12
    // and 24 are the sizes of Vec3, Vec2 and Corner.
    EXPECT_EQ(dump(object), "Materials:\n" + list_head(4, int(sizeof(t_object3d_material)), 0, 0) + "Surfaces:\n" +
                                list_head(4, int(sizeof(t_object3d_surface)), 0, 0) + "Vertices:\n" +
                                list_head(4, 44, 0, 0) + "Vertices cached:\n" + list_head(4, 16, 0, 0) +
                                "Normals cached:\n" + list_head(4, 16, 0, 0) + "Textures cached:\n" +
                                list_head(4, 12, 0, 0) + "ISET cached:\n" + list_head(4, 24, 0, 0));
    object3d_free(object);
}

TEST(Dump, ShowsTheReadersCachesAndCornerRecords)
{
    TempDir dir;
    // The three normals are equal on purpose: they stay separate records, and each corner keeps
    // the index it named. Corner n uses v, vt and vn number n, so the expected records differ only
    // by that number.
    std::string path = dir.write("face.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nvn 0 0 1\n"
                                             "vn 0 0 1\nvn 0 0 1\nf 1/1/1 2/2/2 3/3/3\n");
    t_object3d *object = object3d_load_from_obj_file(path.c_str(), 0);
    std::string text = dump(object);
    // The text is a copy of its own, so the object can go before the checks.
    object3d_free(object);
    // Cuts out the text from one title up to the next, or to the end when `next` is null. A title
    // that isn't found gives an empty string, so the comparison fails with a readable difference
    // instead of substr throwing on npos.
    auto section = [&](const char *title, const char *next) {
        size_t begin = text.find(title), end = next ? text.find(next) : text.size();
        return begin == std::string::npos || end == std::string::npos ? std::string() : text.substr(begin, end - begin);
    };
    EXPECT_EQ(section("Vertices cached:", "Normals cached:"),
              "Vertices cached:\n" + list_head(4, 16, 3, 4) +
                  "v   0.00000000   0.00000000   0.00000000    _ii:          0\n"
                  "v   1.00000000   0.00000000   0.00000000    _ii:          1\n"
                  "v   0.00000000   1.00000000   0.00000000    _ii:          2\n");
    // Indices in the file start at 1 and those in the records at 0, so the corner 2/2/2 is shown
    // with vi, vertex_index, normal_index and texture_index all 1.
    EXPECT_EQ(section("ISET cached:", nullptr),
              "ISET cached:\n" + list_head(4, 24, 3, 4) +
                  "vi: 0    gi: 0    vertex_index: 0  normal_index: 0  texture_index: 0  _ii: -1\n"
                  "vi: 1    gi: 0    vertex_index: 1  normal_index: 1  texture_index: 1  _ii: -1\n"
                  "vi: 2    gi: 0    vertex_index: 2  normal_index: 2  texture_index: 2  _ii: -1\n");
}

TEST(Dump, EveryItemIsPrintedInItsFormat)
{
    t_object3d *object = object3d_create();
    int32_t m = add_material(object, "red");
    // This reference points into the materials list, so all writes through it are done before the
    // second material is appended.
    t_object3d_property &kd = material_at(object, m)->properties[OBJ_KD];
    kd.texture_filename = strdup("dir/red.png");
    kd.opt = 1;
    kd.texture_map.original_width = 64;
    kd.texture_map.original_height = 32;
    // Values that are exact in binary print without rounding, and four different ones show a
    // swapped component.
    const float color[4] = {1, 0.5f, 0.25f, 0.125f};
    memcpy(kd.color, color, sizeof color);
    // One component each of offset and scale is set, so the expected line shows defaults next to
    // it: o is [0.5, 0, 0] and s is [1, 2, 1].
    kd.offset[0] = 0.5f;
    kd.scale[1] = 2;
    // This material has no name and no property set, which gives the (null) name and the default
    // values.
    add_material(object);

    // Names the second material, hence mat_ind: 1 below.
    int32_t s = add_surface(object, 1);
    add_vertex_at(object, 1, 2, 3);
    add_vertex_at(object, -1, 0.5f, 0);
    const float tangent[3] = {1, 0, 0}, normal[3] = {0, 0, 1}, uv[2] = {0.25f, 0.75f};
    // Only vertex 1 gets a tangent, normal and texture coordinates; vertex 0 has to print zeros
    // for them.
    object3d_set_vert_tangent(object, 1, tangent);
    object3d_set_vertex_normal(object, 1, normal);
    object3d_set_vertex_texture_coords(object, 1, uv);
    add_triangle(object, s, 0, 1, 0);
    add_segment(object, s, 1, 0);
    *static_cast<Vec3 *>(append_item(object->cached_vertex_indices)) = {{1, -2, 3.5f}, 0};
    *static_cast<Vec3 *>(append_item(object->cached_normal_indices)) = {{0, 0, 1}, -1};
    *static_cast<Vec2 *>(append_item(object->cached_texture_indices)) = {{0.25f, 1}, -1};
    *static_cast<Corner *>(append_item(object->cached_iv)) = {1, 2, 3, 4, 5, -1};

    std::string expected = "Materials:\n" + list_head(4, int(sizeof(t_object3d_material)), 2, 2) +
                           "        name: red\n"
                           "        OBJ_KD:  texture_filename: dir/red.png,  opt: 1,  texture: 0,  texture_width: 64,  "
                           "texture_height: 32,  c:[1.0000, 0.5000, 0.2500, 0.1250],  o:[0.5000, 0.0000, 0.0000],  "
                           "s:[1.0000, 2.0000, 1.0000]\n";
    // The properties that were left alone, in the order they are printed after OBJ_KD. Their scale
    // is 1 where everything else is 0.
    for (const char *name : {"OBJ_KA", "OBJ_KE", "OBJ_KS", "OBJ_NS", "OBJ_KN"})
        expected += std::string("        ") + name +
                    ":  texture_filename: (null),  opt: 0,  texture: 0,  texture_width: 0,  texture_height: 0,  "
                    "c:[0.0000, 0.0000, 0.0000, 0.0000],  o:[0.0000, 0.0000, 0.0000],  s:[1.0000, 1.0000, 1.0000]\n";
    expected += "        name: (null)\n";
    for (const char *name : {"OBJ_KD", "OBJ_KA", "OBJ_KE", "OBJ_KS", "OBJ_NS", "OBJ_KN"})
        expected += std::string("        ") + name +
                    ":  texture_filename: (null),  opt: 0,  texture: 0,  texture_width: 0,  texture_height: 0,  "
                    "c:[0.0000, 0.0000, 0.0000, 0.0000],  o:[0.0000, 0.0000, 0.0000],  s:[1.0000, 1.0000, 1.0000]\n";
    // The lists nested in a surface are indented by 12. Their item sizes are 12 for the three
    // indices of a polygon and 8 for the two of a line. In the cached records a minus sign takes
    // the place of one padding space, so the columns stay aligned.
    expected += "Surfaces:\n" + list_head(4, int(sizeof(t_object3d_surface)), 1, 2) +
                "        mat_ind: 1,  pibo: 0,  libo: 0\n"
                "        polygons:\n" +
                list_head(12, 12, 1, 2) +
                "                vertex_indices: [0, 1, 0]\n"
                "        lines:\n" +
                list_head(12, 8, 1, 2) +
                "                vertex_indices: [1, 0]\n"
                "Vertices:\n" +
                list_head(4, 44, 2, 2) +
                "        tangent_vector: [0.000000, 0.000000, 0.000000],  normal_vector: [0.000000, 0.000000, "
                "0.000000],  texture_coords: [0.000000, 0.000000],  coords: [1.000000, 2.000000, 3.000000]\n"
                "        tangent_vector: [1.000000, 0.000000, 0.000000],  normal_vector: [0.000000, 0.000000, "
                "1.000000],  texture_coords: [0.250000, 0.750000],  coords: [-1.000000, 0.500000, 0.000000]\n"
                "Vertices cached:\n" +
                list_head(4, 16, 1, 2) + "v   1.00000000  -2.00000000   3.50000000    _ii:          0\n" +
                "Normals cached:\n" + list_head(4, 16, 1, 2) +
                "vn   0.00000000   0.00000000   1.00000000    _ii:         -1\n" + "Textures cached:\n" +
                list_head(4, 12, 1, 2) + "vt   0.25000000   1.00000000    _ii:         -1\n" + "ISET cached:\n" +
                list_head(4, 24, 1, 2) +
                "vi: 1    gi: 2    vertex_index: 3  normal_index: 5  texture_index: 4  _ii: -1\n";
    EXPECT_EQ(dump(object), expected);
    object3d_free(object);
}
