// The building of a run of segments on threads, into the object that
// building their records in file order makes, field for field.
#pragma once

#include "object3d.h"
#include "object3d/reader/line_records.hpp"
#include "object3d/reader/obj_scan.hpp"
#include "object3d/reader/thread_team.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace glint {

// What a segment's records add to the object, counted on the thread that
// scanned them.
struct SegmentCounts {
    uint64_t positions = 0, texture_coords = 0, normals = 0, corners = 0, polygons = 0;
    // No polyline: what the segment builds depends on the segments before
    // it only through their lists, their last smoothing group and the
    // surfaces that their material lines choose.
    bool apart = true;
    bool materials = false;       // "mtllib" or "usemtl" lines
    uint64_t surface_choices = 0; // "usemtl" lines
    bool sets_group = false;
    int32_t last_group = 0; // of its last "s" line
};

// `corners`: room for the corners of a piece.
SegmentCounts count_segment(const LineRecords &records, scan::Corner *corners);

// A surface that a segment's "usemtl" line chose: the segment's polygons
// from its `polygon`-th on go to `surface`.
struct SurfaceChoice {
    uint64_t polygon;
    int32_t surface;
};

// Builds runs of consecutive segments whose counts say `apart`, one segment
// per member of the team, as the reader in file order would build them.
//
// A corner reuses a vertex exactly when the latest earlier record of its
// position has its key (texture coordinates, normal, smoothing group);
// polylines are what break this, which is why they take the path in file
// order. So each segment first gives its corners records against its own
// earlier records; the first corner of each position then, on the thread
// that owns the position's range, meets the latest record of that position
// in the segments before it, segment after segment; the new vertices are
// numbered from the counts of the segments before; and the smoothing
// groups' normal sums for vertices of earlier segments are added, per range
// of vertices, in segment order, so every float is the sum in file order.
class SegmentBuild {
public:
    explicit SegmentBuild(ThreadTeam &team);
    SegmentBuild(const SegmentBuild &) = delete;
    SegmentBuild &operator=(const SegmentBuild &) = delete;
    ~SegmentBuild();

    // Room in the object's lists for all that the `count` segments add but
    // their polygons; false, with the lists as they were, when it cannot be
    // made.
    static bool make_room(t_object3d *object, const SegmentCounts *counts, size_t count);

    // The first step of building the `count` segments (at most the team's
    // size) onto `object`, after make_room: each segment's corners against
    // its own records. `group` is the smoothing group before them and
    // becomes the one after. False, with nothing that the object holds
    // changed, when memory for the step's notes runs out: then the segments
    // are to be read in file order.
    bool begin(t_object3d *object, int32_t &group, const LineRecords *const *records, const SegmentCounts *counts,
               size_t count);

    // The rest, after begin: the polygons into surface `surface`, or from a
    // choice in `choices` (one list per segment) on into the surface it
    // chose. Where a surface's polygon list cannot grow for them, the
    // polygons are added one after the other, as in file order.
    void finish(t_object3d *object, int32_t surface, const std::vector<SurfaceChoice> *choices);

private:
    struct Segment;
    struct Member;
    struct Run;
    class OwnRecords;

    void find_own_records(const Run &run, size_t segment, Member &member);
    void meet_earlier_segments(const Run &run, size_t count, unsigned range);
    void number_new_vertices(const Run &run, size_t segment);
    void give_vertices(const Run &run, size_t segment, bool polygons);
    void add_polygons_in_order(t_object3d *object, const Run &run, size_t count);
    void add_later_normals(const Run &run, size_t count, unsigned range);

    ThreadTeam &team_;
    std::unique_ptr<Run> run_;             // between begin and finish
    std::vector<uint64_t> added_polygons_; // per surface, in finish
    std::vector<std::unique_ptr<Segment>> segments_;
    std::vector<std::unique_ptr<Member>> members_;
};

} // namespace glint
