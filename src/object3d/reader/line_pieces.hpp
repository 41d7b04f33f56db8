// Internal: a text file cut into the pieces that fgets with a buffer of 2048
// bytes returns, read in large blocks.
//
// A piece is a line with its line feed, or the next 2047 bytes of a longer
// line (the rest follows as pieces of its own), or the last line when the
// file does not end with a line feed. Each piece is handed out as a
// zero-terminated text in the block itself (the byte after it is saved and
// put back on the next call), so a NUL byte inside a line ends the text there
// just as it ends the string that fgets stores. No allocation per line.
//
// At least kPadding readable bytes follow every piece's terminator and the
// end of the data, so the scanners may load groups of bytes past a line
// without reading past the block.
//
// A reader may also parse the common lines in place: peek() shows the text
// from the current position, lines that start before in_place_end() have
// their first piece whole in the block, line_feed_in_place() tells where such
// a line ends when it is a piece of its own, and skip_to() moves past it.
// Lines that are not handed out as pieces are never terminated, so the two
// ways mix freely.
//
// Positions are also known as offsets in the file, and reading can restart
// at any offset (restart_at, skip_line), so that parts of one file can be
// cut into the same pieces by readers of their own: pieces end after line
// feeds and 2047 bytes after the last line start, so from any line start on
// they are the pieces of a reading from the file's start. Such readers share
// one open file through its descriptor, each reading at offsets of its own
// (pread), so they all see the file that was opened, whatever is renamed
// over its path meanwhile.
#pragma once

#include "object3d/reader/byte_window.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace glint {

// The first line feed in [p, p + n), or null. It reads whole groups of 32
// bytes (most lines fit one or two), up to 31 bytes past p + n: the caller
// guarantees they exist.
inline const char *find_line_feed(const char *p, size_t n)
{
    for (size_t i = 0; i < n; i += 32) {
        if (const uint64_t mask = ByteWindow<2>(p + i).equal_to('\n')) {
            size_t at = i + static_cast<size_t>(__builtin_ctzll(mask));
            return at < n ? p + at : nullptr;
        }
    }
    return nullptr;
}

class LinePieces {
public:
    static constexpr size_t kPieceLimit = 2047;
    static constexpr size_t kPadding = 128;

    // Reads the stream `file` from its current position. `block_size` must
    // be larger than a piece.
    LinePieces(FILE *file, size_t block_size) : LinePieces(file, -1, block_size) {}
    // Reads the open file `descriptor` at offsets of its own, from offset 0,
    // leaving the descriptor's position to its other users.
    LinePieces(int descriptor, size_t block_size) : LinePieces(nullptr, descriptor, block_size) {}
    LinePieces(const LinePieces &) = delete;
    LinePieces &operator=(const LinePieces &) = delete;

    // False when the block could not be allocated (then next() returns null).
    bool ok() const { return block_ != nullptr; }

    // The text from the current position, refilling the block when less than
    // a piece is left in it. Null at the end of the file. Valid until next()
    // or another peek().
    const char *peek()
    {
        if (!block_)
            return nullptr;
        restore_terminator();
        if (end_ - begin_ <= kPieceLimit && !at_end_)
            refill();
        return begin_ < end_ ? block_.get() + begin_ : nullptr;
    }

    // The end of the data in the block (a NUL follows it, then the padding).
    const char *data_end() const { return block_.get() + end_; }

    // Lines that start before this point have their first piece (up to 2047
    // bytes with the line feed, or the rest of the file) whole in the block.
    const char *in_place_end() const { return at_end_ ? data_end() : data_end() - kPieceLimit; }

    // Continues after lines read in place: `next` is in the text of the last
    // peek(), and a line start.
    void skip_to(const char *next)
    {
        begin_ = static_cast<size_t>(next - block_.get());
        at_line_start_ = true;
    }

    // The file offset of `p`, a position in the text of the last peek().
    uint64_t offset_of(const char *p) const { return block_offset_ + static_cast<uint64_t>(p - block_.get()); }

    // in_place_end(), or the position of `offset` (past the current
    // position) when that comes first.
    const char *in_place_end_before(uint64_t offset) const
    {
        const char *const end = in_place_end();
        return offset >= offset_of(end) ? end : block_.get() + (offset - block_offset_);
    }

    // Whether the current position starts a line (the file's start, or after
    // a line feed) rather than continuing a line longer than a piece.
    bool at_line_start() const { return at_line_start_; }

    // Reads on from `offset` (within the file); false when the file cannot
    // be positioned (then it reads as ended).
    bool restart_at(uint64_t offset)
    {
        restore_terminator();
        begin_ = end_ = 0;
        block_offset_ = offset;
        at_line_start_ = offset == 0;
        read_offset_ = offset;
        at_end_ = file_ && fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0;
        return !at_end_;
    }

    // Moves past the next line feed; false when the file ends first.
    bool skip_line()
    {
        restore_terminator();
        for (;;) {
            if (const char *line_feed = find_line_feed(block_.get() + begin_, end_ - begin_)) {
                skip_to(line_feed + 1);
                return true;
            }
            begin_ = end_;
            if (at_end_)
                return false;
            refill();
        }
    }

    // The next piece, valid until the following call; null at the end of the
    // file (or after a read error, as fgets reports one).
    char *next()
    {
        if (!block_)
            return nullptr;
        restore_terminator();
        for (;;) {
            size_t available = end_ - begin_;
            char *start = block_.get() + begin_;
            size_t window = available < kPieceLimit ? available : kPieceLimit;
            if (const char *line_feed = find_line_feed(start, window))
                return hand_out(start, start + (line_feed - start) + 1);
            if (available >= kPieceLimit)
                return hand_out(start, start + kPieceLimit);
            if (at_end_)
                return available ? hand_out(start, start + available) : nullptr;
            refill();
        }
    }

private:
    LinePieces(FILE *file, int descriptor, size_t block_size)
        : file_(file), descriptor_(descriptor), capacity_(block_size > kPieceLimit ? block_size : kPieceLimit + 1),
          block_(new (std::nothrow) char[capacity_ + 1 + kPadding]())
    {
    }

    // Up to `length` bytes into `to`; 0 at the end of the file or on an error.
    size_t read_some(char *to, size_t length)
    {
        if (file_)
            return fread(to, 1, length, file_);
        ssize_t got;
        do
            got = pread(descriptor_, to, length, static_cast<off_t>(read_offset_));
        while (got < 0 && errno == EINTR);
        if (got <= 0)
            return 0;
        read_offset_ += static_cast<uint64_t>(got);
        return static_cast<size_t>(got);
    }

    void restore_terminator()
    {
        if (terminator_)
            *terminator_ = saved_;
        terminator_ = nullptr;
    }

    char *hand_out(char *start, char *stop)
    {
        begin_ += static_cast<size_t>(stop - start);
        at_line_start_ = stop[-1] == '\n';
        saved_ = *stop;
        terminator_ = stop;
        *stop = '\0';
        return start;
    }

    // Moves the unread rest to the front and reads until the block is full.
    void refill()
    {
        size_t rest = end_ - begin_;
        memmove(block_.get(), block_.get() + begin_, rest);
        block_offset_ += begin_;
        begin_ = 0;
        end_ = rest;
        while (end_ < capacity_ && !at_end_) {
            size_t got = read_some(block_.get() + end_, capacity_ - end_);
            end_ += got;
            if (got == 0)
                at_end_ = true;
        }
        block_[end_] = '\0';
    }

    FILE *file_;     // the stream read, or null
    int descriptor_; // the descriptor read at read_offset_ when there is no stream
    uint64_t read_offset_ = 0;
    size_t capacity_;
    std::unique_ptr<char[]> block_; // capacity_ bytes, the last terminator, the padding (zeroed)
    size_t begin_ = 0, end_ = 0;
    uint64_t block_offset_ = 0; // the file offset of the block's first byte
    bool at_end_ = false, at_line_start_ = true;
    char *terminator_ = nullptr;
    char saved_ = '\0';
};

// For a line read in place at `line` (before LinePieces::in_place_end()):
// its line feed when the line is a piece of its own (at most 2047 bytes with
// the line feed), otherwise null (the line is longer, or the file ends
// without a line feed). `data_end` is LinePieces::data_end(). It depends on
// the line's start only, so a reader that takes the next line from here
// does not wait for the parsing of this one.
inline const char *line_feed_in_place(const char *line, const char *data_end)
{
    const size_t rest = static_cast<size_t>(data_end - line);
    return find_line_feed(line, rest < LinePieces::kPieceLimit ? rest : LinePieces::kPieceLimit);
}

} // namespace glint
