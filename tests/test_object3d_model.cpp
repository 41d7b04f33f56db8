// The object model: adding, reading, changing and deleting items, release,
// and the precondition checks.
#include "object3d.h"
#include "object3d_test.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

using namespace glint_test;

namespace {

using Triangle = std::array<uint32_t, 3>;
using Segment = std::array<uint32_t, 2>;

// Every polygon (or line) of a surface, read back through the getter.
template <typename Item, typename Getter>
std::vector<Item> items_of(const t_object3d *object, int32_t surface_index, const t_mem_buffer &list, Getter get)
{
    // The list passed in must be the one that surface_index owns. Its count sizes the result, and
    // the loop then asks the getter for each index below that count.
    std::vector<Item> result(list.items_count);
    for (int32_t i = 0; i < int32_t(result.size()); i++)
        get(object, surface_index, i, result[i].data());
    return result;
}

// The count comes straight from the surface record, while the triangles come through
// object3d_get_polygon, so a comparison covers both the stored count and the public read path. The
// pointer arithmetic checks nothing: surface_index must name an existing surface.
std::vector<Triangle> triangles_of(const t_object3d *object, int32_t surface_index)
{
    const auto *surface = static_cast<const t_object3d_surface *>(object->surfaces.buffer) + surface_index;
    return items_of<Triangle>(object, surface_index, surface->polygons, object3d_get_polygon);
}

// Same scheme as triangles_of, with the line list and object3d_get_line; the same precondition on
// surface_index holds.
std::vector<Segment> segments_of(const t_object3d *object, int32_t surface_index)
{
    const auto *surface = static_cast<const t_object3d_surface *>(object->surfaces.buffer) + surface_index;
    return items_of<Segment>(object, surface_index, surface->lines, object3d_get_line);
}

// GoogleTest builds a new fixture for each test, so each one starts with an empty object.
// Releasing it in the destructor also covers tests that leave early through a failed ASSERT or a
// skip.
struct ObjectModel : ::testing::Test {
    t_object3d *object = object3d_create();
    ~ObjectModel() override { object3d_free(object); }
};

} // namespace

TEST_F(ObjectModel, AddedItemsGetConsecutiveIndicesAndReadBackAsZeros)
{
    // No material exists in this test; the surface merely records the number 0.
    int32_t s = add_surface(object, 0);
    // Five rounds take each list past two items, the size at which the out-of-memory test below
    // finds the lists full. The indices therefore have to run on across a growth of the block.
    for (int32_t i = 0; i < 5; i++) {
        EXPECT_EQ(object3d_add_vertex(object), i);
        EXPECT_EQ(object3d_add_poly(object, s), i);
        EXPECT_EQ(object3d_add_line(object, s), i);
    }
    EXPECT_EQ(triangles_of(object, s), std::vector<Triangle>(5, Triangle{0, 0, 0}));
    EXPECT_EQ(segments_of(object, s), std::vector<Segment>(5, Segment{0, 0}));
    // The arrays start at 9 so that a getter that writes nothing, or too few components, fails the
    // comparison with zero.
    float v[3] = {9, 9, 9}, t[2] = {9, 9}, n[3] = {9, 9, 9}, u[3] = {9, 9, 9};
    object3d_get_vertex_coords(object, 4, v);
    object3d_get_vertex_texture_coords(object, 4, t);
    object3d_get_vertex_normal(object, 4, n);
    object3d_get_vert_tangent(object, 4, u);
    for (float value : {v[0], v[1], v[2], t[0], t[1], n[0], n[1], n[2], u[0], u[1], u[2]})
        EXPECT_EQ(value, 0.0f);
}

TEST_F(ObjectModel, VertexSettersAndGettersKeepTheFourFieldsApart)
{
    object3d_add_vertex(object);
    // Eleven different values, so that a setter writing into a neighbouring field, or swapping two
    // components, shows up in the result.
    const float coords[3] = {1, 2, 3}, uv[2] = {4, 5}, normal[3] = {6, 7, 8}, tangent[3] = {9, 10, 11};
    object3d_set_vertex_coords(object, 0, coords);
    object3d_set_vertex_texture_coords(object, 0, uv);
    object3d_set_vertex_normal(object, 0, normal);
    object3d_set_vert_tangent(object, 0, tangent);
    // The record is the GPU vertex format: tangent, normal, uv, position.
    const float *raw = reinterpret_cast<const float *>(object->vertices.buffer);
    // The record is 3 + 3 + 2 + 3 = 11 floats. The setters ran in another order than the storage
    // order, so 9, 10, 11 come first here although the tangent was set last.
    EXPECT_EQ(std::vector<float>(raw, raw + 11), (std::vector<float>{9, 10, 11, 6, 7, 8, 4, 5, 1, 2, 3}));
    float v[3], t[2], n[3], u[3];
    object3d_get_vertex_coords(object, 0, v);
    object3d_get_vertex_texture_coords(object, 0, t);
    object3d_get_vertex_normal(object, 0, n);
    object3d_get_vert_tangent(object, 0, u);
    EXPECT_EQ(std::vector<float>({v[0], v[1], v[2], t[0], t[1], n[0], n[1], n[2], u[0], u[1], u[2]}),
              (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

TEST_F(ObjectModel, SetPolyAndSetLineStoreTheCallersValuesUnchecked)
{
    int32_t s = add_surface(object, 0);
    add_triangle(object, s, 7, -1, 2);
    add_segment(object, s, -2, 100);
    // Indices go in signed and come back unsigned, so -1 reads as 0xFFFFFFFF and the -2 of the
    // line as 0xFFFFFFFE. The object has no vertices at all, so none of these numbers names one.
    EXPECT_EQ(triangles_of(object, s), (std::vector<Triangle>{{7, 0xFFFFFFFFu, 2}}));
    EXPECT_EQ(segments_of(object, s), (std::vector<Segment>{{0xFFFFFFFEu, 100}}));
}

TEST_F(ObjectModel, DeletingAPolygonOrLineKeepsTheOthersInOrder)
{
    int32_t s = add_surface(object, 0);
    add_triangle(object, s, 0, 1, 2);
    add_triangle(object, s, 3, 4, 5);
    add_triangle(object, s, 6, 7, 8);
    add_segment(object, s, 0, 1);
    add_segment(object, s, 2, 3);
    add_segment(object, s, 4, 5);
    // The two deletions hit different places, the first of three polygons and the middle one of
    // three lines, so both moving the whole rest down and moving only the tail are exercised.
    object3d_delete_polygon(object, s, 0);
    object3d_delete_line(object, s, 1);
    EXPECT_EQ(triangles_of(object, s), (std::vector<Triangle>{{3, 4, 5}, {6, 7, 8}}));
    EXPECT_EQ(segments_of(object, s), (std::vector<Segment>{{0, 1}, {4, 5}}));
    // Index 1 now means {6, 7, 8}, which was polygon 2 before the first deletion. It is also the
    // last item, so nothing behind it has to move.
    object3d_delete_polygon(object, s, 1);
    EXPECT_EQ(triangles_of(object, s), (std::vector<Triangle>{{3, 4, 5}}));
}

TEST_F(ObjectModel, DeletingAVertexDropsItsPolygonsAndLinesAndRenumbersTheRest)
{
    // Each vertex carries its original index as x, which lets it be recognised after the
    // renumbering.
    for (int i = 0; i < 5; i++)
        add_vertex_at(object, float(i), 0, 0);
    int32_t s = add_surface(object, 0);
    add_triangle(object, s, 0, 1, 2);
    add_triangle(object, s, 1, 3, 4);
    add_segment(object, s, 2, 4);
    add_segment(object, s, 0, 4);
    // A second surface proves that the deletion goes through the lists of more than one surface.
    int32_t other = add_surface(object, 0);
    add_triangle(object, other, 4, 2, 3);
    add_triangle(object, other, 3, 4, 0);

    // Items that name vertex 2 go, and indices above 2 drop by one. On the first surface {0, 1, 2}
    // goes and {1, 3, 4} becomes {1, 2, 3}; line {2, 4} goes and {0, 4} becomes {0, 3}. On the
    // other, {4, 2, 3} goes and {3, 4, 0} becomes {2, 3, 0}.
    object3d_delete_vertex(object, 2);

    EXPECT_EQ(object->vertices.items_count, 4u);
    // The vertex created with x = 3 has moved into slot 2, which is why the remaining indices had
    // to be lowered.
    EXPECT_EQ(vertex_at(object, 2)->coords[0], 3.0f);
    EXPECT_EQ(triangles_of(object, s), (std::vector<Triangle>{{1, 2, 3}}));
    EXPECT_EQ(segments_of(object, s), (std::vector<Segment>{{0, 3}}));
    EXPECT_EQ(triangles_of(object, other), (std::vector<Triangle>{{2, 3, 0}}));
}

TEST_F(ObjectModel, DeletingASurfaceMovesTheLaterOnesDown)
{
    // The material numbers serve only as labels that tell the surfaces apart; no such materials
    // exist.
    for (int32_t m : {10, 11, 12})
        add_surface(object, m);
    // The surface to be deleted owns a polygon, so the deletion meets one with storage and not
    // just an empty record.
    add_triangle(object, 1, 1, 2, 3);
    object3d_delete_surface(object, 1);
    // The count is asserted because the next lines read slots 0 and 1, which must exist.
    ASSERT_EQ(object->surfaces.items_count, 2u);
    EXPECT_EQ(surface_at(object, 0)->material_index, 10);
    EXPECT_EQ(surface_at(object, 1)->material_index, 12);
}

TEST_F(ObjectModel, DeletingAMaterialEmptiesItsSurfacesAndRenumbersTheLaterOnes)
{
    add_material(object, "M0");
    add_material(object, "M1");
    // Surface 0 uses the material that will be deleted, surfaces 1 and 2 the one after it. Each
    // has one polygon and one line, so a loss or a leftover is visible in either list.
    for (int32_t m : {0, 1, 1}) {
        int32_t s = add_surface(object, m);
        add_triangle(object, s, 0, 1, 2);
        add_segment(object, s, 0, 1);
    }
    object3d_delete_material(object, 0);

    ASSERT_EQ(object->materials.items_count, 1u);
    EXPECT_STREQ(object3d_get_material_name(object, 0), "M1");
    // The surface of the deleted material stays in the list as an empty record, so surface indices
    // held by a caller keep their meaning.
    ASSERT_EQ(object->surfaces.items_count, 3u);
    // All three end at 0 for different reasons: the emptied surface keeps its old number, while
    // the other two go from 1 to 0 along with M1. The number alone therefore no longer tells an
    // emptied surface from one that uses M1; only its empty lists do.
    for (int32_t s = 0; s < 3; s++)
        EXPECT_EQ(surface_at(object, s)->material_index, 0) << "surface " << s;
    // The emptied surface has no storage left at all.
    const t_object3d_surface *emptied = surface_at(object, 0);
    EXPECT_EQ(emptied->polygons.buffer, nullptr);
    EXPECT_EQ(emptied->polygons.items_count, 0u);
    // The capacity has to be zero together with the null buffer. A capacity left over would let a
    // later addition count on room that no longer exists.
    EXPECT_EQ(emptied->polygons.available_items_count, 0u);
    EXPECT_EQ(emptied->lines.buffer, nullptr);
    EXPECT_EQ(emptied->lines.available_items_count, 0u);
    EXPECT_EQ(surface_at(object, 1)->polygons.items_count, 1u);
    EXPECT_EQ(surface_at(object, 2)->lines.items_count, 1u);
}

TEST_F(ObjectModel, AnEmptiedSurfaceCanGrowAgain)
{
    int32_t s = add_surface(object, 0);
    add_triangle(object, s, 0, 1, 2);
    // This frees what the surface holds but leaves the record in the object's list. The additions
    // below must start again at index 0, and the fixture's destructor later releases the same
    // surface once more, so the record has to be left in a consistent state.
    object3d_free_surface(surface_at(object, s));
    EXPECT_EQ(object3d_add_poly(object, s), 0);
    EXPECT_EQ(object3d_add_line(object, s), 0);
}

TEST_F(ObjectModel, MaterialNamesAreOwnCopies)
{
    add_material(object);
    // A material added without a name reads back as a null pointer, not as an empty string.
    EXPECT_EQ(object3d_get_material_name(object, 0), nullptr);
    std::string name = "brass";
    object3d_set_material_name(object, 0, name.c_str());
    // Had the object kept the caller's pointer, the name would now read "grass".
    name[0] = 'g';
    EXPECT_STREQ(object3d_get_material_name(object, 0), "brass");
    object3d_set_material_name(object, 0, "steel");
    EXPECT_STREQ(object3d_get_material_name(object, 0), "steel");
    // Null is a valid argument here and takes the name away, which returns the material to its
    // initial state.
    object3d_set_material_name(object, 0, nullptr);
    EXPECT_EQ(object3d_get_material_name(object, 0), nullptr);
}

TEST_F(ObjectModel, MaterialGettersReadThePropertyValues)
{
    add_material(object);
    // A reference into the object's own record, so what is written here is what the getters read.
    // Adding a material while it is in use could move the list and leave it dangling.
    t_object3d_property &ks = material_at(object, 0)->properties[OBJ_KS];
    ks.opt = 1;
    ks.texture_map.texture = 0; // keep free from calling OpenGL
    const float color[4] = {0.1f, 0.2f, 0.3f, 0.4f}, offset[3] = {5, 6, 7}, scale[3] = {2, 3, 4};
    memcpy(ks.color, color, sizeof color);
    memcpy(ks.offset, offset, sizeof offset);
    memcpy(ks.scale, scale, sizeof scale);
    float c[4], o[3], sc[3];
    object3d_get_material_color(object, 0, OBJ_KS, c);
    object3d_get_material_offset(object, 0, OBJ_KS, o);
    object3d_get_material_scale(object, 0, OBJ_KS, sc);
    // Exact comparison is right even for 0.1f, because the values are only copied and never
    // calculated with.
    EXPECT_EQ(std::vector<float>(c, c + 4), std::vector<float>(color, color + 4));
    EXPECT_EQ(std::vector<float>(o, o + 3), std::vector<float>(offset, offset + 3));
    EXPECT_EQ(std::vector<float>(sc, sc + 3), std::vector<float>(scale, scale + 3));
    EXPECT_EQ(object3d_get_material_option(object, 0, OBJ_KS), 1u);
    // The neighbouring property was left alone; its 0 shows that the getter selects by property
    // instead of reading the same one each time.
    EXPECT_EQ(object3d_get_material_option(object, 0, OBJ_KD), 0u);
    EXPECT_EQ(object3d_get_material_map(object, 0, OBJ_KS), 0u);
}

TEST_F(ObjectModel, SetTransformationsStoresTheNineFieldsInOrder)
{
    // The nine arguments are positional: translation 1 to 3, scale 4 to 6, rotation 7 to 9. Scale
    // comes before rotation, which is easy to mix up in a call.
    object3d_set_transformations(object, 1, 2, 3, 4, 5, 6, 7, 8, 9);
    EXPECT_EQ(
        (std::vector<float>{object->translate_x, object->translate_y, object->translate_z, object->scale_x,
                            object->scale_y, object->scale_z, object->rotate_x, object->rotate_y, object->rotate_z}),
        (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// Out of memory for real: each list is full, so the next item needs a
// larger block, and the heap has no room left for one.
TEST_F(ObjectModel, AdditionsThatCannotGrowTheirListReturnMinusOneAndChangeNothing)
{
    if (!AddressSpaceCeiling::supported())
        GTEST_SKIP() << "the address-space limit does not work under AddressSanitizer";
    int32_t s = add_surface(object, 0);
    // Two items fill each list to its capacity. If the initial capacity or the growth step
    // changes, this count must follow, or the additions below would succeed without asking for
    // memory.
    for (int i = 0; i < 2; i++) {
        add_vertex_at(object, float(i), 0, 0);
        add_triangle(object, s, i, i, i);
        add_segment(object, s, i, i);
    }
    // The results are kept outside the block and checked after it, since a failing expectation
    // builds its message on the heap, which has no room while the ceiling is in force.
    int32_t vertex, poly, line;
    {
        AddressSpaceCeiling ceiling(2 << 20);
        ceiling.exhaust();
        vertex = object3d_add_vertex(object);
        poly = object3d_add_poly(object, s);
        line = object3d_add_line(object, s);
        ceiling.release();
    }
    EXPECT_EQ(vertex, -1);
    EXPECT_EQ(poly, -1);
    EXPECT_EQ(line, -1);
    EXPECT_EQ(object->vertices.items_count, 2u);
    EXPECT_EQ(vertex_at(object, 1)->coords[0], 1.0f);
    EXPECT_EQ(triangles_of(object, s), (std::vector<Triangle>{{0, 0, 0}, {1, 1, 1}}));
    EXPECT_EQ(segments_of(object, s), (std::vector<Segment>{{0, 0}, {1, 1}}));
    // Index 2 also shows that the failed attempt used up no index.
    EXPECT_EQ(object3d_add_vertex(object), 2) << "the list still grows afterwards";
}

// A plain TEST without the fixture: the heap must be measured before the object exists, and the
// fixture would already have created one.
TEST(ObjectModelRelease, FreeIgnoresNullAndReleasesEverything)
{
    object3d_free(nullptr);
    // The skip comes after the null call, so that part is checked in builds without a counted heap
    // too.
    if (!heap_is_counted())
        GTEST_SKIP() << "the heap is counted exactly by the sanitizer build only";
    // Without GPU copies or textures this makes no OpenGL call (there is no
    // context in this process). Every block the object held is given back.
    const size_t heap_before = heap_bytes_in_use();
    t_object3d *object = object3d_create();
    add_material(object, "named");
    // The name is allocated with strdup because the object owns it and object3d_free has to give
    // it back; a string literal could not be freed.
    material_at(object, 0)->properties[OBJ_KD].texture_filename = strdup("wood.png");
    int32_t s = add_surface(object, 0);
    add_vertex_at(object, 1, 2, 3);
    add_triangle(object, s, 0, 0, 0);
    add_segment(object, s, 0, 0);
    append_item(object->cached_vertex_indices);
    append_item(object->cached_texture_indices);
    append_item(object->cached_normal_indices);
    append_item(object->cached_iv);
    // Guards the final comparison: if the counter did not see the object's blocks, equal figures
    // before and after would prove nothing.
    ASSERT_GT(heap_bytes_in_use(), heap_before);
    object3d_free(object);
    EXPECT_EQ(heap_bytes_in_use(), heap_before);
}

// ---- Precondition checks ------------------------------------------------------

namespace {

// The message of a failed check, as a regular expression that matches it
// literally: "<program>: src/object3d/<file>:<line>: <function>: Assertion
// `<condition>' failed."
std::string assertion_message(const std::string &function, const std::string &condition)
{
    std::string literal;
    // Conditions are full of parentheses, dots and plus signs, which a regular expression would
    // treat as operators. Each such character gets a backslash, so "items_count)" becomes
    // "items_count\)".
    for (char c : function + ": Assertion `" + condition + "' failed.") {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
            literal += '\\';
        literal += c;
    }
    // File name and line number stay open, so moving a check inside src/object3d does not break
    // the tests. The program name in front needs no pattern, as a death test searches for a match
    // anywhere in the error output.
    return ": src/object3d/[a-z_0-9]+\\.cpp:[0-9]+: " + literal;
}

// These texts must equal the printed conditions character for character, macros expanded.
// Rewording a check in the library, even in its spacing, means changing the string here.
const char *const kObject = "object";
const char *const kMaterial = "0 <= material_index && material_index < object->materials.items_count";
const char *const kSurface = "0 <= surface_index && surface_index < object->surfaces.items_count";
const char *const kPoly = "0 <= poly_index && poly_index < (((t_object3d_surface*)object->surfaces.buffer) + "
                          "surface_index)->polygons.items_count";
// Differs from kPoly only in the parameter name: object3d_get_polygon says polygon_index where the
// set and delete functions say poly_index.
const char *const kPolygon = "0 <= polygon_index && polygon_index < (((t_object3d_surface*)object->surfaces.buffer) "
                             "+ surface_index)->polygons.items_count";
const char *const kLine = "0 <= line_index && line_index < (((t_object3d_surface*)object->surfaces.buffer) + "
                          "surface_index)->lines.items_count";
const char *const kVertex = "0 <= vertex_index && vertex_index < object->vertices.items_count";
const char *const kPropertyIndex = "0 <= property_index && property_index < OBJ_PROP_COUNT";
// The material getters call their parameter property, object3d_set_property_locations calls it
// property_index; hence two strings for the same range.
const char *const kProperty = "0 <= property && property < OBJ_PROP_COUNT";

struct MisuseCase {
    const char *function;
    const char *condition;
    std::function<void(t_object3d *)> call; // on an object with 1 vertex, surface, polygon, line, material
};

// GoogleTest prints the parameter of a failing case with this operator. It has to sit in the
// namespace of MisuseCase to be found; without it the output would be a dump of bytes.
std::ostream &operator<<(std::ostream &os, const MisuseCase &c) { return os << c.function << ": " << c.condition; }

// Dummy arguments for the calls below. The check is expected to end the process before they are
// used, so their contents do not matter. At namespace scope the lambdas can name them without a
// capture.
float f[6];
uint32_t u[3];
const int32_t i3[3] = {0, 0, 0};

// With one item of each kind, index 1 is the first past the end and -1 the last before the start.
// Each row breaks just the condition it names and keeps the arguments checked before it valid;
// otherwise an earlier check would fire and the message would not match.
const MisuseCase kMisuses[] = {
    {"object3d_add_vertex", kObject, [](t_object3d *) { object3d_add_vertex(nullptr); }},
    {"object3d_add_poly", kObject, [](t_object3d *) { object3d_add_poly(nullptr, 0); }},
    {"object3d_add_poly", kSurface, [](t_object3d *o) { object3d_add_poly(o, 1); }},
    {"object3d_add_line", kSurface, [](t_object3d *o) { object3d_add_line(o, -1); }},
    {"object3d_delete_surface", kSurface, [](t_object3d *o) { object3d_delete_surface(o, 1); }},
    {"object3d_delete_polygon", kSurface, [](t_object3d *o) { object3d_delete_polygon(o, 1, 0); }},
    {"object3d_delete_polygon", kPoly, [](t_object3d *o) { object3d_delete_polygon(o, 0, 1); }},
    {"object3d_delete_line", kLine, [](t_object3d *o) { object3d_delete_line(o, 0, -1); }},
    {"object3d_delete_vertex", kObject, [](t_object3d *) { object3d_delete_vertex(nullptr, 0); }},
    {"object3d_delete_vertex", kVertex, [](t_object3d *o) { object3d_delete_vertex(o, 1); }},
    {"object3d_delete_material", kMaterial, [](t_object3d *o) { object3d_delete_material(o, 1); }},
    {"object3d_set_vertex_coords", kVertex, [](t_object3d *o) { object3d_set_vertex_coords(o, -1, f); }},
    {"object3d_set_vertex_texture_coords", kVertex, [](t_object3d *o) { object3d_set_vertex_texture_coords(o, 1, f); }},
    {"object3d_set_vertex_normal", kObject, [](t_object3d *) { object3d_set_vertex_normal(nullptr, 0, f); }},
    {"object3d_set_vert_tangent", kVertex, [](t_object3d *o) { object3d_set_vert_tangent(o, 1, f); }},
    {"object3d_get_vertex_coords", kVertex, [](t_object3d *o) { object3d_get_vertex_coords(o, 1, f); }},
    {"object3d_get_vertex_texture_coords", kVertex, [](t_object3d *o) { object3d_get_vertex_texture_coords(o, 1, f); }},
    {"object3d_get_vertex_normal", kVertex, [](t_object3d *o) { object3d_get_vertex_normal(o, 1, f); }},
    {"object3d_get_vert_tangent", kObject, [](t_object3d *) { object3d_get_vert_tangent(nullptr, 0, f); }},
    {"object3d_set_poly", kPoly, [](t_object3d *o) { object3d_set_poly(o, 0, 1, i3); }},
    {"object3d_set_line", kSurface, [](t_object3d *o) { object3d_set_line(o, 1, 0, i3); }},
    {"object3d_set_line", kLine, [](t_object3d *o) { object3d_set_line(o, 0, 1, i3); }},
    {"object3d_get_polygon", kPolygon, [](t_object3d *o) { object3d_get_polygon(o, 0, 1, u); }},
    {"object3d_get_line", kLine, [](t_object3d *o) { object3d_get_line(o, 0, 1, u); }},
    {"object3d_get_material_name", kMaterial, [](t_object3d *o) { object3d_get_material_name(o, -1); }},
    {"object3d_get_material_map", kProperty, [](t_object3d *o) { object3d_get_material_map(o, 0, 6); }},
    {"object3d_get_material_option", kProperty, [](t_object3d *o) { object3d_get_material_option(o, 0, 6); }},
    {"object3d_get_material_color", kMaterial, [](t_object3d *o) { object3d_get_material_color(o, 1, 0, f); }},
    {"object3d_get_material_scale", kProperty, [](t_object3d *o) { object3d_get_material_scale(o, 0, -1, f); }},
    {"object3d_get_material_offset", kObject, [](t_object3d *) { object3d_get_material_offset(nullptr, 0, 0, f); }},
    {"object3d_set_material_name", kMaterial, [](t_object3d *o) { object3d_set_material_name(o, 1, "x"); }},
    {"object3d_calculate_normals", kObject, [](t_object3d *) { object3d_calculate_normals(nullptr); }},
    {"object3d_mini", kObject, [](t_object3d *) { object3d_mini(nullptr); }},
    {"object3d_proc", kObject, [](t_object3d *) { object3d_proc(nullptr); }},
    {"object3d_set_vertex_locations", kObject,
     [](t_object3d *) { object3d_set_vertex_locations(nullptr, 0, 1, 2, 3); }},
    {"object3d_set_property_locations", kPropertyIndex,
     [](t_object3d *o) { object3d_set_property_locations(o, OBJ_PROP_COUNT, 0, 1, 2); }},
    {"object3d_set_property_locations", kPropertyIndex,
     [](t_object3d *o) { object3d_set_property_locations(o, -1, 0, 1, 2); }},
    {"object3d_render", kObject, [](t_object3d *) { object3d_render(nullptr); }},
    {"object3d_get_bound", kObject, [](t_object3d *) { object3d_get_bound(nullptr, f); }},
    {"object3d_write_obj_file", kObject,
     [](t_object3d *) { object3d_write_obj_file(nullptr, "/dev/null", "/dev/null", 6); }},
};

class Misuse : public ::testing::TestWithParam<MisuseCase> {};

} // namespace

TEST_P(Misuse, EndsTheProcessNamingTheConditionFileAndFunction)
{
    // In this style the child process starts the test program afresh and runs only this test up to
    // the death statement, instead of continuing from a bare fork, which is unreliable once
    // threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const MisuseCase &misuse = GetParam();
    // The object is built inside the statement, so it exists only in the child that is meant to
    // die, and the parent has nothing to release. If the call returns instead of dying, the test
    // fails.
    EXPECT_DEATH(
        {
            t_object3d *object = object3d_create();
            add_vertex_at(object, 0, 0, 0);
            add_material(object);
            int32_t s = add_surface(object, 0);
            add_triangle(object, s, 0, 0, 0);
            add_segment(object, s, 0, 0);
            misuse.call(object);
        },
        assertion_message(misuse.function, misuse.condition));
}

// Makes one test of each row, so a new misuse needs only a new row in the table.
INSTANTIATE_TEST_SUITE_P(ObjectModel, Misuse, ::testing::ValuesIn(kMisuses));

// The order is more than a matter of wording: the polygon check reads its count from the surface
// record, so the surface index has to be checked first or that read would go outside the list.
TEST(ObjectModelChecks, ComeInOrderObjectFirst)
{
    // Set again here because GoogleTest restores its flags after each test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Both the surface and the polygon are out of range: the surface is named.
    EXPECT_DEATH(
        {
            t_object3d *object = object3d_create();
            object3d_delete_polygon(object, 3, 7);
        },
        assertion_message("object3d_delete_polygon", kSurface));
}
