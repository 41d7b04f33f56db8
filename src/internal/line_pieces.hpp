// Internal: a text file cut into the pieces that fgets with a buffer of 2048
// bytes returns, read in large blocks.
//
// A piece is a line with its line feed, or the next 2047 bytes of a longer
// line (the rest follows as pieces of its own), or the last line when the
// file does not end with a line feed. Each piece is handed out as a
// zero-terminated text in the block itself (the byte after it is saved and
// put back on the next call), so a NUL byte inside a line ends the text there
// just as it ends the string that fgets stores. No allocation per line.
#pragma once

#include <cstdio>
#include <cstring>
#include <memory>

namespace glint {

class LinePieces {
public:
    static constexpr size_t kPieceLimit = 2047;

    // `block_size` must be larger than a piece.
    LinePieces(FILE *file, size_t block_size)
        : file_(file), capacity_(block_size > kPieceLimit ? block_size : kPieceLimit + 1),
          block_(new (std::nothrow) char[capacity_ + 1])
    {
    }
    LinePieces(const LinePieces &) = delete;
    LinePieces &operator=(const LinePieces &) = delete;

    // False when the block could not be allocated (then next() returns null).
    bool ok() const { return block_ != nullptr; }

    // The next piece, valid until the following call; null at the end of the
    // file (or after a read error, as fgets reports one).
    char *next()
    {
        if (!block_)
            return nullptr;
        if (terminator_)
            *terminator_ = saved_;
        terminator_ = nullptr;
        for (;;) {
            size_t available = end_ - begin_;
            char *start = block_.get() + begin_;
            size_t window = available < kPieceLimit ? available : kPieceLimit;
            if (char *line_feed = static_cast<char *>(memchr(start, '\n', window)))
                return hand_out(start, line_feed + 1);
            if (available >= kPieceLimit)
                return hand_out(start, start + kPieceLimit);
            if (at_end_)
                return available ? hand_out(start, start + available) : nullptr;
            refill();
        }
    }

private:
    char *hand_out(char *start, char *stop)
    {
        begin_ += static_cast<size_t>(stop - start);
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
        begin_ = 0;
        end_ = rest;
        while (end_ < capacity_ && !at_end_) {
            size_t got = fread(block_.get() + end_, 1, capacity_ - end_, file_);
            end_ += got;
            if (got == 0)
                at_end_ = true;
        }
    }

    FILE *file_;
    size_t capacity_;
    std::unique_ptr<char[]> block_; // capacity_ bytes plus room for the last terminator
    size_t begin_ = 0, end_ = 0;
    bool at_end_ = false;
    char *terminator_ = nullptr;
    char saved_ = '\0';
};

} // namespace glint
