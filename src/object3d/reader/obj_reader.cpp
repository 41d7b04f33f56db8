// The OBJ reader: positions, texture coordinates and normals into the caches,
// one corner record per face or line corner, one object vertex per distinct
// corner (reused along the position's chain of records), faces as triangle
// fans, polylines as segments, materials through the MTL reader.
//
// The file is read in large blocks (LinePieces) and turned into line records
// (LineScanner): the common lines of models are read in place in the block
// into their values; every other line is cut into the pieces fgets would
// return. The scanners of obj_scan.hpp consume exactly what the C library's
// "%d", "%f" and "%s" conversions would. The object is built from the records
// in file order (ObjReader). Large files are scanned in segments on threads
// of their own (SegmentPipeline) while the caller's thread builds. No
// allocation per line.

#include "file_utils.h"
#include "internal/scoped_file.hpp"
#include "mathext.h"
#include "object3d.h"
#include "object3d/object3d.hpp"
#include "object3d/reader/line_pieces.hpp"
#include "object3d/reader/line_records.hpp"
#include "object3d/reader/obj_scan.hpp"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <sched.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace glint {
namespace {

// Line records carry this smoothing group and normal index, which no face
// corner is allowed to match (see CornerRecorder::record).
constexpr int32_t kLineCornerMark = INT32_MIN;

// The model's files are read in blocks of this size.
constexpr size_t kBlockSize = size_t(1) << 18;
static_assert(LinePieces::kPadding >= scan::kScanPadding, "the scanners read past a line's end");

// A large model's lists fill hundreds of megabytes of fresh pages; allowing
// transparent huge pages for their blocks makes one page fault serve 2 MiB
// instead of 4 KiB. Only a hint: nothing changes where the system declines.
void advise_huge_pages(const t_mem_buffer &list)
{
    constexpr uint64_t kLargeBlock = uint64_t(4) << 20;
    const uint64_t bytes = list.available_items_count * list.item_size;
    if (bytes < kLargeBlock)
        return;
    static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t start = reinterpret_cast<uintptr_t>(list.buffer);
    const uintptr_t first = (start + page - 1) / page * page, last = (start + bytes) / page * page;
    madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
}

// Appends one uninitialised item and returns it, null when the list cannot
// grow. Within capacity this is only a count increment; growth goes through
// add_uninitialised_item_to_buffer, so the capacities follow its doubling.
template <class T> T *append_item(t_mem_buffer &list)
{
    if (list.items_count < list.available_items_count)
        return static_cast<T *>(list.buffer) + list.items_count++;
    int32_t index = add_uninitialised_item_to_buffer(&list);
    if (index < 0)
        return nullptr;
    advise_huge_pages(list);
    return static_cast<T *>(list.buffer) + index;
}

template <class T> T *items(const t_mem_buffer &list) { return static_cast<T *>(list.buffer); }

// A raw OBJ index against a cache of `count` entries: 1-based from the front,
// negative from the back (-1 is the last entry so far), 0 for none (-1).
int32_t cache_index(int32_t raw, uint64_t count)
{
    if (raw > 0) [[likely]]
        return raw - 1;
    if (raw < 0)
        return static_cast<int32_t>(static_cast<int64_t>(count) + raw);
    return -1;
}

// A negative index widens to a count above any list's, so one comparison
// covers both ends.
bool in_range(int32_t index, uint64_t count) { return static_cast<uint64_t>(static_cast<int64_t>(index)) < count; }

bool is_keyword(const char *token, size_t length, const char *keyword)
{
    return strlen(keyword) == length && memcmp(token, keyword, length) == 0;
}

// White space within a line: what "%f" and "%d" skip, except the line feed.
// Mostly there is one space; after it, one comparison tells the bytes above
// ' ' (none of which is white space).
const char *skip_line_space(const char *p)
{
    p += *p == ' ';
    while (static_cast<unsigned char>(*p) <= ' ' && *p != '\n' && scan::is_space(*p))
        ++p;
    return p;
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
                bool same = earlier.vertex_index == position && earlier.texture_index == texture &&
                            (line || (earlier.normal_index == normal && earlier.gi == group &&
                                      !(normal == kLineCornerMark && group == kLineCornerMark)));
                if (same) {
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
        memset(vertex, 0, sizeof *vertex);
        if (valid_position) {
            positions_[position]._ii = index;
            memcpy(vertex->coords, positions_[position].v, sizeof vertex->coords);
        }
        if (!line && in_range(normal, normal_count_))
            memcpy(vertex->normal_vector, items<t_object3d_vec3>(object_->cached_normal_indices)[normal].v,
                   sizeof vertex->normal_vector);
        if (in_range(texture, texture_count_))
            memcpy(vertex->texture_coords, items<t_object3d_vec2>(object_->cached_texture_indices)[texture].v,
                   sizeof vertex->texture_coords);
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

// The kinds of line records (LineRecords): the values of a common line read
// in place, or a piece of text as fgets would give it.
enum LineKind : uint32_t { kPositionLine, kTextureCoordsLine, kNormalLine, kFaceLine, kPiece };

// The most corners of a face read in place; larger faces go as pieces.
constexpr int32_t kPlainFaceCorners = 16;

// The largest record: a piece with its terminator.
constexpr size_t kLargestRecord = 1 + (LinePieces::kPieceLimit + 1 + 3) / 4;
static_assert(kLargestRecord >= 1 + 3 * kPlainFaceCorners, "a face record fits");

// Turns the file's lines into records: the common lines of models are read
// in place in the block into their values, every other line is cut into the
// pieces fgets would return, which are copied as they are. Nothing here
// touches the object, so this side can run apart from the one that builds it.
class LineScanner {
public:
    explicit LineScanner(LinePieces &pieces) : pieces_(pieces) {}

    // Appends to `records` the lines from the current position on that start
    // before `end_offset` (a line longer than a piece goes on to its end);
    // returns false when the file has ended, or memory for the records ran
    // out (then the records end with a whole piece).
    bool fill(LineRecords &records, uint64_t end_offset)
    {
        for (;;) {
            if (!records.make_room())
                return false;
            const char *line = pieces_.peek();
            if (!line)
                return false;
            bool as_piece = !pieces_.at_line_start();
            if (!as_piece) {
                if (pieces_.offset_of(line) >= end_offset)
                    return true;
                const char *const stop = pieces_.in_place_end_before(end_offset), *const data_end = pieces_.data_end();
                while (line < stop && records.has_room()) {
                    // The next line's start comes from the line feed, not
                    // from where parsing stopped, so the lines' parsing
                    // overlaps.
                    const char *line_feed = line_feed_in_place(line, data_end);
                    if (!line_feed || !scan_common_line(line, line_feed, records)) {
                        as_piece = true;
                        break;
                    }
                    line = line_feed + 1;
                }
                pieces_.skip_to(line);
            }
            if (as_piece) {
                const char *piece = pieces_.next();
                records.append_text(kPiece, piece, strlen(piece));
            }
        }
    }

private:
    // "v", "vt", "vn" and "f" lines in the forms that exporters write, read
    // straight from the block, the line being one piece whole in it, into a
    // record of their values; returns false (having recorded nothing) when
    // the line must go as a piece: another keyword or form. The values are
    // the ones the piece would give: the forms read here are the ones the
    // scanners' plain paths take, and they stop at the line feed, as the
    // piece does.
    bool scan_common_line(const char *line, const char *line_feed, LineRecords &records)
    {
        if (line[1] == ' ') {
            if (line[0] == 'f')
                return scan_plain_face(line, records);
            if (line[0] == 'v')
                return scan_plain_entry<kPositionLine, 3>(line + 1, line_feed, records);
        } else if (line[0] == 'v' && line[2] == ' ') {
            if (line[1] == 't')
                return scan_plain_entry<kTextureCoordsLine, 2>(line + 2, line_feed, records);
            if (line[1] == 'n')
                return scan_plain_entry<kNormalLine, 3>(line + 2, line_feed, records);
        }
        return false;
    }

    // Numbers "%f" would read, in their plain forms, each after at most one
    // space (other white space goes as pieces); the rest of the line is
    // ignored, as the format ignores it.
    template <LineKind kKind, int kCount>
    [[gnu::always_inline]] bool scan_plain_entry(const char *p, const char *line_feed, LineRecords &records)
    {
        float values[kCount];
        if (!scan::scan_plain_floats(p, line_feed, values))
            return false;
        memcpy(records.next_values(), values, sizeof values);
        records.commit(kKind, kCount, kCount);
        return true;
    }

    // Corners "%d/%d/%d", "%d/%d" or "%d" without signs, up to the first
    // text that no corner format converts: a '+' or '-' there could start a
    // corner of another form, so they go as pieces. The corners come from
    // windows of byte masks; a corner that may not end within one starts the
    // next.
    bool scan_plain_face(const char *line, LineRecords &records)
    {
        scan::Corner *const corners = records.next_values_as<scan::Corner>();
        scan::LineCornerWindow window(line + 2); // the first corner, after "f "
        int at = 0;
        for (int32_t count = 0;; ++count) {
            if (!window.digit_at(at)) {
                const char *p = skip_line_space(window.base + at);
                if (!scan::is_digit(*p)) {
                    if (*p == '-' || *p == '+')
                        return false;
                    records.commit(kFaceLine, static_cast<uint32_t>(count), 3 * static_cast<size_t>(count));
                    return true;
                }
                window = scan::LineCornerWindow(p);
                at = 0;
            }
            if (count == kPlainFaceCorners)
                return false;
            int end = scan::scan_window_corner(window, at, &corners[count]);
            if (end < 0 && at > 0) {
                window = scan::LineCornerWindow(window.base + at);
                at = 0;
                end = scan::scan_window_corner(window, at, &corners[count]);
            }
            if (end < 0)
                return false;
            at = end + window.space_at(end);
        }
    }

    LinePieces &pieces_;
};

// The file is scanned in segments of this size: the lines that start within
// one (a line that runs past its end goes with it). The fuzzing build cuts
// even small inputs into many segments, so that the threads' reading is
// fuzzed as well.
#ifdef GLINT_FUZZ_SMALL_SEGMENTS
constexpr uint64_t kSegmentBytes = 64;
#else
constexpr uint64_t kSegmentBytes = uint64_t(1) << 20;
#endif

// Files up to this size are read on the caller's thread alone; larger ones
// are scanned on up to this many threads, which is enough for the building
// side to be the slower one.
constexpr uint64_t kThreadedFrom = 4 * kSegmentBytes;
constexpr size_t kMostScanningThreads = 3;

// Scans segments of one open file with a reader of its own: the next segment
// goes on from where the last one ended, any other starts at the first line
// start at or after its offset (the file must be seekable then).
class FileScanner {
public:
    explicit FileScanner(FILE *file) : pieces_(file, kBlockSize), scanner_(pieces_) {}
    explicit FileScanner(int descriptor) : pieces_(descriptor, kBlockSize), scanner_(pieces_) {}
    bool ok() const { return pieces_.ok(); }

    // The records of segment `segment` of `count` (the last one goes to the
    // file's end); false when the file ended within it.
    bool scan(uint64_t segment, uint64_t count, LineRecords &records)
    {
        records.clear();
        const uint64_t start = segment * kSegmentBytes;
        if (segment != next_segment_ && !move_to_line_start_at(start))
            return false;
        next_segment_ = segment + 1;
        return scanner_.fill(records, segment + 1 == count ? UINT64_MAX : start + kSegmentBytes);
    }

private:
    bool move_to_line_start_at(uint64_t offset)
    {
        if (offset == 0)
            return pieces_.restart_at(0);
        return pieces_.restart_at(offset - 1) && pieces_.skip_line();
    }

    LinePieces pieces_;
    LineScanner scanner_;
    uint64_t next_segment_ = 0;
};

// A scanning thread's scanner, reading the loading thread's open file
// through its descriptor: never the path again, which may name another file
// by now (editors and exporters save by renaming a new file over the old).
class WorkerScanner {
public:
    WorkerScanner(int descriptor, uint64_t count) : scanner_(descriptor), count_(count) {}
    bool ok() const { return scanner_.ok(); }
    bool scan(uint64_t segment, LineRecords &records) { return scanner_.scan(segment, count_, records); }

private:
    FileScanner scanner_;
    uint64_t count_;
};

struct FileSegments {
    uint64_t count;
    size_t workers;
};

// The processors this thread may run on (a container's or taskset's share,
// not the machine's count).
unsigned usable_processors()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    return std::thread::hardware_concurrency();
}

// A regular file of more than kThreadedFrom bytes is cut into segments for
// scanning threads; any other file is one run of segments read in turn on
// the caller's thread (a stream never has to be positioned).
FileSegments segments_of(FILE *file)
{
    struct stat status;
    const unsigned threads = usable_processors();
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<uint64_t>(status.st_size) <= kThreadedFrom || threads < 2)
        return {UINT64_MAX, 0};
    const uint64_t size = static_cast<uint64_t>(status.st_size);
    return {(size + kSegmentBytes - 1) / kSegmentBytes, std::min<size_t>(threads - 1, kMostScanningThreads)};
}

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

    void use(const LineRecords &records)
    {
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
        constexpr size_t kCount = sizeof(Entry::v) / sizeof(float);
        if (Entry *entry = append_item<Entry>(cache)) {
            memcpy(entry->v, w, sizeof entry->v);
            entry->_ii = -1;
        }
        w += kCount;
    }

    void read_piece(const char *piece)
    {
        // The lines that make up nearly all of a model, keyword first on the
        // line, before the general word split. A byte is looked at only when
        // the one before it is not the terminator: a piece may be empty (a
        // NUL byte at a line's start) and nothing after it is text.
        const char first = piece[0];
        if (first == 'f' || first == 'v') {
            if (scan::is_space(piece[1]))
                return first == 'f' ? read_f(piece + 1) : read_position(piece + 1);
            if (first == 'v' && (piece[1] == 't' || piece[1] == 'n') && scan::is_space(piece[2]))
                return piece[1] == 't' ? read_texture_coords(piece + 2) : read_normal(piece + 2);
        }
        const char *token;
        const char *argument = scan::scan_token(piece, &token);
        if (!argument)
            return;
        size_t length = static_cast<size_t>(argument - token);
        if (length == 1) {
            switch (token[0]) {
            case 'f':
                return read_f(argument);
            case 'v':
                return read_position(argument);
            case 'l':
                return read_l(argument);
            case 's':
                group_ = scan::scan_atoi(argument);
                return;
            default:
                return;
            }
        }
        if (length == 2 && token[0] == 'v') {
            if (token[1] == 't')
                return read_texture_coords(argument);
            if (token[1] == 'n')
                return read_normal(argument);
            return;
        }
        if (is_keyword(token, length, "mtllib"))
            return read_mtllib(argument);
        if (is_keyword(token, length, "usemtl"))
            surface_ = object3d_read_usemtl(directory_.c_str(), material_file_.c_str(), argument, object_);
    }

    // "v x y z", "vn x y z", "vt u v": numbers the line does not give stay 0;
    // further numbers (a w component) are ignored.
    template <class Entry, int kCount> void read_cache_entry(t_mem_buffer &cache, const char *argument)
    {
        Entry *entry = append_item<Entry>(cache);
        if (!entry)
            return;
        for (float &value : entry->v)
            value = 0.0f;
        scan::scan_floats(argument, entry->v, kCount);
        entry->_ii = -1;
    }
    void read_position(const char *argument)
    {
        read_cache_entry<t_object3d_vec3, 3>(object_->cached_vertex_indices, argument);
    }
    void read_normal(const char *argument)
    {
        read_cache_entry<t_object3d_vec3, 3>(object_->cached_normal_indices, argument);
    }
    void read_texture_coords(const char *argument)
    {
        read_cache_entry<t_object3d_vec2, 2>(object_->cached_texture_indices, argument);
    }

    void read_mtllib(const char *argument)
    {
        const char *name;
        if (const char *end = scan::scan_token(argument, &name))
            material_file_.assign(name, end);
    }

    // The corners that `scan_corner` finds one after the other in `argument`,
    // into corners_; returns their count. Each takes at least one character
    // of the piece, so corners_ holds them all.
    int32_t scan_corners(const char *argument, int (*scan_corner)(const char *, scan::Corner *))
    {
        int32_t count = 0;
        for (const char *p = argument; int used = scan_corner(p, &corners_[count]); p += used)
            ++count;
        return count;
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

    void read_f(const char *argument) { add_face(corners_.get(), scan_corners(argument, scan::scan_face_corner)); }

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
        const t_object3d_iset *corners = record_corners(corners_.get(), scan_corners(argument, scan::scan_line_corner),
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

// Growing a list from 2 items by doubling copies it at every step that the
// allocator cannot extend in place, which for a large model costs more than
// the parsing of its numbers. So the big lists get room, up front, for the
// counts that a file of this size typically holds (room that stays unused is
// never touched, so it costs address space only), and afterwards every list
// is trimmed to the capacity that the doubling from 2 would have reached:
// the object is the same, item for item and capacity for capacity.
class ListReservations {
public:
    ListReservations(t_object3d *object, FILE *file) : object_(object)
    {
        struct stat status;
        if (fstat(fileno(file), &status) != 0 || status.st_size < kWorthReserving)
            return;
        const uint64_t size = static_cast<uint64_t>(status.st_size);
        // Bytes of file per item that most files exceed.
        reserve(object->cached_vertex_indices, size / 32);
        reserve(object->cached_texture_indices, size / 32);
        reserve(object->cached_normal_indices, size / 32);
        reserve(object->cached_iv, size / 16);
        reserve(object->vertices, size / 64);
        reserve(items<t_object3d_surface>(object->surfaces)[0].polygons, size / 32);
    }
    ListReservations(const ListReservations &) = delete;
    ListReservations &operator=(const ListReservations &) = delete;

    ~ListReservations()
    {
        for (t_mem_buffer *list : {&object_->cached_vertex_indices, &object_->cached_texture_indices,
                                   &object_->cached_normal_indices, &object_->cached_iv, &object_->vertices})
            trim(*list);
        t_object3d_surface *surfaces = items<t_object3d_surface>(object_->surfaces);
        for (uint64_t s = 0; s < object_->surfaces.items_count; ++s)
            trim(surfaces[s].polygons);
    }

private:
    static constexpr off_t kWorthReserving = off_t(1) << 22;
    static constexpr uint64_t kMaxCapacity = uint64_t(1) << 30; // the limit of the doubling

    static uint64_t doubling_capacity(uint64_t count)
    {
        if (count == 0)
            return 0;
        uint64_t capacity = 2;
        while (capacity < count)
            capacity *= 2;
        return capacity;
    }

    static void reserve(t_mem_buffer &list, uint64_t items)
    {
        const uint64_t capacity = doubling_capacity(items < kMaxCapacity ? items : kMaxCapacity);
        if (capacity <= list.available_items_count)
            return;
        if (void *block = realloc(list.buffer, capacity * list.item_size)) {
            list.buffer = block;
            list.available_items_count = capacity;
            advise_huge_pages(list);
        }
    }

    static void trim(t_mem_buffer &list)
    {
        const uint64_t capacity = doubling_capacity(list.items_count);
        if (list.available_items_count <= capacity)
            return;
        if (capacity == 0) {
            free(list.buffer);
            list.buffer = nullptr;
            list.available_items_count = 0;
        } else if (void *block = realloc(list.buffer, capacity * list.item_size)) {
            list.buffer = block;
            list.available_items_count = capacity;
        }
    }

    t_object3d *object_;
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

} // namespace
} // namespace glint

void object3d_read_object_file(t_object3d *object, const char *filename)
{
    glint::ScopedFile file(filename, "r");
    if (!file)
        return;
    int32_t surface = object3d_add_surface(object);
    int32_t material = object3d_add_material(object);
    if (surface < 0 || material < 0)
        return;
    object3d_assign_material_to_surface(object, surface, material);
    glint::ListReservations reservations(object, file.get());
    glint::ObjReader reader(object, glint::directory_of(filename));
    glint::FileScanner own_scanner(file.get());
    if (!reader.ok() || !own_scanner.ok())
        return;
    const glint::FileSegments segments = glint::segments_of(file.get());
    glint::SegmentPipeline pipeline(segments.count, segments.workers, glint::kLargestRecord, glint::scan::kScanPadding);
    const int descriptor = fileno(file.get());
    pipeline.run([&] { return glint::WorkerScanner(descriptor, segments.count); },
                 [&](uint64_t segment, glint::LineRecords &records) {
                     return own_scanner.scan(segment, segments.count, records);
                 },
                 [&](const glint::LineRecords &records) { reader.use(records); });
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
        if (!file)
            return nullptr;
    }
    return object3d_load_from_obj_file(filename, do_calculation_of_normals);
}
