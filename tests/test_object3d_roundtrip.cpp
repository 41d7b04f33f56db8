// Written objects read back through the OBJ and MTL readers.
#include "gl_test.h"
#include "object3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

using namespace glint_test;

namespace {

// What a polygon or line corner carries: position, texture coordinates, normal.
struct Corner {
    // Elements 0 to 2 hold the position, 3 and 4 the texture coordinates, 5 to 7 the normal;
    // corners_of writes at these offsets.
    float values[8];
};

// Looks each index up and returns the corner values in list order, so objects whose vertices are
// numbered differently can still be compared. The surface index goes unchecked into pointer
// arithmetic, so callers keep it below items_count.
std::vector<Corner> corners_of(const t_object3d *object, int32_t surface_index, bool lines)
{
    const auto *surface = static_cast<const t_object3d_surface *>(object->surfaces.buffer) + surface_index;
    const t_mem_buffer &list = lines ? surface->lines : surface->polygons;
    int per_item = lines ? 2 : 3;
    std::vector<Corner> result;
    for (int32_t i = 0; i < int32_t(list.items_count); i++) {
        uint32_t indices[3];
        if (lines)
            object3d_get_line(object, surface_index, i, indices);
        else
            object3d_get_polygon(object, surface_index, i, indices);
        // A line fills two of the three indices; stopping at per_item keeps the unset third one
        // from being read.
        for (int c = 0; c < per_item; c++) {
            Corner corner;
            object3d_get_vertex_coords(object, int32_t(indices[c]), corner.values);
            object3d_get_vertex_texture_coords(object, int32_t(indices[c]), corner.values + 3);
            object3d_get_vertex_normal(object, int32_t(indices[c]), corner.values + 5);
            result.push_back(corner);
        }
    }
    return result;
}

void expect_same_corners(const std::vector<Corner> &a, const std::vector<Corner> &b, const char *what)
{
    // Ends the function before the loop indexes b with a's size. A failed ASSERT leaves only this
    // function, so the calling test goes on to its next comparison.
    ASSERT_EQ(a.size(), b.size()) << what;
    for (size_t i = 0; i < a.size(); i++)
        for (int k = 0; k < 8; k++)
            EXPECT_NEAR(a[i].values[k], b[i].values[k], 1e-6f) << what << " corner " << i << " value " << k;
}

// Material `ma` of `a` against material `mb` of `b`. An unnamed material is
// written as "default" and comes back with that name.
void expect_same_material(const t_object3d *a, int32_t ma, const t_object3d *b, int32_t mb)
{
    const char *name = object3d_get_material_name(a, ma);
    EXPECT_STREQ(object3d_get_material_name(b, mb), name ? name : "default");
    for (int32_t p = 0; p < OBJ_PROP_COUNT; p++) {
        float ca[4], cb[4], sa[3], sb[3], oa[3], ob[3];
        object3d_get_material_color(a, ma, p, ca);
        object3d_get_material_color(b, mb, p, cb);
        object3d_get_material_scale(a, ma, p, sa);
        object3d_get_material_scale(b, mb, p, sb);
        object3d_get_material_offset(a, ma, p, oa);
        object3d_get_material_offset(b, mb, p, ob);
        // The writer gives r, g, b of the colours, Ns and the diffuse alpha.
        int components = p == OBJ_NS ? 1 : p == OBJ_KD ? 4 : p == OBJ_KN ? 0 : 3;
        // For OBJ_KD this covers four values, so the 0.5 of glass's d line is checked as the
        // alpha. For OBJ_KN it covers none, but that property's scale, offset, option and map are
        // still compared below.
        for (int k = 0; k < components; k++)
            EXPECT_NEAR(ca[k], cb[k], 1e-7f) << "material " << name << " property " << p;
        for (int k = 0; k < 3; k++) {
            EXPECT_NEAR(sa[k], sb[k], 1e-6f) << "material " << name << " property " << p;
            EXPECT_NEAR(oa[k], ob[k], 1e-6f) << "material " << name << " property " << p;
        }
        EXPECT_EQ(object3d_get_material_option(a, ma, p), object3d_get_material_option(b, mb, p));
        // Only the presence of a map is compared: the objects are loaded separately, so their map
        // values need not be equal.
        EXPECT_EQ(object3d_get_material_map(a, ma, p) != 0, object3d_get_material_map(b, mb, p) != 0);
    }
}

// Materials are paired through the surfaces that use them, so their order within either object
// does not matter.
int32_t material_of(const t_object3d *object, int32_t surface_index)
{
    return (static_cast<const t_object3d_surface *>(object->surfaces.buffer) + surface_index)->material_index;
}

// The reader finds the material library relative to the OBJ file's
// directory, so the files are written and read by relative names from
// inside their directory.
class InDirectory {
public:
    explicit InDirectory(const std::string &path) : previous_(std::filesystem::current_path())
    {
        // The initialiser list has already stored the directory to return to.
        std::filesystem::current_path(path);
    }
    // The working directory belongs to the whole process, so it is put back even when an ASSERT
    // returns early from a test.
    ~InDirectory() { std::filesystem::current_path(previous_); }

private:
    std::filesystem::path previous_;
};

// An uncompressed 24-bit TGA of 2 x 2 pixels.
std::string tiny_tga()
{
    // The TGA header is 18 bytes: type 2 is uncompressed true colour, width and height are
    // little-endian with their low bytes at 12 and 14, and byte 16 is the bits per pixel. The 12
    // bytes appended are 4 pixels of 3 bytes.
    std::string bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = 2;
    bytes[14] = 2;
    bytes[16] = 24;
    return bytes + std::string(12, '\x7f');
}

class RoundTrip : public GlContextTest {};

} // namespace

TEST_F(RoundTrip, AWrittenModelReadsBackWithTheSameGeometryAndMaterials)
{
    // Declared before the InDirectory, so they are destroyed after it has moved the process out of
    // copy's directory.
    TempDir source, copy;
    source.write("tiles.tga", tiny_tga());
    copy.write("tiles.tga", tiny_tga()); // maps are looked up next to the written files
    InDirectory inside(copy.path());
    source.write("scene.mtl", "newmtl glass\n"
                              "Kd 0.1 0.2 0.3\nKa 0.4 0.5 0.6\nKe 0.7 0.8 0.9\nKs 0.25 0.5 0.75\nNs 42\nd 0.5\n"
                              "newmtl tiled\n"
                              "Kd 1 0.5 0\n"
                              "map_Kd -clamp on -s 2 3 -o 0.5 0.25 tiles.tga\n"
                              "map_Kn tiles.tga\n");
    // Corners appear with all three indices, with position and texture only, and with position
    // alone; the line element mixes two of these forms.
    std::string obj = source.write("scene.obj", "mtllib scene.mtl\n"
                                                "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0.5 0.5 1\n"
                                                "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                                                "vn 0 0 1\nvn 0 0.6 0.8\n"
                                                "usemtl tiled\n"
                                                "f 1/1/1 2/2/1 3/3/1 4/4/1\n"
                                                "l 1/1 5 3/3\n"
                                                "usemtl glass\n"
                                                "s 1\n"
                                                "f 1 2 5\nf 2 3 5\nf 3 4 5\n"
                                                "usemtl\n" // no name: the default material
                                                "f 5/2/2 4/1/2 1/4/2\n");
    t_object3d *original = object3d_load_from_obj_file(obj.c_str(), 0);
    ASSERT_EQ(original->surfaces.items_count, 3u);
    // The last argument sets the decimals, as the 6 in the next test's expected text shows.
    // Rounding to seven decimals moves a value by at most 5e-8, inside the tolerances used above.
    object3d_write_obj_file(original, "copy.obj", "copy.mtl", 7);
    t_object3d *reread = object3d_load_from_obj_file("copy.obj", 0);

    ASSERT_EQ(reread->surfaces.items_count, original->surfaces.items_count);
    for (int32_t s = 0; s < int32_t(original->surfaces.items_count); s++) {
        expect_same_corners(corners_of(original, s, false), corners_of(reread, s, false), "polygons");
        expect_same_corners(corners_of(original, s, true), corners_of(reread, s, true), "lines");
        expect_same_material(original, material_of(original, s), reread, material_of(reread, s));
    }
    object3d_free(original);
    object3d_free(reread);
}

TEST(RoundTripText, WritingWhatWasReadFromTheWriterGivesTheSameText)
{
    TempDir dir;
    InDirectory inside(dir.path());
    std::string obj = dir.write("in.obj", "mtllib in.mtl\nv 0 0 0\nv 2 0 0\nv 0 2 0\nvt 0 0\nvt 1 0\nvt 0 1\n"
                                          "vn 0 0 1\nusemtl red\nf 1/1/1 2/2/1 3/3/1\nl 2/2 3/3\n");
    dir.write("in.mtl", "newmtl red\nKd 1 0 0\n");
    t_object3d *object = object3d_load_from_obj_file(obj.c_str(), 0);
    object3d_write_obj_file(object, "first.obj", "first.mtl", 6);
    object3d_free(object);
    std::string first_text = read_whole_file("first.obj");
    // Each v gets a vn of its own, so the input's single normal is repeated three times and the
    // corner 2/2/1 comes out as 2/2/2.
    EXPECT_EQ(first_text, "mtllib first.mtl\n"
                          "v 0.000000 0.000000 0.000000\nv 2.000000 0.000000 0.000000\n"
                          "v 0.000000 2.000000 0.000000\n"
                          "vt 0.000000 0.000000\nvt 1.000000 0.000000\nvt 0.000000 1.000000\n"
                          "vn 0.000000 0.000000 1.000000\nvn 0.000000 0.000000 1.000000\n"
                          "vn 0.000000 0.000000 1.000000\n"
                          "usemtl red\nf 1/1/1 2/2/2 3/3/3\nl 2/2 3/3\n");

    // The written pair is a model of its own: reading and writing it again
    // reproduces it byte for byte.
    t_object3d *again = object3d_load_from_obj_file("first.obj", 0);
    // The library keeps the name first.mtl because that name is written on the OBJ's first line; a
    // different one would make the two texts differ.
    object3d_write_obj_file(again, "second.obj", "first.mtl", 6);
    object3d_free(again);
    EXPECT_EQ(read_whole_file("second.obj"), first_text);
}
