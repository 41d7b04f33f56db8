// The object model: creation, release, and the editing of single items.
#include "object3d/object3d.hpp"

#include <GL/glew.h>

#include <cstdlib>
#include <cstring>

namespace {

// Appends one zero-filled item; its index, or -1 when the list cannot grow.
int32_t append_zeroed(t_mem_buffer &list)
{
    // The new item holds arbitrary bytes. Clearing it matters because items may carry pointers and
    // OpenGL names that are later freed or deleted if non-zero.
    int32_t index = add_uninitialised_item_to_buffer(&list);
    if (index >= 0)
        memset(static_cast<char *>(list.buffer) + uint64_t(index) * list.item_size, 0, list.item_size);
    return index;
}

// Removes item `index`, moving the later items down one place.
void remove_item(t_mem_buffer &list, int32_t index)
{
    char *block = static_cast<char *>(list.buffer);
    // Removing item 1 of 5 moves 5 - 1 - 1 = 3 items; removing the last moves none. The index must
    // lie within the list, or this unsigned subtraction wraps round. Whatever the removed item
    // owns must have been released before, since only its bytes are overwritten here.
    uint64_t later = list.items_count - uint64_t(index) - 1;
    memmove(block + uint64_t(index) * list.item_size, block + (uint64_t(index) + 1) * list.item_size,
            later * list.item_size);
    list.items_count--;
}

// The item size is kept, so the emptied list can be filled again. Clearing the pointer and both
// counts also makes a second release harmless.
void release_list(t_mem_buffer &list)
{
    free(list.buffer);
    list.buffer = nullptr;
    list.items_count = 0;
    list.available_items_count = 0;
}

// The test for 0 does more than save a call: an object that was never uploaded can be edited and
// freed without any OpenGL function being reached. Clearing the name keeps it from being deleted
// twice.
void delete_buffer(uint32_t &name)
{
    if (name) {
        glDeleteBuffers(1, &name);
        name = 0;
    }
}

// Either name counts, which is the same test object3d_init_buffers uses to refuse a second upload.
bool has_gpu_copies(const t_object3d *object) { return object->vertex_array || object->vertex_buffer; }

// Drawing takes its counts from the lists, so a list grown past its uploaded
// index buffer needs a new upload: the GPU copies go.
int32_t append_to_surface_list(t_object3d *object, t_mem_buffer &list)
{
    int32_t index = append_zeroed(list);
    if (index >= 0)
        object3d_invalidate(object);
    return index;
}

// Removes every item (an array of N vertex indices) that uses `vertex_index`
// and renumbers the higher indices of the rest, keeping their order.
template <typename Item, int N> void drop_vertex_from(t_mem_buffer &list, uint32_t vertex_index)
{
    // The list is compacted in place. `kept` never runs ahead of `i`, so no item is overwritten
    // before it has been read.
    Item *items = static_cast<Item *>(list.buffer);
    uint64_t kept = 0;
    for (uint64_t i = 0; i < list.items_count; i++) {
        // Works on a copy because indices are lowered before it is known whether the item stays.
        // Deleting vertex 2 from {0, 1, 3}, {1, 2, 4}, {5, 3, 0} leaves {0, 1, 2}, {4, 2, 0}.
        Item item = items[i];
        bool uses_vertex = false;
        for (int c = 0; c < N; c++) {
            uses_vertex |= item.vertex_indices[c] == vertex_index;
            // Vertices above the deleted one have moved down one place, so the indices must follow
            // to go on meaning the same vertices.
            if (item.vertex_indices[c] > vertex_index)
                item.vertex_indices[c]--;
        }
        if (!uses_vertex)
            items[kept++] = item;
    }
    list.items_count = kept;
}

} // namespace

// Drops the GPU copies so that the next object3d_render uploads the lists afresh. Every vertex
// setter calls it, yet a run of edits costs OpenGL work only once, as later calls find nothing to
// drop. When copies exist, the OpenGL context that holds them must be current.
void object3d_invalidate(t_object3d *object)
{
    // Index buffers are only ever made together with the vertex copies.
    if (!has_gpu_copies(object))
        return;
    delete_buffer(object->vertex_buffer);
    if (object->vertex_array) {
        // Goes together with the vertex buffer: if either name stayed non-zero,
        // object3d_init_buffers would refuse to upload again.
        glDeleteVertexArrays(1, &object->vertex_array);
        object->vertex_array = 0;
    }
    t_object3d_surface *surfaces = object3d_surfaces(object);
    // Counts down with an unsigned index: the test comes before the decrement, so the body sees
    // count - 1 down to 0 and an empty list is skipped.
    for (uint64_t s = object->surfaces.items_count; s-- > 0;) {
        delete_buffer(surfaces[s].polygons_indices_buffer_object);
        delete_buffer(surfaces[s].lines_indices_buffer_object);
    }
}

// ---- Release -----------------------------------------------------------------

void object3d_free(t_object3d *object)
{
    // A null object is accepted and ignored, as free() does.
    if (!object)
        return;
    delete_buffer(object->vertex_buffer);
    if (object->vertex_array)
        glDeleteVertexArrays(1, &object->vertex_array);
    release_list(object->vertices);
    // Surfaces and materials own further memory and OpenGL names, so each one's contents must go
    // before the list that holds them.
    t_object3d_surface *surfaces = object3d_surfaces(object);
    for (uint64_t s = 0; s < object->surfaces.items_count; s++)
        object3d_free_surface(&surfaces[s]);
    release_list(object->surfaces);
    t_object3d_material *materials = object3d_materials(object);
    for (uint64_t m = 0; m < object->materials.items_count; m++)
        object3d_free_material(&materials[m]);
    release_list(object->materials);
    release_list(object->cached_vertex_indices);
    release_list(object->cached_normal_indices);
    release_list(object->cached_texture_indices);
    release_list(object->cached_iv);
    free(object);
}

// Frees what the material owns but not the record itself, which lives inside the object's list.
// Each property is taken to own its texture, so one texture name must not be stored in two
// properties.
void object3d_free_material(t_object3d_material *m)
{
    free(m->name);
    // Cleared pointers and names let the same record pass through here again without a double
    // free.
    m->name = nullptr;
    for (t_object3d_property &property : m->properties) {
        free(property.texture_filename);
        property.texture_filename = nullptr;
        if (property.texture_map.texture) {
            glDeleteTextures(1, &property.texture_map.texture);
            property.texture_map.texture = 0;
        }
    }
}

// Leaves a valid empty surface: both lists keep their item sizes, the material index stays, and
// drawing skips it because it has no items.
void object3d_free_surface(t_object3d_surface *s)
{
    release_list(s->polygons);
    release_list(s->lines);
    delete_buffer(s->polygons_indices_buffer_object);
    delete_buffer(s->lines_indices_buffer_object);
}

// ---- Adding ------------------------------------------------------------------

int32_t object3d_add_vertex(t_object3d *object)
{
    OBJECT3D_CHECK_OBJECT();
    // The vertex starts with all values at zero. The GPU copies are not dropped here but by the
    // setters that then fill it in.
    return append_zeroed(object->vertices);
}

int32_t object3d_add_surface(t_object3d *object)
{
    OBJECT3D_CHECK_OBJECT();
    // Zero filling makes material 0 the new surface's material until
    // object3d_assign_material_to_surface says otherwise.
    int32_t index = append_zeroed(object->surfaces);
    if (index >= 0) {
        t_object3d_surface &surface = object3d_surfaces(object)[index];
        // These sizes must be set before anything is added: appending, removing and uploading all
        // compute byte positions from them, and zero filling left them 0.
        surface.polygons.item_size = sizeof(t_object3d_polygon);
        surface.lines.item_size = sizeof(t_object3d_line);
    }
    return index;
}

int32_t object3d_add_poly(t_object3d *object, int32_t surface_index)
{
    OBJECT3D_CHECK_OBJECT();
    OBJECT3D_CHECK_SURFACE();
    // The new triangle has all three corners at vertex 0, so it covers no area until
    // object3d_set_poly gives it real ones.
    return append_to_surface_list(object, object3d_surfaces(object)[surface_index].polygons);
}

int32_t object3d_add_line(t_object3d *object, int32_t surface_index)
{
    OBJECT3D_CHECK_OBJECT();
    OBJECT3D_CHECK_SURFACE();
    // Both ends of the new line are vertex 0 until object3d_set_line is called.
    return append_to_surface_list(object, object3d_surfaces(object)[surface_index].lines);
}

// ---- Deleting ----------------------------------------------------------------

void object3d_delete_polygon(t_object3d *object, int32_t surface_index, int32_t poly_index)
{
    OBJECT3D_CHECK_OBJECT();
    OBJECT3D_CHECK_SURFACE();
    OBJECT3D_CHECK_POLY();
    // Later polygons move down one index, so a caller deleting several by index should go from the
    // highest to the lowest.
    remove_item(object3d_surfaces(object)[surface_index].polygons, poly_index);
}

void object3d_delete_line(t_object3d *object, int32_t surface_index, int32_t line_index)
{
    OBJECT3D_CHECK_OBJECT();
    OBJECT3D_CHECK_SURFACE();
    OBJECT3D_CHECK_LINE();
    // As with polygons, the indices of the lines behind this one drop by one.
    remove_item(object3d_surfaces(object)[surface_index].lines, line_index);
}

void object3d_delete_surface(t_object3d *object, int32_t surface_index)
{
    OBJECT3D_CHECK_OBJECT();
    OBJECT3D_CHECK_SURFACE();
    // Must come before the removal, which overwrites the record and with it the only pointers to
    // its lists. The surfaces that move down take their lists and index buffers along, so their
    // GPU copies stay usable.
    object3d_free_surface(&object3d_surfaces(object)[surface_index]);
    remove_item(object->surfaces, surface_index);
}

void object3d_delete_vertex(t_object3d *object, int32_t vertex_index)
{
    OBJECT3D_CHECK_OBJECT();
    OBJECT3D_CHECK_VERTEX();
    // From here until the loop below ends, polygons and lines still hold the old numbering and may
    // point past the end of the vertex list.
    remove_item(object->vertices, vertex_index);
    // One stable pass per list: the same survivors, in the same order, as
    // deleting the matching items one by one from the back.
    t_object3d_surface *surfaces = object3d_surfaces(object);
    for (uint64_t s = 0; s < object->surfaces.items_count; s++) {
        // The deleted vertex takes with it each polygon and line that used it. The index passed is
        // the old position, which is what the stored indices still refer to.
        drop_vertex_from<t_object3d_polygon, 3>(surfaces[s].polygons, uint32_t(vertex_index));
        drop_vertex_from<t_object3d_line, 2>(surfaces[s].lines, uint32_t(vertex_index));
    }
    // Both the vertices and the index lists have changed, so neither half of the GPU copies can be
    // kept.
    object3d_invalidate(object);
}

void object3d_delete_material(t_object3d *object, int32_t material_index)
{
    OBJECT3D_CHECK_OBJECT();
    OBJECT3D_CHECK_MATERIAL();
    // The material's names and textures are released while the record is still in place;
    // afterwards the next material occupies it.
    object3d_free_material(&object3d_materials(object)[material_index]);
    remove_item(object->materials, material_index);
    t_object3d_surface *surfaces = object3d_surfaces(object);
    for (uint64_t s = object->surfaces.items_count; s-- > 0;) {
        // Surfaces that used the material are emptied but stay in the list, so the surface indices
        // callers hold remain valid.
        if (surfaces[s].material_index == material_index)
            object3d_free_surface(&surfaces[s]);
        else if (surfaces[s].material_index > material_index)
            surfaces[s].material_index--;
    }
}

// ---- Vertex values -----------------------------------------------------------

void object3d_set_vertex_coords(t_object3d *object, int32_t vertex_index, const float v[3])
{
    OBJECT3D_CHECK_OBJECT();
    OBJECT3D_CHECK_VERTEX();
    glint::copy_floats(object3d_vertices(object)[vertex_index].coords, v);
    // The vertex buffer holds a copy of the old position, so it has to be uploaded again before
    // the change can be seen.
    object3d_invalidate(object);
}

// The second coordinate counts from the image's bottom row, matching the way
// object3d_set_material_map loads its images.
void object3d_set_vertex_texture_coords(t_object3d *object, int32_t vertex_index, const float t[2])
{
    OBJECT3D_CHECK_OBJECT();
    OBJECT3D_CHECK_VERTEX();
    glint::copy_floats(object3d_vertices(object)[vertex_index].texture_coords, t);
    object3d_invalidate(object);
}

// The vector is stored as given, without being brought to unit length.
void object3d_set_vertex_normal(t_object3d *object, int32_t vertex_index, const float n[3])
{
    OBJECT3D_CHECK_OBJECT();
    OBJECT3D_CHECK_VERTEX();
    glint::copy_floats(object3d_vertices(object)[vertex_index].normal_vector, n);
    object3d_invalidate(object);
}

// Stored as given too; it is not checked against the vertex's normal.
void object3d_set_vert_tangent(t_object3d *object, int32_t vertex_index, const float tangent_vector[3])
{
    OBJECT3D_CHECK_OBJECT();
    OBJECT3D_CHECK_VERTEX();
    glint::copy_floats(object3d_vertices(object)[vertex_index].tangent_vector, tangent_vector);
    object3d_invalidate(object);
}

// Reads the list in memory, so it gives the latest value whether or not the vertex has been
// uploaded.
void object3d_get_vertex_coords(const t_object3d *object, int32_t vertex_index, float v[3])
{
    OBJECT3D_CHECK_OBJECT();
    OBJECT3D_CHECK_VERTEX();
    glint::copy_floats(v, object3d_vertices(object)[vertex_index].coords);
}

void object3d_get_vertex_texture_coords(const t_object3d *object, int32_t vertex_index, float t[2])
{
    OBJECT3D_CHECK_OBJECT();
    OBJECT3D_CHECK_VERTEX();
    glint::copy_floats(t, object3d_vertices(object)[vertex_index].texture_coords);
}

void object3d_get_vertex_normal(const t_object3d *object, int32_t vertex_index, float n[3])
{
    OBJECT3D_CHECK_OBJECT();
    OBJECT3D_CHECK_VERTEX();
    glint::copy_floats(n, object3d_vertices(object)[vertex_index].normal_vector);
}

void object3d_get_vert_tangent(const t_object3d *object, int32_t vertex_index, float u[3])
{
    OBJECT3D_CHECK_OBJECT();
    OBJECT3D_CHECK_VERTEX();
    glint::copy_floats(u, object3d_vertices(object)[vertex_index].tangent_vector);
}

// ---- Polygon and line values ---------------------------------------------------

void object3d_set_poly(t_object3d *object, int32_t surface_index, int32_t poly_index, const int32_t vi[3])
{
    OBJECT3D_CHECK_OBJECT();
    OBJECT3D_CHECK_SURFACE();
    OBJECT3D_CHECK_POLY();
    t_object3d_polygon &polygon = object3d_polygons(&object3d_surfaces(object)[surface_index])[poly_index];
    // Indices are kept unsigned because drawing reads them as GL_UNSIGNED_INT. A negative one
    // would turn into a huge index, -1 into 4294967295, so callers pass indices of existing
    // vertices.
    for (int c = 0; c < 3; c++)
        polygon.vertex_indices[c] = uint32_t(vi[c]);
}

void object3d_set_line(t_object3d *object, int32_t surface_index, int32_t line_index, const int32_t vi[2])
{
    OBJECT3D_CHECK_OBJECT();
    OBJECT3D_CHECK_SURFACE();
    OBJECT3D_CHECK_LINE();
    t_object3d_line &line = object3d_lines(&object3d_surfaces(object)[surface_index])[line_index];
    // The same conversion as for polygons, with two ends instead of three corners.
    for (int c = 0; c < 2; c++)
        line.vertex_indices[c] = uint32_t(vi[c]);
}

void object3d_get_polygon(const t_object3d *object, int32_t surface_index, int32_t polygon_index, uint32_t vi[3])
{
    OBJECT3D_CHECK_OBJECT();
    OBJECT3D_CHECK_SURFACE();
    OBJECT3D_CHECK_POLYGON();
    // The record is copied whole, which relies on it holding the three indices and nothing else;
    // `vi` must have room for all of them.
    memcpy(vi, object3d_polygons(&object3d_surfaces(object)[surface_index])[polygon_index].vertex_indices,
           sizeof(t_object3d_polygon));
}

void object3d_get_line(const t_object3d *object, int32_t surface_index, int32_t line_index, uint32_t vi[2])
{
    OBJECT3D_CHECK_OBJECT();
    OBJECT3D_CHECK_SURFACE();
    OBJECT3D_CHECK_LINE();
    // Relies likewise on a line record being just its two indices.
    memcpy(vi, object3d_lines(&object3d_surfaces(object)[surface_index])[line_index].vertex_indices,
           sizeof(t_object3d_line));
}

// Only stores the nine values: the vertices are not changed, so the GPU copies stay valid, and
// object3d_render does not apply them. A caller who wants them in the picture has to work them
// into its own matrices.
void object3d_set_transformations(t_object3d *object, float translate_x, float translate_y, float translate_z,
                                  float scale_x, float scale_y, float scale_z, float rotate_x, float rotate_y,
                                  float rotate_z)
{
    object->translate_x = translate_x;
    object->translate_y = translate_y;
    object->translate_z = translate_z;
    object->scale_x = scale_x;
    object->scale_y = scale_y;
    object->scale_z = scale_z;
    object->rotate_x = rotate_x;
    object->rotate_y = rotate_y;
    object->rotate_z = rotate_z;
}
