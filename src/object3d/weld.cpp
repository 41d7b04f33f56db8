// Welding: the vertex equality test, the redirection of references, and the
// merge of equal vertices through a grid of their positions.
#include "internal/scratch_array.hpp"
#include "object3d/object3d.hpp"

#include <bit>
#include <cmath>

namespace {

constexpr uint32_t kNone = UINT32_MAX;

// A NaN difference is not "at least eps", so it fails nothing.
bool differs(float a, float b, float eps) { return std::fabs(a - b) >= eps; }

bool vertices_match(const t_object3d_vertex &a, const t_object3d_vertex &b, float eps, float dot)
{
    for (int k = 0; k < 3; k++)
        if (differs(a.coords[k], b.coords[k], eps))
            return false;
    for (int k = 0; k < 2; k++)
        if (differs(a.texture_coords[k], b.texture_coords[k], eps))
            return false;
    const float *m = a.normal_vector, *n = b.normal_vector;
    float product = (m[0] * n[0] + m[1] * n[1]) + m[2] * n[2];
    return !(product < dot);
}

bool has_nan_position(const t_object3d_vertex &v)
{
    return std::isnan(v.coords[0]) || std::isnan(v.coords[1]) || std::isnan(v.coords[2]);
}

// Where a coordinate lies along one axis of the grid: its cell, and whether
// a matching coordinate may lie in the cell below or above.
struct AxisCell {
    int64_t index;
    bool lower;
    bool upper;
};

// Cells along each axis are a power of two wide (so that coordinate / width
// is exact) and at least 32 times the reach of a match, so that few
// coordinates lie near enough to a border to need the next cell: two
// coordinates whose float difference is below eps are less than
// eps * (1 + 2^-23) apart, so a match lies in the same cell or, when the
// coordinate is that close to a border, in the cell beyond it. The borders
// lie 17/32 of a cell off the multiples of the width, where coordinates on
// a lattice (integers, sixty-fourths) would all sit and need up to eight
// cells each: a lattice of spacing down to a sixteenth of a cell keeps
// clear of them. Beyond 2^40 cells from the origin a float differs from
// every other float by far more than eps, so there a match has the very
// same value: such coordinates, and the infinities, get a cell of their own
// value and no neighbours.
class PositionGrid {
public:
    // Whether eps allows a grid at all: NaN and infinity let every finite
    // position match.
    static bool usable(float eps) { return eps < INFINITY; }

    explicit PositionGrid(float eps)
    {
        double reach = double(eps) * (1 + 0x1p-20);
        bool spaced = reach > 0 && usable(eps);
        double width = spaced ? std::ldexp(1.0, std::ilogb(32 * reach) + 1) : 1.0;
        inverse_width_ = 1 / width;
        // The fraction of a cell within which the border is nearer than the
        // reach, rounded up by far more than the rounding of the offset's
        // addition (none beyond 2^18 cells from the origin, below 2^-34 of
        // a cell nearer; `q - floor(q)` is exact).
        border_ = (spaced ? reach / width : 0) + 0x1p-30;
    }

    AxisCell cell(float coordinate) const
    {
        double q = double(coordinate) * inverse_width_;
        if (!(std::fabs(q) < 0x1p40))
            return {kOwnValueCells + int64_t(std::bit_cast<uint32_t>(coordinate)), false, false};
        q += kBorderOffset;
        double below = std::floor(q);
        double fraction = q - below;
        return {int64_t(below), fraction<border_, fraction> 1 - border_};
    }

private:
    static constexpr int64_t kOwnValueCells = int64_t(1) << 41;
    static constexpr double kBorderOffset = 17.0 / 32;
    double inverse_width_;
    double border_;
};

// The kept vertices, chained per cell in increasing index order, so the
// first match along a chain is its smallest. The chains' starts lie in an
// open-addressed table of twice as many 32-bit entries as vertices (small,
// as every vertex reads one at random): an entry holds the first vertex's
// index plus one (0 for a free entry) and, in the bits that index leaves,
// a tag of the cell's hash, so that looking up an empty cell rarely
// touches a vertex of another one. Cells whose tags agree along a search
// share a chain, which only adds candidates; that grows more likely only
// for models of many millions of vertices, whose indices leave a short tag.
class CellChains {
public:
    explicit CellChains(uint32_t vertex_count)
        : bits_(std::bit_width(std::bit_ceil(uint64_t(vertex_count) * 2 | 64)) - 1),
          index_bits_(std::bit_width(vertex_count)), cells_(size_t(1) << bits_), next_(vertex_count)
    {
    }
    explicit operator bool() const { return cells_ && next_; }

    static uint64_t hash(int64_t x, int64_t y, int64_t z)
    {
        return ((uint64_t(x) * 0x9E3779B97F4A7C15u + uint64_t(y)) * 0xC2B2AE3D27D4EB4Fu + uint64_t(z)) *
               0x165667B19E3779F9u;
    }
    // Where the search for a cell starts, to prefetch: the cells are read
    // in an order no cache predicts.
    const uint32_t *home_entry(uint64_t hash) const { return &cells_[home(hash)]; }
    // The first vertex of the cell's chain, kNone for an empty cell.
    uint32_t first(uint64_t hash) const { return (cells_[find(hash)] & ~tag_mask()) - 1; }
    uint32_t after(uint32_t vertex) const { return next_[vertex]; }
    // The chain's end is found by walking it: the vertex was just compared
    // with every vertex of its cell, so that costs less than the lookup did.
    void append(uint64_t hash, uint32_t vertex)
    {
        next_[vertex] = kNone;
        uint32_t &cell = cells_[find(hash)];
        if (cell == 0) {
            cell = tag(hash) | (vertex + 1);
            return;
        }
        uint32_t last = (cell & ~tag_mask()) - 1;
        while (next_[last] != kNone)
            last = next_[last];
        next_[last] = vertex;
    }

private:
    size_t home(uint64_t hash) const { return size_t(hash >> (64 - bits_)); }
    uint32_t tag_mask() const { return uint32_t(uint64_t(UINT32_MAX) << index_bits_); }
    uint32_t tag(uint64_t hash) const { return uint32_t(hash << index_bits_); }
    // The cell's entry, or the free one where it would go. At most one
    // entry per kept vertex in a table of twice as many: always one free.
    size_t find(uint64_t hash) const
    {
        size_t mask = (size_t(1) << bits_) - 1;
        uint32_t wanted = tag(hash);
        size_t s = home(hash);
        while (cells_[s] != 0 && (cells_[s] & tag_mask()) != wanted)
            s = (s + 1) & mask;
        return s;
    }
    int bits_;
    int index_bits_;
    glint::ScratchArray<uint32_t> cells_;
    glint::ScratchArray<uint32_t> next_;
};

// An ascending list of kept vertices.
struct KeptList {
    uint32_t *items;
    uint32_t count;
    void append(uint32_t vertex) { items[count++] = vertex; }
};

class Welder {
public:
    Welder(t_object3d *object, float eps, float dot)
        : vertices_(object3d_vertices(object)), count_(uint32_t(object->vertices.items_count)), eps_(eps), dot_(dot),
          gridded_(PositionGrid::usable(eps)), grid_(eps), chains_(gridded_ ? count_ : 0), target_(count_),
          kept_(count_), free_(count_with_own_path())
    {
    }
    // All the scratch memory was granted.
    bool ready() const { return (!gridded_ || chains_) && target_ && kept_ && free_; }

    // Finds each vertex's first earlier kept match; `target_` then holds
    // every vertex's index in the welded list.
    void match_all()
    {
        KeptList kept{kept_.get(), 0}, free{free_.get(), 0};
        for (uint32_t i = 0; i < count_; i++) {
            // The home cell only, as a vertex rarely needs another. The
            // prefetch stays in this loop: GCC takes a function that only
            // prefetches for one without effects, and drops its calls.
            uint32_t ahead = i + kPrefetchDistance;
            if (gridded_ && ahead < count_ && !has_nan_position(vertices_[ahead]))
                __builtin_prefetch(chains_.home_entry(home_hash(ahead)));
            bool own_path = !gridded_ || has_nan_position(vertices_[i]);
            uint32_t match = own_path ? first_match_in(kept, i) : first_match_in_grid(i, free);
            if (match != kNone) {
                target_[i] = target_[match];
                continue;
            }
            target_[i] = kept.count;
            kept.append(i);
            if (own_path)
                free.append(i);
            else
                chains_.append(home_hash(i), i);
        }
        kept_count_ = kept.count;
    }

    uint32_t kept_count() const { return kept_count_; }
    // The welded index of a polygon or line index: a vertex's place in the
    // welded list, and an index beyond the list lowered by the merges below it.
    uint32_t welded(uint32_t index) const { return index < count_ ? target_[index] : index - (count_ - kept_count_); }
    void compact_vertices() const
    {
        for (uint32_t k = 0; k < kept_count_; k++)
            vertices_[k] = vertices_[kept_[k]];
    }

private:
    // How many vertices ahead the home cell's slot is fetched.
    static constexpr uint32_t kPrefetchDistance = 16;

    // Vertices whose position no cell holds: those with a NaN component
    // (which matches on its axis whatever the other value is), or all of
    // them where eps allows no grid.
    uint32_t count_with_own_path() const
    {
        uint32_t count = 0;
        for (uint32_t i = 0; i < count_; i++)
            count += !gridded_ || has_nan_position(vertices_[i]);
        return count;
    }

    bool match(uint32_t i, uint32_t j) const { return vertices_match(vertices_[i], vertices_[j], eps_, dot_); }

    uint32_t first_match_in(const KeptList &list, uint32_t i, uint32_t below = kNone) const
    {
        for (uint32_t k = 0; k < list.count && list.items[k] < below; k++)
            if (match(i, list.items[k]))
                return list.items[k];
        return kNone;
    }

    uint64_t home_hash(uint32_t i) const
    {
        const float *c = vertices_[i].coords;
        return CellChains::hash(grid_.cell(c[0]).index, grid_.cell(c[1]).index, grid_.cell(c[2]).index);
    }

    // Calls `visit` with the hash of each cell that a match of the vertex
    // can lie in (the vertex must have a cell).
    template <typename Visit> void for_each_candidate_cell(uint32_t i, Visit visit) const
    {
        const float *c = vertices_[i].coords;
        AxisCell x = grid_.cell(c[0]), y = grid_.cell(c[1]), z = grid_.cell(c[2]);
        for (int dx = -int(x.lower); dx <= int(x.upper); dx++)
            for (int dy = -int(y.lower); dy <= int(y.upper); dy++)
                for (int dz = -int(z.lower); dz <= int(z.upper); dz++)
                    visit(CellChains::hash(x.index + dx, y.index + dy, z.index + dz));
    }

    // The smallest kept match among the vertices in the cells that a match
    // can lie in, and among the kept vertices without a cell.
    uint32_t first_match_in_grid(uint32_t i, const KeptList &free) const
    {
        uint32_t best = kNone;
        for_each_candidate_cell(i, [&](uint64_t cell_hash) { best = first_match_in_chain(cell_hash, i, best); });
        uint32_t free_match = first_match_in(free, i, best);
        return free_match != kNone ? free_match : best;
    }

    // The first match in the cell's chain if it is below `best`, else `best`.
    uint32_t first_match_in_chain(uint64_t cell_hash, uint32_t i, uint32_t best) const
    {
        for (uint32_t j = chains_.first(cell_hash); j < best; j = chains_.after(j))
            if (match(i, j))
                return j;
        return best;
    }

    t_object3d_vertex *vertices_;
    uint32_t count_;
    float eps_, dot_;
    bool gridded_;
    PositionGrid grid_;
    CellChains chains_;
    glint::ScratchArray<uint32_t> target_, kept_, free_;
    uint32_t kept_count_ = 0;
};

template <typename Item, typename Rewrite> void rewrite_list(t_mem_buffer &list, Rewrite rewrite)
{
    Item *items = static_cast<Item *>(list.buffer);
    for (uint64_t i = 0; i < list.items_count; i++)
        for (uint32_t &index : items[i].vertex_indices)
            rewrite(index);
}

// Calls `rewrite` on every polygon and line index, in every surface.
template <typename Rewrite> void rewrite_indices(t_object3d *object, Rewrite rewrite)
{
    t_object3d_surface *surfaces = object3d_surfaces(object);
    for (uint64_t s = 0; s < object->surfaces.items_count; s++) {
        rewrite_list<t_object3d_polygon>(surfaces[s].polygons, rewrite);
        rewrite_list<t_object3d_line>(surfaces[s].lines, rewrite);
    }
}

} // namespace

int32_t object3d_compare_vertices(const t_object3d *object, int32_t vi, int32_t vj, float eps, float dot)
{
    OBJECT3D_CHECK_OBJECT();
    uint64_t count = object->vertices.items_count;
    if (vi < 0 || vj < 0 || uint64_t(vi) >= count || uint64_t(vj) >= count)
        return 0;
    const t_object3d_vertex *vertices = object3d_vertices(object);
    return vertices_match(vertices[vi], vertices[vj], eps, dot);
}

void object3d_replace_vertex(t_object3d *object, int32_t vi, int32_t vj)
{
    OBJECT3D_CHECK_OBJECT();
    rewrite_indices(object, [from = uint32_t(vi), to = uint32_t(vj)](uint32_t &index) {
        if (index == from)
            index = to;
    });
}

void object3d_uniq(t_object3d *object, float eps, float dot, int32_t)
{
    OBJECT3D_CHECK_OBJECT();
    Welder welder(object, eps, dot);
    if (!welder.ready())
        return;
    welder.match_all();
    if (welder.kept_count() == object->vertices.items_count)
        return;
    rewrite_indices(object, [&welder](uint32_t &index) { index = welder.welded(index); });
    welder.compact_vertices();
    object->vertices.items_count = welder.kept_count();
    object3d_invalidate(object);
}
