// Test support for glTF: models written by the tests themselves, their
// binary data assembled value by value and stored as a .bin file beside the
// .gltf, as a base64 data: URI, or in a .glb container.
#pragma once

#include "test_support.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

namespace glint_test {

enum class GltfLayout { external_bin, data_uri, glb };

class GltfData {
public:
    // Appends the values' bytes (padded to 4) and returns their offset.
    template <typename T> size_t add(std::initializer_list<T> values)
    {
        return add_bytes(values.begin(), values.size() * sizeof(T));
    }
    size_t add_bytes(const void *bytes, size_t size);
    size_t size() const { return bytes_.size(); }
    const std::string &bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// Writes `name` (.gltf or .glb) into `dir` and returns its path. `json` is
// the document without its "buffers": a first buffer holding `data` is put
// in front of the document's other members (none when `data` is empty).
std::string write_gltf(const TempDir &dir, const std::string &name, const std::string &json, const GltfData &data,
                       GltfLayout layout);

// A .glb container of the JSON text and binary chunk given as they are.
std::string glb_bytes(const std::string &json, const std::string &binary);

std::string base64(const std::string &bytes);

} // namespace glint_test
