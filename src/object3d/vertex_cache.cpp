// Cache-order sorting of triangles and the miss ratio of an order, under the
// model of a first-in first-out post-transform vertex cache.
#include "internal/scratch_array.hpp"
#include "object3d/object3d.hpp"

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

// A vertex's cache stamp and its list of the polygons of the surface being
// sorted that are not emitted yet: entries [first, first + count) of the
// surface's block, in the order the greedy choice scans them. `count` is 0
// outside a surface's sorting.
struct VertexUses {
    int64_t stamp;
    uint32_t first;
    int32_t count;
};

// One entry of a vertex's list: a polygon, named by its place at the start
// of the surface's sorting, with the vertex's corner in it (0 to 2, in the
// two top bits), and the polygon's next two corners in their order. Scoring
// and emitting a candidate then read vertex records (which lie near one
// another in a coherent mesh), never the polygon list (which the candidates
// visit in any order). The names never change, so moving a polygon renames
// nothing in the lists; `place_of` and `name_at` follow the moves, and the
// polygons are put in their new order once, at the end.
struct Use {
    uint32_t named_corner;
    uint32_t others[2];

    static constexpr uint32_t kNameBits = 30;
    uint32_t name() const { return named_corner & ((1u << kNameBits) - 1); }
    uint32_t corner() const { return named_corner >> kNameBits; }
};

// A polygon to emit: its name and its corners in order.
struct Choice {
    uint32_t name;
    uint32_t corners[3];
};

class CacheSorter {
public:
    // Surfaces of more polygons than the lists can name are not sorted.
    static bool nameable(uint64_t polygons) { return polygons <= uint64_t(1) << Use::kNameBits; }

    CacheSorter(const t_object3d *object, int32_t qc, uint64_t largest, uint64_t total)
        : cache_{qc}, ring_size_(size_t(std::min<uint64_t>(uint64_t(qc), 3 * total))),
          vertices_(object->vertices.items_count), uses_(3 * largest), place_of_(largest), name_at_(largest),
          original_(largest), ring_(ring_size_)
    {
        if (ring_)
            std::fill_n(ring_.get(), ring_size_, -1);
    }
    bool ready() const { return vertices_ && uses_ && place_of_ && name_at_ && original_ && ring_; }

    void sort(t_object3d_surface &surface)
    {
        t_object3d_polygon *polygons = object3d_polygons(&surface);
        uint32_t count = uint32_t(surface.polygons.items_count);
        list_uses(polygons, count);
        for (uint32_t p = 0; p < count; p++)
            emit(p, best_candidate(name_at_[p]));
        for (uint32_t p = 0; p < count; p++)
            polygons[p] = original_[name_at_[p]];
    }

private:
    Use *list_of(uint32_t vertex) const { return uses_.get() + vertices_[vertex].first; }

    // Every used vertex gets a cold stamp and the list of its polygons in
    // increasing order.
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
        for (uint32_t p = 0; p < count; p++) {
            original_[p] = polygons[p];
            place_of_[p] = name_at_[p] = p;
            const uint32_t *v = polygons[p].vertex_indices;
            for (uint32_t c = 0; c < 3; c++) {
                VertexUses &uses = vertices_[v[c]];
                if (uses.first == kUnplaced) {
                    uses.first = next;
                    next += uint32_t(uses.count);
                    uses.count = 0;
                }
                uses_[uses.first + uint32_t(uses.count++)] = {p | c << Use::kNameBits,
                                                              {v[(c + 1) % 3], v[(c + 2) % 3]}};
            }
        }
    }

    // What a corner adds to a polygon's score: the freshness of a cached
    // vertex (1 for the oldest, size - 1 for the newest), minus its
    // remaining uses.
    static int64_t corner_score(const VertexUses &uses, int64_t base)
    {
        return (uses.stamp > base ? uses.stamp - base : 0) - uses.count;
    }

    // The first best-scoring polygon in the lists of the ring's vertices
    // (ring slots in order, each list in order) that scores at least 0;
    // else the polygon in turn.
    Choice best_candidate(uint32_t in_turn) const
    {
        int64_t base = cache_.counter - cache_.size, best = -1;
        const Use *chosen = nullptr;
        uint32_t owner = 0;
        for (size_t slot = 0; slot < ring_size_; slot++) {
            int32_t vertex = ring_[slot];
            if (vertex < 0)
                continue;
            const VertexUses &own = vertices_[vertex];
            const Use *list = list_of(uint32_t(vertex));
            int64_t own_score = corner_score(own, base);
            for (int32_t e = 0; e < own.count; e++) {
                int64_t score = own_score + corner_score(vertices_[list[e].others[0]], base) +
                                corner_score(vertices_[list[e].others[1]], base);
                if (score > best) {
                    best = score;
                    chosen = &list[e];
                    owner = uint32_t(vertex);
                }
            }
        }
        if (!chosen) {
            const uint32_t *v = original_[in_turn].vertex_indices;
            return {in_turn, {v[0], v[1], v[2]}};
        }
        Choice choice{chosen->name(), {}};
        uint32_t c = chosen->corner();
        choice.corners[c] = owner;
        choice.corners[(c + 1) % 3] = chosen->others[0];
        choice.corners[(c + 2) % 3] = chosen->others[1];
        return choice;
    }

    // Brings the chosen polygon to place `at` (the polygon there takes the
    // chosen one's place) and emits it.
    void emit(uint32_t at, const Choice &chosen)
    {
        uint32_t displaced = name_at_[at];
        if (chosen.name != displaced) {
            uint32_t from = place_of_[chosen.name];
            name_at_[from] = displaced;
            place_of_[displaced] = from;
            name_at_[at] = chosen.name;
            place_of_[chosen.name] = at;
        } else {
            displaced = kUnplaced; // no polygon took the emitted one's place
        }
        for (uint32_t corner : chosen.corners) {
            VertexUses &uses = vertices_[corner];
            if (cache_.enter(uses.stamp)) {
                ring_[write_] = int32_t(corner);
                write_ = size_t((int64_t(write_) + 1) % cache_.size);
            }
            remove_use(corner, chosen.name, displaced);
            uses.count--;
        }
    }

    // Removes one use of the emitted polygon from the vertex's list, where
    // by place the displaced polygon (now at the emitted one's old place)
    // cannot be told from it: the first entry of either leaves, and the last
    // entry takes its slot. When that entry was the displaced polygon's, the
    // entry of the emitted one that stays takes over its content.
    void remove_use(uint32_t vertex, uint32_t emitted, uint32_t displaced)
    {
        Use *list = list_of(vertex), *last = list + vertices_[vertex].count - 1;
        Use *first = std::find_if(list, last + 1,
                                  [&](const Use &use) { return use.name() == emitted || use.name() == displaced; });
        if (first->name() == displaced)
            *std::find_if(first + 1, last + 1, [&](const Use &use) { return use.name() == emitted; }) = *first;
        if (first < last)
            *first = *last;
    }

    FifoCache cache_;
    size_t ring_size_;
    size_t write_ = 0;
    glint::ScratchArray<VertexUses> vertices_;
    glint::ScratchArray<Use> uses_;
    glint::ScratchArray<uint32_t> place_of_, name_at_;
    glint::ScratchArray<t_object3d_polygon> original_;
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
    if (!CacheSorter::nameable(largest))
        return;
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
