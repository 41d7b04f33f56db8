// The line scanner: a file's lines into line records, the common lines of
// models read in place in the block into their values, every other line cut
// into the pieces fgets would return.
#pragma once

#include "object3d/reader/line_pieces.hpp"
#include "object3d/reader/line_records.hpp"
#include "object3d/reader/obj_scan.hpp"

#include <cstdint>
#include <cstring>

namespace glint {

static_assert(LinePieces::kPadding >= scan::kScanPadding, "the scanners read past a line's end");

// The kinds of line records (LineRecords): the values of a common line read
// in place, or a piece of text as fgets would give it.
enum LineKind : uint32_t { kPositionLine, kTextureCoordsLine, kNormalLine, kFaceLine, kPiece };

// The words of values that follow a record's header.
inline size_t record_value_words(uint32_t header)
{
    const uint32_t count = LineRecords::count_of(header);
    switch (LineRecords::kind_of(header)) {
    case kFaceLine:
        return 3 * size_t(count);
    case kPiece:
        return LineRecords::text_words(count);
    default: // a cache entry: one word per number
        return count;
    }
}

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
                const char *p = scan::skip_space(window.base + at, scan::LineFeeds::kEndTheSpace);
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

} // namespace glint
