// Internal: the lines of a text file as records, written by a scanning side
// and read back in file order by a building side, and the pipeline that
// scans the parts (segments) of a large file on threads of their own while
// the caller's thread builds from the parts already scanned, in order.
//
// A record is a header word (kind in the low bits, the count of values or the
// length of a text in the rest) and its 32-bit values: floats, index triples,
// or the bytes of a text with its terminator. After the last record, as after
// a line in a file's block, at least the padding given at construction is
// readable, so a record's text can go to the scanners as it is.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace glint {

class LineRecords {
public:
    static constexpr uint32_t kKindBits = 3;

    // `largest_record`: the most words that one record may take, header
    // included; `padding`: readable bytes required after the last record.
    LineRecords(size_t largest_record, size_t padding) : largest_(largest_record), padding_words_((padding + 3) / 4) {}
    LineRecords(const LineRecords &) = delete;
    LineRecords &operator=(const LineRecords &) = delete;

    void clear() { size_ = 0; }
    // True while the largest record fits without growing.
    bool has_room() const { return size_ + largest_ <= capacity_; }
    // Grows, when needed, so that the largest record fits; false when memory
    // runs out.
    bool make_room()
    {
        if (has_room())
            return true;
        const size_t capacity = std::max(2 * capacity_, 64 * largest_);
        auto *grown = static_cast<uint32_t *>(realloc(words_.get(), (capacity + padding_words_) * sizeof(uint32_t)));
        if (!grown)
            return false;
        (void)words_.release();
        words_.reset(grown);
        memset(grown + capacity, 0, padding_words_ * sizeof(uint32_t));
        capacity_ = capacity;
        return true;
    }

    // The values of the next record, to be written before commit(); room for
    // the largest record.
    uint32_t *next_values() { return words_.get() + size_ + 1; }
    template <class T> T *next_values_as() { return reinterpret_cast<T *>(next_values()); }
    // Ends the record whose `value_words` values were written at next_values().
    void commit(uint32_t kind, uint32_t count, size_t value_words)
    {
        words_.get()[size_] = kind | count << kKindBits;
        size_ += 1 + value_words;
    }
    // A record of the text `text` (a NUL-terminated string of `length` bytes).
    void append_text(uint32_t kind, const char *text, size_t length)
    {
        memcpy(next_values(), text, length + 1);
        commit(kind, static_cast<uint32_t>(length), text_words(length));
    }
    static size_t text_words(size_t length) { return (length + 1 + 3) / 4; }

    const uint32_t *begin() const { return words_.get(); }
    const uint32_t *end() const { return words_.get() + size_; }
    static uint32_t kind_of(uint32_t header) { return header & ((1u << kKindBits) - 1); }
    static uint32_t count_of(uint32_t header) { return header >> kKindBits; }

private:
    struct Free {
        void operator()(uint32_t *words) const { free(words); }
    };

    size_t largest_, padding_words_;
    std::unique_ptr<uint32_t, Free> words_;
    size_t capacity_ = 0, size_ = 0;
};

// Scans `segments` segments on worker threads and hands their records to
// `use` in segment order on the caller's thread. Each worker gets a scanner
// of its own from `make_scanner()` (one with `ok()` and
// `scan(segment, records)`, which returns false when the text ended within
// the segment: then the later segments are not used). The caller's thread
// scans with `fallback(segment, records)` while it waits, and every segment
// that no worker takes (none could start, or one gave up). Up to
// 2 * (workers + 1) segments are scanned and not yet used.
class SegmentPipeline {
public:
    // `first`: the first segment to scan and use (the ones before are read).
    SegmentPipeline(uint64_t segments, size_t workers, size_t largest_record, size_t padding, uint64_t first = 0)
        : segments_(segments), workers_(workers), first_(first), next_(first), used_(first)
    {
        for (size_t i = 0; i < 2 * (workers + 1); ++i) {
            slots_.emplace_back();
            slots_.back().records = std::make_unique<LineRecords>(largest_record, padding);
        }
    }
    SegmentPipeline(const SegmentPipeline &) = delete;
    SegmentPipeline &operator=(const SegmentPipeline &) = delete;
    ~SegmentPipeline() { stop(); }

    template <class MakeScanner, class Fallback, class Use>
    void run(MakeScanner make_scanner, Fallback fallback, Use use)
    {
        start_workers(make_scanner);
        for (uint64_t segment = first_; segment < segments_; ++segment) {
            Slot &slot = slot_of(segment);
            scan_while_waiting_for(segment, fallback);
            use(*slot.records);
            if (!slot.more)
                break;
            std::lock_guard<std::mutex> lock(mutex_);
            used_ = segment + 1;
            changed_.notify_all();
        }
        stop();
    }

private:
    struct Slot {
        std::unique_ptr<LineRecords> records;
        uint64_t scanned = UINT64_MAX; // the segment whose records these are
        bool more = true;
    };

    template <class MakeScanner> void start_workers(MakeScanner make_scanner)
    {
        for (size_t i = 0; i < workers_; ++i) {
            try {
                threads_.emplace_back([this, make_scanner] { work(make_scanner()); });
            } catch (const std::system_error &) {
                break;
            }
        }
    }

    template <class Scanner> void work(Scanner scanner)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        while (scanner.ok() && !stopping_ && next_ < segments_) {
            const uint64_t segment = next_++;
            changed_.wait(lock, [&] { return segment < used_ + slots_.size() || stopping_; });
            if (stopping_)
                break;
            scan_unlocked(lock, segment, [&](LineRecords &records) { return scanner.scan(segment, records); });
        }
    }

    // Scans `segment` into its slot with the lock released, then marks it
    // scanned.
    template <class Scan> void scan_unlocked(std::unique_lock<std::mutex> &lock, uint64_t segment, Scan scan)
    {
        Slot &slot = slot_of(segment);
        lock.unlock();
        const bool more = scan(*slot.records);
        lock.lock();
        slot.more = more;
        slot.scanned = segment;
        changed_.notify_all();
    }

    // Returns once `segment` is scanned. While a worker scans it, the
    // caller's thread scans the next segment that no one has taken, when
    // its slot is free; it scans `segment` itself when no one has taken it
    // (no worker could start, or all have stopped).
    template <class Fallback> void scan_while_waiting_for(uint64_t segment, Fallback &fallback)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        while (slot_of(segment).scanned != segment) {
            if (next_ > segment && next_ >= used_ + slots_.size()) {
                changed_.wait(lock);
                continue;
            }
            const uint64_t taken = next_ > segment ? next_ : segment;
            next_ = taken + 1;
            scan_unlocked(lock, taken, [&](LineRecords &records) { return fallback(taken, records); });
        }
    }

    Slot &slot_of(uint64_t segment) { return slots_[segment % slots_.size()]; }

    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        for (std::thread &thread : threads_)
            thread.join();
        threads_.clear();
    }

    const uint64_t segments_;
    const size_t workers_;
    std::vector<Slot> slots_;
    std::mutex mutex_;
    std::condition_variable changed_;
    const uint64_t first_;
    uint64_t next_, used_; // the next segment to scan; segments used so far
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace glint
