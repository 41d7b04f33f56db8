// The corner recorder: one record per face or line corner, one object vertex
// per distinct corner, reused along the position's chain of records.
#pragma once

#include "object3d.h"
#include "object3d/object3d.hpp"
#include "object3d/reader/list_growth.hpp"
#include "object3d/reader/obj_scan.hpp"

#include <climits>
#include <cstdint>
#include <cstring>

namespace glint {

// Line records carry this smoothing group and normal index, which no face
// corner is allowed to match (see CornerRecorder::record).
constexpr int32_t kLineCornerMark = INT32_MIN;

// A raw OBJ index against a cache of `count` entries: 1-based from the front,
// negative from the back (-1 is the last entry so far), 0 for none (-1).
inline int32_t cache_index(int32_t raw, uint64_t count)
{
    if (raw > 0) [[likely]]
        return raw - 1;
    if (raw < 0)
        return static_cast<int32_t>(static_cast<int64_t>(count) + raw);
    return -1;
}

// A negative index widens to a count above any list's, so one comparison
// covers both ends.
inline bool in_range(int32_t index, uint64_t count)
{
    return static_cast<uint64_t>(static_cast<int64_t>(index)) < count;
}

// Whether a corner of `position`, `texture`, `normal` in smoothing group
// `group` reuses the vertex of the earlier record along its position's
// chain: a polyline's corner (`line`) any record of the same position and
// texture coordinates, a face's corner only a face's record of the same
// key (a face corner that carries the polyline's mark matches none).
inline bool same_corner(const t_object3d_iset &earlier, int32_t position, int32_t texture, int32_t normal,
                        int32_t group, bool line)
{
    return earlier.vertex_index == position && earlier.texture_index == texture &&
           (line || (earlier.normal_index == normal && earlier.gi == group &&
                     !(normal == kLineCornerMark && group == kLineCornerMark)));
}

// A new corner's vertex: the position, normal and texture coordinates that
// its record names where they were read already (each given as null when
// not), the rest 0.
inline void set_new_vertex(t_object3d_vertex &vertex, const float *position, const float *normal,
                           const float *texture_coords)
{
    memset(&vertex, 0, sizeof vertex);
    if (position)
        memcpy(vertex.coords, position, sizeof vertex.coords);
    if (normal)
        memcpy(vertex.normal_vector, normal, sizeof vertex.normal_vector);
    if (texture_coords)
        memcpy(vertex.texture_coords, texture_coords, sizeof vertex.texture_coords);
}

// Gives corners their records and vertices while the record list has room.
// The lists' blocks and counts are kept here for the run of corners (as
// locals they stay in registers: the object's own fields could be changed by
// any store of an int32_t); the record count goes back when it ends.
class CornerRecorder {
public:
    explicit CornerRecorder(t_object3d *object)
        : object_(object), records_(items<t_object3d_iset>(object->cached_iv)), count_(object->cached_iv.items_count),
          room_(object->cached_iv.available_items_count),
          positions_(items<t_object3d_vec3>(object->cached_vertex_indices)),
          position_count_(object->cached_vertex_indices.items_count),
          texture_count_(object->cached_texture_indices.items_count),
          normal_count_(object->cached_normal_indices.items_count)
    {
    }
    CornerRecorder(const CornerRecorder &) = delete;
    CornerRecorder &operator=(const CornerRecorder &) = delete;
    ~CornerRecorder() { object_->cached_iv.items_count = count_; }

    // How many of `wanted` records fit (each record takes at most one place).
    int32_t room(int32_t wanted) const
    {
        return room_ - count_ < static_cast<uint64_t>(wanted) ? static_cast<int32_t>(room_ - count_) : wanted;
    }

    // Appends the corner's record and gives it a vertex: the vertex of the
    // first record along its position's chain with the same key, or a new
    // one. When no vertex can be added the corner is dropped: no record, no
    // vertex, no polygon uses it.
    void record(const scan::Corner &raw, int32_t group, bool line)
    {
        const int32_t position = cache_index(raw.v, position_count_);
        const int32_t texture = cache_index(raw.t, texture_count_);
        const int32_t normal = line ? kLineCornerMark : cache_index(raw.n, normal_count_);
        const int32_t index = static_cast<int32_t>(count_);
        t_object3d_iset &record = records_[count_];
        record.vertex_index = position;
        record.texture_index = texture;
        record.normal_index = normal;
        // A position index of 0 or outside the positions read so far has no
        // chain: the corner gets a vertex of its own at (0, 0, 0).
        const bool valid_position = in_range(position, position_count_);
        if (valid_position) {
            for (int32_t j = positions_[position]._ii; j >= 0; j = records_[j]._ii) {
                const t_object3d_iset &earlier = records_[j];
                if (same_corner(earlier, position, texture, normal, group, line)) {
                    positions_[position]._ii = index;
                    record._ii = j;
                    record.vi = earlier.vi;
                    record.gi = line ? kLineCornerMark : earlier.gi;
                    ++count_;
                    return;
                }
            }
        }
        t_object3d_vertex *vertex = append_item<t_object3d_vertex>(object_->vertices);
        if (!vertex)
            return;
        if (valid_position)
            positions_[position]._ii = index;
        set_new_vertex(
            *vertex, valid_position ? positions_[position].v : nullptr,
            !line && in_range(normal, normal_count_) ? items<t_object3d_vec3>(object_->cached_normal_indices)[normal].v
                                                     : nullptr,
            in_range(texture, texture_count_) ? items<t_object3d_vec2>(object_->cached_texture_indices)[texture].v
                                              : nullptr);
        record._ii = -1;
        record.vi = static_cast<int32_t>(object_->vertices.items_count - 1);
        record.gi = group;
        ++count_;
    }

private:
    t_object3d *object_;
    t_object3d_iset *records_;
    uint64_t count_, room_;
    t_object3d_vec3 *positions_;
    uint64_t position_count_, texture_count_, normal_count_;
};

// A shuffled file's corners name positions all over the lists, and finding
// a corner's vertex waits for two cache misses in turn: its position (whose
// chain head is the latest record of that position), then the record the
// head names. These fetch both ahead of the corner's turn, in two passes a
// few faces apart (the second needs the head that the first brought in),
// and the normal and texture coordinates a new vertex copies. A fetch never
// changes what is built: a head that moves before the corner's turn only
// fetched a line for nothing. (Always inlined: GCC takes a function whose
// only effect is a prefetch for one without effects and drops its calls.)
[[gnu::always_inline]] inline void prefetch_position(const t_object3d &object, const scan::Corner &raw)
{
    const int32_t position = cache_index(raw.v, object.cached_vertex_indices.items_count);
    if (in_range(position, object.cached_vertex_indices.items_count))
        __builtin_prefetch(items<t_object3d_vec3>(object.cached_vertex_indices) + position);
}

[[gnu::always_inline]] inline void prefetch_chain_head(const t_object3d &object, const scan::Corner &raw)
{
    const int32_t position = cache_index(raw.v, object.cached_vertex_indices.items_count);
    if (!in_range(position, object.cached_vertex_indices.items_count))
        return;
    const int32_t head = items<t_object3d_vec3>(object.cached_vertex_indices)[position]._ii;
    if (in_range(head, object.cached_iv.items_count)) {
        // A record may straddle two cache lines.
        const t_object3d_iset &record = items<t_object3d_iset>(object.cached_iv)[head];
        __builtin_prefetch(&record.vi);
        __builtin_prefetch(&record._ii);
        return;
    }
    // A position without records gives the corner a new vertex, which copies
    // these. (Where the head's key differs, as at a seam, they may be needed
    // too; fetching them for every corner would fetch mostly lines not used.)
    const int32_t normal = cache_index(raw.n, object.cached_normal_indices.items_count);
    if (in_range(normal, object.cached_normal_indices.items_count))
        __builtin_prefetch(items<t_object3d_vec3>(object.cached_normal_indices) + normal);
    const int32_t texture = cache_index(raw.t, object.cached_texture_indices.items_count);
    if (in_range(texture, object.cached_texture_indices.items_count))
        __builtin_prefetch(items<t_object3d_vec2>(object.cached_texture_indices) + texture);
}

} // namespace glint
