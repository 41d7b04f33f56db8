// Preparing an object for drawing: vertex normals, clean-up of empty
// surfaces and unused materials, tangents, and the opaque-first surface order.
#include "internal/work_shares.hpp"
#include "mathext.h"
#include "mathext/unit_length.hpp"
#include "object3d/object3d.hpp"

#include <algorithm>
#include <barrier>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Fetches the polygon's vertices into the cache (both lines that a vertex of
// 44 bytes may lie in). Always inlined: GCC takes a function whose only
// effect is a prefetch for one without effects and drops its calls.
[[gnu::always_inline]] inline void prefetch_corners(const t_object3d_polygon &polygon,
                                                    const t_object3d_vertex *vertices)
{
    for (uint32_t corner : polygon.vertex_indices) {
        __builtin_prefetch(vertices[corner].tangent_vector);
        __builtin_prefetch(&vertices[corner].coords[2]);
    }
}

// A run of up to kBlock polygons of one surface: [first, end) of the
// surface's `count` polygons.
constexpr uint64_t kBlock = 256;
struct PolygonBlock {
    const t_object3d_polygon *polygons;
    uint64_t first, end, count;
};

// Calls `visit(index, block)` for every block of every surface in list
// order, `index` counting them from 0.
template <typename Visit> void for_each_block(const t_object3d *object, Visit visit)
{
    const t_object3d_surface *surfaces = object3d_surfaces(object);
    uint64_t index = 0;
    for (uint64_t s = 0; s < object->surfaces.items_count; s++) {
        const uint64_t count = surfaces[s].polygons.items_count;
        for (uint64_t first = 0; first < count; first += kBlock)
            visit(index++,
                  PolygonBlock{object3d_polygons(&surfaces[s]), first, std::min(first + kBlock, count), count});
    }
}

// Calls `visit(polygon, vertices)` for every polygon of the block that
// `wanted(polygon)` takes, in list order. With `fetch_ahead`, the vertices of
// the polygon kAhead places on are fetched meanwhile, when it is wanted:
// where the faces do not follow the order of their vertices (a file whose
// faces were shuffled), each polygon's vertices lie all over the list.
template <typename Wanted, typename Visit> void visit_polygons(const PolygonBlock &block, t_object3d_vertex *vertices,
                                                               bool fetch_ahead, Wanted wanted, Visit visit)
{
    constexpr uint64_t kAhead = 8;
    for (uint64_t p = block.first; p < block.end; p++) {
        if (fetch_ahead && p + kAhead < block.count && wanted(block.polygons[p + kAhead]))
            prefetch_corners(block.polygons[p + kAhead], vertices);
        if (wanted(block.polygons[p]))
            visit(block.polygons[p], vertices);
    }
}

// Adds `value` to the 3-float field `member` of the polygon's three vertices.
template <float (t_object3d_vertex::*member)[3]>
void add_to_corners(const t_object3d_polygon &polygon, t_object3d_vertex *vertices, const float value[3])
{
    for (uint32_t corner : polygon.vertex_indices) {
        float *sum = vertices[corner].*member;
        vector3_add_fv(sum, value, sum);
    }
}

using glint::float4;

// Up to four vertices side by side, one per lane; the lanes past `count`
// repeat the last vertex, so that their arithmetic is harmless, and are not
// stored.
struct VertexLanes {
    t_object3d_vertex *vertex[4];
    int count;

    // Field `member` of the four vertices, component k in lanes[k].
    template <float (t_object3d_vertex::*member)[3]> void load(float4 lanes[3]) const
    {
        for (int k = 0; k < 3; k++)
            lanes[k] = float4{(vertex[0]->*member)[k], (vertex[1]->*member)[k], (vertex[2]->*member)[k],
                              (vertex[3]->*member)[k]};
    }
    template <float (t_object3d_vertex::*member)[3]> void store(const float4 lanes[3]) const
    {
        for (int l = 0; l < count; l++)
            for (int k = 0; k < 3; k++)
                (vertex[l]->*member)[k] = lanes[k][l];
    }
};

// The last step for `count` (1 to 4) vertices from `first` on: the normal made
// unit length (vector3_normalize_fv's steps) and the summed tangent made
// perpendicular to it by Gram-Schmidt through two cross products (for a
// unit normal n, (n x t) x n = t - (n.t) n), then unit length too. Nothing
// reads the normals while the tangents are summed, so they are normalised
// here, in the same pass over the vertices.
void finish_vertices(t_object3d_vertex *first, int count)
{
    VertexLanes lanes{{}, count};
    for (int l = 0; l < 4; l++)
        lanes.vertex[l] = first + std::min(l, count - 1);
    float4 n[3], t[3], w[3];
    lanes.load<&t_object3d_vertex::normal_vector>(n);
    lanes.load<&t_object3d_vertex::tangent_vector>(t);
    glint::normalize_with_tolerance(n);
    glint::cross_product(n, t, w);
    glint::cross_product(w, n, t);
    glint::normalize_with_tolerance(t);
    lanes.store<&t_object3d_vertex::normal_vector>(n);
    lanes.store<&t_object3d_vertex::tangent_vector>(t);
}

// The vertex's texture coordinate v and position x, y, z, in lanes 0 to 3 (the
// last 16 bytes of the vertex).
float4 v_and_position(const t_object3d_vertex &vertex)
{
    static_assert(offsetof(t_object3d_vertex, coords) == offsetof(t_object3d_vertex, texture_coords) + 8);
    static_assert(sizeof(t_object3d_vertex) == offsetof(t_object3d_vertex, coords) + 12);
    return glint::load_float4(&vertex.texture_coords[1]);
}

// The tangent direction of one triangle, in lanes 0 to 2: along the
// positions, the direction in which the v texture coordinate grows (the
// first texture coordinate takes no part), scaled to unit length in double
// precision at any scale (a model of millimetres has tangents as one of
// metres does).
float4 triangle_tangent(const t_object3d_polygon &polygon, const t_object3d_vertex *vertices)
{
    const float4 a = v_and_position(vertices[polygon.vertex_indices[0]]);
    // Lane 0: d1 = v1 - v0 (d2 = v2 - v0), lanes 1 to 3: e1 = p1 - p0 (e2 = p2 - p0).
    const float4 d1_e1 = v_and_position(vertices[polygon.vertex_indices[1]]) - a;
    const float4 d2_e2 = v_and_position(vertices[polygon.vertex_indices[2]]) - a;
    // u = d2 e1 - d1 e2 in lanes 1 to 3, moved to lanes 0 to 2.
    const float4 u = d2_e2[0] * d1_e1 - d1_e1[0] * d2_e2;
    return glint::unit_direction_in_double(float4{u[1], u[2], u[3], u[0]});
}

// The vertices [begin, end) of the object.
struct VertexRange {
    uint64_t begin, end;
    bool holds(uint32_t vertex) const { return vertex >= begin && vertex < end; }
};

// Adds the polygon's tangent direction to those of its corners that lie in
// `range`: the tangent and the first component of the normal after it in
// one register, the normal's with -0, which leaves every float as it is (a
// signalling NaN comes out quiet, as the normalisation of the normal that
// follows makes it anyway).
void add_tangent(const t_object3d_polygon &polygon, t_object3d_vertex *vertices, VertexRange range)
{
    static_assert(offsetof(t_object3d_vertex, normal_vector) == offsetof(t_object3d_vertex, tangent_vector) + 12);
    const float4 u = triangle_tangent(polygon, vertices);
    const float4 addend{u[0], u[1], u[2], -0.0f};
    for (uint32_t corner : polygon.vertex_indices)
        if (range.holds(corner)) {
            float *sum = vertices[corner].tangent_vector;
            glint::store_float4(sum, glint::load_float4(sum) + addend);
        }
}

// The lowest and the highest vertex that the polygons of a block name.
struct CornerSpan {
    uint32_t lowest, highest;
};

CornerSpan span_of(const PolygonBlock &block)
{
    CornerSpan span{UINT32_MAX, 0};
    for (uint64_t p = block.first; p < block.end; p++)
        for (uint32_t corner : block.polygons[p].vertex_indices)
            span = {std::min(span.lowest, corner), std::max(span.highest, corner)};
    return span;
}

// The tangent sums of the vertices of `range`, from `first_unset` on, set
// to (0, 0, 0), and those of the vertices of `range`, from `first_unfinished`
// on, finished, up to (not including) the vertex `end` or the end of the
// range. Nothing reads the normals while the tangents are summed, and a
// vertex is finished once no polygon still to come names it: where the
// polygons follow the order of their vertices, its record is still at hand.
class VertexSteps {
public:
    VertexSteps(t_object3d_vertex *vertices, VertexRange range)
        : vertices_(vertices), range_(range), first_unset_(range.begin), first_unfinished_(range.begin)
    {
    }
    void set_tangents_to_zero_before(uint64_t end)
    {
        for (end = std::min(end, range_.end); first_unset_ < end; first_unset_++)
            vector3_set_f(vertices_[first_unset_].tangent_vector, 0, 0, 0);
    }
    // Finishes four vertices at a time, short of the end of the range.
    void finish_before(uint64_t end)
    {
        end = std::min(end, range_.end);
        if (end < range_.end)
            end = first_unfinished_ + (end > first_unfinished_ ? (end - first_unfinished_) / 4 * 4 : 0);
        set_tangents_to_zero_before(end);
        for (; first_unfinished_ < end; first_unfinished_ += 4)
            finish_vertices(&vertices_[first_unfinished_], int(std::min<uint64_t>(4, end - first_unfinished_)));
    }

private:
    t_object3d_vertex *vertices_;
    VertexRange range_;
    uint64_t first_unset_, first_unfinished_;
};

// The lowest vertex that block b or a later one names, by b (UINT32_MAX
// after the last).
std::vector<uint32_t> lowest_from(const std::vector<CornerSpan> &spans)
{
    std::vector<uint32_t> lowest(spans.size() + 1, UINT32_MAX);
    for (uint64_t b = spans.size(); b-- > 0;)
        lowest[b] = std::min(lowest[b + 1], spans[b].lowest);
    return lowest;
}

// Whether the block's polygons name vertices far apart in the list, judged
// from the first corners of five of its polygons. Vertices closer than
// kNearVertices (about 350 KiB of records) stay in the cache while the
// polygons of a block are visited, and fetching them ahead would only cost
// time.
bool lies_far_apart(const PolygonBlock &block)
{
    constexpr uint32_t kNearVertices = 8192;
    uint32_t lowest = UINT32_MAX, highest = 0;
    for (int k = 0; k < 5; k++) {
        const uint32_t corner = block.polygons[block.first + (block.end - 1 - block.first) * k / 4].vertex_indices[0];
        lowest = std::min(lowest, corner);
        highest = std::max(highest, corner);
    }
    return highest - lowest > kNearVertices;
}

// What object3d_proc does to the vertices of `range`: their tangents summed
// over the polygons they are corners of (the polygons that have none of
// their corners in the range are passed over, and so are the blocks whose
// `spans` miss it, where there are spans), then their normals made unit
// length and their tangents perpendicular to them and unit length. Each
// vertex's tangent is set to zero just before the first block that may name
// it (all of them first where there are no spans) and, where there are
// spans, finished after the last. Writes the normals
// and tangents of these vertices only and reads only the positions and
// texture coordinates of others, which nothing writes meanwhile, so ranges
// apart can be prepared at the same time.
void prepare_vertices(t_object3d *object, VertexRange range, const std::vector<CornerSpan> *spans)
{
    t_object3d_vertex *vertices = object3d_vertices(object);
    const std::vector<uint32_t> lowest = spans ? lowest_from(*spans) : std::vector<uint32_t>();
    VertexSteps steps(vertices, range);
    uint64_t reached = 0; // one past the highest vertex the blocks so far name
    const auto touches_range = [range](const t_object3d_polygon &polygon) {
        const uint32_t *corners = polygon.vertex_indices;
        return range.holds(corners[0]) || range.holds(corners[1]) || range.holds(corners[2]);
    };
    if (!spans)
        steps.set_tangents_to_zero_before(range.end);
    for_each_block(object, [&](uint64_t index, const PolygonBlock &block) {
        if (spans) {
            const CornerSpan &span = (*spans)[index];
            reached = std::max<uint64_t>(reached, uint64_t(span.highest) + 1);
            if (span.lowest >= range.end || span.highest < range.begin) {
                steps.finish_before(lowest[index + 1]);
                return;
            }
            steps.set_tangents_to_zero_before(reached);
        }
        visit_polygons(
            block, vertices, lies_far_apart(block), touches_range,
            [range](const t_object3d_polygon &polygon, t_object3d_vertex *v) { add_tangent(polygon, v, range); });
        if (spans)
            steps.finish_before(lowest[index + 1]);
    });
    steps.finish_before(range.end);
}

// Whether most polygons have their corners close together (within a
// quarter of a share of `threads` shares), judged from about kSampled
// polygons spread over the lists. Where the faces are in no particular order
// (a file whose faces were shuffled), most polygons touch several shares:
// each thread then reads vertices all over the list next to those the others
// write, and the threads together take longer than one would. Corners up to
// a quarter of a share apart, as a mesh optimiser's order of faces and
// vertices leaves them (rows of a grid visited again a strip later), only
// make each thread visit up to about a quarter more blocks.
bool polygons_keep_together(const t_object3d *object, unsigned threads)
{
    constexpr uint64_t kSampled = 256;
    const t_object3d_surface *surfaces = object3d_surfaces(object);
    uint64_t polygon_count = 0;
    for (uint64_t s = 0; s < object->surfaces.items_count; s++)
        polygon_count += surfaces[s].polygons.items_count;
    const uint64_t stride = std::max<uint64_t>(1, polygon_count / kSampled);
    const uint64_t near = object->vertices.items_count / threads / 4;
    uint64_t sampled = 0, apart = 0;
    for (uint64_t s = 0; s < object->surfaces.items_count; s++) {
        const t_object3d_polygon *polygons = object3d_polygons(&surfaces[s]);
        for (uint64_t p = 0; p < surfaces[s].polygons.items_count; p += stride) {
            const uint32_t *corners = polygons[p].vertex_indices;
            const auto [lowest, highest] = std::minmax({corners[0], corners[1], corners[2]});
            apart += highest - lowest > near;
            ++sampled;
        }
    }
    return apart * 8 <= sampled;
}

// How many threads prepare the vertices: one per kVerticesPerThread vertices
// (at least one), within the processors this thread may use and
// kMostTangentThreads, and one alone where the polygons do not keep together.
// Each thread reads the spans of all blocks of polygons, so more threads gain
// little.
constexpr unsigned kMostTangentThreads = 8;
unsigned tangent_threads(const t_object3d *object)
{
    constexpr uint64_t kVerticesPerThread = 32768;
    const unsigned threads = glint::share_count(object->vertices.items_count, kVerticesPerThread, kMostTangentThreads);
    return threads > 1 && polygons_keep_together(object, threads) ? threads : 1;
}

// Runs `first(t)` and, once every `first` has returned, `then(t)`, for t
// from 0 to `threads` - 1 (at most kMostTangentThreads): t = 0 on this
// thread, the others on threads of their own, or on this one where no thread
// is to be had. Returns when all have ended.
template <typename First, typename Then> void run_on_threads(unsigned threads, First first, Then then)
{
    std::barrier<> firsts_done(threads);
    std::thread helpers[kMostTangentThreads];
    for (unsigned t = 1; t < threads; t++) {
        try {
            helpers[t] = std::thread([&, t] {
                first(t);
                firsts_done.arrive_and_wait();
                then(t);
            });
        } catch (...) {
            first(t);
            firsts_done.arrive_and_drop(); // its `then` follows on this thread
        }
    }
    first(0);
    firsts_done.arrive_and_wait();
    then(0);
    for (unsigned t = 1; t < threads; t++)
        if (!helpers[t].joinable())
            then(t);
    for (std::thread &helper : helpers)
        if (helper.joinable())
            helper.join();
}

// The number of blocks of polygons.
uint64_t block_count(const t_object3d *object)
{
    uint64_t blocks = 0;
    for_each_block(object, [&blocks](uint64_t, const PolygonBlock &) { blocks++; });
    return blocks;
}

// Sets the corner span of every block of polygons whose index lies in
// [first, last).
void find_corner_spans(const t_object3d *object, uint64_t first, uint64_t last, CornerSpan *spans)
{
    for_each_block(object, [=](uint64_t index, const PolygonBlock &block) {
        if (index < first || index >= last)
            return;
        spans[index] = span_of(block);
    });
}

// The diffuse alpha of the surface's material; NaN (never exchanged) for a
// surface whose material index names no material, as a surface emptied by
// object3d_delete_material may hold until the next object3d_mini.
float diffuse_alpha(const t_object3d *object, const t_object3d_surface &surface)
{
    int32_t m = surface.material_index;
    if (m < 0 || uint64_t(m) >= object->materials.items_count)
        return NAN;
    return object3d_materials(object)[m].properties[OBJ_KD].color[3];
}

bool is_empty(const t_object3d_surface &surface)
{
    return surface.polygons.items_count == 0 && surface.lines.items_count == 0;
}

// How many surfaces use each material, by material index.
std::vector<uint32_t> material_uses(const t_object3d *object)
{
    std::vector<uint32_t> uses(object->materials.items_count);
    const t_object3d_surface *surfaces = object3d_surfaces(object);
    for (uint64_t s = 0; s < object->surfaces.items_count; s++) {
        int32_t m = surfaces[s].material_index;
        if (m >= 0 && uint64_t(m) < uses.size())
            uses[m]++;
    }
    return uses;
}

} // namespace

void object3d_calculate_normals(t_object3d *object)
{
    OBJECT3D_CHECK_OBJECT();
    t_object3d_vertex *vertices = object3d_vertices(object);
    for (uint64_t i = 0; i < object->vertices.items_count; i++)
        vector3_set_f(vertices[i].normal_vector, 0, 0, 0);
    const auto every_polygon = [](const t_object3d_polygon &) { return true; };
    for_each_block(object, [&](uint64_t, const PolygonBlock &block) {
        visit_polygons(block, vertices, lies_far_apart(block), every_polygon,
                       [](const t_object3d_polygon &polygon, t_object3d_vertex *v) {
                           float normal[3];
                           get_normal_fv(v[polygon.vertex_indices[0]].coords, v[polygon.vertex_indices[1]].coords,
                                         v[polygon.vertex_indices[2]].coords, normal);
                           add_to_corners<&t_object3d_vertex::normal_vector>(polygon, v, normal);
                       });
    });
}

void object3d_mini(t_object3d *object)
{
    OBJECT3D_CHECK_OBJECT();
    for (int32_t s = int32_t(object->surfaces.items_count) - 1; s >= 0; s--)
        if (is_empty(object3d_surfaces(object)[s]))
            object3d_delete_surface(object, s);
    // Deleting material m renumbers only the surfaces of later materials, so
    // the counts of the earlier ones stay valid going down.
    std::vector<uint32_t> uses = material_uses(object);
    for (int32_t m = int32_t(object->materials.items_count) - 1; m >= 0; m--)
        if (uses[m] == 0)
            object3d_delete_material(object, m);
}

void object3d_proc(t_object3d *object)
{
    OBJECT3D_CHECK_OBJECT();
    const uint64_t vertex_count = object->vertices.items_count;
    // Every vertex's sums take their polygons' contributions in list order
    // whichever thread adds them, so the result is the one-thread result bit
    // for bit.
    const unsigned threads = tangent_threads(object);
    if (threads == 1) {
        prepare_vertices(object, {0, vertex_count}, nullptr);
    } else {
        // Each thread finds the spans of a share of the blocks of polygons,
        // then passes over the blocks that name none of its vertices.
        const uint64_t blocks = block_count(object);
        std::vector<CornerSpan> spans(blocks);
        run_on_threads(
            threads,
            [&](unsigned t) {
                const auto [first, last] = glint::share_of(blocks, t, threads);
                find_corner_spans(object, first, last, spans.data());
            },
            [&](unsigned t) {
                const auto [begin, end] = glint::share_of(vertex_count, t, threads);
                prepare_vertices(object, {begin, end}, &spans);
            });
    }
    // Opaque first: largest diffuse alpha first, by exchanges.
    t_object3d_surface *surfaces = object3d_surfaces(object);
    uint64_t count = object->surfaces.items_count;
    for (uint64_t i = 0; i < count; i++)
        for (uint64_t j = i + 1; j < count; j++)
            if (diffuse_alpha(object, surfaces[j]) > diffuse_alpha(object, surfaces[i]))
                std::swap(surfaces[i], surfaces[j]);
}
