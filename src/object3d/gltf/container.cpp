// The model file and its buffers: whole-file reads, the GLB container's
// header and chunks, URIs (percent-encoded paths and base64 data: URIs).
#include "object3d/gltf/container.hpp"

#include "file_utils.h"
#include "internal/work_shares.hpp"
#include "object3d/gltf/failure.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace glint::gltf {

namespace {

// Loads a model file into one block of memory, finds its JSON text there, and gathers the bytes of
// each buffer the document describes. The constructor comes first, because the caller has to parse
// json() into a Document before load_buffers can run, and buffer() has spans to return only after
// that. The JSON view and the spans own nothing: they point into the file's block or into blobs
// the Container keeps, so they must not outlive it. File reads and base64 text both end up in a
// Blob, whose deleter knows how its memory was obtained. Bad input leaves through refuse, failed
// allocations through std::bad_alloc.
class ScopedDescriptor {
public:
    explicit ScopedDescriptor(int descriptor) : descriptor_(descriptor) {}
    ~ScopedDescriptor()
    {
        // A failed open leaves a negative descriptor here, which must not be closed.
        if (descriptor_ >= 0)
            close(descriptor_);
    }
    ScopedDescriptor(const ScopedDescriptor &) = delete;
    ScopedDescriptor &operator=(const ScopedDescriptor &) = delete;
    int get() const { return descriptor_; }

private:
    int descriptor_;
};

uint32_t little_endian_u32(const uint8_t *bytes)
{
    // Built byte by byte, so neither the host's byte order nor the alignment of the pointer
    // matters: 67 6C 54 46 gives 0x46546C67.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

constexpr uint32_t kGlbMagic = 0x46546C67;    // "glTF"
constexpr uint32_t kJsonChunk = 0x4E4F534A;   // "JSON"
constexpr uint32_t kBinaryChunk = 0x004E4942; // "BIN\0"
constexpr size_t kGlbHeaderSize = 12, kChunkHeaderSize = 8;

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string percent_decoded(std::string_view uri, const char *what)
{
    std::string decoded;
    decoded.reserve(uri.size());
    for (size_t i = 0; i < uri.size(); i++) {
        if (uri[i] != '%') {
            decoded += uri[i];
            continue;
        }
        // Both digits must lie inside the text, so "%4" at its end leaves high at -1, and low then
        // stays -1 without reading past the end.
        const int high = i + 2 < uri.size() ? hex_value(uri[i + 1]) : -1;
        const int low = high >= 0 ? hex_value(uri[i + 2]) : -1;
        if (low < 0)
            refuse("%s: the URI has a '%%' not followed by two hex digits", what);
        decoded += char(high * 16 + low);
        i += 2;
    }
    // Checked after decoding, since "%00" only becomes a NUL there; the path is later opened
    // through c_str(), which would end at it.
    if (decoded.find('\0') != std::string::npos)
        refuse("%s: the URI holds a NUL byte", what);
    return decoded;
}

int base64_value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Standard base64, the '=' padding optional.
Blob base64_decoded(std::string_view text, const char *what)
{
    while (!text.empty() && text.back() == '=')
        text.remove_suffix(1);
    // Four characters carry three bytes, and two or three left over carry one or two; a single one
    // has just 6 bits, less than a byte.
    if (text.size() % 4 == 1)
        refuse("%s: the data: URI's base64 text is cut short", what);
    // The 2 covers the largest remainder: 7 characters make 5 bytes, 7 / 4 * 3 + 2 = 5.
    Blob blob = Blob::with_capacity(text.size() / 4 * 3 + 2);
    uint32_t bits = 0;
    int bit_count = 0;
    for (char c : text) {
        const int value = base64_value(c);
        if (value < 0)
            refuse("%s: the data: URI holds a character that is not base64", what);
        // The low bit_count bits are those not yet written; older ones drift upwards and are cut
        // off by the cast to uint8_t. For "TW", 19 and 22 give 19 * 64 + 22 = 1238 with 12 bits,
        // and 1238 >> 4 = 77 is written, leaving 4 bits waiting.
        bits = bits << 6 | uint32_t(value);
        bit_count += 6;
        if (bit_count >= 8) {
            bit_count -= 8;
            blob.data()[blob.size++] = uint8_t(bits >> bit_count);
        }
    }
    return blob;
}

// The size of the huge pages that large blocks are aligned to and advised onto.
constexpr size_t kHugePage = size_t(2) << 20;

// `bytes` rounded up to whole huge pages.
size_t up_to_huge_page(size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

// Large files are read in shares of at least 4 MiB, on at most 8 threads.
constexpr uint64_t kLeastFileShare = uint64_t(4) << 20;
constexpr unsigned kMostFileThreads = 8;

// Reads the file's bytes [begin, end) into `bytes` + begin: 0 when done, the
// errno of a failed read, or -1 when the file ends before `end`.
int read_range(int descriptor, uint8_t *bytes, size_t begin, size_t end)
{
    while (begin < end) {
        // pread takes its own offset, so several threads can share the descriptor without
        // disturbing a common file position. It may return less than asked, hence the loop.
        const ssize_t got = pread(descriptor, bytes + begin, end - begin, off_t(begin));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            return -1;
        begin += size_t(got);
    }
    return 0;
}

} // namespace

void BlobFree::operator()(uint8_t *bytes) const
{
    // A nonzero `mapped` is the length that munmap needs; zero marks a block from malloc or
    // aligned_alloc, both of which free() takes.
    if (mapped)
        munmap(bytes, mapped);
    else
        free(bytes);
}

Blob Blob::with_capacity(size_t capacity)
{
    Blob blob;
    if (capacity >= 2 * kHugePage) {
        // The size is rounded up because aligned_alloc wants a multiple of the alignment.
        blob.storage.reset(static_cast<uint8_t *>(aligned_alloc(kHugePage, up_to_huge_page(capacity))));
        if (blob.storage)
            madvise(blob.storage.get(), capacity, MADV_HUGEPAGE); // only a hint
    } else {
        // malloc(0) may return null, which would be mistaken for running out of memory below.
        blob.storage.reset(static_cast<uint8_t *>(malloc(capacity ? capacity : 1)));
    }
    if (!blob.storage)
        throw std::bad_alloc();
    return blob;
}

// Blocks from one huge page up are fresh anonymous pages that read as zero; smaller ones come from
// malloc with undefined contents, so callers cannot count on zeros.
Blob Blob::mapped(size_t capacity)
{
    if (capacity < kHugePage)
        return with_capacity(capacity);
    // Keeps both the rounding up and the extra huge page added to the length from wrapping around.
    if (capacity > SIZE_MAX - 2 * kHugePage)
        throw std::bad_alloc();
    // A huge page more than needed is mapped, then what lies before the
    // first aligned start and after the block is given back.
    const size_t length = up_to_huge_page(capacity);
    void *area = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED)
        throw std::bad_alloc();
    const uintptr_t start = reinterpret_cast<uintptr_t>(area);
    const uintptr_t aligned = up_to_huge_page(start);
    // With start at 3 MiB and a length of 4 MiB, the area ends at 9 MiB and the block is 4 to 8
    // MiB, so 1 MiB goes back at each end. An already aligned start leaves nothing in front, and
    // munmap fails on a zero length; the part behind is never empty.
    if (aligned > start)
        munmap(area, aligned - start);
    munmap(reinterpret_cast<void *>(aligned + length), start + kHugePage - aligned);
    madvise(reinterpret_cast<void *>(aligned), length, MADV_HUGEPAGE); // only a hint
    Blob blob;
    blob.storage = std::unique_ptr<uint8_t, BlobFree>(reinterpret_cast<uint8_t *>(aligned), BlobFree{length});
    return blob;
}

// Reads at most `limit` bytes. A file shorter than that is no error here: the blob's size tells
// the caller what was there.
Blob read_file(const std::string &path, const char *what, uint64_t limit)
{
    ScopedDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    if (file.get() < 0 || fstat(file.get(), &status) != 0)
        refuse("%s: cannot open %s (%s)", what, path.c_str(), strerror(errno));
    if (!S_ISREG(status.st_mode))
        refuse("%s: %s is not a regular file", what, path.c_str());
    const size_t size = size_t(std::min<uint64_t>(uint64_t(status.st_size), limit));
    Blob blob = Blob::with_capacity(size);
    blob.size = size;
    // A large file in shares read side by side: copying from the system's
    // cache into fresh pages goes at the speed of one processor.
    const unsigned threads = share_count(size, kLeastFileShare, kMostFileThreads);
    // Each share writes only its own slot, so no lock is needed. The errno is carried as a value
    // because it belongs to the thread that failed, and the refusal waits until the shares have
    // run.
    std::vector<int> errors(threads, 0); // the share's errno, -1 when the file became shorter
    run_in_shares(threads, [&](unsigned share) {
        const auto [begin, end] = share_of(size, share, threads);
        errors[share] = read_range(file.get(), blob.data(), begin, end);
    });
    for (int error : errors)
        if (error != 0)
            refuse("%s: cannot read %s (%s)", what, path.c_str(), error > 0 ? strerror(error) : "it became shorter");
    return blob;
}

// Fills either target.data or target.path, which is how load_buffers tells decoded bytes from a
// file still to be read.
UriTarget resolve_uri(std::string_view uri, const std::string &directory, const char *what)
{
    UriTarget target;
    if (uri.starts_with("data:")) {
        const size_t comma = uri.find(',');
        // What stands between "data:" and ";base64", such as a media type, is not looked at.
        if (comma == std::string_view::npos || !uri.substr(0, comma).ends_with(";base64"))
            refuse("%s: only base64 data: URIs are read", what);
        target.data = base64_decoded(uri.substr(comma + 1), what);
        return target;
    }
    const size_t colon = uri.find(':'), slash = uri.find('/');
    // A colon marks a scheme only before the first slash: "tex/a:b.bin" is a path, "a:b.bin" is
    // refused.
    if (colon != std::string_view::npos && (slash == std::string_view::npos || colon < slash))
        refuse("%s: the URI's scheme is not read (only relative paths and data: URIs)", what);
    if (uri.starts_with("/"))
        refuse("%s: the URI is not relative to the model", what);
    target.path = directory + "/" + percent_decoded(uri, what);
    return target;
}

Container::Container(const char *path)
{
    file_ = read_file(path, "the model");
    input_bytes_ = file_.size;
    // dirpath gets a writable copy, as `path` is const; the copy has one byte beyond the text and
    // its NUL.
    std::vector<char> copy(strlen(path) + 2, '\0');
    memcpy(copy.data(), path, copy.size() - 2);
    dirpath(copy.data());
    directory_ = copy.data();

    const uint8_t *bytes = file_.data();
    // Anything without the magic number, including a file under four bytes, is taken whole as JSON
    // text; whether it is JSON shows when it is parsed.
    if (file_.size < 4 || little_endian_u32(bytes) != kGlbMagic) {
        json_ = std::string_view(reinterpret_cast<const char *>(bytes), file_.size);
        return;
    }
    if (file_.size < kGlbHeaderSize)
        refuse("the GLB header is cut short");
    const uint32_t version = little_endian_u32(bytes + 4), length = little_endian_u32(bytes + 8);
    if (version != 2)
        refuse("the GLB container is version %u, not 2", version);
    if (length != file_.size)
        refuse("the GLB header gives a length of %u bytes, the file has %zu", length, file_.size);
    size_t offset = kGlbHeaderSize;
    // The subtraction cannot wrap: offset starts at 12, within the size checked above, and each
    // chunk is checked before offset moves past it. A 100-byte JSON chunk takes it from 12 to 120.
    // Fewer than 8 bytes left at the end are ignored.
    for (int chunk = 0; file_.size - offset >= kChunkHeaderSize; chunk++) {
        const uint32_t chunk_length = little_endian_u32(bytes + offset);
        const uint32_t chunk_type = little_endian_u32(bytes + offset + 4);
        offset += kChunkHeaderSize;
        // Compared with what is left rather than by adding to offset, so a huge length cannot
        // overflow the test.
        if (chunk_length > file_.size - offset)
            refuse("GLB chunk %d runs past the end of the file", chunk);
        const uint8_t *data = bytes + offset;
        if (chunk == 0 && chunk_type != kJsonChunk)
            refuse("the GLB container does not start with a JSON chunk");
        if (chunk == 0) {
            json_ = std::string_view(reinterpret_cast<const char *>(data), chunk_length);
            // Padded with spaces as the container asks, or with NUL bytes as
            // some writers do.
            while (!json_.empty() && json_.back() == '\0')
                json_.remove_suffix(1);
        } else if (chunk == 1 && chunk_type == kBinaryChunk)
            binary_chunk_ = std::span<const uint8_t>(data, chunk_length);
        // Chunks of other types are skipped, as the container allows.
        offset += chunk_length;
    }
    // Even an empty chunk moves offset by its 8-byte header, so an unchanged offset means that no
    // chunk was read.
    if (offset == kGlbHeaderSize)
        refuse("the GLB container has no JSON chunk");
}

void Container::load_buffers(const Document &document)
{
    buffers_.assign(document.buffers.size(), std::nullopt);
    for (size_t i = 0; i < document.buffers.size(); i++) {
        const Buffer &buffer = document.buffers[i];
        std::string what = "buffer " + std::to_string(i);
        std::span<const uint8_t> bytes;
        if (!buffer.uri) {
            if (i != 0 || !binary_chunk_)
                continue; // no data: only compressed views may stand on it
            bytes = *binary_chunk_;
        } else {
            UriTarget target = resolve_uri(*buffer.uri, directory_, what.c_str());
            // Only the bytes the buffer has: a file may hold more.
            external_.push_back(target.data ? std::move(*target.data)
                                            : read_file(target.path, what.c_str(), buffer.byte_length));
            bytes = external_.back().bytes();
            // The Builder derives its memory ceiling from this sum, 64 times the input plus 64
            // MiB, so the buffers must be loaded before it is constructed. The GLB binary chunk is
            // already counted with the file.
            input_bytes_ += bytes.size();
        }
        if (bytes.size() < buffer.byte_length)
            refuse("%s holds %zu bytes, its byteLength says %llu", what.c_str(), bytes.size(),
                   (unsigned long long)buffer.byte_length);
        // Trimmed to the stated length, since the binary chunk or a data: URI may hold more.
        buffers_[i] = bytes.first(buffer.byte_length);
    }
}

std::span<const uint8_t> Container::buffer(uint32_t index) const
{
    // Missing data is refused only on use, because load_buffers lets such buffers pass. The index
    // itself is not checked: it must be below the document's number of buffers.
    if (!buffers_[index])
        refuse("buffer %u has no data (no uri, and it is not the GLB binary chunk)", index);
    return *buffers_[index];
}

} // namespace glint::gltf
