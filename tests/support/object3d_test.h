// Test support for 3D objects: building t_object3d records by hand through
// their public layout, the way a host that makes models in code would, from
// the empty object that object3d_create makes for the reader.
#pragma once

#include "object3d.h"
#include "object3d/object3d.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <vector>

namespace glint_test {

// Appends a zero-filled item to `list` and returns a pointer to it.
inline void *append_item(t_mem_buffer &list)
{
    int32_t index = add_uninitialised_item_to_buffer(&list);
    if (index < 0)
        throw std::bad_alloc();
    void *item = static_cast<char *>(list.buffer) + uint64_t(index) * list.item_size;
    memset(item, 0, list.item_size);
    return item;
}

inline t_object3d_surface *surface_at(t_object3d *object, int32_t index)
{
    return static_cast<t_object3d_surface *>(object->surfaces.buffer) + index;
}

inline t_object3d_material *material_at(t_object3d *object, int32_t index)
{
    return static_cast<t_object3d_material *>(object->materials.buffer) + index;
}

inline t_object3d_vertex *vertex_at(t_object3d *object, int32_t index)
{
    return static_cast<t_object3d_vertex *>(object->vertices.buffer) + index;
}

// Appends an empty surface that uses `material_index`; returns its index.
inline int32_t add_surface(t_object3d *object, int32_t material_index)
{
    auto *surface = static_cast<t_object3d_surface *>(append_item(object->surfaces));
    surface->material_index = material_index;
    surface->polygons.item_size = sizeof(t_object3d_polygon);
    surface->lines.item_size = sizeof(t_object3d_line);
    return int32_t(object->surfaces.items_count - 1);
}

// Appends a material with the given name (copied; null for none), scale 1
// and everything else 0; returns its index.
inline int32_t add_material(t_object3d *object, const char *name = nullptr)
{
    auto *material = static_cast<t_object3d_material *>(append_item(object->materials));
    material->name = name ? strdup(name) : nullptr;
    for (t_object3d_property &property : material->properties)
        property.scale[0] = property.scale[1] = property.scale[2] = 1.0f;
    return int32_t(object->materials.items_count - 1);
}

// Appends a vertex at `position` and returns its index.
inline int32_t add_vertex_at(t_object3d *object, float x, float y, float z)
{
    int32_t index = object3d_add_vertex(object);
    const float position[3] = {x, y, z};
    object3d_set_vertex_coords(object, index, position);
    return index;
}

inline void add_triangle(t_object3d *object, int32_t surface_index, int32_t a, int32_t b, int32_t c)
{
    const int32_t corners[3] = {a, b, c};
    object3d_set_poly(object, surface_index, object3d_add_poly(object, surface_index), corners);
}

inline void add_segment(t_object3d *object, int32_t surface_index, int32_t a, int32_t b)
{
    const int32_t ends[2] = {a, b};
    object3d_set_line(object, surface_index, object3d_add_line(object, surface_index), ends);
}

// Everything welding and sorting may change, to compare two objects or one
// object before and after: the vertex records byte for byte (NaNs included)
// and every surface's polygon and line indices.
struct MeshSnapshot {
    std::vector<unsigned char> vertex_bytes;
    std::vector<std::vector<uint32_t>> polygons, lines;
    bool operator==(const MeshSnapshot &) const = default;
};

template <typename Item> std::vector<uint32_t> indices_of(const t_mem_buffer &list)
{
    const auto *first = static_cast<const uint32_t *>(list.buffer);
    return std::vector<uint32_t>(first, first + list.items_count * (sizeof(Item) / sizeof(uint32_t)));
}

inline MeshSnapshot snapshot(const t_object3d *object)
{
    MeshSnapshot result;
    const auto *bytes = static_cast<const unsigned char *>(object->vertices.buffer);
    result.vertex_bytes.assign(bytes, bytes + object->vertices.items_count * sizeof(t_object3d_vertex));
    const auto *surfaces = static_cast<const t_object3d_surface *>(object->surfaces.buffer);
    for (uint64_t s = 0; s < object->surfaces.items_count; s++) {
        result.polygons.push_back(indices_of<t_object3d_polygon>(surfaces[s].polygons));
        result.lines.push_back(indices_of<t_object3d_line>(surfaces[s].lines));
    }
    return result;
}

// A new object with the same vertices and surfaces (material indices,
// polygons, lines) as `object`. Release with object3d_free.
inline t_object3d *copy_mesh(const t_object3d *object)
{
    t_object3d *copy = object3d_create();
    const auto *vertices = static_cast<const t_object3d_vertex *>(object->vertices.buffer);
    for (uint64_t v = 0; v < object->vertices.items_count; v++)
        *static_cast<t_object3d_vertex *>(append_item(copy->vertices)) = vertices[v];
    const auto *surfaces = static_cast<const t_object3d_surface *>(object->surfaces.buffer);
    for (uint64_t s = 0; s < object->surfaces.items_count; s++) {
        t_object3d_surface *to = surface_at(copy, add_surface(copy, surfaces[s].material_index));
        const auto *polygons = static_cast<const t_object3d_polygon *>(surfaces[s].polygons.buffer);
        for (uint64_t p = 0; p < surfaces[s].polygons.items_count; p++)
            *static_cast<t_object3d_polygon *>(append_item(to->polygons)) = polygons[p];
        const auto *lines = static_cast<const t_object3d_line *>(surfaces[s].lines.buffer);
        for (uint64_t l = 0; l < surfaces[s].lines.items_count; l++)
            *static_cast<t_object3d_line *>(append_item(to->lines)) = lines[l];
    }
    return copy;
}

} // namespace glint_test
