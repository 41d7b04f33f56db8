// The model's bytes: the file itself (a .gltf's JSON, or a .glb's JSON and
// binary chunks), the buffers its JSON names (the binary chunk, files beside
// the model, base64 data: URIs) and the URIs of images.
#pragma once

#include "object3d/gltf/document.hpp"

#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace glint::gltf {

// Releases a Blob's storage.
struct BlobFree {
    size_t mapped = 0; // the bytes mapped for a large block, 0 for one from malloc
    void operator()(uint8_t *bytes) const;
};

// Bytes read or decoded into storage of their own (not zero-filled).
struct Blob {
    std::unique_ptr<uint8_t, BlobFree> storage;
    size_t size = 0;

    // Room for `capacity` bytes, `size` 0; large blocks on huge pages where
    // the system gives them, since their fresh pages cost more than the
    // reading into them. Throws std::bad_alloc.
    static Blob with_capacity(size_t capacity);

    // As with_capacity, but a block of 2 MiB or more in a mapping of its
    // own, aligned to and advised onto huge pages, given back to the system
    // when freed: for decoded views, which the decoders write from their
    // first byte. From malloc such blocks cost more once the process has
    // freed large blocks (glibc then serves blocks of their size from its
    // heap, likely in small fresh pages): the 1M-triangle sheet's -cc file,
    // loaded and freed again and again, took about 8.2 ms with them, 6.4
    // with mappings of their own.
    static Blob mapped(size_t capacity);

    uint8_t *data() const { return storage.get(); }
    std::span<const uint8_t> bytes() const { return {storage.get(), size}; }
};

// A regular file's first `limit` bytes (all of it when it is shorter);
// refuses one that cannot be opened or read.
Blob read_file(const std::string &path, const char *what, uint64_t limit = UINT64_MAX);

// Where a URI's bytes are: decoded from a data: URI into `data`, or in the
// file `path` (percent-decoded, relative to the model's directory).
struct UriTarget {
    std::optional<Blob> data;
    std::string path;
};
UriTarget resolve_uri(std::string_view uri, const std::string &directory, const char *what);

class Container {
public:
    // Reads the model file: a .glb when it starts with the GLB magic, JSON
    // otherwise.
    explicit Container(const char *path);

    std::string_view json() const { return json_; }
    const std::string &directory() const { return directory_; }

    // Loads every buffer the document names; a buffer without a URI is the
    // .glb's binary chunk when it is the first, otherwise it holds no data
    // (a fallback of compressed views, which only those views may use).
    void load_buffers(const Document &document);

    // The first byte_length bytes of buffer `index`; refuses a buffer without data.
    std::span<const uint8_t> buffer(uint32_t index) const;

    // The bytes of everything read, the measure of the object's memory ceiling.
    uint64_t input_bytes() const { return input_bytes_; }

private:
    Blob file_;
    std::string directory_;
    std::string_view json_;
    std::optional<std::span<const uint8_t>> binary_chunk_;
    std::vector<Blob> external_;
    std::vector<std::optional<std::span<const uint8_t>>> buffers_;
    uint64_t input_bytes_ = 0;
};

} // namespace glint::gltf
