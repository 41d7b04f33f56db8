// Test support: what every object the OBJ reader returns holds, whatever the
// file and however little memory it had: references only to vertices that
// exist.
#pragma once

#include "object3d/object3d.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace glint_test {

// The polygons (or lines) of all surfaces.
inline uint64_t count_in_surfaces(const t_object3d &object, t_mem_buffer t_object3d_surface::*list)
{
    uint64_t count = 0;
    for (uint64_t s = 0; s < object.surfaces.items_count; ++s)
        count += (object3d_surfaces(&object)[s].*list).items_count;
    return count;
}

// Every polygon, line and corner record refers to a vertex that exists.
inline void expect_consistent(const t_object3d &object)
{
    const uint64_t vertices = object.vertices.items_count;
    const auto *records = static_cast<const t_object3d_iset *>(object.cached_iv.buffer);
    for (uint64_t i = 0; i < object.cached_iv.items_count; ++i)
        ASSERT_LT(uint64_t(int64_t(records[i].vi)), vertices) << "corner record " << i;
    for (uint64_t s = 0; s < object.surfaces.items_count; ++s) {
        const t_object3d_surface &surface = object3d_surfaces(&object)[s];
        for (uint64_t p = 0; p < surface.polygons.items_count; ++p)
            for (uint32_t v : object3d_polygons(&surface)[p].vertex_indices)
                ASSERT_LT(v, vertices);
        for (uint64_t l = 0; l < surface.lines.items_count; ++l)
            for (uint32_t v : object3d_lines(&surface)[l].vertex_indices)
                ASSERT_LT(v, vertices);
    }
}

} // namespace glint_test
