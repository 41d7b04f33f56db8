// The segments of a large file, the lines that start within each, scanned
// by readers of their own on threads of their own.
#pragma once

#include "internal/usable_processors.hpp"
#include "object3d/reader/line_pieces.hpp"
#include "object3d/reader/line_records.hpp"
#include "object3d/reader/line_scanner.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <sys/stat.h>

namespace glint {

// The model's files are read in blocks of this size.
constexpr size_t kBlockSize = size_t(1) << 18;

// The file is scanned in segments of this size: the lines that start within
// one (a line that runs past its end goes with it). The fuzzing build cuts
// even small inputs into many segments, so that the threads' reading is
// fuzzed as well.
#ifdef GLINT_FUZZ_SMALL_SEGMENTS
constexpr uint64_t kSegmentBytes = 64;
#else
constexpr uint64_t kSegmentBytes = uint64_t(1) << 20;
#endif

// Files up to this size are read on the caller's thread alone. Larger ones,
// with fewer than kTeamFrom processors, are scanned on up to
// kMostScanningThreads threads while the caller's thread builds in file
// order, which is then the slower side; with more, they are read in rounds
// on a thread per processor, each scanning a segment and then building it
// with the others (SegmentBuild), which takes more work in all than
// building in file order but spreads it over every thread.
constexpr uint64_t kThreadedFrom = 4 * kSegmentBytes;
constexpr size_t kMostScanningThreads = 3;
constexpr unsigned kTeamFrom = 6;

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
    size_t workers;   // scanning threads besides the caller's
    unsigned threads; // processors: a team of them from kTeamFrom on
};

// A regular file of more than kThreadedFrom bytes is cut into segments for
// threads; any other file is one run of segments read in turn on the
// caller's thread (a stream never has to be positioned).
inline FileSegments segments_of(FILE *file)
{
    struct stat status;
    const unsigned threads = usable_processors();
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<uint64_t>(status.st_size) <= kThreadedFrom || threads < 2)
        return {UINT64_MAX, 0, 1};
    const uint64_t size = static_cast<uint64_t>(status.st_size);
    return {(size + kSegmentBytes - 1) / kSegmentBytes, std::min<size_t>(threads - 1, kMostScanningThreads), threads};
}

} // namespace glint
