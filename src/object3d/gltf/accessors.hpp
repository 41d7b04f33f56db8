// Accessors read into the reader's own types: buffer views resolved to
// checked byte ranges (compressed views decoded once), elements converted
// to floats or 32-bit indices, sparse substitution applied.
#pragma once

#include "object3d/gltf/container.hpp"
#include "object3d/gltf/document.hpp"

#include <atomic>
#include <deque>
#include <functional>
#include <span>
#include <vector>

namespace glint::gltf {

// How many threads a pass over `count` elements of a large accessor runs on:
// one per 32768 elements, at most 8 (beyond which the memory's speed rather
// than the processors' bounds the passes), one for a small model.
unsigned threads_for(uint64_t count);

class Accessors {
public:
    Accessors(const Document &document, const Container &container);

    // The element count of accessor `index`, refused unless it has
    // `components` components (SCALAR 1, VEC2 2 ...).
    uint64_t count(uint32_t index, uint32_t components, const char *what) const;

    // Where the accessor's elements lie: their first byte and stride,
    // checked to lie inside their view.
    struct Layout {
        const uint8_t *first = nullptr; // null: no view, every element zero
        size_t stride = 0;
    };

    // An accessor's elements as floats: their place and their sparse
    // substitutions checked when made, then read a range at a time, from
    // several threads at once if need be (reading refuses nothing).
    class FloatElements {
    public:
        uint64_t count() const { return accessor_->count; }

        // Writes element i of [begin, end) (its components as floats, the
        // substitutions made) to out + i * stride floats. Integer
        // components are normalised when the accessor says so, taken as
        // their value otherwise.
        void read(uint64_t begin, uint64_t end, float *out, size_t stride) const;

    private:
        friend class Accessors;
        const Accessor *accessor_ = nullptr;
        Layout layout_;
        const uint8_t *sparse_indices_ = nullptr, *sparse_values_ = nullptr;
    };
    FloatElements float_elements(uint32_t index, uint32_t components, const char *what);

    // All the elements of accessor `index` read as FloatElements::read does.
    void read_floats(uint32_t index, uint32_t components, float *out, size_t stride, const char *what);

    // The accessor's values as 32-bit indices: read where they lie when
    // they are packed 32-bit values, converted into storage of their own
    // otherwise (on several threads for many). Refuses float and signed
    // component types. The values are not checked yet: the pass that uses
    // them finds their largest (a range at a time, from several threads at
    // once if need be) and hands it to check_indices.
    struct Indices {
        const uint32_t *values = nullptr;
        size_t count = 0;
        Blob converted;

        uint32_t largest_in(uint64_t begin, uint64_t end) const; // 0 for none
    };
    Indices read_indices(uint32_t index);

    // Refuses the index accessor `index` unless `largest`, its largest
    // value, is below `limit`.
    void check_indices(uint32_t index, uint32_t largest, uint64_t limit) const;

    // The bytes of buffer view `index`, checked against its buffer
    // (decoded, for a compressed view).
    std::span<const uint8_t> view_bytes(uint32_t index);

    // Runs `work` on this thread while the compressed views that
    // `accessors` read (their elements' and their sparse substitutions')
    // decode side by side on threads of their own when they are large, the
    // largest first. view_bytes on one of them waits for it, or decodes it
    // there when no thread has taken it yet, and refuses it where it does
    // not decode, as it does decoding a view on demand. The views are
    // checked, and given their storage, before `work` starts.
    void decode_views_while(std::span<const uint32_t> accessors, const std::function<void()> &work);

private:
    // A compressed view checked and given its storage, decoded apart from
    // the checks by the first thread that takes it.
    struct MeshoptDecode {
        MeshoptDecode(uint32_t view, const MeshoptSource &source, const uint8_t *compressed, uint8_t *out)
            : view(view), source(source), compressed(compressed), out(out)
        {
        }

        bool take();       // true for the one thread that takes it
        void run();        // decodes a view taken; refuses nothing, so runs on any thread
        void wait() const; // until the thread that took it has decoded it
        int decode();      // decodes and filters the view, giving meshoptimizer's code

        const uint32_t view;
        const MeshoptSource &source;
        const uint8_t *const compressed;
        uint8_t *const out;
        int status = 0; // meshoptimizer's, 0 when decoded; set before `state` is decoded
        enum State : uint8_t { waiting, taken, decoded };
        std::atomic<uint8_t> state{waiting};
    };
    MeshoptDecode &prepare_meshopt(uint32_t index);
    void finish_meshopt(const MeshoptDecode &decode);

    Layout layout_of(uint32_t index, const Accessor &accessor);
    void check_sparse(uint32_t index, const Accessor &accessor, FloatElements &elements);

    const Document &document_;
    const Container &container_;
    std::vector<std::span<const uint8_t>> views_;
    std::vector<bool> view_ready_;
    std::vector<Blob> decoded_;
    std::deque<MeshoptDecode> decodes_;           // in place: other threads decode them
    std::vector<MeshoptDecode *> decode_of_view_; // null: not prepared yet
};

} // namespace glint::gltf
