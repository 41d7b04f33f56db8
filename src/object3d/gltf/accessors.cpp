// Accessors: buffer views checked against their buffers (EXT_meshopt_compression
// views decoded with meshoptimizer), element ranges checked against their
// views, components converted to floats or indices, sparse substitution.
#include "object3d/gltf/accessors.hpp"

#include "internal/work_shares.hpp"

#include <meshoptimizer.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <limits>
#include <type_traits>

namespace glint::gltf {

namespace {

// a + b and a * b, refused where they would not fit 64 bits.
uint64_t checked_add(uint64_t a, uint64_t b, const char *what)
{
    uint64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        refuse("%s: a size overflows", what);
    return sum;
}
// Sizes and counts come from the document being read. Unchecked, 2^63 times 2 would wrap to 0 and
// then pass check_range as an empty range.
uint64_t checked_multiply(uint64_t a, uint64_t b, const char *what)
{
    uint64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product))
        refuse("%s: a size overflows", what);
    return product;
}

// Refuses unless `length` bytes from `offset` lie inside `size` bytes.
void check_range(uint64_t offset, uint64_t length, uint64_t size, const char *what)
{
    // Written with a subtraction because offset + length could wrap; the first test keeps size -
    // offset from going below 0. For a size of 100 and an offset of 90, a length of 10 passes and
    // 11 is refused. An empty range right at the end passes.
    if (offset > size || length > size - offset)
        refuse("%s runs past the end of its data (%llu bytes from %llu, of %llu)", what, (unsigned long long)length,
               (unsigned long long)offset, (unsigned long long)size);
}

// Copies instead of casting the pointer, since the data may lie at an address that is not aligned
// for T.
template <typename T> T load(const uint8_t *bytes)
{
    T value;
    memcpy(&value, bytes, sizeof value);
    return value;
}

// One component as a float: normalised integers map onto [0, 1] or [-1, 1].
template <typename T> float component_value(const uint8_t *bytes, bool normalized)
{
    const T value = load<T>(bytes);
    if constexpr (std::is_floating_point_v<T>) {
        return value;
    } else {
        if (!normalized)
            return float(value);
        // An unsigned byte of 255 gives 255 / 255 = 1. Signed types have one more negative value
        // than positive ones: -128 / 127 is about -1.008, which the max below raises to -1.
        constexpr float largest = float(std::numeric_limits<T>::max());
        return std::max(float(value) / largest, -1.0f);
    }
}

// The two strides differ in unit: stride counts bytes of the source, out_stride counts floats of
// the output.
template <typename T> void convert_elements(const uint8_t *first, size_t stride, uint64_t count, uint32_t components,
                                            bool normalized, float *out, size_t out_stride)
{
    // Floats are copied an element at a time without conversion, and normalized has no effect on
    // them.
    if constexpr (std::is_floating_point_v<T>) {
        for (uint64_t i = 0; i < count; i++)
            memcpy(out + i * out_stride, first + i * stride, components * sizeof(float));
    } else {
        for (uint64_t i = 0; i < count; i++)
            for (uint32_t k = 0; k < components; k++)
                out[i * out_stride + k] = component_value<T>(first + i * stride + k * sizeof(T), normalized);
    }
}

// Calls `convert` instantiated for the C type of `component_type`.
template <typename Convert> void with_component_type(uint32_t component_type, Convert convert)
{
    // The argument passed to convert is only there for its type, which the callers take with
    // decltype; its value is not used. A component type without a case is handled as float.
    switch (component_type) {
    case kByte:
        return convert(int8_t{});
    case kUnsignedByte:
        return convert(uint8_t{});
    case kShort:
        return convert(int16_t{});
    case kUnsignedShort:
        return convert(uint16_t{});
    case kUnsignedInt:
        return convert(uint32_t{});
    default:
        return convert(float{});
    }
}

// Only meaningful for the three unsigned types: anything other than a byte or a short is read as
// four bytes.
uint32_t unsigned_at(const uint8_t *bytes, uint32_t component_type)
{
    switch (component_type) {
    case kUnsignedByte:
        return bytes[0];
    case kUnsignedShort:
        return load<uint16_t>(bytes);
    default:
        return load<uint32_t>(bytes);
    }
}

// Beyond eight threads the memory's speed rather than the processors' bounds
// the passes.
constexpr unsigned kMostThreads = 8;

} // namespace

unsigned threads_for(uint64_t count)
{
    constexpr uint64_t kLeastShare = 32768;
    return share_count(count, kLeastShare, kMostThreads);
}

// Keeps references, so the document and the container have to outlive this object. The tables have
// one entry per buffer view, and no view is checked or decoded before it is asked for.
Accessors::Accessors(const Document &document, const Container &container)
    : document_(document), container_(container), views_(document.views.size()),
      view_ready_(document.views.size(), false), decode_of_view_(document.views.size(), nullptr)
{
}

// Fills the tables without a lock, so calls must not overlap. The bytes returned lie in the
// container's buffer or in decoded_, and are valid only as long as those are.
std::span<const uint8_t> Accessors::view_bytes(uint32_t index)
{
    if (view_ready_[index])
        return views_[index];
    const BufferView &view = document_.views[index];
    if (view.meshopt) {
        MeshoptDecode &decode = decode_of_view_[index] ? *decode_of_view_[index] : prepare_meshopt(index);
        // Whoever takes the view decodes it, so this happens once: here if no other thread has
        // begun, otherwise this thread waits for the one that did.
        if (decode.take())
            decode.run();
        else
            decode.wait();
        // Runs on the asking thread even when another one decoded. After a failure the view stays
        // not ready, so a later call finds the decoding done and refuses again with the same code.
        finish_meshopt(decode);
    } else {
        const std::string what = "bufferViews[" + std::to_string(index) + "]";
        const std::span<const uint8_t> buffer = container_.buffer(view.buffer);
        check_range(view.byte_offset, view.byte_length, buffer.size(), what.c_str());
        views_[index] = buffer.subspan(view.byte_offset, view.byte_length);
        view_ready_[index] = true;
    }
    return views_[index];
}

namespace {

std::string compressed_view_name(uint32_t index) { return "bufferViews[" + std::to_string(index) + "] (compressed)"; }

} // namespace

// Does all the checks that MeshoptDecode::decode relies on, and has to succeed before the view is
// decoded on any thread.
Accessors::MeshoptDecode &Accessors::prepare_meshopt(uint32_t index)
{
    const BufferView &view = document_.views[index];
    const MeshoptSource &source = *view.meshopt;
    const std::string what = compressed_view_name(index);
    const char *name = what.c_str();
    const uint32_t stride = source.byte_stride;
    // A view stride of 0 means none was given, and the compressed one then holds.
    if (view.byte_stride != 0 && view.byte_stride != stride)
        refuse("%s: the compressed stride differs from the view's", name);
    // The decoder writes count * stride bytes into storage of byte_length bytes, so the two must
    // agree: 100 elements of 16 bytes need a byteLength of exactly 1600.
    if (checked_multiply(source.count, stride, name) != view.byte_length)
        refuse("%s: count times byteStride is not the view's byteLength", name);
    const bool index_stride = stride == 2 || stride == 4;
    switch (source.mode) {
    case MeshoptMode::attributes:
        if (stride == 0 || stride % 4 != 0 || stride > 256)
            refuse("%s: attribute data need a byteStride that is a multiple of 4 up to 256", name);
        break;
    case MeshoptMode::triangles:
        if (source.count % 3 != 0)
            refuse("%s: a triangle list's count is not a multiple of 3", name);
        // A triangle list has to meet the stride and filter rules of plain indices as well.
        [[fallthrough]];
    case MeshoptMode::indices:
        if (!index_stride || source.filter != MeshoptFilter::none)
            refuse("%s: indices need a byteStride of 2 or 4 and no filter", name);
        break;
    }
    // The exponential filter needs no test here: filters get past the switch only with attribute
    // data, whose stride is already known to be a multiple of 4.
    if ((source.filter == MeshoptFilter::octahedral && stride != 4 && stride != 8) ||
        (source.filter == MeshoptFilter::quaternion && stride != 8))
        refuse("%s: the filter does not take a byteStride of %u", name, stride);

    const std::span<const uint8_t> buffer = container_.buffer(source.buffer);
    check_range(source.byte_offset, source.byte_length, buffer.size(), name);
    Blob decoded = Blob::mapped(view.byte_length);
    decoded.size = view.byte_length;
    // decoded_ may move its Blobs when it grows, so the output pointer taken below relies on a
    // moved Blob keeping its storage where it is.
    decoded_.push_back(std::move(decoded));
    // Adding to the end of a deque leaves its elements in place. The pointers kept here, and those
    // that decoding threads hold, thus survive when `work` prepares a further view.
    decode_of_view_[index] =
        &decodes_.emplace_back(index, source, buffer.data() + source.byte_offset, decoded_.back().data());
    return *decode_of_view_[index];
}

bool Accessors::MeshoptDecode::take()
{
    // The exchange succeeds for a single caller, the one that finds `waiting`. Relaxed order is
    // enough, as taking a view hands over no data; the release in run does that.
    uint8_t expected = waiting;
    return state.compare_exchange_strong(expected, taken, std::memory_order_relaxed);
}

void Accessors::MeshoptDecode::wait() const
{
    // The wait may end on the change from waiting to taken, so the state is read again until it is
    // decoded. To be called only after take has failed: with no thread decoding, this would block
    // for ever. The acquire makes `status` and the decoded bytes visible here.
    for (uint8_t now; (now = state.load(std::memory_order_acquire)) != decoded;)
        state.wait(now, std::memory_order_acquire);
}

void Accessors::MeshoptDecode::run()
{
    // The status is written before the release store, so a thread that sees `decoded` also sees
    // the status and the output.
    status = decode();
    state.store(decoded, std::memory_order_release);
    state.notify_all();
}

int Accessors::MeshoptDecode::decode()
{
    const uint32_t stride = source.byte_stride;
    int code = 0;
    switch (source.mode) {
    case MeshoptMode::attributes:
        code = meshopt_decodeVertexBuffer(out, source.count, stride, compressed, source.byte_length);
        break;
    case MeshoptMode::triangles:
        code = meshopt_decodeIndexBuffer(out, source.count, stride, compressed, source.byte_length);
        break;
    case MeshoptMode::indices:
        code = meshopt_decodeIndexSequence(out, source.count, stride, compressed, source.byte_length);
        break;
    }
    // The filters expect fully decoded elements, so they are skipped when decoding failed.
    if (code != 0)
        return code;
    // The filters rewrite the elements in place and keep their size, so `out` needs no second
    // buffer.
    switch (source.filter) {
    case MeshoptFilter::none:
        break;
    case MeshoptFilter::octahedral:
        meshopt_decodeFilterOct(out, source.count, stride);
        break;
    case MeshoptFilter::quaternion:
        meshopt_decodeFilterQuat(out, source.count, stride);
        break;
    case MeshoptFilter::exponential:
        meshopt_decodeFilterExp(out, source.count, stride);
        break;
    }
    return code;
}

// Turns the code left by run into a refusal, or publishes the bytes for view_bytes. To be called
// only once the decoding is done.
void Accessors::finish_meshopt(const MeshoptDecode &decode)
{
    if (decode.status != 0)
        refuse("%s: the compressed data do not decode (meshoptimizer's code %d)",
               compressed_view_name(decode.view).c_str(), decode.status);
    views_[decode.view] = {decode.out, document_.views[decode.view].byte_length};
    view_ready_[decode.view] = true;
}

void Accessors::decode_views_while(std::span<const uint32_t> accessors, const std::function<void()> &work)
{
    // One flag per view, so that a view shared by several accessors is prepared only once.
    std::vector<bool> used(views_.size(), false);
    for (uint32_t index : accessors) {
        const Accessor &accessor = document_.accessors[index];
        for (uint32_t view : {accessor.view, accessor.sparse ? accessor.sparse->indices_view : kNone,
                              accessor.sparse ? accessor.sparse->values_view : kNone})
            if (view != kNone)
                used[view] = true;
    }
    std::vector<MeshoptDecode *> by_size;
    uint64_t decoded_bytes = 0;
    // Views that are ready or already prepared are left out: preparing one again would give it
    // second storage and a second decoding.
    for (uint32_t view = 0; view < views_.size(); view++)
        if (used[view] && document_.views[view].meshopt && !view_ready_[view] && !decode_of_view_[view]) {
            // Done before any thread starts, so a refusal here leaves with nothing running.
            by_size.push_back(&prepare_meshopt(view));
            decoded_bytes += document_.views[view].byte_length;
        }
    // The largest first, so that the longest decoding starts first.
    std::stable_sort(by_size.begin(), by_size.end(), [this](const MeshoptDecode *a, const MeshoptDecode *b) {
        return document_.views[a->view].byte_length > document_.views[b->view].byte_length;
    });
    // A decoding thread for each view, at most one per MiB of decoded data
    // (half a millisecond of decoding) and eight: none for less than 2 MiB,
    // which this thread decodes where asked for.
    constexpr uint64_t kLeastDecodedShare = uint64_t(1) << 20;
    const unsigned shares = share_count(decoded_bytes, kLeastDecodedShare, kMostThreads);
    // With 5 shares and 3 views, 3 threads decode, since a view is not split. A single share gives
    // 0 threads, and view_bytes then decodes each view when `work` asks for it.
    const unsigned decoders = shares > 1 ? unsigned(std::min<size_t>(shares, by_size.size())) : 0;
    std::atomic<bool> stop{false}; // once `work` has failed
    std::exception_ptr failure;
    run_in_shares(1 + decoders, [&](unsigned share) {
        if (share > 0) {
            // Each decoding thread walks the whole list and takes what is still waiting, so one
            // that finishes early goes on to the next view, and views taken by `work` are passed
            // over.
            for (MeshoptDecode *decode : by_size)
                if (!stop.load(std::memory_order_relaxed) && decode->take())
                    decode->run();
            return;
        }
        try {
            work();
        } catch (...) {
            // Kept instead of thrown on, so that the decoding threads can end before the caller
            // sees the failure; they still write into storage this object owns.
            failure = std::current_exception();
            // Threads finish the view they are in but take no further one. The views left waiting
            // stay usable, since view_bytes can still take them later.
            stop = true;
        }
    });
    if (failure)
        std::rethrow_exception(failure);
}

uint64_t Accessors::count(uint32_t index, uint32_t components, const char *what) const
{
    const Accessor &accessor = document_.accessors[index];
    if (accessor.components != components)
        refuse("the %s accessor %u has %u components, not %u", what, index, accessor.components, components);
    return accessor.count;
}

Accessors::Layout Accessors::layout_of(uint32_t index, const Accessor &accessor)
{
    Layout layout;
    // Without a view `first` stays null, and the readers put zeros in place of the elements.
    if (accessor.view == kNone)
        return layout;
    const std::string what = "accessors[" + std::to_string(index) + "]";
    const char *name = what.c_str();
    const uint64_t element_size = uint64_t(accessor.components) * component_size(accessor.component_type);
    const uint32_t view_stride = document_.views[accessor.view].byte_stride;
    if (view_stride != 0 && view_stride < element_size)
        refuse("%s: its view's byteStride %u is less than its element size %llu", name, view_stride,
               (unsigned long long)element_size);
    // A view stride of 0 means packed elements: three floats then follow each other every 12
    // bytes.
    layout.stride = view_stride != 0 ? view_stride : element_size;
    const std::span<const uint8_t> bytes = view_bytes(accessor.view);
    // The last element needs only its own size, not a whole stride: 10 elements of 12 bytes at a
    // stride of 32 take 9 * 32 + 12 = 300 bytes, not 320. The subtraction needs a count of at
    // least 1.
    const uint64_t span = checked_add(checked_multiply(layout.stride, accessor.count - 1, name), element_size, name);
    check_range(accessor.byte_offset, span, bytes.size(), name);
    layout.first = bytes.data() + accessor.byte_offset;
    return layout;
}

// Whatever can be refused is refused here, on the calling thread. The result points into the
// document and the views, so it must not outlive them or this object.
Accessors::FloatElements Accessors::float_elements(uint32_t index, uint32_t components, const char *what)
{
    const Accessor &accessor = document_.accessors[index];
    if (accessor.components != components)
        refuse("the %s accessor %u has %u components, not %u", what, index, accessor.components, components);
    FloatElements elements;
    elements.accessor_ = &accessor;
    elements.layout_ = layout_of(index, accessor);
    if (accessor.sparse)
        check_sparse(index, accessor, elements);
    return elements;
}

// `out` needs room for (count - 1) * stride + components floats.
void Accessors::read_floats(uint32_t index, uint32_t components, float *out, size_t stride, const char *what)
{
    const FloatElements elements = float_elements(index, components, what);
    elements.read(0, elements.count(), out, stride);
}

void Accessors::FloatElements::read(uint64_t begin, uint64_t end, float *out, size_t stride) const
{
    const Accessor &accessor = *accessor_;
    const uint32_t components = accessor.components;
    // The sparse substitutions below still apply, so an accessor without a view can be zeros with
    // a few elements replaced.
    if (!layout_.first) {
        for (uint64_t i = begin; i < end; i++)
            std::fill_n(out + i * stride, components, 0.0f);
    } else {
        with_component_type(accessor.component_type, [&](auto type) {
            // `out` stands for element 0 whatever the range, so threads given separate ranges
            // write to separate elements of the same array.
            convert_elements<decltype(type)>(layout_.first + begin * layout_.stride, layout_.stride, end - begin,
                                             components, accessor.normalized, out + begin * stride, stride);
        });
    }
    if (!accessor.sparse)
        return;
    // In the order given, so that a later substitution of an element wins.
    const Sparse &sparse = *accessor.sparse;
    const uint32_t index_size = component_size(sparse.indices_component_type);
    const uint64_t value_size = uint64_t(components) * component_size(accessor.component_type);
    // Goes through all the substitutions on each call, however small the range, and skips the
    // targets outside it.
    for (uint64_t i = 0; i < sparse.count; i++) {
        const uint32_t target = unsigned_at(sparse_indices_ + i * index_size, sparse.indices_component_type);
        if (target < begin || target >= end)
            continue;
        with_component_type(accessor.component_type, [&](auto type) {
            // Sparse values are packed, with value_size bytes from one to the next, and are
            // converted one at a time; the source stride is therefore unused and given as 0.
            convert_elements<decltype(type)>(sparse_values_ + i * value_size, 0, 1, components, accessor.normalized,
                                             out + size_t(target) * stride, stride);
        });
    }
}

void Accessors::check_sparse(uint32_t index, const Accessor &accessor, FloatElements &elements)
{
    const Sparse &sparse = *accessor.sparse;
    const std::string what = "accessors[" + std::to_string(index) + "].sparse";
    const char *name = what.c_str();
    if (sparse.count > accessor.count)
        refuse("%s: more substitutions than elements", name);
    const uint32_t index_size = component_size(sparse.indices_component_type);
    const uint64_t value_size = uint64_t(accessor.components) * component_size(accessor.component_type);
    const std::span<const uint8_t> indices = view_bytes(sparse.indices_view), values = view_bytes(sparse.values_view);
    // These two checks have to precede the loop below, which already reads through the index
    // pointer.
    check_range(sparse.indices_offset, checked_multiply(sparse.count, index_size, name), indices.size(), name);
    check_range(sparse.values_offset, checked_multiply(sparse.count, value_size, name), values.size(), name);
    elements.sparse_indices_ = indices.data() + sparse.indices_offset;
    elements.sparse_values_ = values.data() + sparse.values_offset;
    // read writes to these targets without testing them against the count, so each one is checked
    // here once.
    for (uint64_t i = 0; i < sparse.count; i++) {
        const uint32_t target = unsigned_at(elements.sparse_indices_ + i * index_size, sparse.indices_component_type);
        if (target >= accessor.count)
            refuse("%s: index %u is not below the count %llu", name, target, (unsigned long long)accessor.count);
    }
}

Accessors::Indices Accessors::read_indices(uint32_t index)
{
    const Accessor &accessor = document_.accessors[index];
    const uint32_t type = accessor.component_type;
    // unsigned_at would misread signed and float components, so they must not get past this point.
    if (accessor.components != 1 || (type != kUnsignedByte && type != kUnsignedShort && type != kUnsignedInt))
        refuse("the index accessor %u is not of unsigned integer scalars", index);
    if (accessor.sparse)
        refuse("the index accessor %u is sparse, which the reader does not take", index);
    Indices indices;
    indices.count = accessor.count;
    const Layout layout = layout_of(index, accessor);
    const size_t size = component_size(type);
    // Used in place only if the values are 32 bits wide, packed and aligned for uint32_t; a view
    // stride of 8 or an odd address leads to the copy below.
    if (layout.first && type == kUnsignedInt && layout.stride == size &&
        reinterpret_cast<uintptr_t>(layout.first) % alignof(uint32_t) == 0) {
        // `converted` stays empty in this case, and the indices are valid only as long as the
        // view's bytes.
        indices.values = reinterpret_cast<const uint32_t *>(layout.first);
        return indices;
    }
    indices.converted = Blob::with_capacity(indices.count * sizeof(uint32_t));
    uint32_t *converted = reinterpret_cast<uint32_t *>(indices.converted.data());
    indices.values = converted;
    const unsigned threads = threads_for(indices.count);
    run_in_shares(threads, [&](unsigned share) {
        // The shares do not overlap, so the threads write to the same array without a lock.
        const auto [begin, end] = share_of(indices.count, share, threads);
        // Without a view every index is 0, in line with the zeros that FloatElements::read gives.
        for (uint64_t i = begin; i < end; i++)
            converted[i] = layout.first ? unsigned_at(layout.first + i * layout.stride, type) : 0;
    });
    return indices;
}

uint32_t Accessors::Indices::largest_in(uint64_t begin, uint64_t end) const
{
    uint32_t largest = 0;
    for (uint64_t i = begin; i < end; i++)
        largest = std::max(largest, values[i]);
    return largest;
}

void Accessors::check_indices(uint32_t index, uint32_t largest, uint64_t limit) const
{
    // With a limit of 100 the index 99 passes and 100 is refused. A limit of 0 refuses even an
    // empty range, whose largest is given as 0.
    if (largest >= limit)
        refuse("the index accessor %u holds index %u, not below the vertex count %llu", index, largest,
               (unsigned long long)limit);
}

} // namespace glint::gltf
