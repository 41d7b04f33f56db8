// The building of a run of segments on threads (SegmentBuild): records and
// vertices of each segment's corners, their chains across segments, the
// polygons and the smoothing groups' normal sums, as in file order.

#include "object3d/reader/parallel_build.hpp"

#include "mathext.h"
#include "object3d/reader/corner_recorder.hpp"
#include "object3d/reader/line_pieces.hpp"
#include "object3d/reader/line_scanner.hpp"
#include "object3d/reader/list_growth.hpp"
#include "object3d/reader/obj_lines.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <numeric>
#include <utility>

namespace glint {
namespace {

struct Counter {
    SegmentCounts counts;
    void position(const uint32_t *, const char *) { ++counts.positions; }
    void texture_coords(const uint32_t *, const char *) { ++counts.texture_coords; }
    void normal(const uint32_t *, const char *) { ++counts.normals; }
    void face(const scan::Corner *, int32_t corners)
    {
        counts.corners += static_cast<uint64_t>(corners);
        counts.polygons += fan_polygons(corners);
    }
    void group(int32_t group)
    {
        counts.sets_group = true;
        counts.last_group = group;
    }
    void polyline() { counts.apart = false; }
    void material(const Piece &piece)
    {
        counts.materials = true;
        counts.surface_choices += piece.kind == PieceKind::kUseMaterial;
    }
};

// Until its vertex is numbered, a record that makes a new vertex holds in
// its chain link (where every other record holds the record it reuses) a
// mark below -1 with what its position, normal and texture coordinates
// were when it was read: valid or not (the lists hold more of them by then).
constexpr int32_t kValidPosition = 1, kValidNormal = 2, kValidTexture = 4;
constexpr int32_t new_vertex_mark(int32_t valid) { return -2 - valid; }
constexpr int32_t valid_of_mark(int32_t mark) { return -2 - mark; }
inline bool makes_vertex(const t_object3d_iset &record) { return record._ii <= -2; }

// The positions that a segment's corners name, each with its latest record
// in the segment (open addressing, at most half full, growing as it fills:
// a file whose faces follow its positions names a few thousand in a
// segment, a shuffled one nearly one per corner). A slot holds the record
// only (its number in the segment's records, whose position it holds). The
// slot is the top bits of the position times 2^32 over the golden ratio,
// which spreads runs of nearby positions over the table: with the
// position's own low bits instead, a run of them would fill a run of slots
// that a position 2^k further on probes to its end.
class PositionTable {
public:
    // The segment's record of `position` before `record`, which replaces it;
    // -1 when `record` is the position's first. `records`: the segment's.
    int32_t exchange(int32_t position, int32_t record, const t_object3d_iset *records)
    {
        if (2 * (used_.size() + 1) > slots_.size())
            grow(records);
        int32_t &slot = slot_of(position, records);
        const int32_t before = slot;
        if (before < 0)
            used_.push_back(static_cast<uint32_t>(&slot - slots_.data()));
        slot = record;
        return before;
    }

    // Calls visit(latest record) for every position in the table and
    // empties it.
    template <class Visit> void take_all(Visit visit)
    {
        for (uint32_t at : used_) {
            visit(slots_[at]);
            slots_[at] = -1;
        }
        used_.clear();
    }

private:
    void grow(const t_object3d_iset *records)
    {
        std::vector<int32_t> old(std::max<size_t>(16384, 2 * slots_.size()), -1);
        old.swap(slots_);
        mask_ = static_cast<uint32_t>(slots_.size() - 1);
        shift_ = 32 - __builtin_ctzll(slots_.size());
        for (uint32_t &at : used_) {
            int32_t &slot = slot_of(records[old[at]].vertex_index, records);
            slot = old[at];
            at = static_cast<uint32_t>(&slot - slots_.data());
        }
    }

    // The position's slot, or the empty one where it would go.
    int32_t &slot_of(int32_t position, const t_object3d_iset *records)
    {
        for (uint32_t at = static_cast<uint32_t>(position) * 0x9E3779B9u >> shift_;; at = (at + 1) & mask_) {
            int32_t &slot = slots_[at];
            if (slot < 0 || records[slot].vertex_index == position)
                return slot;
        }
    }

    std::vector<int32_t> slots_;
    std::vector<uint32_t> used_; // the slots taken, in order
    uint32_t mask_ = 0;
    int shift_ = 32;
};

// How many items ahead of the one in hand the passes fetch what lies
// anywhere in the lists.
constexpr size_t kAhead = 16;

// A face of the segment: its corner count, and whether it lies under a
// smoothing group other than 0 (the top bit).
class Face {
public:
    Face(int32_t corners, bool smooth) : value_(static_cast<uint32_t>(corners) | uint32_t(smooth) << 31) {}
    int32_t corners() const { return static_cast<int32_t>(value_ & 0x7FFFFFFFu); }
    bool smooth() const { return value_ >> 31; }

private:
    uint32_t value_;
};

// A run of a segment's polygons that go to one surface: how many, and
// where the first goes in the surface's list.
struct PolygonRun {
    int32_t surface;
    uint64_t count, first;
};

// The surfaces and places of a segment's polygons, one after the other.
class PolygonPlaces {
public:
    explicit PolygonPlaces(const std::vector<PolygonRun> &runs) : next_run_(runs.data()) {}

    // The next polygon's surface, and its place in the surface's list.
    std::pair<int32_t, uint64_t> next()
    {
        while (left_ == 0) {
            run_ = next_run_++;
            left_ = run_->count;
        }
        return {run_->surface, run_->first + run_->count - left_--};
    }

private:
    const PolygonRun *next_run_, *run_ = nullptr;
    uint64_t left_ = 0;
};

inline void set_polygon(t_object3d_polygon &polygon, const t_object3d_iset *face, int32_t i)
{
    polygon.vertex_indices[0] = static_cast<uint32_t>(face[0].vi);
    polygon.vertex_indices[1] = static_cast<uint32_t>(face[i].vi);
    polygon.vertex_indices[2] = static_cast<uint32_t>(face[i + 1].vi);
}

struct NormalAddition {
    uint32_t vertex;
    float normal[3];
};

} // namespace

SegmentCounts count_segment(const LineRecords &records, scan::Corner *corners)
{
    Counter counter;
    visit_lines(records, corners, counter);
    return counter.counts;
}

struct SegmentBuild::Segment {
    const LineRecords *records;
    SegmentCounts counts;
    // Where its items go in the lists, and the smoothing group at its start.
    uint64_t first_position, first_texture, first_normal, first_record, first_vertex;
    int32_t group;
    uint64_t own_new_vertices; // of corners whose position's earlier record is in the segment, or none
    // Per range of positions: the segment's first and latest record of
    // each position (numbers within the segment), and how many of the
    // first ones make new vertices.
    std::vector<std::vector<int32_t>> first_records, latest_records;
    std::vector<uint64_t> first_new_vertices;
    // The vertices that its records make, once the earlier segments are met.
    uint64_t new_vertices() const
    {
        return std::accumulate(first_new_vertices.begin(), first_new_vertices.end(), own_new_vertices);
    }
    std::vector<PolygonRun> polygon_runs;
    std::vector<Face> faces;
    std::vector<int32_t> vertex_makers;                 // the records that may make a vertex, in order
    std::vector<NormalAddition> earlier_vertex_normals; // to vertices of earlier segments, in order
};

struct SegmentBuild::Member {
    PositionTable positions;
    std::unique_ptr<scan::Corner[]> corners{new scan::Corner[LinePieces::kPieceLimit]};
};

// The lists of the object where the run's items go (room made for all of
// them), and how the positions are shared out among the members.
struct SegmentBuild::Run {
    t_object3d_vec3 *positions;
    t_object3d_vec2 *texture_coords;
    t_object3d_vec3 *normals;
    t_object3d_iset *records;
    t_object3d_vertex *vertices;
    t_object3d_surface *surfaces;
    uint64_t first_record; // of the run: records before it are complete
    unsigned ranges;
    size_t segments;

    // The positions (and vertices) are shared out in blocks of 256 taken
    // at random, so that each member gets about as many of those that a
    // segment names, however they lie, and a block's items stay together.
    unsigned range_of(uint64_t index) const
    {
        const uint32_t block = static_cast<uint32_t>(index >> 8) * 0x9E3779B1u;
        return static_cast<unsigned>(uint64_t(block) * ranges >> 32);
    }
};

SegmentBuild::SegmentBuild(ThreadTeam &team) : team_(team), run_(std::make_unique<Run>())
{
    for (unsigned i = 0; i < team.size(); ++i) {
        segments_.push_back(std::make_unique<Segment>());
        segments_.back()->first_records.resize(team.size());
        segments_.back()->latest_records.resize(team.size());
        segments_.back()->first_new_vertices.resize(team.size());
        members_.push_back(std::make_unique<Member>());
    }
}

SegmentBuild::~SegmentBuild() = default;

namespace {

// Room for `more` items after the list's items, false when it cannot be made.
bool room_for(t_mem_buffer &list, uint64_t more)
{
    reserve_list(list, list.items_count + more);
    return list.available_items_count >= list.items_count + more;
}

} // namespace

bool SegmentBuild::make_room(t_object3d *object, const SegmentCounts *counts, size_t count)
{
    SegmentCounts added;
    for (size_t i = 0; i < count; ++i) {
        added.positions += counts[i].positions;
        added.texture_coords += counts[i].texture_coords;
        added.normals += counts[i].normals;
        added.corners += counts[i].corners;
    }
    // A new vertex per corner at most.
    return room_for(object->cached_vertex_indices, added.positions) &&
           room_for(object->cached_texture_indices, added.texture_coords) &&
           room_for(object->cached_normal_indices, added.normals) && room_for(object->cached_iv, added.corners) &&
           room_for(object->vertices, added.corners);
}

bool SegmentBuild::begin(t_object3d *object, int32_t &group, const LineRecords *const *records,
                         const SegmentCounts *counts, size_t count)
{
    *run_ = Run{items<t_object3d_vec3>(object->cached_vertex_indices),
                items<t_object3d_vec2>(object->cached_texture_indices),
                items<t_object3d_vec3>(object->cached_normal_indices),
                items<t_object3d_iset>(object->cached_iv),
                items<t_object3d_vertex>(object->vertices),
                items<t_object3d_surface>(object->surfaces),
                object->cached_iv.items_count,
                team_.size(),
                count};
    uint64_t position = object->cached_vertex_indices.items_count, texture = object->cached_texture_indices.items_count,
             normal = object->cached_normal_indices.items_count, record = object->cached_iv.items_count;
    int32_t group_after = group;
    for (size_t i = 0; i < count; ++i) {
        Segment &segment = *segments_[i];
        segment.records = records[i];
        segment.counts = counts[i];
        segment.first_position = position;
        segment.first_texture = texture;
        segment.first_normal = normal;
        segment.first_record = record;
        segment.group = group_after;
        position += counts[i].positions;
        texture += counts[i].texture_coords;
        normal += counts[i].normals;
        record += counts[i].corners;
        if (counts[i].sets_group)
            group_after = counts[i].last_group;
    }
    // The step writes only past the lists' items, so where its notes cannot
    // grow nothing that the object holds has changed; the later steps
    // allocate nothing.
    try {
        uint64_t choices = 0;
        for (size_t i = 0; i < count; ++i) {
            segments_[i]->polygon_runs.reserve(counts[i].surface_choices + 1);
            choices += counts[i].surface_choices;
        }
        added_polygons_.reserve(object->surfaces.items_count + choices);
    } catch (const std::bad_alloc &) {
        return false;
    }
    std::atomic<bool> out_of_memory{false};
    team_.run([&](unsigned member) {
        if (member >= count)
            return;
        try {
            find_own_records(*run_, member, *members_[member]);
        } catch (const std::bad_alloc &) {
            members_[member]->positions.take_all([](int32_t) {});
            out_of_memory.store(true, std::memory_order_relaxed);
        }
    });
    if (out_of_memory.load(std::memory_order_relaxed))
        return false;
    group = group_after;
    return true;
}

void SegmentBuild::finish(t_object3d *object, int32_t surface, const std::vector<SurfaceChoice> *choices)
{
    Run &run = *run_;
    const size_t count = run.segments;
    t_object3d_surface *const surfaces = items<t_object3d_surface>(object->surfaces);
    std::vector<uint64_t> &added_polygons = added_polygons_;
    added_polygons.assign(object->surfaces.items_count, 0);
    const auto add_run = [&](Segment &segment, int32_t to, uint64_t polygons) {
        segment.polygon_runs.push_back({to, polygons, surfaces[to].polygons.items_count + added_polygons[to]});
        added_polygons[to] += polygons;
    };
    for (size_t i = 0; i < count; ++i) {
        Segment &segment = *segments_[i];
        segment.polygon_runs.clear();
        uint64_t polygon = 0;
        for (const SurfaceChoice &choice : choices[i]) {
            add_run(segment, surface, choice.polygon - polygon);
            polygon = choice.polygon;
            surface = choice.surface;
        }
        add_run(segment, surface, segment.counts.polygons - polygon);
    }
    bool polygons_in_place = true;
    for (uint64_t s = 0; s < object->surfaces.items_count; ++s)
        polygons_in_place = polygons_in_place && room_for(surfaces[s].polygons, added_polygons[s]);
    run.surfaces = surfaces; // the "usemtl" lines may have moved the list

    team_.run([&](unsigned member) { meet_earlier_segments(run, count, member); });
    uint64_t vertex = object->vertices.items_count;
    for (size_t i = 0; i < count; ++i) {
        Segment &segment = *segments_[i];
        segment.first_vertex = vertex;
        vertex += segment.new_vertices();
    }
    team_.run([&](unsigned member) {
        if (member < count)
            number_new_vertices(run, member);
    });
    team_.run([&](unsigned member) {
        if (member < count)
            give_vertices(run, member, polygons_in_place);
    });
    bool later_normals = false;
    for (size_t i = 0; i < count; ++i)
        later_normals = later_normals || !segments_[i]->earlier_vertex_normals.empty();
    if (later_normals)
        team_.run([&](unsigned member) { add_later_normals(run, count, member); });

    const Segment &last = *segments_[count - 1];
    object->cached_vertex_indices.items_count = last.first_position + last.counts.positions;
    object->cached_texture_indices.items_count = last.first_texture + last.counts.texture_coords;
    object->cached_normal_indices.items_count = last.first_normal + last.counts.normals;
    object->cached_iv.items_count = last.first_record + last.counts.corners;
    object->vertices.items_count = vertex;
    if (!polygons_in_place)
        return add_polygons_in_order(object, run, count);
    for (uint64_t s = 0; s < object->surfaces.items_count; ++s)
        surfaces[s].polygons.items_count += added_polygons[s];
}

// A segment's lines against the run's lists: the cache entries into their
// places, each corner's record against the segment's earlier records (the
// handler of visit_lines). A record's vertex field holds, until the
// vertices are numbered, the record (numbered in the whole list) whose
// vertex it takes: its own when it makes one.
class SegmentBuild::OwnRecords {
public:
    OwnRecords(const Run &run, Segment &segment, PositionTable &table)
        : run_(run), segment_(segment), table_(table), positions_(segment.first_position),
          texture_coords_(segment.first_texture), normals_(segment.first_normal), group_(segment.group)
    {
    }

    void position(const uint32_t *values, const char *text) { put(run_.positions[positions_++], values, text); }
    void texture_coords(const uint32_t *values, const char *text)
    {
        put(run_.texture_coords[texture_coords_++], values, text);
    }
    void normal(const uint32_t *values, const char *text) { put(run_.normals[normals_++], values, text); }
    void group(int32_t value) { group_ = value; }
    void polyline() {}              // not in a segment built apart
    void material(const Piece &) {} // read in file order before
    void face(const scan::Corner *corners, int32_t count)
    {
        if (count == 0)
            return;
        const t_object3d_iset &first = run_.records[segment_.first_record + next_];
        for (int32_t i = 0; i < count; ++i)
            record(corners[i]);
        segment_.faces.push_back({count, group_ != 0});
        if (group_ != 0 && count >= 3 && first.normal_index < 0)
            smoothed_corners_ += static_cast<uint64_t>(count);
    }

    uint64_t new_vertices() const { return new_vertices_; }
    // The corners that add their face's normal to their vertex's.
    uint64_t smoothed_corners() const { return smoothed_corners_; }

private:
    template <class Entry> static void put(Entry &entry, const uint32_t *values, const char *text)
    {
        if (values)
            set_entry(entry, values);
        else
            set_entry_from_text(entry, text);
    }

    void record(const scan::Corner &raw)
    {
        const int32_t position = cache_index(raw.v, positions_);
        const int32_t texture = cache_index(raw.t, texture_coords_);
        const int32_t normal = cache_index(raw.n, normals_);
        const int32_t own = static_cast<int32_t>(next_++);
        const int32_t index = static_cast<int32_t>(segment_.first_record) + own;
        t_object3d_iset &record = run_.records[index];
        record.vertex_index = position;
        record.texture_index = texture;
        record.normal_index = normal;
        record.gi = group_;
        const bool valid_position = in_range(position, positions_);
        record._ii =
            new_vertex_mark((valid_position ? kValidPosition : 0) | (in_range(normal, normals_) ? kValidNormal : 0) |
                            (in_range(texture, texture_coords_) ? kValidTexture : 0));
        record.vi = index;
        if (!valid_position) {
            ++new_vertices_;
            segment_.vertex_makers.push_back(own);
            return;
        }
        const int32_t before = table_.exchange(position, own, run_.records + segment_.first_record);
        if (before < 0) { // the earlier segments decide
            segment_.first_records[run_.range_of(static_cast<uint64_t>(position))].push_back(own);
            segment_.vertex_makers.push_back(own);
            return;
        }
        const t_object3d_iset &earlier = run_.records[static_cast<int32_t>(segment_.first_record) + before];
        if (same_corner(earlier, position, texture, normal, group_, false)) {
            record._ii = static_cast<int32_t>(segment_.first_record) + before;
            record.vi = earlier.vi;
        } else {
            ++new_vertices_;
            segment_.vertex_makers.push_back(own);
        }
    }

    const Run &run_;
    Segment &segment_;
    PositionTable &table_;
    uint64_t positions_, texture_coords_, normals_; // counts so far, in the whole lists
    int32_t group_;
    uint64_t next_ = 0, new_vertices_ = 0, smoothed_corners_ = 0;
};

void SegmentBuild::find_own_records(const Run &run, size_t index, Member &member)
{
    Segment &segment = *segments_[index];
    for (std::vector<int32_t> &records : segment.first_records)
        records.clear();
    for (std::vector<int32_t> &records : segment.latest_records)
        records.clear();
    segment.faces.clear();
    segment.vertex_makers.clear();
    segment.earlier_vertex_normals.clear();
    OwnRecords own(run, segment, member.positions);
    visit_lines(*segment.records, member.corners.get(), own);
    segment.own_new_vertices = own.new_vertices();
    // Room for every addition to another segment's vertex, so that the
    // later steps allocate nothing.
    segment.earlier_vertex_normals.reserve(own.smoothed_corners());
    const t_object3d_iset *const records = run.records + segment.first_record;
    member.positions.take_all([&](int32_t record) {
        segment.latest_records[run.range_of(static_cast<uint64_t>(records[record].vertex_index))].push_back(record);
    });
}

// For the positions of range `range`, segment after segment: each first
// record of a position against the latest record of the position so far
// (along its chain, as in file order, for a chain that a polyline before
// the run began), then the position's chain head moved to the segment's
// latest record.
void SegmentBuild::meet_earlier_segments(const Run &run, size_t count, unsigned range)
{
    t_object3d_iset *const records = run.records;
    for (size_t i = 0; i < count; ++i) {
        Segment &segment = *segments_[i];
        const std::vector<int32_t> &firsts = segment.first_records[range];
        t_object3d_iset *const own_records = records + segment.first_record;
        // Each record's position lies anywhere in the lists, and so does the
        // position's latest record: both are fetched ahead.
        const auto fetch_ahead = [&](const std::vector<int32_t> &list, size_t at) {
            if (at + 2 * kAhead < list.size())
                __builtin_prefetch(own_records + list[at + 2 * kAhead]);
            if (at + kAhead < list.size())
                __builtin_prefetch(run.positions + own_records[list[at + kAhead]].vertex_index);
        };
        uint64_t new_vertices = 0;
        for (size_t at = 0; at < firsts.size(); ++at) {
            fetch_ahead(firsts, at);
            if (at + kAhead / 2 < firsts.size()) {
                const int32_t head = run.positions[own_records[firsts[at + kAhead / 2]].vertex_index]._ii;
                if (head >= 0)
                    __builtin_prefetch(records + head);
            }
            t_object3d_iset &record = own_records[firsts[at]];
            const int32_t position = record.vertex_index;
            for (int32_t j = run.positions[position]._ii; j >= 0; j = records[j]._ii) {
                if (same_corner(records[j], position, record.texture_index, record.normal_index, record.gi, false)) {
                    record._ii = j;
                    // A record of the run found here is the latest of its
                    // segment, which already names the vertex's first record.
                    record.vi = static_cast<uint64_t>(j) < run.first_record ? j : records[j].vi;
                    break;
                }
            }
            new_vertices += makes_vertex(record);
        }
        segment.first_new_vertices[range] = new_vertices;
        const int32_t segment_start = static_cast<int32_t>(segment.first_record);
        const std::vector<int32_t> &latest = segment.latest_records[range];
        for (size_t at = 0; at < latest.size(); ++at) {
            fetch_ahead(latest, at);
            const int32_t index = segment_start + latest[at];
            t_object3d_iset &record = records[index];
            run.positions[record.vertex_index]._ii = index;
            if (record.vi >= segment_start)
                record.vi = records[record.vi].vi;
        }
    }
}

// Numbers the vertices that the segment's records make, in record order
// after those of the segments before, and gives each its position, normal
// and texture coordinates as they were read when its corner was.
void SegmentBuild::number_new_vertices(const Run &run, size_t index)
{
    const Segment &segment = *segments_[index];
    uint64_t vertex = segment.first_vertex;
    t_object3d_iset *const records = run.records + segment.first_record;
    for (int32_t maker : segment.vertex_makers) {
        t_object3d_iset &record = records[maker];
        if (!makes_vertex(record))
            continue;
        const int32_t valid = valid_of_mark(record._ii);
        set_new_vertex(run.vertices[vertex], valid & kValidPosition ? run.positions[record.vertex_index].v : nullptr,
                       valid & kValidNormal ? run.normals[record.normal_index].v : nullptr,
                       valid & kValidTexture ? run.texture_coords[record.texture_index].v : nullptr);
        record.vi = static_cast<int32_t>(vertex++);
        record._ii = -1;
    }
}

// Gives every record its vertex, writes the segment's polygons and adds the
// face normals of its smoothing groups: to its own vertices at once, to
// earlier segments' vertices afterwards (add_later_normals). A record that
// made its vertex has it (and no chain link) by now; every other one names
// the record whose vertex it takes.
void SegmentBuild::give_vertices(const Run &run, size_t index, bool polygons)
{
    Segment &segment = *segments_[index];
    t_object3d_iset *const records = run.records;
    t_object3d_iset *face = records + segment.first_record;
    PolygonPlaces places(segment.polygon_runs);
    const uint64_t own_first = segment.first_vertex;
    const uint64_t own_count = segment.new_vertices();
    for (const Face &shape : segment.faces) {
        const int32_t corners = shape.corners();
        for (int32_t i = 0; i < corners; ++i)
            if (face[i]._ii >= 0)
                face[i].vi = records[face[i].vi].vi;
        for (int32_t i = 1; polygons && i + 1 < corners; ++i) {
            const auto [surface, place] = places.next();
            set_polygon(items<t_object3d_polygon>(run.surfaces[surface].polygons)[place], face, i);
        }
        if (shape.smooth() && corners >= 3 && face[0].normal_index < 0) {
            // A vertex holds its position as read when its first corner was
            // (the origin for a position not read by then), which is the
            // position of every corner that takes it.
            float face_normal[3];
            get_normal_fv(run.vertices[face[0].vi].coords, run.vertices[face[1].vi].coords,
                          run.vertices[face[2].vi].coords, face_normal);
            for (int32_t i = 0; i < corners; ++i) {
                const uint64_t vertex = static_cast<uint64_t>(face[i].vi);
                if (vertex - own_first < own_count) {
                    for (int axis = 0; axis < 3; ++axis)
                        run.vertices[vertex].normal_vector[axis] += face_normal[axis];
                } else {
                    segment.earlier_vertex_normals.push_back(
                        {static_cast<uint32_t>(vertex), {face_normal[0], face_normal[1], face_normal[2]}});
                }
            }
        }
        face += corners;
    }
}

// The segments' polygons appended one after the other, as in file order,
// where their lists could not grow for them all: each that cannot be added
// is left out.
void SegmentBuild::add_polygons_in_order(t_object3d *object, const Run &run, size_t count)
{
    for (size_t index = 0; index < count; ++index) {
        const Segment &segment = *segments_[index];
        const t_object3d_iset *face = run.records + segment.first_record;
        PolygonPlaces places(segment.polygon_runs);
        for (const Face &shape : segment.faces) {
            for (int32_t i = 1; i + 1 < shape.corners(); ++i) {
                t_object3d_surface &surface = items<t_object3d_surface>(object->surfaces)[places.next().first];
                if (t_object3d_polygon *polygon = append_item<t_object3d_polygon>(surface.polygons))
                    set_polygon(*polygon, face, i);
            }
            face += shape.corners();
        }
    }
}

// The normal sums for the vertices of range `range` (of the run's vertex
// count) that segments add to vertices of earlier segments, in segment
// order.
void SegmentBuild::add_later_normals(const Run &run, size_t count, unsigned range)
{
    for (size_t i = 0; i < count; ++i)
        for (const NormalAddition &addition : segments_[i]->earlier_vertex_normals)
            if (run.range_of(addition.vertex) == range)
                for (int axis = 0; axis < 3; ++axis)
                    run.vertices[addition.vertex].normal_vector[axis] += addition.normal[axis];
}

} // namespace glint
