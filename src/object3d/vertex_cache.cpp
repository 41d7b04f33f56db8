// Cache-order sorting of triangles and the miss ratio of an order, under the
// model of a first-in first-out post-transform vertex cache.
#include "internal/object3d.hpp"
#include "internal/scratch_array.hpp"

#include <algorithm>
#include <utility>

namespace {

constexpr uint32_t kUnplaced = UINT32_MAX;

// The cache model: a use of a vertex whose stamp is `size` or more entries
// old enters it (stamped with the running counter); a use of a newer one is
// a hit and changes nothing. Stamps of -size mean "not cached".
struct FifoCache {
    int64_t size;
    int64_t counter = 1;

    bool enter(int64_t &stamp)
    {
        if (counter - stamp < size)
            return false;
        stamp = counter++;
        return true;
    }
};

bool polygons_in_range(const t_object3d *object)
{
    const t_object3d_surface *surfaces = object3d_surfaces(object);
    for (uint64_t s = 0; s < object->surfaces.items_count; s++) {
        const t_object3d_polygon *polygons = object3d_polygons(&surfaces[s]);
        for (uint64_t p = 0; p < surfaces[s].polygons.items_count; p++)
            for (uint32_t corner : polygons[p].vertex_indices)
                if (corner >= object->vertices.items_count)
                    return false;
    }
    return true;
}

uint64_t largest_surface(const t_object3d *object, uint64_t &total)
{
    const t_object3d_surface *surfaces = object3d_surfaces(object);
    uint64_t largest = 0;
    total = 0;
    for (uint64_t s = 0; s < object->surfaces.items_count; s++) {
        largest = std::max(largest, surfaces[s].polygons.items_count);
        total += surfaces[s].polygons.items_count;
    }
    return largest;
}

// A vertex's cache stamp and its list of polygon positions of the surface
// being sorted that are not emitted yet: entries [first, first + count) of
// the surface's block. `count` is 0 outside a surface's sorting.
struct VertexUses {
    int64_t stamp;
    uint32_t first;
    int32_t count;
};

// A polygon's score kept up to date in two parts, so that it costs one read
// per candidate: the score is partial - cached * counter, where `cached`
// counts the corners in the cache and `partial` sums their stamp + size
// (a cached corner scores stamp - (counter - size)) minus the remaining uses
// of all three corners.
struct PolygonScore {
    int64_t partial;
    int64_t cached;
};

// A change of the scores of every polygon in a vertex's list, collected
// while a polygon is emitted and applied once its corners' lists are final
// (during the emission, a position in a list may still name the emitted
// polygon's old place, which another polygon took).
struct ScoreChange {
    uint32_t vertex;
    int64_t partial;
    int64_t cached;
};

class CacheSorter {
public:
    CacheSorter(const t_object3d *object, int32_t qc, uint64_t largest, uint64_t total)
        : cache_{qc}, ring_size_(size_t(std::min<uint64_t>(uint64_t(qc), 3 * total))),
          vertices_(object->vertices.items_count), entries_(3 * largest), scores_(largest), ring_(ring_size_)
    {
        if (ring_)
            std::fill_n(ring_.get(), ring_size_, -1);
    }
    bool ready() const { return vertices_ && entries_ && scores_ && ring_; }

    void sort(t_object3d_surface &surface)
    {
        t_object3d_polygon *polygons = object3d_polygons(&surface);
        uint32_t count = uint32_t(surface.polygons.items_count);
        list_uses(polygons, count);
        for (uint32_t p = 0; p < count; p++)
            emit(polygons, p, best_candidate(p));
    }

private:
    uint32_t *list_of(uint32_t vertex) const { return entries_.get() + vertices_[vertex].first; }

    // Every used vertex gets a cold stamp and the list of its polygons in
    // increasing order, every polygon its remaining uses as score.
    void list_uses(const t_object3d_polygon *polygons, uint32_t count)
    {
        for (uint32_t p = 0; p < count; p++)
            for (uint32_t corner : polygons[p].vertex_indices) {
                VertexUses &uses = vertices_[corner];
                if (uses.count++ == 0) {
                    uses.stamp = -cache_.size;
                    uses.first = kUnplaced;
                }
            }
        uint32_t next = 0;
        for (uint32_t p = 0; p < count; p++)
            for (uint32_t corner : polygons[p].vertex_indices) {
                VertexUses &uses = vertices_[corner];
                if (uses.first == kUnplaced) {
                    uses.first = next;
                    next += uint32_t(uses.count);
                    uses.count = 0;
                }
                entries_[uses.first + uint32_t(uses.count++)] = p;
            }
        for (uint32_t p = 0; p < count; p++) {
            int64_t uses = 0;
            for (uint32_t corner : polygons[p].vertex_indices)
                uses += vertices_[corner].count;
            scores_[p] = {-uses, 0};
        }
    }

    // The first best-scoring polygon in the lists of the ring's vertices
    // (ring slots in order, each list in order) that scores at least 0;
    // else the polygon in turn.
    uint32_t best_candidate(uint32_t in_turn) const
    {
        int64_t best = -1;
        uint32_t chosen = in_turn;
        for (size_t slot = 0; slot < ring_size_; slot++) {
            int32_t vertex = ring_[slot];
            if (vertex < 0)
                continue;
            const uint32_t *list = list_of(uint32_t(vertex));
            for (int32_t e = 0; e < vertices_[vertex].count; e++) {
                const PolygonScore &s = scores_[list[e]];
                int64_t score = s.partial - s.cached * cache_.counter;
                if (score > best) {
                    best = score;
                    chosen = list[e];
                }
            }
        }
        return chosen;
    }

    // Brings the chosen polygon to position `at` and emits it.
    void emit(t_object3d_polygon *polygons, uint32_t at, uint32_t chosen)
    {
        if (chosen != at) {
            for (uint32_t corner : polygons[at].vertex_indices) {
                uint32_t *list = list_of(corner);
                *std::find(list, list + vertices_[corner].count, at) = chosen;
            }
            std::swap(polygons[at], polygons[chosen]);
            std::swap(scores_[at], scores_[chosen]);
        }
        ScoreChange changes[6];
        int change_count = 0;
        for (uint32_t corner : polygons[at].vertex_indices) {
            VertexUses &uses = vertices_[corner];
            ScoreChange used{corner, 1, 0}; // one use fewer
            if (cache_.enter(uses.stamp)) {
                used.partial += uses.stamp + cache_.size;
                used.cached = 1;
                ring_[write_] = int32_t(corner);
                write_ = size_t((int64_t(write_) + 1) % cache_.size);
                if (write_ < ring_size_ && ring_[write_] >= 0) {
                    // The vertex that entered `size` entries ago just left.
                    uint32_t old = uint32_t(ring_[write_]);
                    if (vertices_[old].stamp == cache_.counter - cache_.size)
                        changes[change_count++] = {old, -(vertices_[old].stamp + cache_.size), -1};
                }
            }
            uint32_t *list = list_of(corner);
            uint32_t *last = list + --uses.count;
            uint32_t *found = std::find(list, last, chosen);
            if (found != last)
                *found = *last;
            changes[change_count++] = used;
        }
        for (int c = 0; c < change_count; c++)
            apply(changes[c]);
    }

    void apply(const ScoreChange &change)
    {
        const uint32_t *list = list_of(change.vertex);
        for (int32_t e = 0; e < vertices_[change.vertex].count; e++) {
            scores_[list[e]].partial += change.partial;
            scores_[list[e]].cached += change.cached;
        }
    }

    FifoCache cache_;
    size_t ring_size_;
    size_t write_ = 0;
    glint::ScratchArray<VertexUses> vertices_;
    glint::ScratchArray<uint32_t> entries_;
    glint::ScratchArray<PolygonScore> scores_;
    glint::ScratchArray<int32_t> ring_;
};

} // namespace

void object3d_sort(t_object3d *object, int32_t qc)
{
    OBJECT3D_CHECK_OBJECT();
    if (qc < 1 || !polygons_in_range(object))
        return;
    uint64_t total;
    uint64_t largest = largest_surface(object, total);
    // More ring slots than vertex entries would stay empty: the ring is cut
    // to the number of corners, which makes a huge qc cost nothing.
    CacheSorter sorter(object, qc, largest, total);
    if (!sorter.ready())
        return;
    t_object3d_surface *surfaces = object3d_surfaces(object);
    for (uint64_t s = 0; s < object->surfaces.items_count; s++)
        sorter.sort(surfaces[s]);
}

float object3d_acmr(const t_object3d *object, int32_t qc)
{
    OBJECT3D_CHECK_OBJECT();
    if (qc < 1)
        return 0;
    glint::ScratchArray<int64_t> stamps(object->vertices.items_count);
    if (!stamps)
        return -1;
    FifoCache cache{qc};
    uint64_t misses = 0, polygon_count = 0;
    const t_object3d_surface *surfaces = object3d_surfaces(object);
    for (uint64_t s = 0; s < object->surfaces.items_count; s++) {
        const t_object3d_polygon *polygons = object3d_polygons(&surfaces[s]);
        uint64_t count = surfaces[s].polygons.items_count;
        // Each surface starts cold; only its own vertices' stamps matter.
        for (uint64_t p = 0; p < count; p++)
            for (uint32_t corner : polygons[p].vertex_indices) {
                if (corner >= object->vertices.items_count)
                    return -1;
                stamps[corner] = -cache.size;
            }
        for (uint64_t p = 0; p < count; p++)
            for (uint32_t corner : polygons[p].vertex_indices)
                misses += cache.enter(stamps[corner]);
        polygon_count += count;
    }
    return float(misses) / float(polygon_count);
}
