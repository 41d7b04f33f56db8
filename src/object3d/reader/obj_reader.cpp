// The OBJ reader: positions, texture coordinates and normals into the caches,
// one corner record per face or line corner, one object vertex per distinct
// corner (reused along the position's chain of records), faces as triangle
// fans, polylines as segments, materials through the MTL reader.
//
// The file is read in large blocks (LinePieces) and turned into line records
// (LineScanner, line_scanner.hpp): the common lines of models are read in place in the block
// into their values; every other line is cut into the pieces fgets would
// return. The scanners of obj_scan.hpp consume exactly what the C library's
// "%d", "%f" and "%s" conversions would. The object is built from the records
// in file order (ObjReader), each corner through the CornerRecorder
// (corner_recorder.hpp), the lists growing as list_growth.hpp has them.
// Large files are scanned in segments (file_segments.hpp): on threads of
// their own (SegmentPipeline) while the caller's thread builds, or, with
// more processors, in rounds of one segment per thread of a team
// (thread_team.hpp), each thread scanning its segment, then the runs of
// segments that can be built apart built on the threads (SegmentBuild,
// parallel_build.hpp; their material lines read first, in file order) and
// the others in file order on the caller's thread. No allocation per line.

#include "file_utils.h"
#include "internal/scoped_file.hpp"
#include "mathext.h"
#include "object3d.h"
#include "object3d/object3d.hpp"
#include "object3d/reader/corner_recorder.hpp"
#include "object3d/reader/file_segments.hpp"
#include "object3d/reader/line_pieces.hpp"
#include "object3d/reader/line_records.hpp"
#include "object3d/reader/line_scanner.hpp"
#include "object3d/reader/list_growth.hpp"
#include "object3d/reader/obj_lines.hpp"
#include "object3d/reader/obj_scan.hpp"
#include "object3d/reader/parallel_build.hpp"
#include "object3d/reader/thread_team.hpp"
#include "util/log.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace glint {
namespace {

// The face records of a run of line records one after the other, from the
// record at `begin` on.
class FaceCursor {
public:
    FaceCursor(const uint32_t *begin, const uint32_t *end) : w_(begin), end_(end) {}

    // Calls `visit` for each corner of the next face record; false after the
    // last.
    template <class Visit> bool visit_next(Visit visit)
    {
        while (w_ < end_) {
            const uint32_t header = *w_++;
            const scan::Corner *corners = reinterpret_cast<const scan::Corner *>(w_);
            w_ += record_value_words(header);
            if (LineRecords::kind_of(header) == kFaceLine) {
                for (uint32_t i = 0; i < LineRecords::count_of(header); ++i)
                    visit(corners[i]);
                return true;
            }
        }
        return false;
    }

private:
    const uint32_t *w_, *end_;
};

// The fetching ahead of the corners' chains (prefetch_position,
// prefetch_chain_head) over the face records of a run, in one pass: the
// positions of the corners kFacesAhead faces ahead of the face being built,
// the chain heads kCornersBetween corners after them. Only for runs whose
// faces jump about: where they follow their positions, what a corner needs
// is in the cache already, and the fetching would only cost time. Made at
// the run's first face record (`first_face`, its header), so that a run
// without faces is never walked for them.
class ChainPrefetch {
public:
    ChainPrefetch(const t_object3d &object, const uint32_t *first_face, const uint32_t *end)
        : object_(object), faces_(first_face, end), enabled_(faces_jump_about(first_face, end))
    {
        for (int i = 0; i < kFacesAhead; ++i)
            advance();
    }

    // At each face record built.
    void advance()
    {
        if (!enabled_)
            return;
        faces_.visit_next([this](const scan::Corner &corner) {
            prefetch_position(object_, corner);
            queued_[queue_end_++ % kQueue] = corner;
        });
        for (; queue_end_ - queue_begin_ > kCornersBetween; ++queue_begin_)
            prefetch_chain_head(object_, queued_[queue_begin_ % kQueue]);
    }

private:
    // Whether the first corners of the run's first faces lie, on average,
    // more than kNearPositions positions (64 KiB of them) apart: further
    // than a corner's chain stays in the cache from the last face's.
    static bool faces_jump_about(const uint32_t *first_face, const uint32_t *end)
    {
        constexpr int kSampledFaces = 32;
        constexpr int64_t kNearPositions = 4096;
        FaceCursor faces(first_face, end);
        int64_t last = -1, distances = 0;
        int sampled = 0;
        for (int i = 0; i < kSampledFaces; ++i) {
            int64_t first = 0;
            bool seen = false;
            if (!faces.visit_next([&](const scan::Corner &corner) {
                    first = seen ? first : corner.v;
                    seen = true;
                }))
                break;
            if (last > 0 && first > 0) {
                distances += first > last ? first - last : last - first;
                ++sampled;
            }
            last = first;
        }
        return sampled > 0 && distances > kNearPositions * sampled;
    }

    static constexpr int kFacesAhead = 20;
    static constexpr uint32_t kCornersBetween = 30;
    // Room for the corners between the two fetches and a whole face's.
    static constexpr uint32_t kQueue = 64;
    static_assert(kQueue >= kCornersBetween + kPlainFaceCorners);

    const t_object3d &object_;
    FaceCursor faces_;
    const bool enabled_;
    scan::Corner queued_[kQueue];
    uint32_t queue_begin_ = 0, queue_end_ = 0;
};

// Builds the object from the line records, in file order.
class ObjReader {
public:
    ObjReader(t_object3d *object, std::string directory)
        : object_(object), directory_(std::move(directory)),
          corners_(new (std::nothrow) scan::Corner[LinePieces::kPieceLimit])
    {
    }

    // False when the corner array could not be allocated: then the file is
    // not read, as when its block cannot be.
    bool ok() const { return corners_ != nullptr; }

    // The surface that faces go to and the smoothing group they take, for
    // the segments built apart.
    int32_t surface() const { return surface_; }
    int32_t group() const { return group_; }
    void set_group(int32_t group) { group_ = group; }

    // The "mtllib" and "usemtl" lines of a segment to be built apart, read
    // in file order: the surfaces that its "usemtl" lines choose, each with
    // the count of the segment's polygons before it, into `choices`.
    void read_materials(const LineRecords &records, std::vector<SurfaceChoice> &choices)
    {
        struct Materials {
            ObjReader &reader;
            std::vector<SurfaceChoice> &choices;
            uint64_t polygons = 0;
            void position(const uint32_t *, const char *) {}
            void texture_coords(const uint32_t *, const char *) {}
            void normal(const uint32_t *, const char *) {}
            void group(int32_t) {}
            void polyline() {} // not in a segment built apart
            void face(const scan::Corner *, int32_t corners) { polygons += fan_polygons(corners); }
            void material(const Piece &piece)
            {
                reader.read_piece_of(piece);
                if (piece.kind == PieceKind::kUseMaterial)
                    choices.push_back({polygons, reader.surface_});
            }
        } materials{*this, choices};
        visit_lines(records, corners_.get(), materials);
    }

    void use(const LineRecords &records)
    {
        std::optional<ChainPrefetch> ahead;
        for (const uint32_t *w = records.begin(); w < records.end();) {
            const uint32_t header = *w++;
            const uint32_t count = LineRecords::count_of(header);
            switch (LineRecords::kind_of(header)) {
            case kPositionLine:
                add_cache_entry<t_object3d_vec3>(object_->cached_vertex_indices, w);
                break;
            case kTextureCoordsLine:
                add_cache_entry<t_object3d_vec2>(object_->cached_texture_indices, w);
                break;
            case kNormalLine:
                add_cache_entry<t_object3d_vec3>(object_->cached_normal_indices, w);
                break;
            case kFaceLine:
                if (!ahead)
                    ahead.emplace(*object_, w - 1, records.end());
                ahead->advance();
                add_face(reinterpret_cast<const scan::Corner *>(w), static_cast<int32_t>(count));
                w += 3 * count;
                break;
            case kPiece:
                read_piece(reinterpret_cast<const char *>(w));
                w += LineRecords::text_words(count);
                break;
            }
        }
    }

private:
    // One entry of a cache from the values of its line's record, which `w`
    // passes.
    template <class Entry> [[gnu::always_inline]] void add_cache_entry(t_mem_buffer &cache, const uint32_t *&w)
    {
        if (Entry *entry = append_item<Entry>(cache))
            set_entry(*entry, w);
        w += sizeof(Entry::v) / sizeof(float);
    }

    void read_piece(const char *piece) { read_piece_of(classify_piece(piece)); }

    void read_piece_of(const Piece &line)
    {
        switch (line.kind) {
        case PieceKind::kFace:
            return read_f(line.argument);
        case PieceKind::kPosition:
            return read_cache_entry<t_object3d_vec3>(object_->cached_vertex_indices, line.argument);
        case PieceKind::kTextureCoords:
            return read_cache_entry<t_object3d_vec2>(object_->cached_texture_indices, line.argument);
        case PieceKind::kNormal:
            return read_cache_entry<t_object3d_vec3>(object_->cached_normal_indices, line.argument);
        case PieceKind::kPolyline:
            return read_l(line.argument);
        case PieceKind::kSmoothingGroup:
            group_ = scan::scan_atoi(line.argument);
            return;
        case PieceKind::kMaterialLibrary:
            return read_mtllib(line.argument);
        case PieceKind::kUseMaterial:
            surface_ = object3d_read_usemtl(directory_.c_str(), material_file_.c_str(), line.argument, object_);
            return;
        case PieceKind::kNone:
            return;
        }
    }

    template <class Entry> void read_cache_entry(t_mem_buffer &cache, const char *argument)
    {
        if (Entry *entry = append_item<Entry>(cache))
            set_entry_from_text(*entry, argument);
    }

    void read_mtllib(const char *argument)
    {
        const char *name;
        if (const char *end = scan::scan_token(argument, &name))
            material_file_.assign(name, end);
    }

    // Records the corners and returns them (contiguous in the corner
    // records); sets `recorded` to how many could be. The record list grows
    // one step at a time, as appending one record would grow it; a corner
    // that gets no record (or no vertex) when memory runs out is dropped.
    const t_object3d_iset *record_corners(const scan::Corner *corners, int32_t count, int32_t group, bool line,
                                          int32_t *recorded)
    {
        t_mem_buffer &records = object_->cached_iv;
        const uint64_t first = records.items_count;
        for (int32_t i = 0; i < count;) {
            if (records.items_count == records.available_items_count) {
                if (add_uninitialised_item_to_buffer(&records) < 0) {
                    ++i;
                    continue;
                }
                --records.items_count; // the room is the recorder's to fill
                advise_huge_pages(records);
            }
            CornerRecorder recorder(object_);
            for (const int32_t run_end = i + recorder.room(count - i); i < run_end; ++i)
                recorder.record(corners[i], group, line);
        }
        *recorded = static_cast<int32_t>(records.items_count - first);
        return items<t_object3d_iset>(records) + first;
    }

    void read_f(const char *argument)
    {
        add_face(corners_.get(), scan_corners(argument, scan::scan_face_corner, corners_.get()));
    }

    // One face of `count` corners: their records, the smoothing-group normal
    // sums, the fan.
    void add_face(const scan::Corner *corners, int32_t count)
    {
        const t_object3d_iset *records = record_corners(corners, count, group_, false, &count);
        if (group_ != 0 && count >= 3)
            add_face_normal(records, count);
        t_mem_buffer &polygons = current_surface().polygons;
        for (int32_t i = 1; i + 1 < count; ++i)
            if (t_object3d_polygon *polygon = append_item<t_object3d_polygon>(polygons)) {
                polygon->vertex_indices[0] = static_cast<uint32_t>(records[0].vi);
                polygon->vertex_indices[1] = static_cast<uint32_t>(records[i].vi);
                polygon->vertex_indices[2] = static_cast<uint32_t>(records[i + 1].vi);
            }
    }

    // One polyline: its corners, then a segment between each pair of
    // neighbours.
    void read_l(const char *argument)
    {
        int32_t count;
        const t_object3d_iset *corners =
            record_corners(corners_.get(), scan_corners(argument, scan::scan_line_corner, corners_.get()),
                           kLineCornerMark, true, &count);
        for (int32_t i = 0; i + 1 < count; ++i)
            add_line(corners[i].vi, corners[i + 1].vi);
    }

    const float *cached_position(int32_t index) const
    {
        static const float origin[3] = {0.0f, 0.0f, 0.0f};
        if (!in_range(index, object_->cached_vertex_indices.items_count))
            return origin;
        return items<t_object3d_vec3>(object_->cached_vertex_indices)[index].v;
    }

    // Under a smoothing group, a face that gives no normals adds its unit
    // normal (from the positions of its first three corners) to the normal
    // of each of its corners' vertices; the sums are normalised after loading.
    void add_face_normal(const t_object3d_iset *corners, int32_t count)
    {
        if (corners[0].normal_index >= 0)
            return;
        float face_normal[3];
        get_normal_fv(cached_position(corners[0].vertex_index), cached_position(corners[1].vertex_index),
                      cached_position(corners[2].vertex_index), face_normal);
        t_object3d_vertex *vertices = items<t_object3d_vertex>(object_->vertices);
        for (int32_t i = 0; i < count; ++i)
            for (int axis = 0; axis < 3; ++axis)
                vertices[corners[i].vi].normal_vector[axis] += face_normal[axis];
    }

    t_object3d_surface &current_surface() const { return items<t_object3d_surface>(object_->surfaces)[surface_]; }

    void add_line(int32_t a, int32_t b)
    {
        if (t_object3d_line *segment = append_item<t_object3d_line>(current_surface().lines)) {
            segment->vertex_indices[0] = static_cast<uint32_t>(a);
            segment->vertex_indices[1] = static_cast<uint32_t>(b);
        }
    }

    t_object3d *object_;
    std::string directory_;
    std::unique_ptr<scan::Corner[]> corners_; // the corners of one piece's face or polyline
    std::string material_file_;
    int32_t surface_ = 0;
    int32_t group_ = 0;
};

// The directory part of `path` ("." without a separator), any length.
std::string directory_of(const char *path)
{
    // The path and its terminator, plus a byte so that "." fits an empty path.
    size_t length = strlen(path);
    std::vector<char> copy(length + 2, '\0');
    memcpy(copy.data(), path, length);
    dirpath(copy.data());
    return copy.data();
}

// The faces and polylines of every surface: what a model file adds to draw.
uint64_t faces_and_lines(const t_object3d &object)
{
    const auto *surfaces = static_cast<const t_object3d_surface *>(object.surfaces.buffer);
    uint64_t count = 0;
    for (uint64_t i = 0; i < object.surfaces.items_count; ++i)
        count += surfaces[i].polygons.items_count + surfaces[i].lines.items_count;
    return count;
}

// A file read on the caller's thread from segment `first` on, its segments
// scanned on up to `segments.workers` threads of their own while the
// caller's thread builds.
void read_in_file_order(ObjReader &reader, FILE *opened, const FileSegments &segments, uint64_t first)
{
    FileScanner own_scanner(opened);
    if (!own_scanner.ok())
        return;
    SegmentPipeline pipeline(segments.count, segments.workers, kLargestRecord, scan::kScanPadding, first);
    const int descriptor = fileno(opened);
    pipeline.run(
        [&] { return WorkerScanner(descriptor, segments.count); },
        [&](uint64_t segment, LineRecords &records) { return own_scanner.scan(segment, segments.count, records); },
        [&](const LineRecords &records) { reader.use(records); });
}

// A member of the team that reads a file in rounds: its scanner, the
// records of its segment in the round, what they add.
struct RoundMember {
    explicit RoundMember(int descriptor) : scanner(descriptor) {}
    FileScanner scanner;
    LineRecords records{kLargestRecord, scan::kScanPadding};
    std::unique_ptr<scan::Corner[]> corners{new (std::nothrow) scan::Corner[LinePieces::kPieceLimit]};
    SegmentCounts counts;
    bool more = false;
    bool ok() const { return scanner.ok() && corners; }
};

// The lists of a round's runs of segments built apart, with room for a
// round's: the building allocates only where it can fall back.
struct RoundRuns {
    explicit RoundRuns(size_t members) : choices(members)
    {
        records.reserve(members);
        counts.reserve(members);
    }
    std::vector<const LineRecords *> records;
    std::vector<SegmentCounts> counts;
    std::vector<std::vector<SurfaceChoice>> choices;

    // Room for the surfaces that the run's "usemtl" lines choose; false when
    // it cannot be made.
    bool make_room_for_choices()
    {
        try {
            for (size_t i = 0; i < counts.size(); ++i) {
                choices[i].clear();
                choices[i].reserve(counts[i].surface_choices);
            }
            return true;
        } catch (const std::bad_alloc &) {
            return false;
        }
    }
};

// The segments of a round that were scanned, in file order: each run of
// segments that can be built apart on the team (their material lines read
// in file order after the first step), the others on the caller's thread
// (and a run too, when the lists or the team's notes cannot grow for it).
// Returns how many of the segments were built apart.
size_t build_round(ObjReader &reader, t_object3d *object, SegmentBuild &build,
                   const std::vector<std::unique_ptr<RoundMember>> &members, size_t used, RoundRuns &runs)
{
    size_t apart = 0;
    for (size_t i = 0; i < used;) {
        runs.records.clear();
        runs.counts.clear();
        size_t end = i;
        for (; end < used && members[end]->counts.apart; ++end) {
            runs.records.push_back(&members[end]->records);
            runs.counts.push_back(members[end]->counts);
        }
        int32_t group = reader.group();
        if (end > i && SegmentBuild::make_room(object, runs.counts.data(), end - i) && runs.make_room_for_choices() &&
            build.begin(object, group, runs.records.data(), runs.counts.data(), end - i)) {
            const int32_t surface = reader.surface();
            for (size_t j = 0; j < end - i; ++j)
                if (runs.counts[j].materials)
                    reader.read_materials(*runs.records[j], runs.choices[j]);
            build.finish(object, surface, runs.choices.data());
            reader.set_group(group);
            apart += end - i;
        } else {
            for (size_t j = i; j < end; ++j)
                reader.use(members[j]->records);
        }
        if (end < used)
            reader.use(members[end]->records);
        i = end + 1;
    }
    return apart;
}

// A large file read in rounds of one segment per member of a team. Returns
// the first segment left to read in file order: 0 when memory for the
// team's members runs out; the one after a round of which no segment could
// be built apart (in every segment a polyline, as in a file of lines
// throughout: its segments then build faster while other threads scan
// ahead than in rounds); `segments.count` once the file is read.
uint64_t read_in_rounds(ObjReader &reader, t_object3d *object, int descriptor, const FileSegments &segments)
{
    ThreadTeam team(segments.threads);
    std::vector<std::unique_ptr<RoundMember>> members;
    std::unique_ptr<SegmentBuild> build;
    std::unique_ptr<RoundRuns> runs;
    try {
        for (unsigned i = 0; i < team.size(); ++i) {
            auto member = std::make_unique<RoundMember>(descriptor);
            if (member->ok())
                members.push_back(std::move(member));
        }
        build = std::make_unique<SegmentBuild>(team);
        runs = std::make_unique<RoundRuns>(members.size());
    } catch (const std::bad_alloc &) {
        return 0;
    }
    if (members.empty())
        return 0;
    for (uint64_t first = 0; first < segments.count; first += members.size()) {
        const size_t in_round = static_cast<size_t>(std::min<uint64_t>(members.size(), segments.count - first));
        team.run([&](unsigned index) {
            if (index >= in_round)
                return;
            RoundMember &member = *members[index];
            member.more = member.scanner.scan(first + index, segments.count, member.records);
            member.counts = count_segment(member.records, member.corners.get());
        });
        // The file ended within a segment, or its records could not grow:
        // the later segments are not used.
        size_t used = 0;
        while (used < in_round && members[used++]->more) {
        }
        const size_t apart = build_round(reader, object, *build, members, used, *runs);
        if (!members[used - 1]->more)
            break;
        if (apart == 0)
            return first + used;
    }
    return segments.count;
}

// Reads the open OBJ file `opened`, named `filename`, into `object`.
void read_opened_obj_file(t_object3d *object, const char *filename, FILE *opened)
{
    int32_t surface = object3d_add_surface(object);
    int32_t material = object3d_add_material(object);
    if (surface < 0 || material < 0)
        return;
    object3d_assign_material_to_surface(object, surface, material);
    ListReservations reservations(object, opened);
    ObjReader reader(object, directory_of(filename));
    if (!reader.ok())
        return;
    const FileSegments segments = segments_of(opened);
    const uint64_t rest = segments.threads < kTeamFrom ? 0 : read_in_rounds(reader, object, fileno(opened), segments);
    if (rest < segments.count)
        read_in_file_order(reader, opened, segments, rest);
}

} // namespace
} // namespace glint

void object3d_read_object_file(t_object3d *object, const char *filename)
{
    glint::ScopedFile file(filename, "r");
    if (!file) {
        glint::warn_load_failed_errno("OBJ", filename);
        return;
    }
    const uint64_t drawn_before = glint::faces_and_lines(*object);
    glint::read_opened_obj_file(object, filename, file.get());
    if (glint::faces_and_lines(*object) == drawn_before)
        glint::warn_load_failed("OBJ", filename, "no faces or lines");
}

t_object3d *object3d_load_from_obj_file(const char *filename, uint8_t do_calculation_of_normals)
{
    (void)do_calculation_of_normals;
    t_object3d *object = object3d_create();
    if (object && filename) {
        object3d_read_object_file(object, filename);
        object3d_mini(object);
        object3d_proc(object);
    }
    return object;
}

t_object3d *object3d_load_from_file(const char *filename, uint8_t do_calculation_of_normals, uint8_t init_gl_stuff)
{
    (void)init_gl_stuff;
    if (!filename)
        return nullptr;
    {
        glint::ScopedFile file(filename, "r");
        if (!file) {
            glint::warn_load_failed_errno("OBJ", filename);
            return nullptr;
        }
    }
    return object3d_load_from_obj_file(filename, do_calculation_of_normals);
}
