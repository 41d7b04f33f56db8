// Cache-order sorting and the cache miss ratio, the sort checked against the
// greedy algorithm written out plainly (scores recomputed for every
// candidate) on random meshes of several surfaces.
#include "object3d.h"
#include "object3d_test.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

using namespace glint_test;

namespace {

using Polygons = std::vector<std::vector<uint32_t>>;

// ---- The greedy sort as written down ------------------------------------------

struct ReferenceVert {
    // Value of the counter when the vertex last entered the cache. The vertex counts as cached
    // while counter - qs < qc, which is the same as qs > counter - qc.
    int qs;
    // Start of this vertex's slice of the surface's block, listing the polygons still to be placed
    // that use it.
    int *iv;
    // Number of live entries in iv, one per corner, so a polygon that repeats a vertex is listed
    // there more than once.
    int ic;
};

// Fills the positions of each surface from the front, taking the best-scoring unplaced polygon
// that touches a vertex in the ring. Needs qc of at least 1, for the ring size and the modulo, and
// polygon indices inside the vertex list, since neither is checked here.
void reference_sort(t_object3d *object, int qc)
{
    int vertex_count = int(object->vertices.items_count);
    std::vector<ReferenceVert> vert(static_cast<size_t>(vertex_count));
    // The last qc vertices to enter, -1 marking a slot not yet used. A vertex has counter - qs = 1
    // right after entering, so the oldest of a full ring no longer counts as cached, yet it still
    // proposes its polygons.
    std::vector<int> ring(size_t(qc), -1);
    int counter = 1, write = 0;
    for (int32_t s = 0; s < int32_t(object->surfaces.items_count); s++) {
        t_object3d_surface *surface = surface_at(object, s);
        auto *polys = static_cast<t_object3d_polygon *>(surface->polygons.buffer);
        int pc = int(surface->polygons.items_count);
        for (ReferenceVert &v : vert)
            v = {0, nullptr, 0};
        for (int p = 0; p < pc; p++)
            for (uint32_t c : polys[p].vertex_indices)
                vert[c].ic++;
        // Three entries per polygon, shared out below as one slice per vertex; the extra element
        // keeps the block non-empty for a surface without polygons.
        std::vector<int> block(size_t(3 * pc) + 1);
        int at = 0;
        // Turns the counts into slice starts, then sets ic back to 0 so that the next loop can use
        // it as the write position. With qs at -qc every vertex is a miss at first, although the
        // ring still holds vertices from the surface before.
        for (ReferenceVert &v : vert) {
            v.iv = block.data() + at;
            at += v.ic;
            v.qs = -qc;
            v.ic = 0;
        }
        for (int p = 0; p < pc; p++)
            for (uint32_t c : polys[p].vertex_indices)
                vert[c].iv[vert[c].ic++] = p;
        for (int pi = 0; pi < pc; pi++) {
            // When no ring vertex has polygons left, chosen stays pi and the next polygon in the
            // present order is taken.
            int base = counter - qc, best = -1, chosen = pi;
            for (int slot = 0; slot < qc; slot++) {
                if (ring[size_t(slot)] < 0)
                    continue;
                const ReferenceVert &r = vert[size_t(ring[size_t(slot)])];
                for (int e = 0; e < r.ic; e++) {
                    // Fresher cached corners add more, uncached ones add 0, and each corner then
                    // costs its number of remaining uses, which favours finishing off vertices
                    // that are nearly done.
                    int pj = r.iv[e], score = 0;
                    for (uint32_t c : polys[pj].vertex_indices)
                        score += vert[c].qs > base ? vert[c].qs - base : 0;
                    for (uint32_t c : polys[pj].vertex_indices)
                        score -= vert[c].ic;
                    // The strict comparison gives a tie to the candidate met first, in slot order
                    // and then list order. Changing either order can change the result.
                    if (score > best) {
                        best = score;
                        chosen = pj;
                    }
                }
            }
            // Polygon pi is about to move to index chosen, so its list entries are renamed first.
            // Each corner renames one entry, and a repeated corner finds the next one on its own
            // turn.
            if (chosen != pi) {
                for (uint32_t c : polys[pi].vertex_indices)
                    for (int e = 0; e < vert[c].ic; e++)
                        if (vert[c].iv[e] == pi) {
                            vert[c].iv[e] = chosen;
                            break;
                        }
                std::swap(polys[pi], polys[chosen]);
            }
            for (uint32_t c : polys[pi].vertex_indices) {
                ReferenceVert &w = vert[c];
                // Only a miss stamps the vertex and takes a ring slot. A hit leaves its age alone,
                // which makes the cache first in, first out.
                if (counter - w.qs >= qc) {
                    w.qs = counter;
                    counter++;
                    ring[size_t(write)] = int(c);
                    write = (write + 1) % qc;
                }
                // Removes one entry of the placed polygon, which is still listed under its old
                // index, chosen. If that entry is the last one, lowering ic is enough; otherwise
                // the last entry is moved over it.
                w.ic--;
                for (int e = 0; e < w.ic; e++)
                    if (w.iv[e] == chosen) {
                        w.iv[e] = w.iv[w.ic];
                        break;
                    }
            }
        }
    }
}

// ---- Meshes ----------------------------------------------------------------------

// An object with `vertex_count` vertices and one surface per polygon list.
t_object3d *mesh_of(int vertex_count, const std::vector<Polygons> &surfaces)
{
    // Indices are passed on without a range check, which lets a test build polygons beyond the
    // vertex list. The caller frees the object.
    t_object3d *object = object3d_create();
    for (int i = 0; i < vertex_count; i++)
        add_vertex_at(object, float(i), 0, 0);
    for (const Polygons &polygons : surfaces) {
        int32_t s = add_surface(object, 0);
        for (const auto &p : polygons)
            add_triangle(object, s, int32_t(p[0]), int32_t(p[1]), int32_t(p[2]));
    }
    return object;
}

// Triangle pairs of a grid patch in shuffled order, mixed with random and
// degenerate triangles; patches of different surfaces share vertices.
Polygons random_surface(std::mt19937 &random, int columns, int rows, int vertex_count)
{
    auto pick = [&](int n) { return uint32_t(std::uniform_int_distribution<int>(0, n - 1)(random)); };
    Polygons polygons;
    // Leaves room for the whole patch, so vertex_count must be at least (columns + 1) * (rows +
    // 1). For 8 by 6 cells in 200 vertices the patch has 63, and the origin lies in 0 to 137.
    uint32_t origin = pick(vertex_count - (columns + 1) * (rows + 1) + 1);
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < columns; c++) {
            // The corners of one grid cell, a and e being opposite. With 8 columns and origin 0,
            // row 1 and column 2 give a = 11, b = 12, d = 20, e = 21.
            uint32_t a = origin + uint32_t(r * (columns + 1) + c), b = a + 1, d = a + uint32_t(columns) + 1, e = d + 1;
            polygons.push_back({a, d, e});
            polygons.push_back({a, e, b});
        }
    for (int extra = 0; extra < columns * 2; extra++) {
        uint32_t a = pick(vertex_count), b = pick(vertex_count);
        // One quarter of the extras repeat a corner twice, one quarter three times, and half are
        // three independent picks.
        switch (pick(4)) {
        case 0:
            polygons.push_back({a, a, b});
            break;
        case 1:
            polygons.push_back({a, a, a});
            break;
        default:
            polygons.push_back({a, b, pick(vertex_count)});
        }
    }
    std::shuffle(polygons.begin(), polygons.end(), random);
    return polygons;
}

Polygons polygons_of(const t_object3d *object, int32_t surface)
{
    const std::vector<uint32_t> flat = snapshot(object).polygons[size_t(surface)];
    Polygons result;
    for (size_t i = 0; i < flat.size(); i += 3)
        result.push_back({flat[i], flat[i + 1], flat[i + 2]});
    return result;
}

} // namespace

TEST(VertexCache, SortTakesTheTriangleSharingTheFreshestCornersFirst)
{
    t_object3d *object = mesh_of(7, {{{0, 1, 2}, {3, 4, 5}, {2, 1, 6}}});
    object3d_sort(object, 8);
    // After {0, 1, 2} the stamps are 1, 2, 3 and the counter is 4, so base is -4. Polygon {2, 1,
    // 6} scores 7 + 6 + 0, less one remaining use per corner, which is 10, and moves ahead of {3,
    // 4, 5}.
    EXPECT_EQ(polygons_of(object, 0), (Polygons{{0, 1, 2}, {2, 1, 6}, {3, 4, 5}}));
    object3d_free(object);
}

TEST(VertexCache, AcmrCountsFifoMissesPerTriangleWithEverySurfaceCold)
{
    struct Case {
        std::vector<Polygons> surfaces;
        int32_t qc;
        float expected;
    };
    // At qc 3, {0, 1, 2} misses three times and {2, 1, 3} only on 3: 4 misses over 2 triangles
    // give 2. At qc 1 a vertex has already expired when the next corner is looked at, so every
    // corner misses.
    const Case cases[] = {
        {{{{0, 1, 2}}}, 3, 3.0f},
        {{{{0, 1, 2}, {2, 1, 3}}}, 3, 2.0f},
        {{{{0, 1, 2}, {2, 1, 3}}}, 1, 3.0f},
        {{{{0, 1, 2}}, {{2, 1, 3}}}, 1, 3.0f},
        {{{{0, 1, 2}}, {{2, 1, 3}}}, 3, 3.0f},
        {{{{0, 1, 2}}, {{2, 1, 3}}}, 1000, 3.0f},
        // A hit changes nothing: 0 leaves after two entries whatever its uses.
        {{{{0, 1, 2}, {0, 0, 0}, {3, 3, 0}}}, 3, 5.0f / 3.0f},
        {{{{0, 1, 2}, {0, 1, 2}}}, 0, 0.0f},
        {{{{0, 1, 2}, {0, 1, 2}}}, -4, 0.0f},
    };
    for (const Case &c : cases) {
        t_object3d *object = mesh_of(4, c.surfaces);
        EXPECT_EQ(object3d_acmr(object, c.qc), c.expected) << "qc " << c.qc;
        object3d_free(object);
    }
}

TEST(VertexCache, AcmrOfAnObjectWithoutPolygonsIsNan)
{
    t_object3d *object = mesh_of(3, {{}});
    // NaN is unequal even to itself, so an equality check could not be used here.
    EXPECT_TRUE(std::isnan(object3d_acmr(object, 8)));
    object3d_free(object);
}

TEST(VertexCache, SortDoesNothingForQcBelowOneOrPolygonsBeyondTheVertices)
{
    const std::vector<Polygons> surfaces = {{{3, 4, 5}, {0, 1, 2}, {2, 1, 6}}};
    for (int32_t qc : {0, -1, -1000}) {
        t_object3d *object = mesh_of(7, surfaces);
        object3d_sort(object, qc);
        EXPECT_EQ(polygons_of(object, 0), surfaces[0]) << "qc " << qc;
        object3d_free(object);
    }
    t_object3d *object = mesh_of(6, surfaces);
    object3d_sort(object, 8);
    EXPECT_EQ(polygons_of(object, 0), surfaces[0]) << "vertex 6 is beyond the list";
    // A polygon index outside the list is reported as -1, unlike the 0 for qc below one and the
    // NaN for no polygons.
    EXPECT_EQ(object3d_acmr(object, 8), -1.0f);
    object3d_free(object);
}

TEST(VertexCache, SortKeepsTheLines)
{
    t_object3d *object = mesh_of(7, {{{3, 4, 5}, {0, 1, 2}, {2, 1, 6}}});
    add_segment(object, 0, 6, 5);
    add_segment(object, 0, 1, 0);
    object3d_sort(object, 4);
    EXPECT_EQ(snapshot(object).lines, (std::vector<std::vector<uint32_t>>{{6, 5, 1, 0}}));
    object3d_free(object);
}

// The real sort and the plain algorithm give the same order for every
// surface, with the cache and its ring carried from surface to surface.
TEST(VertexCache, SortGivesExactlyTheOrderOfThePlainGreedyAlgorithm)
{
    // The fixed seed makes each run draw the same sequence of numbers.
    std::mt19937 random(11);
    int improved = 0;
    for (int32_t qc : {1, 2, 3, 4, 6, 8, 16, 32, 1000})
        for (int round = 0; round < 6; round++) {
            int vertex_count = 300 + round * 50;
            std::vector<Polygons> surfaces;
            for (int s = 0; s <= round % 4; s++)
                surfaces.push_back(random_surface(random, 4 + round * 2, 3 + s, vertex_count));
            // Round 5 has two surfaces, so the empty one lands between them and shows that the
            // carried state passes over it intact.
            if (round == 5)
                surfaces.insert(surfaces.begin() + 1, Polygons{});
            t_object3d *fast = mesh_of(vertex_count, surfaces);
            t_object3d *slow = copy_mesh(fast);
            float before = object3d_acmr(fast, qc);
            object3d_sort(fast, qc);
            reference_sort(slow, qc);
            ASSERT_EQ(snapshot(fast), snapshot(slow)) << "qc " << qc << ", round " << round;
            improved += object3d_acmr(fast, qc) < before;
            object3d_free(fast);
            object3d_free(slow);
        }
    // There are 54 cases, but 12 cannot improve: at qc 1 nothing hits, and at qc 1000 each vertex
    // misses once per surface in whatever order, as there are at most 550.
    EXPECT_GT(improved, 30) << "sorting should lower the miss ratio of shuffled grids";
}

// Out of memory for real: refused its scratch memory, the sort leaves the
// order as it was and the miss ratio reports -1.
TEST(VertexCache, WithoutScratchMemorySortChangesNothingAndAcmrGivesMinusOne)
{
    if (!AddressSpaceCeiling::supported())
        GTEST_SKIP() << "the address-space limit does not work under AddressSanitizer";
    std::mt19937 random(5);
    t_object3d *object = mesh_of(200, {random_surface(random, 8, 6, 200), random_surface(random, 5, 5, 200)});
    // Taken before the ceiling goes up, and compared only after its release, because snapshots
    // need memory themselves.
    MeshSnapshot before = snapshot(object);
    float ratio;
    {
        AddressSpaceCeiling ceiling(2 << 20);
        ceiling.exhaust();
        object3d_sort(object, 16);
        ratio = object3d_acmr(object, 16);
        ceiling.release();
    }
    EXPECT_EQ(snapshot(object), before);
    EXPECT_EQ(ratio, -1.0f);
    // Shows that the mesh was not already in sorted order, so the unchanged result above did come
    // from the missing memory.
    object3d_sort(object, 16);
    EXPECT_NE(snapshot(object), before) << "with memory the same call sorts";
    object3d_free(object);
}
