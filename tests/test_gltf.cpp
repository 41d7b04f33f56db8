// glint_load_gltf on models the tests write: the three containers, index and
// component types, strides and offsets, sparse accessors, quantized and
// normalised attributes, node transforms (a mirror among them), primitive
// modes, tangents, materials without images; and malformed files, each
// refused with one line naming the file and the reason.

#include "glint_gltf.h"
#include "gltf_files.h"
#include "malformed_files.h"
#include "object3d.h"
#include "object3d/object3d.hpp"
#include "object3d_consistency.h"
#include "object3d_test.h"
#include "processors.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <meshoptimizer.h>
#include <sched.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

using namespace glint_test;

namespace {

// A bare member without the enclosing braces, so that the JSON builders can splice it in behind
// their opening brace. The malformed cases search for its "2.0" text, so its spelling matters to
// them.
const char kAsset[] = "\"asset\":{\"version\":\"2.0\"}";

// Joins text without checking it. `primitive`, `accessors` and `views` are the insides of arrays,
// so several entries are passed with commas between them, while `more` lands after the last member
// and has to bring its own leading comma. No "buffers" member is written here; tests that call
// glb_bytes themselves insert one at position 1. Many tests edit the result by searching for exact
// pieces such as {"mesh":0} or "nodes":[0], so a changed space or member order here breaks those
// searches.
std::string one_mesh_scene(const std::string &primitive, const std::string &accessors, const std::string &views,
                           const std::string &more = "")
{
    return std::string("{") + kAsset + ",\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"mesh\":0}]," +
           "\"meshes\":[{\"primitives\":[" + primitive + "]}],\"accessors\":[" + accessors + "],\"bufferViews\":[" +
           views + "]" + more + "}";
}

// The view is in buffer 0, with `offset` and `length` in bytes. A stride of 0 leaves "byteStride"
// out altogether, which glTF reads as tightly packed elements, rather than writing a 0 into the
// file.
std::string view_json(size_t offset, size_t length, int stride = 0)
{
    std::string view =
        "{\"buffer\":0,\"byteOffset\":" + std::to_string(offset) + ",\"byteLength\":" + std::to_string(length);
    if (stride)
        view += ",\"byteStride\":" + std::to_string(stride);
    return view + "}";
}

// `count` is in elements, not bytes. `more` goes in before the closing brace and so starts with a
// comma, as in ,"byteOffset":16. The component types used in these tests are glTF's codes: 5120
// and 5121 for signed and unsigned bytes, 5122 and 5123 for shorts, 5125 for unsigned 32-bit
// integers, 5126 for floats.
std::string accessor_json(int view, int component_type, int count, const char *type, const std::string &more = "")
{
    return "{\"bufferView\":" + std::to_string(view) + ",\"componentType\":" + std::to_string(component_type) +
           ",\"count\":" + std::to_string(count) + ",\"type\":\"" + type + "\"" + more + "}";
}

// Owns one loaded object together with what the loader printed while reading it. The destructor
// frees the object, so a test that leaves early through a failed ASSERT still releases it.
struct Loaded {
    t_object3d *object = nullptr;
    std::string messages;
    Loaded() = default;
    // A copy would hold the same pointer and free the object a second time.
    Loaded(const Loaded &) = delete;
    ~Loaded() { object3d_free(object); }
};

// Fills a Loaded of the caller's, as the type cannot be copied. Use a fresh Loaded for each call:
// a second load into the same one would overwrite the pointer without freeing the first object.
// The messages are what the call wrote to stderr.
void load(const std::string &path, Loaded &loaded)
{
    loaded.messages = capture_stderr([&] { loaded.object = glint_load_gltf(path.c_str()); });
}

// Passing a pointer to the member selects which list is counted. Going through all surfaces lets a
// test state a total without knowing how the loader shared the elements out among them.
uint64_t polygon_count(const t_object3d *object) { return count_in_surfaces(*object, &t_object3d_surface::polygons); }
uint64_t line_count(const t_object3d *object) { return count_in_surfaces(*object, &t_object3d_surface::lines); }

// The corners of every triangle as positions, in surface and list order.
std::vector<std::array<float, 9>> triangles_of(const t_object3d *object)
{
    // Follows each polygon's three indices into the object's one vertex array and copies the
    // coordinates out. Comparing these results compares shape and winding and not vertex
    // numbering, so objects from different readers can be set side by side.
    std::vector<std::array<float, 9>> triangles;
    const t_object3d_vertex *vertices = object3d_vertices(object);
    for (uint64_t s = 0; s < object->surfaces.items_count; s++) {
        const t_object3d_surface &surface = object3d_surfaces(object)[s];
        for (uint64_t p = 0; p < surface.polygons.items_count; p++) {
            // Starts uninitialised; the two loops below fill all nine floats. Coordinate k of
            // corner c goes to 3 * c + k, so the y of corner 2 is at 7.
            std::array<float, 9> corners;
            for (int c = 0; c < 3; c++)
                for (int k = 0; k < 3; k++)
                    corners[3 * c + k] = vertices[object3d_polygons(&surface)[p].vertex_indices[c]].coords[k];
            triangles.push_back(corners);
        }
    }
    return triangles;
}

// The checks are EXPECTs, so a wrong x does not hide a wrong y or z, and the caller carries on to
// its next check.
void expect_near3(const float *actual, float x, float y, float z, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual[0], x, tolerance);
    EXPECT_NEAR(actual[1], y, tolerance);
    EXPECT_NEAR(actual[2], z, tolerance);
}

// A right triangle in the plane z = 0, counter-clockwise seen from +z.
GltfData triangle_data()
{
    // Nine floats make 36 bytes from offset 0. The literal 36 in view_json(0, 36) and in the
    // "byteLength":36 members written by hand depends on this, and so does the assumption that
    // data added later leaves the positions at offset 0.
    GltfData data;
    data.add<float>({0, 0, 0, 1, 0, 0, 0, 1, 0});
    return data;
}

// `node` becomes the whole inside of the nodes array, so it may hold several nodes separated by
// commas. The scene's root list stays [0] whatever is passed; tests with more roots edit that list
// themselves.
std::string triangle_json(const std::string &node = "{\"mesh\":0}", const std::string &mode = "")
{
    std::string json = one_mesh_scene("{\"attributes\":{\"POSITION\":0}" + mode + "}",
                                      accessor_json(0, 5126, 3, "VEC3"), view_json(0, 36));
    // Must match what one_mesh_scene writes character for character. If it did not, find would
    // give npos and replace would throw std::out_of_range.
    const std::string plain_node = "\"nodes\":[{\"mesh\":0}]";
    return json.replace(json.find(plain_node), plain_node.size(), "\"nodes\":[" + node + "]");
}

TEST(Gltf, ATriangleReadsTheSameFromEveryContainer)
{
    TempDir dir;
    // The same JSON and the same bytes go through each container, so a difference in the outcome
    // comes from the container's reading alone. The name with a space checks that such a path is
    // opened as it is given.
    for (GltfLayout layout : {GltfLayout::external_bin, GltfLayout::data_uri, GltfLayout::glb}) {
        SCOPED_TRACE(int(layout));
        Loaded loaded;
        load(write_gltf(dir, layout == GltfLayout::glb ? "triangle.glb" : "tri angle.gltf", triangle_json(),
                        triangle_data(), layout),
             loaded);
        ASSERT_NE(loaded.object, nullptr) << loaded.messages;
        // A successful load prints nothing. The malformed tests rely on the counterpart, that a
        // refusal prints its reason.
        EXPECT_EQ(loaded.messages, "");
        expect_consistent(*loaded.object);
        ASSERT_EQ(loaded.object->vertices.items_count, 3u);
        ASSERT_EQ(polygon_count(loaded.object), 1u);
        const t_object3d_vertex *v = object3d_vertices(loaded.object);
        expect_near3(v[1].coords, 1, 0, 0);
        expect_near3(v[2].coords, 0, 1, 0);
        for (int i = 0; i < 3; i++)
            expect_near3(v[i].normal_vector, 0, 0, 1); // computed: the file gives none
        ASSERT_EQ(loaded.object->materials.items_count, 1u);
        float colour[4];
        object3d_get_material_color(loaded.object, 0, OBJ_KD, colour);
        EXPECT_EQ(colour[0], 1.0f) << "glTF's default material is white";
        EXPECT_EQ(loaded.object->position_loc, -1);
    }
}

TEST(Gltf, AGlbWhoseJsonIsPaddedWithNulBytes)
{
    const GltfData data = triangle_data();
    // substr(1) drops the opening brace, so that the buffers member can be put in front as the
    // first one. It has no "uri", which makes it the GLB's own binary chunk.
    std::string json = "{\"buffers\":[{\"byteLength\":36}]," + triangle_json().substr(1);
    // Adds one to four bytes: a length of 401 gets three, while a length of 400 gets four rather
    // than none. There is thus at least one NUL for the reader to skip, whatever length the JSON
    // happens to have.
    json.append(4 - json.size() % 4, '\0');
    TempDir dir;
    Loaded loaded;
    load(dir.write("padded.glb", glb_bytes(json, data.bytes())), loaded);
    ASSERT_NE(loaded.object, nullptr) << loaded.messages;
    EXPECT_EQ(polygon_count(loaded.object), 1u);
}

TEST(Gltf, AnIndexedQuadTakesEveryIndexType)
{
    // Each index component type with its width in bytes. The width has to agree with the code,
    // since it decides how many bytes of each index are written below.
    const struct {
        int component_type;
        int size;
    } types[] = {{5121, 1}, {5123, 2}, {5125, 4}};
    TempDir dir;
    for (const auto &type : types) {
        SCOPED_TRACE(type.component_type);
        GltfData data;
        data.add<float>({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
        const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
        std::string index_bytes;
        // Takes the first `size` bytes of each 32-bit index. On a little-endian machine these are
        // the low-order ones, so 3 becomes 03, 03 00 or 03 00 00 00, the byte order glTF asks for.
        for (uint32_t index : indices)
            index_bytes.append(reinterpret_cast<const char *>(&index), size_t(type.size));
        // The four positions take 48 bytes, so the indices start behind them. They are 6, 12 or 24
        // bytes long, depending on the type.
        const size_t offset = data.add_bytes(index_bytes.data(), index_bytes.size());
        const std::string json =
            one_mesh_scene("{\"attributes\":{\"POSITION\":0},\"indices\":1}",
                           accessor_json(0, 5126, 4, "VEC3") + "," + accessor_json(1, type.component_type, 6, "SCALAR"),
                           view_json(0, 48) + "," + view_json(offset, index_bytes.size()));
        Loaded loaded;
        load(write_gltf(dir, "quad.glb", json, data, GltfLayout::glb), loaded);
        ASSERT_NE(loaded.object, nullptr) << loaded.messages;
        // The corners that the two triangles share stay shared: six indices, but four vertices.
        EXPECT_EQ(loaded.object->vertices.items_count, 4u);
        ASSERT_EQ(polygon_count(loaded.object), 2u);
        const t_object3d_polygon *polygons = object3d_polygons(object3d_surfaces(loaded.object));
        // The second triangle is the telling one. With a wrong index width the first index could
        // still read as 0, but 2 and 3 at the end of the list would not come out right.
        EXPECT_EQ(polygons[1].vertex_indices[0], 0u);
        EXPECT_EQ(polygons[1].vertex_indices[1], 2u);
        EXPECT_EQ(polygons[1].vertex_indices[2], 3u);
    }
}

TEST(Gltf, InterleavedAttributesWithOffsetsAndStrides)
{
    // Per vertex: position (12 bytes), 4 bytes of padding, normal, then the
    // texture coordinates: a stride of 36 bytes, the view starting at 8.
    GltfData data;
    data.add<float>({-1, -1}); // bytes the view skips
    // Vertex 1 is at x = 1 and vertex 2 at y = 1, the usual triangle. The normal given is (0, 0,
    // -1), the opposite of what this winding would yield if computed, so a loader that ignored the
    // file's normals would be noticed.
    for (int i = 0; i < 3; i++) {
        const float x = i == 1 ? 1.0f : 0.0f, y = i == 2 ? 1.0f : 0.0f;
        // Nine floats are the 36 bytes of the stride. The 99 sits in the padding at byte 12, where
        // a reader that took the attributes as tightly packed would pick it up as a coordinate.
        data.add<float>({x, y, 0, 99, 0, 0, -1, 0.25f * float(i), 0.5f});
    }
    // The view is exactly long enough. The texture coordinates of the last vertex start at 2 * 36
    // + 28 = 100 and end at 108 = 3 * 36, so a bounds check that charged a full stride from each
    // accessor's offset would wrongly refuse the file.
    const std::string json = one_mesh_scene("{\"attributes\":{\"POSITION\":0,\"NORMAL\":1,\"TEXCOORD_0\":2}}",
                                            accessor_json(0, 5126, 3, "VEC3") + "," +
                                                accessor_json(0, 5126, 3, "VEC3", ",\"byteOffset\":16") + "," +
                                                accessor_json(0, 5126, 3, "VEC2", ",\"byteOffset\":28"),
                                            view_json(8, 3 * 36, 36));
    TempDir dir;
    Loaded loaded;
    load(write_gltf(dir, "interleaved.gltf", json, data, GltfLayout::external_bin), loaded);
    ASSERT_NE(loaded.object, nullptr) << loaded.messages;
    const t_object3d_vertex *v = object3d_vertices(loaded.object);
    expect_near3(v[2].coords, 0, 1, 0);
    // the file's normal is kept
    expect_near3(v[1].normal_vector, 0, 0, -1);
    // Vertex 2 has u = 0.25 * 2, so this also shows that the offset of 28 and the stride of 36 are
    // applied together.
    EXPECT_NEAR(v[2].texture_coords[0], 0.5f, 1e-6f);
    EXPECT_NEAR(v[2].texture_coords[1], 0.5f, 1e-6f) << "v is stored as 1 - v";
    EXPECT_NEAR(v[1].texture_coords[0], 0.25f, 1e-6f);
}

TEST(Gltf, SparseAccessorsSubstituteTheirValues)
{
    // Positions without a view (all zero) but for vertices 1 and 2, and
    // texture coordinates whose vertex 0 is replaced.
    GltfData data;
    // Sparse indices name the vertices to replace and are listed in increasing order. The return
    // values of add are kept as the views' offsets, which spares the test from adding up sizes of
    // mixed types.
    const size_t indices = data.add<uint16_t>({1, 2});
    const size_t values = data.add<float>({1, 0, 0, 0, 1, 0});
    // The (9, 9) of vertex 0 is a marker: it shows in the result if the substitution is left out.
    // Vertices 1 and 2 are to come through unchanged.
    const size_t texcoords = data.add<float>({9, 9, 1, 1, 0, 1});
    const size_t tex_index = data.add<uint8_t>({0});
    const size_t tex_value = data.add<float>({0.5f, 0.25f});
    // Written out by hand because accessor_json puts in a "bufferView" member in any case, and
    // here its absence is the point: glTF takes such an accessor as zeros before the substitution.
    const std::string sparse_positions =
        "{\"componentType\":5126,\"count\":3,\"type\":\"VEC3\",\"sparse\":{\"count\":2,"
        "\"indices\":{\"bufferView\":0,\"componentType\":5123},\"values\":{\"bufferView\":1}}}";
    const std::string sparse_texcoords = accessor_json(2, 5126, 3, "VEC2",
                                                       ",\"sparse\":{\"count\":1,\"indices\":{\"bufferView\":3,"
                                                       "\"componentType\":5121},\"values\":{\"bufferView\":4}}");
    const std::string json =
        one_mesh_scene("{\"attributes\":{\"POSITION\":0,\"TEXCOORD_0\":1}}", sparse_positions + "," + sparse_texcoords,
                       view_json(indices, 4) + "," + view_json(values, 24) + "," + view_json(texcoords, 24) + "," +
                           view_json(tex_index, 1) + "," + view_json(tex_value, 8));
    TempDir dir;
    Loaded loaded;
    load(write_gltf(dir, "sparse.gltf", json, data, GltfLayout::data_uri), loaded);
    ASSERT_NE(loaded.object, nullptr) << loaded.messages;
    // Exact comparison is fine, as 0 and 1 are represented exactly in a float and no node
    // transform rounds them. Vertex 0 is the one that shows the zeros.
    ASSERT_EQ(triangles_of(loaded.object), (std::vector<std::array<float, 9>>{{0, 0, 0, 1, 0, 0, 0, 1, 0}}));
    const t_object3d_vertex *v = object3d_vertices(loaded.object);
    EXPECT_EQ(v[0].texture_coords[0], 0.5f);
    // The substituted v of 0.25 is stored as 1 - 0.25.
    EXPECT_EQ(v[0].texture_coords[1], 0.75f);
    EXPECT_EQ(v[1].texture_coords[0], 1.0f);
}

TEST(Gltf, QuantizedAndNormalisedAttributes)
{
    // KHR_mesh_quantization: positions as plain shorts (a node scale brings
    // them back), normals as normalised bytes, texture coordinates as
    // normalised unsigned shorts, tangents as normalised shorts.
    GltfData data;
    // Three shorts are 6 bytes and the fourth pads the vertex to 8, hence the stride of 8 in the
    // view. They are not normalised, so 200 stays 200 until the node's scale of 0.005 turns it
    // into 1.
    const size_t positions = data.add<int16_t>({0, 0, 0, 0, 200, 0, 0, 0, 0, 200, 0, 0});
    // Three signed bytes and one of padding give a stride of 4. The signed range is lopsided: 127
    // stands for 1, while -128 / 127 would be a little below -1.
    const size_t normals = data.add<int8_t>({0, 0, 127, 0, 0, 0, -128, 0, 0, 127, 0, 0});
    const size_t texcoords = data.add<uint16_t>({0, 65535, 65535, 65535, 0, 0});
    // Four shorts each without padding, so this view needs no stride. The fourth is the
    // handedness: +1 for the first two vertices and -1 for the last, which gives the checks below
    // both signs.
    const size_t tangents = data.add<int16_t>({32767, 0, 0, 32767, 32767, 0, 0, 32767, 32767, 0, 0, -32767});
    std::string json = one_mesh_scene(
        "{\"attributes\":{\"POSITION\":0,\"NORMAL\":1,\"TEXCOORD_0\":2,\"TANGENT\":3}}",
        accessor_json(0, 5122, 3, "VEC3") + "," + accessor_json(1, 5120, 3, "VEC3", ",\"normalized\":true") + "," +
            accessor_json(2, 5123, 3, "VEC2", ",\"normalized\":true") + "," +
            accessor_json(3, 5122, 3, "VEC4", ",\"normalized\":true"),
        view_json(positions, 24, 8) + "," + view_json(normals, 12, 4) + "," + view_json(texcoords, 12) + "," +
            view_json(tangents, 24),
        ",\"extensionsUsed\":[\"KHR_mesh_quantization\"],\"extensionsRequired\":[\"KHR_mesh_quantization\"]");
    // The 10 is the length of {"mesh":0}. The scale is the same along all three axes, so it
    // changes the positions but not the directions of the normals and tangents.
    json.replace(json.find("{\"mesh\":0}"), 10, "{\"mesh\":0,\"scale\":[0.005,0.005,0.005]}");
    TempDir dir;
    Loaded loaded;
    load(write_gltf(dir, "quantized.glb", json, data, GltfLayout::glb), loaded);
    ASSERT_NE(loaded.object, nullptr) << loaded.messages;
    const t_object3d_vertex *v = object3d_vertices(loaded.object);
    expect_near3(v[1].coords, 1, 0, 0);
    expect_near3(v[2].coords, 0, 1, 0);
    expect_near3(v[0].normal_vector, 0, 0, 1);
    // -128 is clamped to -1
    expect_near3(v[1].normal_vector, 0, 0, -1);
    expect_near3(v[2].normal_vector, 0, 1, 0);
    // 65535 is the largest unsigned short and reads as 1. Vertex 1 has (1, 1) in the file, and its
    // v becomes 1 - 1 = 0; vertex 2 has v = 0 and gets 1.
    EXPECT_EQ(v[1].texture_coords[0], 1.0f);
    EXPECT_EQ(v[1].texture_coords[1], 0.0f);
    EXPECT_EQ(v[2].texture_coords[1], 1.0f);
    // -handedness x TANGENT (see TangentsAgreeWithTheLibrarysOwn)
    expect_near3(v[0].tangent_vector, -1, 0, 0);
    expect_near3(v[2].tangent_vector, 1, 0, 0);
}

TEST(Gltf, TangentsAgreeWithTheLibrarysOwn)
{
    // The same triangle with texture coordinates, once with TANGENT and once
    // without (object3d_proc computes them): the same tangents, for a plain
    // and a mirrored layout of the coordinates, placed plainly and mirrored.
    const struct {
        // The tangent is the direction in which u grows. In the first layout u is 0 at x = 0 and 1
        // at x = 1, which gives +x; in the second it runs from 1 down to 0, which gives -x, and
        // the mirrored layout has the handedness -1.
        const char *name;
        std::initializer_list<float> texcoords, tangent;
    } layouts[] = {{"u along x", {0, 0, 1, 0, 0, 1}, {1, 0, 0, 1}},
                   {"u against x", {1, 0, 0, 0, 1, 1}, {-1, 0, 0, -1}}};
    TempDir dir;
    for (const auto &layout : layouts)
        for (const char *node : {"{\"mesh\":0}", "{\"mesh\":0,\"scale\":[-1,1,1]}"}) {
            SCOPED_TRACE(std::string(layout.name) + " " + node);
            GltfData data = triangle_data();
            const size_t texcoords = data.add<float>(layout.texcoords);
            // One tangent of four floats for each of the three vertices: 12 floats, the 48 bytes
            // of the third view.
            std::vector<float> tangents;
            for (int i = 0; i < 3; i++)
                tangents.insert(tangents.end(), layout.tangent);
            const size_t tangent_offset = data.add_bytes(tangents.data(), tangents.size() * sizeof(float));
            // Entry 0 is what the library computes, entry 1 what is read from the file's TANGENT.
            std::array<float, 3> read[2];
            for (int with_tangent = 0; with_tangent < 2; with_tangent++) {
                // Both files describe the tangent accessor and its view; they differ just in
                // whether the primitive refers to it. Anything that differs in the result
                // therefore comes from the attribute.
                std::string json = one_mesh_scene(
                    std::string("{\"attributes\":{\"POSITION\":0,\"TEXCOORD_0\":1") +
                        (with_tangent ? ",\"TANGENT\":2" : "") + "}}",
                    accessor_json(0, 5126, 3, "VEC3") + "," + accessor_json(1, 5126, 3, "VEC2") + "," +
                        accessor_json(2, 5126, 3, "VEC4"),
                    view_json(0, 36) + "," + view_json(texcoords, 24) + "," + view_json(tangent_offset, 48));
                json.replace(json.find("{\"mesh\":0}"), 10, node);
                Loaded loaded;
                load(write_gltf(dir, "tangents.glb", json, data, GltfLayout::glb), loaded);
                ASSERT_NE(loaded.object, nullptr) << loaded.messages;
                const float *t = object3d_vertices(loaded.object)[0].tangent_vector;
                read[with_tangent] = {t[0], t[1], t[2]};
            }
            // Without this, two zero vectors would agree with each other and the comparison below
            // would pass without testing anything.
            EXPECT_NEAR(std::fabs(read[0][0]), 1.0f, 1e-5f) << "the library computes a tangent along x";
            for (int k = 0; k < 3; k++)
                EXPECT_NEAR(read[1][k], read[0][k], 1e-5f) << k;
        }
}

TEST(Gltf, NodeTransformsComposeDownTheTree)
{
    // Each triangle is the unit triangle after the transform, in the order the loader should store
    // it. The quaternion (x, y, z, w) with sin 45° and cos 45° turns by 90°, so (1, 0, 0) goes to
    // (0, 1, 0) and (0, 1, 0) to (-1, 0, 0). With parent and child, the scale applies first and
    // the translation second: 1 * 2 + 10 = 12. The mirrors have their last two corners exchanged;
    // mirroring z leaves the points in place but turns the normal to -z.
    const struct {
        const char *name, *nodes;
        std::array<float, 9> triangle;
        float normal_z;
    } cases[] = {
        {"translation", "{\"mesh\":0,\"translation\":[1,2,3]}", {1, 2, 3, 2, 2, 3, 1, 3, 3}, 1},
        {"rotation a quarter turn about z",
         "{\"mesh\":0,\"rotation\":[0,0,0.70710678,0.70710678]}",
         {0, 0, 0, 0, 1, 0, -1, 0, 0},
         1},
        {"scale", "{\"mesh\":0,\"scale\":[2,3,1]}", {0, 0, 0, 2, 0, 0, 0, 3, 0}, 1},
        {"matrix (column-major)",
         "{\"mesh\":0,\"matrix\":[2,0,0,0, 0,1,0,0, 0,0,1,0, 5,0,0,1]}",
         {5, 0, 0, 7, 0, 0, 5, 1, 0},
         1},
        {"parent then child",
         "{\"children\":[1],\"translation\":[10,0,0]},{\"mesh\":0,\"scale\":[2,2,2]}",
         {10, 0, 0, 12, 0, 0, 10, 2, 0},
         1},
        // A mirror in x: the winding is reversed so that the triangle still
        // faces +z, as its normal says.
        {"mirror", "{\"mesh\":0,\"scale\":[-1,1,1]}", {0, 0, 0, 0, 1, 0, -1, 0, 0}, 1},
        {"mirror in z", "{\"mesh\":0,\"scale\":[1,1,-1]}", {0, 0, 0, 0, 1, 0, 1, 0, 0}, -1},
    };
    TempDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The parent-and-child case passes two nodes in one string. The scene still lists node 0
        // alone, so the mesh is reached through its parent and inherits the translation.
        const std::string json = triangle_json(c.nodes);
        Loaded loaded;
        load(write_gltf(dir, "nodes.glb", json, triangle_data(), GltfLayout::glb), loaded);
        ASSERT_NE(loaded.object, nullptr) << loaded.messages;
        const auto triangles = triangles_of(loaded.object);
        ASSERT_EQ(triangles.size(), 1u);
        for (int k = 0; k < 9; k++)
            EXPECT_NEAR(triangles[0][k], c.triangle[k], 1e-5f) << k;
        EXPECT_NEAR(object3d_vertices(loaded.object)[0].normal_vector[2], c.normal_z, 1e-5f);
    }
}

TEST(Gltf, FileNormalsGoThroughTheInverseTranspose)
{
    // A normal (1, 1, 0)/√2 under a scale of (2, 1, 1) leans towards y: (1, 2, 0)/√5.
    GltfData data = triangle_data();
    // Vertices 1 and 2 have ordinary +z normals; the slanted one belongs to vertex 0, which keeps
    // its place when a mirror reverses the winding.
    const size_t normals = data.add<float>({0.70710678f, 0.70710678f, 0, 0, 0, 1, 0, 0, 1});
    std::string json = one_mesh_scene("{\"attributes\":{\"POSITION\":0,\"NORMAL\":1}}",
                                      accessor_json(0, 5126, 3, "VEC3") + "," + accessor_json(1, 5126, 3, "VEC3"),
                                      view_json(0, 36) + "," + view_json(normals, 36));
    // The x scale is negative as well, so the normal's x changes sign: (0.7071 / -2, 0.7071, 0) is
    // about (-0.354, 0.707, 0), which normalises to (-0.447, 0.894, 0). Multiplying by the scale
    // itself instead would give (-0.894, 0.447, 0).
    json.replace(json.find("{\"mesh\":0}"), 10, "{\"mesh\":0,\"scale\":[-2,1,1]}");
    TempDir dir;
    Loaded loaded;
    load(write_gltf(dir, "normals.gltf", json, data, GltfLayout::data_uri), loaded);
    ASSERT_NE(loaded.object, nullptr) << loaded.messages;
    expect_near3(object3d_vertices(loaded.object)[0].normal_vector, -1 / std::sqrt(5.0f), 2 / std::sqrt(5.0f), 0);
}

TEST(Gltf, PrimitiveModesBecomeTrianglesAndLines)
{
    // All modes read the same four vertices without indices. Points give no elements; separate
    // lines give 4 / 2 = 2, a loop 4 and a strip 3. Separate triangles give one, the fourth vertex
    // being left over, and a strip or a fan gives 4 - 2 = 2. The fan's first triangle is listed
    // from its outer edge, with the hub vertex 0 last.
    const struct {
        int mode;
        uint64_t polygons, lines;
        std::vector<uint32_t> first; // the first element's corners
    } cases[] = {
        {0, 0, 0, {}},        {1, 0, 2, {0, 1}},    {2, 0, 4, {0, 1}},    {3, 0, 3, {0, 1}},
        {4, 1, 0, {0, 1, 2}}, {5, 2, 0, {0, 1, 2}}, {6, 2, 0, {1, 2, 0}},
    };
    GltfData data;
    data.add<float>({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
    TempDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        const std::string json =
            one_mesh_scene("{\"attributes\":{\"POSITION\":0},\"mode\":" + std::to_string(c.mode) + "}",
                           accessor_json(0, 5126, 4, "VEC3"), view_json(0, 48));
        Loaded loaded;
        load(write_gltf(dir, "modes.glb", json, data, GltfLayout::glb), loaded);
        ASSERT_NE(loaded.object, nullptr) << loaded.messages;
        EXPECT_EQ(polygon_count(loaded.object), c.polygons);
        EXPECT_EQ(line_count(loaded.object), c.lines);
        // Points still load successfully, as an object without elements. There is then no first
        // element to look at, and the code below must not index into a surface.
        if (c.polygons + c.lines == 0)
            continue;
        const t_object3d_surface *surface = object3d_surfaces(loaded.object);
        // A mode yields either polygons or lines here, never both, so one pointer serves for the
        // two kinds. The number of corners to compare comes from `first` itself.
        const uint32_t *first =
            c.polygons ? object3d_polygons(surface)[0].vertex_indices : object3d_lines(surface)[0].vertex_indices;
        EXPECT_EQ(std::vector<uint32_t>(first, first + c.first.size()), c.first);
        // Taken straight from the strip, the second triangle would be 1, 2, 3 and face the other
        // way; exchanging two corners gives 1, 3, 2.
        if (c.mode == 5) {
            const uint32_t *second = object3d_polygons(surface)[1].vertex_indices;
            EXPECT_EQ(std::vector<uint32_t>(second, second + 3), (std::vector<uint32_t>{1, 3, 2}))
                << "a strip's second triangle keeps the winding";
        }
        // A loop has one line more than a strip: the fourth joins the last vertex to the first.
        if (c.mode == 2) {
            const uint32_t *closing = object3d_lines(surface)[3].vertex_indices;
            EXPECT_EQ(std::vector<uint32_t>(closing, closing + 2), (std::vector<uint32_t>{3, 0}));
        }
    }
}

TEST(Gltf, OneSurfacePerMaterialWithItsValues)
{
    // Two meshes of the red material and one of the blended blue, on three nodes.
    std::string json = triangle_json("{\"mesh\":0},{\"mesh\":1},{\"mesh\":2}");
    // The 11 is the length of "nodes":[0]. This text matches the scene's list of roots and not the
    // nodes array, whose first entry starts with a brace.
    json.replace(json.find("\"nodes\":[0]"), 11, "\"nodes\":[0,1,2]");
    const std::string meshes = "\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0},\"material\":0}]},"
                               "{\"primitives\":[{\"attributes\":{\"POSITION\":0},\"material\":1}]},"
                               "{\"primitives\":[{\"attributes\":{\"POSITION\":0},\"material\":0}]}]";
    // Cuts out the whole meshes member. The first ]}] after its start closes the primitives, the
    // mesh and the meshes array, and the 3 takes those brackets along.
    const size_t start = json.find("\"meshes\"");
    json.replace(start, json.find("]}]", start) + 3 - start, meshes);
    // Inserts before the closing brace of the whole document, so the text starts with a comma.
    json.insert(json.size() - 1,
                ",\"materials\":[{\"name\":\"red\",\"pbrMetallicRoughness\":{\"baseColorFactor\":[1,0,0,0.5]},"
                "\"alphaMode\":\"MASK\",\"alphaCutoff\":0.25,\"doubleSided\":true,\"emissiveFactor\":[0,1,0]},"
                "{\"name\":\"blue\",\"pbrMetallicRoughness\":{\"baseColorFactor\":[0,0,1,0.5]},"
                "\"alphaMode\":\"BLEND\"}]");
    TempDir dir;
    Loaded loaded;
    load(write_gltf(dir, "materials.glb", json, triangle_data(), GltfLayout::glb), loaded);
    ASSERT_NE(loaded.object, nullptr) << loaded.messages;
    ASSERT_EQ(loaded.object->surfaces.items_count, 2u);
    ASSERT_EQ(loaded.object->materials.items_count, 2u);
    const t_object3d_surface *surfaces = object3d_surfaces(loaded.object);
    // Meshes 0 and 2 both use the red material, so their two triangles end up in one surface
    // although they come from different nodes.
    EXPECT_EQ(surfaces[0].polygons.items_count, 2u) << "opaque first: the masked red";
    // The material's index is taken from the surface rather than assumed to be its place in the
    // file, so the checks hold whatever order the loader gives the materials.
    const int32_t red = surfaces[0].material_index;
    EXPECT_STREQ(object3d_get_material_name(loaded.object, red), "red");
    float colour[4];
    object3d_get_material_color(loaded.object, red, OBJ_KD, colour);
    // The file's alpha for red is 0.5. Under MASK it is stored as 1, whereas the blue material
    // with the same 0.5 keeps it under BLEND.
    EXPECT_EQ(std::vector<float>(colour, colour + 4), (std::vector<float>{1, 0, 0, 1})) << "MASK draws opaque";
    object3d_get_material_color(loaded.object, red, OBJ_KE, colour);
    EXPECT_EQ(std::vector<float>(colour, colour + 4), (std::vector<float>{0, 1, 0, 1}));
    object3d_get_material_color(loaded.object, red, OBJ_KN, colour);
    // The 0.25 is the file's alphaCutoff.
    EXPECT_EQ(std::vector<float>(colour, colour + 4), (std::vector<float>{1, 0.25f, 1, 0}));
    object3d_get_material_color(loaded.object, surfaces[1].material_index, OBJ_KD, colour);
    EXPECT_EQ(colour[3], 0.5f) << "BLEND keeps the alpha";
}

TEST(Gltf, ConvertingToObjIsOneLoadAndOneWrite)
{
    // The interleaved triangle of the stride test, written as OBJ and MTL
    // and read back by the OBJ reader: the same positions, texture
    // coordinates, normals and diffuse colour.
    GltfData data = triangle_data();
    // Chosen as 0 and 1 so that the values pass through decimal text and back without rounding,
    // which is what allows the exact comparisons below. The colour's 0.5 is just as exact.
    const size_t texcoords = data.add<float>({0, 0, 1, 0, 0, 1});
    const size_t normals = data.add<float>({0, 0, 1, 0, 0, 1, 0, 0, 1});
    std::string json = one_mesh_scene(
        "{\"attributes\":{\"POSITION\":0,\"TEXCOORD_0\":1,\"NORMAL\":2},\"material\":0}",
        accessor_json(0, 5126, 3, "VEC3") + "," + accessor_json(1, 5126, 3, "VEC2") + "," +
            accessor_json(2, 5126, 3, "VEC3"),
        view_json(0, 36) + "," + view_json(texcoords, 24) + "," + view_json(normals, 36),
        ",\"materials\":[{\"name\":\"teal\",\"pbrMetallicRoughness\":{\"baseColorFactor\":[0,0.5,0.5,1]}}]");
    TempDir dir;
    Loaded gltf;
    load(write_gltf(dir, "model.glb", json, data, GltfLayout::glb), gltf);
    ASSERT_NE(gltf.object, nullptr) << gltf.messages;
    // Two calls write the two files: the first gets the OBJ's path and the bare name model.mtl,
    // the second no OBJ path and the full path of the MTL. Both files lie in the same directory,
    // and both must exist before the OBJ is read back.
    object3d_write_obj_file(gltf.object, dir.file("model.obj").c_str(), "model.mtl", 6);
    object3d_write_obj_file(gltf.object, nullptr, dir.file("model.mtl").c_str(), 6);
    t_object3d *obj = object3d_load_from_obj_file(dir.file("model.obj").c_str(), 0);
    ASSERT_NE(obj, nullptr);
    ASSERT_EQ(obj->vertices.items_count, 3u);
    EXPECT_EQ(triangles_of(obj), triangles_of(gltf.object));
    for (int i = 0; i < 3; i++) {
        // Vertices are compared by index, so the OBJ has to keep their order as well as their
        // values.
        const t_object3d_vertex &a = object3d_vertices(obj)[i], &b = object3d_vertices(gltf.object)[i];
        EXPECT_EQ(std::vector<float>(a.texture_coords, a.texture_coords + 2),
                  std::vector<float>(b.texture_coords, b.texture_coords + 2));
        EXPECT_EQ(std::vector<float>(a.normal_vector, a.normal_vector + 3),
                  std::vector<float>(b.normal_vector, b.normal_vector + 3));
    }
    float colour[4];
    object3d_get_material_color(obj, 0, OBJ_KD, colour);
    EXPECT_EQ(std::vector<float>(colour, colour + 3), (std::vector<float>{0, 0.5f, 0.5f}));
    EXPECT_STREQ(object3d_get_material_name(obj, 0), "teal");
    // This object comes straight from the OBJ reader and is not held by a Loaded, so it is freed
    // by hand.
    object3d_free(obj);
}

// A view of `count` elements of `stride` bytes whose bytes are `length`
// bytes at `offset` of buffer 0 compressed as `mode` data
// (EXT_meshopt_compression); its own buffer, 1, holds no data.
std::string compressed_view_json(size_t offset, size_t length, size_t stride, size_t count, const char *mode,
                                 const char *filter = nullptr)
{
    // The outer byteLength is the decoded size, stride * count, for example 12 * 4 = 48; the one
    // inside the extension is the size of the compressed bytes. The JSON this goes into must
    // therefore declare two buffers. Without a filter the member is left out.
    return "{\"buffer\":1,\"byteLength\":" + std::to_string(stride * count) +
           ",\"extensions\":{\"EXT_meshopt_compression\":{\"buffer\":0,\"byteOffset\":" + std::to_string(offset) +
           ",\"byteLength\":" + std::to_string(length) + ",\"byteStride\":" + std::to_string(stride) +
           ",\"count\":" + std::to_string(count) + ",\"mode\":\"" + mode + "\"" +
           (filter ? std::string(",\"filter\":\"") + filter + "\"" : "") + "}}}";
}

TEST(Gltf, CompressedViewsOfEveryIndexModeAndTheExponentialFilter)
{
    // Positions through the exponential filter and the attribute codec; the
    // triangle list through the triangle codec, the line strip's indices
    // through the index sequence codec (EXT_meshopt_compression). The
    // uncompressed views stand on a buffer without data.
    const float positions[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    // The filter turns each float into one 32-bit word, so four vertices of three floats fill
    // twelve words and the stride stays 12.
    uint32_t filtered[12];
    meshopt_encodeFilterExp(filtered, 4, 12, 23, positions);
    // The meshoptimizer encoders need room for the worst case and return the size they really
    // used. The string is therefore sized to the bound first and cut to the result afterwards; the
    // indices below follow the same steps.
    std::string vertices(meshopt_encodeVertexBufferBound(4, 12), '\0');
    vertices.resize(meshopt_encodeVertexBuffer(reinterpret_cast<unsigned char *>(vertices.data()), vertices.size(),
                                               filtered, 4, 12));
    const unsigned int triangle_indices[6] = {0, 1, 2, 0, 2, 3};
    std::string triangles(meshopt_encodeIndexBufferBound(6, 4), '\0');
    triangles.resize(meshopt_encodeIndexBuffer(reinterpret_cast<unsigned char *>(triangles.data()), triangles.size(),
                                               triangle_indices, 6));
    // Runs backwards, from 3 to 0, so that the decoded strip cannot be mistaken for one drawn
    // without indices.
    const unsigned int strip_indices[4] = {3, 2, 1, 0};
    std::string strip(meshopt_encodeIndexSequenceBound(4, 4), '\0');
    strip.resize(
        meshopt_encodeIndexSequence(reinterpret_cast<unsigned char *>(strip.data()), strip.size(), strip_indices, 4));
    GltfData data;
    // The offsets of the compressed bytes in buffer 0, in the order of the three views in the
    // JSON.
    const size_t v = data.add_bytes(vertices.data(), vertices.size());
    const size_t t = data.add_bytes(triangles.data(), triangles.size());
    const size_t l = data.add_bytes(strip.data(), strip.size());
    // Two primitives in one string, the second a line strip with its own indices over the same
    // positions. Neither names a material.
    std::string json = one_mesh_scene(
        "{\"attributes\":{\"POSITION\":0},\"indices\":1},{\"attributes\":{\"POSITION\":0},\"indices\":2,\"mode\":3}",
        accessor_json(0, 5126, 4, "VEC3") + "," + accessor_json(1, 5125, 6, "SCALAR") + "," +
            accessor_json(2, 5125, 4, "SCALAR"),
        compressed_view_json(v, vertices.size(), 12, 4, "ATTRIBUTES", "EXPONENTIAL") + "," +
            compressed_view_json(t, triangles.size(), 4, 6, "TRIANGLES") + "," +
            compressed_view_json(l, strip.size(), 4, 4, "INDICES"),
        ",\"extensionsRequired\":[\"EXT_meshopt_compression\"]");
    // Buffer 0 is the GLB's own; buffer 1, of 200 bytes, has no data.
    json.insert(1, "\"buffers\":[{\"byteLength\":" + std::to_string(data.size()) + "},{\"byteLength\":200}],");
    TempDir dir;
    Loaded loaded;
    load(dir.write("compressed.glb", glb_bytes(json, data.bytes())), loaded);
    ASSERT_NE(loaded.object, nullptr) << loaded.messages;
    ASSERT_EQ(polygon_count(loaded.object), 2u);
    ASSERT_EQ(line_count(loaded.object), 3u);
    const auto triangles_read = triangles_of(loaded.object);
    // The second triangle has corners 0, 2 and 3, so it checks the filtered positions and the
    // decoded indices at once.
    EXPECT_EQ(triangles_read[1], (std::array<float, 9>{0, 0, 0, 1, 1, 0, 0, 1, 0}));
    // Vertex 3 is at (0, 1, 0) and vertex 0 at the origin. Testing y by coordinate shows the
    // strip's direction without relying on how the loader numbers the vertices.
    const t_object3d_line *first_line = object3d_lines(object3d_surfaces(loaded.object));
    EXPECT_EQ(object3d_vertices(loaded.object)[first_line->vertex_indices[0]].coords[1], 1.0f)
        << "the strip starts at 3";
}

// ---- Malformed files ---------------------------------------------------------

// Bytes of a vector, for GltfData::add_bytes.
template <typename T> size_t add_values(GltfData &data, const std::vector<T> &values)
{
    // Appends the raw bytes of the elements and returns their offset in the data, which becomes
    // the view's offset.
    return data.add_bytes(values.data(), values.size() * sizeof(T));
}

enum class ViewCoding { plain, compressed };

// The large model's buffer views, their bytes as they are or compressed
// (EXT_meshopt_compression) as `mode` data of elements of `stride` bytes.
struct LargeModelViews {
    // A reference to the caller's data: adding a view appends its bytes there. The object is
    // initialised as an aggregate, so the order of these members matters to large_model_json.
    GltfData &data;
    ViewCoding coding;
    // The views' JSON, separated by commas. A view's number is its place in the order of the add
    // calls, and the accessors refer to it by that number.
    std::string list;
    // The decoded size in bytes of the biggest view so far. It becomes the length of the buffer
    // without data, which each compressed view has to fit into.
    size_t largest = 0;

    // `stride` is the size of one element in bytes and has to divide the size of the values, since
    // count is taken from it: 200000 positions of 12 bytes are 600000 floats. For plain views
    // `mode` has no effect, and the view is written without a stride because its elements are
    // packed.
    template <typename T> void add(const std::vector<T> &values, size_t stride, const char *mode)
    {
        const size_t size = values.size() * sizeof(T), count = size / stride;
        largest = std::max(largest, size);
        list += list.empty() ? "" : ",";
        if (coding == ViewCoding::plain) {
            list += view_json(add_values(data, values), size);
            return;
        }
        std::string encoded;
        // Turned into a std::string because comparing two const char pointers would compare
        // addresses and not text.
        if (mode == std::string("ATTRIBUTES")) {
            encoded.resize(meshopt_encodeVertexBufferBound(count, stride));
            encoded.resize(meshopt_encodeVertexBuffer(reinterpret_cast<unsigned char *>(encoded.data()), encoded.size(),
                                                      values.data(), count, stride));
        } else if constexpr (std::is_integral_v<T>) {
            // The index encoders take unsigned int, so the strip's shorts are widened for
            // encoding. The stride in the JSON stays 2, and the reader decodes back to shorts. The
            // enclosing `if constexpr` keeps this branch from being built for floats.
            const std::vector<unsigned int> indices(values.begin(), values.end());
            // One more than the largest index, the vertex count the bound functions ask for.
            const size_t vertices = *std::max_element(indices.begin(), indices.end()) + 1;
            const bool triangles = mode == std::string("TRIANGLES");
            encoded.resize(triangles ? meshopt_encodeIndexBufferBound(count, vertices)
                                     : meshopt_encodeIndexSequenceBound(count, vertices));
            unsigned char *out = reinterpret_cast<unsigned char *>(encoded.data());
            encoded.resize(triangles ? meshopt_encodeIndexBuffer(out, encoded.size(), indices.data(), count)
                                     : meshopt_encodeIndexSequence(out, encoded.size(), indices.data(), count));
        }
        list +=
            compressed_view_json(data.add_bytes(encoded.data(), encoded.size()), encoded.size(), stride, count, mode);
    }

    // The "buffers" member: the GLB's own, and for compressed views one
    // without data that could hold the largest decoded.
    std::string buffers_json() const
    {
        // Call this after the last add, as it reads the data's final size and the largest view.
        // The result starts with a comma because it follows the bufferViews; when the views are
        // compressed it also declares the extension as required.
        return ",\"buffers\":[{\"byteLength\":" + std::to_string(data.size()) + "}" +
               (coding == ViewCoding::compressed ? ",{\"byteLength\":" + std::to_string(largest) +
                                                       "}],\"extensionsRequired\":[\"EXT_meshopt_compression\"]"
                                                 : "]");
    }
};

// A model large enough for the reader's passes to run on several threads:
// mesh 0 a grid of kGridColumns x kGridRows vertices with float positions
// (some of them substituted, sparse), normalised unsigned short texture
// coordinates, float normals and packed 32-bit indices, and a line loop over
// the same positions; mesh 1, on a mirroring node, a triangle strip of
// unsigned short indices over fewer vertices, with normals given or (with
// `strip_normals` false) computed. The views' bytes are as they are or
// compressed (the grid's indices as a triangle list, the strip's as an index
// sequence, the rest as attributes).
constexpr uint32_t kGridColumns = 500, kGridRows = 400;
std::string large_model_json(GltfData &data, bool strip_normals, ViewCoding coding)
{
    // 500 * 400 = 200000 vertices.
    const uint32_t count = kGridColumns * kGridRows;
    std::vector<float> positions, normals;
    std::vector<uint16_t> texcoords;
    for (uint32_t r = 0; r < kGridRows; r++)
        for (uint32_t c = 0; c < kGridColumns; c++) {
            // Height varies along both axes, so mixing up vertices in the result would change
            // coordinates. The normals are deliberately not of unit length.
            positions.insert(positions.end(), {float(c), std::sin(0.05f * float(c * r)), float(r)});
            normals.insert(normals.end(), {std::cos(0.01f * float(c)), 1.0f, std::sin(0.02f * float(r))});
            // Steps picked to use nearly the full range without wrapping: 499 * 131 = 65369 and
            // 399 * 163 = 65037, both below 65536.
            texcoords.insert(texcoords.end(), {uint16_t(c * 131), uint16_t(r * 163)});
        }
    std::vector<uint32_t> grid;
    for (uint32_t r = 0; r + 1 < kGridRows; r++)
        for (uint32_t c = 0; c + 1 < kGridColumns; c++) {
            // The corners of one cell: a and b in this row, d and e below them in the next. The
            // loops stop one short of the last row and column, which leaves 499 * 399 cells of two
            // triangles each.
            const uint32_t a = r * kGridColumns + c, b = a + 1, d = a + kGridColumns, e = d + 1;
            grid.insert(grid.end(), {a, d, e, a, e, b});
        }
    std::vector<uint32_t> substituted;
    std::vector<float> substitutes;
    for (uint32_t i = 0; i < 1000; i++) {
        // The largest product is 999 * 199 = 198801, below the 200000 vertices. The remainder thus
        // changes nothing and the indices keep increasing without repeats, as sparse accessors
        // demand.
        substituted.push_back(i * 199 % count);
        substitutes.insert(substitutes.end(), {-1.0f, float(i), 2.0f});
    }
    constexpr uint32_t kStripVertices = 60000, kStripCorners = 300000;
    std::vector<uint16_t> strip;
    // The largest product, 299999 * 7919, is 2375692081 and fits in 32 bits, and the remainder
    // fits in 16. As 7919 shares no factor with 60000, the strip jumps through all the vertices,
    // five times over, and no three consecutive corners repeat a vertex.
    for (uint32_t i = 0; i < kStripCorners; i++)
        strip.push_back(uint16_t(i * 7919 % kStripVertices));
    LargeModelViews views{data, coding, "", 0};
    // The order of these calls gives views 0 to 6, the numbers used in the accessors below. Moving
    // one means renumbering them.
    views.add(positions, 12, "ATTRIBUTES");
    views.add(texcoords, 4, "ATTRIBUTES");
    views.add(normals, 12, "ATTRIBUTES");
    views.add(grid, 4, "TRIANGLES");
    views.add(substituted, 4, "ATTRIBUTES");
    views.add(substitutes, 12, "ATTRIBUTES");
    views.add(strip, 2, "INDICES");
    const std::string n = std::to_string(count), strip_count = std::to_string(kStripVertices);
    // Accessor 0 is the grid's positions with the substitutions. Accessors 4 and 5 read the first
    // 60000 elements of the same position and normal views, but without the sparse part, so the
    // strip sees the positions as they were before it.
    const std::string accessors =
        "{\"bufferView\":0,\"componentType\":5126,\"count\":" + n +
        ",\"type\":\"VEC3\",\"sparse\":{\"count\":1000,\"indices\":{\"bufferView\":4,\"componentType\":5125},"
        "\"values\":{\"bufferView\":5}}}," +
        accessor_json(1, 5123, int(count), "VEC2", ",\"normalized\":true") + "," +
        accessor_json(2, 5126, int(count), "VEC3") + "," + accessor_json(3, 5125, int(grid.size()), "SCALAR") + "," +
        accessor_json(0, 5126, int(kStripVertices), "VEC3") + "," +
        accessor_json(2, 5126, int(kStripVertices), "VEC3") + "," +
        accessor_json(6, 5123, int(kStripCorners), "SCALAR");
    // Accessor 5 stays in the file in either case; leaving out the reference to it is what makes
    // the loader compute the strip's normals.
    const std::string strip_attributes = strip_normals ? "{\"POSITION\":4,\"NORMAL\":5}" : "{\"POSITION\":4}";
    // The scene lists both nodes. The line loop has no indices and so runs over all the grid's
    // vertices, and the second node's one negative scale factor makes it a mirror. All views have
    // been added by now, which buffers_json depends on.
    return std::string("{") + kAsset +
           ",\"scene\":0,\"scenes\":[{\"nodes\":[0,1]}],\"nodes\":[{\"mesh\":0},"
           "{\"mesh\":1,\"scale\":[-1,2,1],\"translation\":[3,0,0]}],\"meshes\":[{\"primitives\":["
           "{\"attributes\":{\"POSITION\":0,\"TEXCOORD_0\":1,\"NORMAL\":2},\"indices\":3,\"material\":0},"
           "{\"attributes\":{\"POSITION\":0},\"mode\":2}]},{\"primitives\":[{\"attributes\":" +
           strip_attributes + ",\"indices\":6,\"mode\":5,\"material\":1}]}],\"materials\":[{},{}],\"accessors\":[" +
           accessors + "],\"bufferViews\":[" + views.list + "]" + views.buffers_json() + "}";
}

// The lists' counts and capacities, surface by surface.
std::vector<uint64_t> list_sizes(const t_object3d *object)
{
    // Capacities are included so that the comparison also catches lists that hold the same items
    // but were allocated differently.
    std::vector<uint64_t> sizes{object->vertices.items_count, object->vertices.available_items_count,
                                object->materials.items_count, object->surfaces.items_count};
    for (uint64_t s = 0; s < object->surfaces.items_count; s++) {
        const t_object3d_surface &surface = object3d_surfaces(object)[s];
        sizes.insert(sizes.end(), {uint64_t(surface.material_index), surface.polygons.items_count,
                                   surface.polygons.available_items_count, surface.lines.items_count,
                                   surface.lines.available_items_count});
    }
    return sizes;
}

// A large model read on many threads (its file, its compressed views, indices,
// vertices and elements in shares) gives the object one thread gives: every
// vertex byte, every index, every list's count and capacity; compressed, it
// gives the object of its plain file.
TEST(Gltf, ALargeModelReadOnManyProcessorsIsTheOneProcessorObject)
{
    // The processors this thread may use, kept both to judge whether the test makes sense and to
    // restore them after the single-processor load.
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    // With one processor both loads would run the same way and the comparison would say nothing.
    if (CPU_COUNT(&all) < 2)
        GTEST_SKIP() << "one processor only";
    const struct {
        const char *name;
        bool strip_normals;
        ViewCoding coding;
    } cases[] = {{"normals given", true, ViewCoding::plain},
                 {"some normals computed", false, ViewCoding::plain},
                 {"compressed views", true, ViewCoding::compressed}};
    TempDir dir;
    MeshSnapshot plain_object; // the first case's
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        GltfData data;
        const std::string json = large_model_json(data, c.strip_normals, c.coding);
        const std::string path = dir.write("large.glb", glb_bytes(json, data.bytes()));
        Loaded one, many;
        // The order matters: restrict to one processor, load, restore the full set, load again.
        // Restoring before the second load is what makes it the many-processor run, and it leaves
        // later tests unrestricted.
        const cpu_set_t first = first_processors(all, 1);
        ASSERT_EQ(sched_setaffinity(0, sizeof first, &first), 0);
        load(path, one);
        ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
        load(path, many);
        ASSERT_NE(one.object, nullptr) << one.messages;
        ASSERT_NE(many.object, nullptr) << many.messages;
        // 2 * 499 * 399 = 398202 triangles of the grid and 300000 - 2 = 299998 of the strip,
        // 698200 in all. The line loop has as many lines as vertices, 200000.
        EXPECT_EQ(polygon_count(many.object), 2 * (kGridColumns - 1) * (kGridRows - 1) + 300000 - 2);
        EXPECT_EQ(line_count(many.object), kGridColumns * kGridRows);
        EXPECT_EQ(list_sizes(many.object), list_sizes(one.object));
        EXPECT_TRUE(snapshot(many.object) == snapshot(one.object));
        // True for the first element of the array only. That case has to stay first and keep the
        // same strip_normals as the compressed one, which is compared with it further down.
        if (&c == cases)
            plain_object = snapshot(one.object);
        if (c.coding == ViewCoding::compressed) {
            EXPECT_TRUE(snapshot(many.object) == plain_object);
        }
    }
}

// Of the large model's compressed views, decoded side by side, the one that
// does not decode (its header spoilt) is named, in the one message.
TEST(GltfMalformed, ALargeModelsCompressedViewThatDoesNotDecodeIsNamed)
{
    GltfData data;
    // Fills `data` as a side effect, so it has to come before the bytes are copied out on the next
    // line.
    const std::string json = large_model_json(data, true, ViewCoding::compressed);
    std::string binary = data.bytes();
    binary[0] = 0; // view 0's compressed bytes come first
    TempDir dir;
    const std::string path = dir.write("spoilt.glb", glb_bytes(json, binary));
    Loaded loaded;
    load(path, loaded);
    EXPECT_EQ(loaded.object, nullptr);
    // rfind with position 0 can match just at the very start, so a result of 0 means that the
    // message begins with this text.
    EXPECT_EQ(loaded.messages.rfind(
                  "glint_load_gltf: " + path + ": bufferViews[0] (compressed): the compressed data do not decode", 0),
              0u)
        << loaded.messages;
    // One newline means one message, even though the other views are decoded at the same time.
    EXPECT_EQ(std::count(loaded.messages.begin(), loaded.messages.end(), '\n'), 1) << loaded.messages;
}

// One file to be refused: the whole JSON text, and words its message must contain.
struct BadCase {
    const char *name;
    std::string json;
    const char *reason; // a part of the message
};

TEST(GltfMalformed, EveryBadFileIsRefusedWithItsReason)
{
    const std::string good = triangle_json();
    // Replaces the first occurrence and works on its own copy. If the text is not there, the
    // EXPECT reports it and the JSON goes back unchanged, so a case that no longer applies after a
    // change to the builders fails visibly.
    const auto replaced = [](std::string json, const std::string &from, const std::string &to) {
        const size_t at = json.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? json : json.replace(at, from.size(), to);
    };
    const auto with = [&](const std::string &from, const std::string &to) { return replaced(good, from, to); };
    // The accessor exactly as triangle_json writes it, for use as a search text below.
    const std::string accessor = accessor_json(0, 5126, 3, "VEC3");
    // Several cases miss by little: a view of 36 bytes at offset 4 ends at 40 in a buffer of 36,
    // and four positions need 48. The huge count is 2^62; times 12 bytes that is 3 * 2^64, which
    // wraps to 0 in 64 bits, so an unchecked product would look as if it fitted. The indices
    // beyond the vertices are position bytes read as integers from offset 12, where 1.0f reads as
    // 1065353216.
    const BadCase cases[] = {
        {"not JSON", "{\"asset\":", "JSON is not valid"},
        {"version 1", with("\"2.0\"", "\"1.0\""), "not 2.x"},
        {"required extension",
         with("\"scene\":0", "\"extensionsRequired\":[\"KHR_draco_mesh_compression\"],\"scene\":0"),
         "KHR_draco_mesh_compression"},
        {"a view past its buffer", with(view_json(0, 36), view_json(4, 36)), "runs past the end"},
        {"a view's offset beyond 64 bits",
         with(view_json(0, 36), "{\"buffer\":0,\"byteOffset\":1e30,\"byteLength\":36}"), "not a non-negative integer"},
        {"an accessor past its view", with(accessor, accessor_json(0, 5126, 4, "VEC3")), "runs past the end"},
        {"an accessor's offset past its view", with(accessor, accessor_json(0, 5126, 3, "VEC3", ",\"byteOffset\":4")),
         "runs past the end"},
        {"a huge count", with("\"count\":3", "\"count\":4611686018427387904"), "more than 1073741824 vertices"},
        {"a stride below the element", with(view_json(0, 36), view_json(0, 36, 8)), "less than its element size"},
        {"a stride beyond 252", with(view_json(0, 36), view_json(0, 36, 256)), "more than 252"},
        {"a negative count", with("\"count\":3", "\"count\":-3"), "not a non-negative integer"},
        {"count 0", with("\"count\":3", "\"count\":0"), "missing or 0"},
        {"unknown component type", with("5126", "5127"), "not a component type"},
        {"unknown type", with("\"VEC3\"", "\"VEC5\""), "not SCALAR"},
        {"POSITION of two components", with("\"VEC3\"", "\"VEC2\""), "not 3"},
        {"a missing accessor", with("\"POSITION\":0", "\"POSITION\":7"), "accessor 7, which does not exist"},
        {"a missing buffer view", with("\"bufferView\":0", "\"bufferView\":3"), "bufferView 3"},
        {"a missing buffer", with("{\"buffer\":0", "{\"buffer\":2"), "buffer 2"},
        {"a missing mesh", with("{\"mesh\":0}", "{\"mesh\":1}"), "mesh 1"},
        {"a missing node", with("\"nodes\":[0]", "\"nodes\":[5]"), "node 5"},
        {"a missing scene", with("\"scene\":0", "\"scene\":3"), "scene 3"},
        {"a missing material", with("\"POSITION\":0}", "\"POSITION\":0},\"material\":2"), "material 2"},
        {"an unknown mode", with("\"POSITION\":0}", "\"POSITION\":0},\"mode\":7"), "more than 6"},
        {"a node that is its own child", with("{\"mesh\":0}", "{\"mesh\":0,\"children\":[0]}"), "cycle"},
        {"a cycle below the scene", with("{\"mesh\":0}", "{\"mesh\":0},{\"children\":[2]},{\"children\":[1]}"),
         "cycle"},
        {"a shared child", with("{\"mesh\":0}", "{\"mesh\":0,\"children\":[1]},{\"mesh\":0},{\"children\":[1]}"),
         "is a child of node 0 and of node 2"},
        {"a node listed twice", with("\"nodes\":[0]", "\"nodes\":[0,0]"), "twice"},
        {"indices beyond the vertices",
         replaced(with("\"POSITION\":0}", "\"POSITION\":0},\"indices\":1"), accessor,
                  accessor + "," + accessor_json(0, 5125, 3, "SCALAR", ",\"byteOffset\":12")),
         "not below the vertex count"},
        {"float indices",
         replaced(with("\"POSITION\":0}", "\"POSITION\":0},\"indices\":1"), accessor,
                  accessor + "," + accessor_json(0, 5126, 3, "SCALAR")),
         "not of unsigned integer scalars"},
        {"a matrix of 15 numbers", with("{\"mesh\":0}", "{\"mesh\":0,\"matrix\":[1,0,0,0,0,1,0,0,0,0,1,0,0,0,0]}"),
         "16 numbers"},
        {"a string for a number", with("\"byteLength\":36", "\"byteLength\":\"36\""), "not a non-negative integer"},
        {"compressed data that do not decode",
         with(view_json(0, 36),
              "{\"buffer\":0,\"byteLength\":36,\"extensions\":{\"EXT_meshopt_compression\":"
              "{\"buffer\":0,\"byteLength\":36,\"byteStride\":12,\"count\":3,\"mode\":\"ATTRIBUTES\"}}}"),
         "do not decode"},
        {"a compressed count that does not fill the view",
         with(view_json(0, 36),
              "{\"buffer\":0,\"byteLength\":36,\"extensions\":{\"EXT_meshopt_compression\":"
              "{\"buffer\":0,\"byteLength\":36,\"byteStride\":12,\"count\":2,\"mode\":\"ATTRIBUTES\"}}}"),
         "count times byteStride"},
        {"a compressed stride that is no multiple of 4",
         with(view_json(0, 36),
              "{\"buffer\":0,\"byteLength\":36,\"extensions\":{\"EXT_meshopt_compression\":"
              "{\"buffer\":0,\"byteLength\":36,\"byteStride\":6,\"count\":6,\"mode\":\"ATTRIBUTES\"}}}"),
         "multiple of 4"},
        {"an unknown compression mode",
         with(view_json(0, 36), "{\"buffer\":0,\"byteLength\":36,\"extensions\":{\"EXT_meshopt_compression\":"
                                "{\"buffer\":0,\"byteLength\":36,\"byteStride\":12,\"count\":3,\"mode\":\"ZIP\"}}}"),
         "not ATTRIBUTES"},
        {"an unknown alpha mode", with("\"scene\":0", "\"materials\":[{\"alphaMode\":\"CUT\"}],\"scene\":0"),
         "not OPAQUE"},
    };
    TempDir dir;
    for (const BadCase &c : cases) {
        SCOPED_TRACE(c.name);
        Loaded loaded;
        // Each case overwrites the same file, and the path is kept because the message has to
        // start with it.
        const std::string path = write_gltf(dir, "bad.glb", c.json, triangle_data(), GltfLayout::glb);
        load(path, loaded);
        EXPECT_EQ(loaded.object, nullptr);
        EXPECT_EQ(loaded.messages.rfind("glint_load_gltf: " + path + ": ", 0), 0u) << loaded.messages;
        // Checks the cause and not merely the refusal, so that a file turned down for some other
        // fault does not pass.
        EXPECT_NE(loaded.messages.find(c.reason), std::string::npos) << loaded.messages;
        EXPECT_EQ(std::count(loaded.messages.begin(), loaded.messages.end(), '\n'), 1) << loaded.messages;
    }
}

TEST(GltfMalformed, BrokenContainersAndBuffersAreRefused)
{
    const std::string json = triangle_json();
    const GltfData data = triangle_data();
    // A complete GLB that the cases below cut short or alter, each in its own copy.
    const std::string glb = glb_bytes("{\"buffers\":[{\"byteLength\":36}]," + json.substr(1), data.bytes());
    // Builds JSON whose one buffer has a "uri", with the length it claims left open so that a case
    // can ask for more than there is.
    const auto external = [&](const std::string &uri, size_t length = 36) {
        return "{\"buffers\":[{\"byteLength\":" + std::to_string(length) + ",\"uri\":\"" + uri + "\"}]," +
               json.substr(1);
    };
    std::string wrong_version = glb;
    // The header's version is a little-endian 32-bit number at byte 4, so its lowest byte is the
    // one to change.
    wrong_version[4] = 1;
    std::string chunk_past_end = glb;
    // Byte 12, right behind the 12-byte header, starts the first chunk's length. These four bytes
    // are 0x7fffffff in little-endian order, far more than the file holds.
    chunk_past_end.replace(12, 4, "\xff\xff\xff\x7f");
    const struct {
        const char *name;
        std::string bytes;
        const char *reason;
    } cases[] = {
        {"empty file", "", "JSON is not valid"},
        {"not an object", "[1,2]", "not an object"},
        {"no asset", "{}", "no asset"},
        {"a GLB header cut short", glb.substr(0, 10), "cut short"},
        {"a GLB of version 1", wrong_version, "version 1"},
        {"a GLB cut short", glb.substr(0, glb.size() - 4), "the file has"},
        {"a chunk past the end", chunk_past_end, "past the end"},
        {"a GLB without a binary chunk", glb_bytes("{\"buffers\":[{\"byteLength\":36}]," + json.substr(1), ""),
         "has no data"},
        {"a binary chunk shorter than the buffer",
         glb_bytes("{\"buffers\":[{\"byteLength\":40}]," + json.substr(1), data.bytes()), "byteLength says 40"},
        {"a missing .bin", external("missing.bin"), "cannot open"},
        {"a .bin shorter than its byteLength", external("short.bin", 40), "byteLength says 40"},
        {"a bad percent escape", external("short%2.bin"), "two hex digits"},
        {"an absolute path", external("/etc/passwd"), "not relative"},
        {"an http URI", external("http://example.com/a.bin"), "scheme"},
        {"base64 with a bad character", external("data:application/octet-stream;base64,AAA*"), "not base64"},
        {"a data: URI without base64", external("data:application/octet-stream,abc"), "only base64"},
        {"a data: URI too short", external("data:application/octet-stream;base64,AAAA"), "byteLength says 36"},
        {"binary garbage", garbage_bytes(5000, 3), ""},
    };
    TempDir dir;
    // 36 bytes, enough for the triangle; the case that claims 40 is refused for the difference of
    // four.
    dir.write("short.bin", data.bytes().substr(0, 36));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // GLB bytes go under a .gltf name too, and the reasons expected for them are about the GLB
        // header and chunks, so the container has to be recognised by its content and not by its
        // extension.
        const std::string path = dir.write("bad.gltf", c.bytes);
        Loaded loaded;
        load(path, loaded);
        EXPECT_EQ(loaded.object, nullptr);
        EXPECT_EQ(loaded.messages.rfind("glint_load_gltf: " + path + ": ", 0), 0u) << loaded.messages;
        EXPECT_NE(loaded.messages.find(c.reason), std::string::npos) << loaded.messages;
    }
    Loaded missing;
    load(dir.file("nothing.glb"), missing);
    EXPECT_EQ(missing.object, nullptr);
    EXPECT_NE(missing.messages.find("cannot open"), std::string::npos);
    Loaded directory;
    load(dir.path(), directory);
    EXPECT_NE(directory.messages.find("not a regular file"), std::string::npos);
    // Called directly, as the load helper takes a std::string, which cannot be made from a null
    // pointer.
    EXPECT_EQ(glint_load_gltf(nullptr), nullptr);
}

TEST(GltfMalformed, AFlattenedModelIsBoundedByItsData)
{
    // One mesh on 20000 nodes would ask for far more than the file holds;
    // the refusal comes before anything is allocated for it.
    std::string nodes, roots;
    // The comma goes in front of each entry but the first. Each node draws mesh 0 and is a root of
    // its own.
    for (int i = 0; i < 20000; i++) {
        nodes += std::string(i ? "," : "") + "{\"mesh\":0}";
        roots += std::string(i ? "," : "") + std::to_string(i);
    }
    GltfData data;
    // 30000 vertices are 360000 bytes in the file, but flattened over 20000 nodes they would
    // become 600 million.
    std::vector<float> positions(3 * 30000, 0.0f);
    data.add_bytes(positions.data(), positions.size() * sizeof(float));
    std::string json = one_mesh_scene("{\"attributes\":{\"POSITION\":0}}", accessor_json(0, 5126, 30000, "VEC3"),
                                      view_json(0, positions.size() * sizeof(float)));
    // The 20 and the 11 are the lengths of the texts searched for. The two cannot be confused: the
    // nodes array opens with a brace, the scene's list with a number.
    json.replace(json.find("\"nodes\":[{\"mesh\":0}]"), 20, "\"nodes\":[" + nodes + "]");
    json.replace(json.find("\"nodes\":[0]"), 11, "\"nodes\":[" + roots + "]");
    TempDir dir;
    Loaded loaded;
    load(write_gltf(dir, "instances.glb", json, data, GltfLayout::glb), loaded);
    EXPECT_EQ(loaded.object, nullptr);
    EXPECT_NE(loaded.messages.find("would need more than"), std::string::npos) << loaded.messages;
}

} // namespace
