// Printing an object's whole content for debugging.
#include "object3d/object3d.hpp"

#include <cstdio>

namespace {

// What printf prints for a null text, without handing it a null pointer.
const char *text_or_null(const char *text) { return text ? text : "(null)"; }

// The bookkeeping of a list, indented by `indent` spaces, then "items:".
void print_list_head(const t_mem_buffer &list, int indent)
{
    // With an empty string, "%*s" pads to the given width, so indent 4 prints exactly four spaces.
    // The casts make each argument match "%lu", since uint64_t is not unsigned long on every
    // platform.
    printf("%*sitem size:   %lu\n", indent, "", static_cast<unsigned long>(list.item_size));
    printf("%*sitems count: %lu\n", indent, "", static_cast<unsigned long>(list.items_count));
    printf("%*savailable items count: %lu\n", indent, "", static_cast<unsigned long>(list.available_items_count));
    printf("%*sitems:\n", indent, "");
}

// The title starts at column 0 and the bookkeeping at column 4. Both are printed for an empty list
// too, so its section still appears, with nothing after "items:".
void print_section_head(const char *title, const t_mem_buffer &list)
{
    printf("%s\n", title);
    print_list_head(list, 4);
}

// The cast is unchecked: Item must be the type the list was filled with, because nothing compares
// its size with item_size. The result is null for a list that never had an item, so callers bound
// their loops by items_count, which is then 0.
template <typename Item> const Item *items_of(const t_mem_buffer &list)
{
    return static_cast<const Item *>(list.buffer);
}

void print_materials(const t_object3d *object)
{
    print_section_head("Materials:", object->materials);
    const t_object3d_material *materials = object3d_materials(object);
    for (uint64_t m = 0; m < object->materials.items_count; m++) {
        printf("        name: %s\n", text_or_null(materials[m].name));
        // The position in obj_prop_names must follow the OBJ_KD to OBJ_KN order, as p indexes both
        // the names and the properties.
        for (int p = 0; p < OBJ_PROP_COUNT; p++) {
            const t_object3d_property &q = materials[m].properties[p];
            // Colours, offsets and scales are rounded to four decimals, so 0.00004 shows as
            // 0.0000.
            printf("        %s:  texture_filename: %s,  opt: %d,  texture: %u,  texture_width: %lu,  "
                   "texture_height: %lu,  c:[%.4f, %.4f, %.4f, %.4f],  o:[%.4f, %.4f, %.4f],  "
                   "s:[%.4f, %.4f, %.4f]\n",
                   obj_prop_names[p], text_or_null(q.texture_filename), q.opt, q.texture_map.texture,
                   static_cast<unsigned long>(q.texture_map.original_width),
                   static_cast<unsigned long>(q.texture_map.original_height), q.color[0], q.color[1], q.color[2],
                   q.color[3], q.offset[0], q.offset[1], q.offset[2], q.scale[0], q.scale[1], q.scale[2]);
        }
    }
}

void print_surfaces(const t_object3d *object)
{
    print_section_head("Surfaces:", object->surfaces);
    const t_object3d_surface *surfaces = object3d_surfaces(object);
    for (uint64_t s = 0; s < object->surfaces.items_count; s++) {
        const t_object3d_surface &surface = surfaces[s];
        // The material index is printed as stored and not used for a lookup, so a value outside
        // the material list prints like any other.
        printf("        mat_ind: %d,  pibo: %u,  libo: %u\n", surface.material_index,
               surface.polygons_indices_buffer_object, surface.lines_indices_buffer_object);
        printf("        polygons:\n");
        // These lists belong to the surface, so their heads go in at 12 spaces, below the
        // surface's own line at 8.
        print_list_head(surface.polygons, 12);
        const t_object3d_polygon *polygons = object3d_polygons(&surface);
        for (uint64_t p = 0; p < surface.polygons.items_count; p++)
            printf("                vertex_indices: [%u, %u, %u]\n", polygons[p].vertex_indices[0],
                   polygons[p].vertex_indices[1], polygons[p].vertex_indices[2]);
        printf("        lines:\n");
        print_list_head(surface.lines, 12);
        const t_object3d_line *lines = object3d_lines(&surface);
        for (uint64_t l = 0; l < surface.lines.items_count; l++)
            printf("                vertex_indices: [%u, %u]\n", lines[l].vertex_indices[0],
                   lines[l].vertex_indices[1]);
    }
}

// Shows the list in memory, not the vertex buffer, so edits that have not been uploaded yet
// already appear here.
void print_vertices(const t_object3d *object)
{
    print_section_head("Vertices:", object->vertices);
    const t_object3d_vertex *vertices = object3d_vertices(object);
    for (uint64_t i = 0; i < object->vertices.items_count; i++) {
        const t_object3d_vertex &v = vertices[i];
        printf("        tangent_vector: [%f, %f, %f],  normal_vector: [%f, %f, %f],  texture_coords: [%f, %f],  "
               "coords: [%f, %f, %f]\n",
               v.tangent_vector[0], v.tangent_vector[1], v.tangent_vector[2], v.normal_vector[0], v.normal_vector[1],
               v.normal_vector[2], v.texture_coords[0], v.texture_coords[1], v.coords[0], v.coords[1], v.coords[2]);
    }
}

// Cached positions or normals, each line introduced by `keyword`.
void print_vec3_cache(const char *title, const char *keyword, const t_mem_buffer &cache)
{
    print_section_head(title, cache);
    // Positions and normals share one item type, which lets one function print both; `keyword`
    // only labels the lines.
    const auto *entries = items_of<t_object3d_vec3>(cache);
    // "%12.8f" right-aligns each number in 12 columns: 1.5 becomes "1.50000000" after two spaces,
    // while 1000 needs 13 characters and pushes the rest of its line right.
    for (uint64_t i = 0; i < cache.items_count; i++)
        printf("%s %12.8f %12.8f %12.8f    _ii: %10d\n", keyword, entries[i].v[0], entries[i].v[1], entries[i].v[2],
               entries[i]._ii);
}

// Texture coordinates have two components and an item type of their own, so print_vec3_cache
// cannot step through this list.
void print_texture_cache(const t_mem_buffer &cache)
{
    print_section_head("Textures cached:", cache);
    const auto *entries = items_of<t_object3d_vec2>(cache);
    for (uint64_t i = 0; i < cache.items_count; i++)
        printf("vt %12.8f %12.8f    _ii: %10d\n", entries[i].v[0], entries[i].v[1], entries[i]._ii);
}

void print_corner_records(const t_mem_buffer &cache)
{
    print_section_head("ISET cached:", cache);
    const auto *records = items_of<t_object3d_iset>(cache);
    for (uint64_t i = 0; i < cache.items_count; i++) {
        const t_object3d_iset &r = records[i];
        // A record made for an "l" line shows its normal_index as -2147483648, which is INT32_MIN.
        printf("vi: %d    gi: %d    vertex_index: %d  normal_index: %d  texture_index: %d  _ii: %d\n", r.vi, r.gi,
               r.vertex_index, r.normal_index, r.texture_index, r._ii);
    }
}

} // namespace

// Items are printed without their index: count from 0 within a section to find the material or
// vertex that a surface refers to. Numbers go through printf, so the decimal sign follows the
// host's locale, unlike in object3d_write_obj_file.
void object3d_dump(const t_object3d *object)
{
    // This test has to come first, since each helper below reads the object's lists without
    // checking the pointer.
    if (!object)
        return;
    print_materials(object);
    print_surfaces(object);
    print_vertices(object);
    print_vec3_cache("Vertices cached:", "v", object->cached_vertex_indices);
    print_vec3_cache("Normals cached:", "vn", object->cached_normal_indices);
    print_texture_cache(object->cached_texture_indices);
    print_corner_records(object->cached_iv);
}
