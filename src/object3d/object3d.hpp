// The object's private side: the reader's records, the operations shared by the
// module's sources but not exported, and the precondition checks.
#pragma once

#include "object3d.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// ---- Reader records, kept in the object after loading ----------------------

// A cached position ("v") or normal ("vn"). For positions `_ii` is the most
// recent corner record that used the position, -1 until one does; for normals
// it stays -1.
struct t_object3d_vec3 {
    float v[3];
    int32_t _ii;
};

// A cached texture coordinate ("vt"); `_ii` stays -1.
struct t_object3d_vec2 {
    float v[2];
    int32_t _ii;
};

// One face or line corner: the object vertex it uses (`vi`), the smoothing
// group (`gi`), its zero-based cache indices (-1 for none), and the earlier
// record whose vertex it reuses (`_ii`, -1 when it made a new vertex).
struct t_object3d_iset {
    int32_t vi;
    int32_t gi;
    int32_t vertex_index;
    int32_t texture_index;
    int32_t normal_index;
    int32_t _ii;
};

static_assert(sizeof(t_object3d_vertex) == 44 && sizeof(t_object3d_polygon) == 12 && sizeof(t_object3d_line) == 8,
              "the vertex and index lists are uploaded to OpenGL as they lie");
static_assert(sizeof(t_object3d_vec3) == 16 && sizeof(t_object3d_vec2) == 12 && sizeof(t_object3d_iset) == 24);

// "OBJ_KD" ... "OBJ_KN", indexed by property.
extern const char *const obj_prop_names[OBJ_PROP_COUNT];

// ---- Precondition checks ---------------------------------------------------
//
// Active in every build type. A failure prints the standard assertion
// message (condition text, source file relative to the repository, line,
// function) and aborts. The condition is stringified as written, so the
// message quotes exactly the text of the check.

namespace glint {
[[noreturn]] void object3d_assertion_failed(const char *condition, const char *file, unsigned line,
                                            const char *function);

// Copies between a record's fixed-size float field and a caller's array of
// the same length; the length comes from the field's type.
template <size_t N> void copy_floats(float (&to)[N], const float *from) { memcpy(to, from, sizeof to); }
template <size_t N> void copy_floats(float *to, const float (&from)[N]) { memcpy(to, from, sizeof from); }
} // namespace glint

// The checks compare signed indices with the unsigned list counts after
// testing them for >= 0, which is what the sign-compare warning cannot see.
// The conditions' text is the assertion message: kept as written.
// clang-format off
#define OBJECT3D_ASSERT(condition)                                                                   \
    do {                                                                                             \
        _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wsign-compare\"") if (     \
            !(condition)) glint::object3d_assertion_failed(#condition, __FILE__, __LINE__, __func__); \
        _Pragma("GCC diagnostic pop")                                                                \
    } while (0)

#define OBJECT3D_CHECK_OBJECT() OBJECT3D_ASSERT(object)
#define OBJECT3D_CHECK_MATERIAL() \
    OBJECT3D_ASSERT(0 <= material_index && material_index < object->materials.items_count)
#define OBJECT3D_CHECK_SURFACE() OBJECT3D_ASSERT(0 <= surface_index && surface_index < object->surfaces.items_count)
#define OBJECT3D_CHECK_POLY()                                                                            \
    OBJECT3D_ASSERT(0 <= poly_index &&                                                                   \
                    poly_index < (((t_object3d_surface*)object->surfaces.buffer) + surface_index)->polygons.items_count)
#define OBJECT3D_CHECK_POLYGON()                                                                             \
    OBJECT3D_ASSERT(0 <= polygon_index &&                                                                    \
                    polygon_index < (((t_object3d_surface*)object->surfaces.buffer) + surface_index)->polygons.items_count)
#define OBJECT3D_CHECK_LINE()                                                                           \
    OBJECT3D_ASSERT(0 <= line_index &&                                                                  \
                    line_index < (((t_object3d_surface*)object->surfaces.buffer) + surface_index)->lines.items_count)
// clang-format on
#define OBJECT3D_CHECK_VERTEX() OBJECT3D_ASSERT(0 <= vertex_index && vertex_index < object->vertices.items_count)
#define OBJECT3D_CHECK_PROPERTY_INDEX() OBJECT3D_ASSERT(0 <= property_index && property_index < OBJ_PROP_COUNT)
#define OBJECT3D_CHECK_PROPERTY() OBJECT3D_ASSERT(0 <= property && property < OBJ_PROP_COUNT)

// ---- Typed access to the lists ---------------------------------------------

inline t_object3d_vertex *object3d_vertices(const t_object3d *object)
{
    return static_cast<t_object3d_vertex *>(object->vertices.buffer);
}
inline t_object3d_surface *object3d_surfaces(const t_object3d *object)
{
    return static_cast<t_object3d_surface *>(object->surfaces.buffer);
}
inline t_object3d_material *object3d_materials(const t_object3d *object)
{
    return static_cast<t_object3d_material *>(object->materials.buffer);
}
inline t_object3d_polygon *object3d_polygons(const t_object3d_surface *surface)
{
    return static_cast<t_object3d_polygon *>(surface->polygons.buffer);
}
inline t_object3d_line *object3d_lines(const t_object3d_surface *surface)
{
    return static_cast<t_object3d_line *>(surface->lines.buffer);
}

// ---- Model operations (model.cpp, materials.cpp) ---------------------------

// A new empty object: all lists empty with their item sizes set, every
// attribute and uniform location -1, everything else 0. Null when the record
// cannot be allocated. Release with object3d_free. Inline, so that the tests,
// which build objects by hand, start from the very object the reader does.
inline t_object3d *object3d_create()
{
    auto *object = static_cast<t_object3d *>(calloc(1, sizeof(t_object3d)));
    if (!object)
        return nullptr;
    object->materials.item_size = sizeof(t_object3d_material);
    object->vertices.item_size = sizeof(t_object3d_vertex);
    object->surfaces.item_size = sizeof(t_object3d_surface);
    object->cached_vertex_indices.item_size = sizeof(t_object3d_vec3);
    object->cached_texture_indices.item_size = sizeof(t_object3d_vec2);
    object->cached_normal_indices.item_size = sizeof(t_object3d_vec3);
    object->cached_iv.item_size = sizeof(t_object3d_iset);
    object->tangent_loc = object->normal_loc = object->tex_coord_loc = object->position_loc = -1;
    for (int p = 0; p < OBJ_PROP_COUNT; p++)
        object->c_loc[p] = object->o_loc[p] = object->M_loc[p] = -1;
    return object;
}

// Appends a surface (material index 0, no index buffers, empty lists) or the
// default material; returns its index, -1 when the list cannot grow.
int32_t object3d_add_surface(t_object3d *object);
int32_t object3d_add_material(t_object3d *object);
// Sets the surface's material index; the material index is not checked.
void object3d_assign_material_to_surface(t_object3d *object, int32_t surface_index, int32_t material_index);

// Releases `old` (when not null) and returns a heap copy of `new_name`, or
// null when `new_name` is null or no memory is left. Every replacement of a
// material name or texture file name goes through it.
char *object3d_set_name(char *old, const char *new_name);

// Discards the GPU copies (vertex buffer, vertex array, every index buffer;
// names set to 0). The lists stay; the next drawing uploads them again. Does
// nothing when no copies exist (vertex array and vertex buffer both 0).
void object3d_invalidate(t_object3d *object);

void object3d_set_material_color(t_object3d *object, int32_t material_index, int32_t property_index, const float c[4]);
void object3d_set_material_scale(t_object3d *object, int32_t material_index, int32_t property_index, const float s[3]);
void object3d_set_material_offset(t_object3d *object, int32_t material_index, int32_t property_index,
                                  const float offset[3]);
void object3d_set_material_option(t_object3d *object, int32_t material_index, int32_t property_index, uint32_t opt);
// Deletes the property's texture, loads `texture_filename` (trilinear
// minification, linear magnification, clamped, mipmapped, bottom row first
// whatever the image format, as texture coordinates count) and stores a copy of the path, also when the load
// failed (the texture name stays 0 then).
void object3d_set_material_map(t_object3d *object, int32_t material_index, int32_t property_index,
                               const char *texture_filename);

// ---- Readers (obj_reader.cpp, mtl_reader.cpp) ------------------------------

// Reads the OBJ file's lines into `object` (a fresh object from
// object3d_create); a file that cannot be opened leaves it empty.
void object3d_read_object_file(t_object3d *object, const char *filename);
// One "usemtl" line: a new material read from `filename` in `directory`, and
// a new surface using it. Returns the surface index, 0 when either cannot be
// added.
int32_t object3d_read_usemtl(const char *directory, const char *filename, const char *line, t_object3d *object);
// Reads the material `name` of the MTL file `directory`/`filename` into
// material `material_index`.
void object3d_read_mtl(const char *directory, const char *filename, const char *name, t_object3d *object,
                       int32_t material_index);
// One colour line ("Kd", "Ka", "Ke", "Ks", "Ns") into `property`.
void object3d_read_color(t_object3d *object, int32_t material_index, int32_t property, const char *line);
// One "d" or "Tr" line into the alpha of `property` (OBJ_KD): `line` is the
// line from its keyword on, which tells the two apart.
void object3d_read_alpha(t_object3d *object, int32_t material_index, int32_t property, const char *line);
// One map line ("map_Kd" ...) with its options, the file looked up in `directory`.
void object3d_read_image_for_material(t_object3d *object, int32_t material_index, int32_t property, const char *line,
                                      const char *directory);
