// The glTF document as the reader uses it: the JSON's arrays turned into plain
// records with every reference an index (checked against its array when the
// document is read).
#pragma once

#include "object3d/gltf/failure.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glint::gltf {

// A missing optional reference.
constexpr uint32_t kNone = UINT32_MAX;

struct Buffer {
    uint64_t byte_length = 0;
    std::optional<std::string> uri; // as written, not yet decoded
};

enum class MeshoptMode { attributes, triangles, indices };
enum class MeshoptFilter { none, octahedral, quaternion, exponential };

// EXT_meshopt_compression on a buffer view: where the compressed bytes are
// and what they decode to (count elements of stride bytes).
struct MeshoptSource {
    uint32_t buffer = 0;
    uint64_t byte_offset = 0, byte_length = 0;
    uint32_t byte_stride = 0;
    uint64_t count = 0;
    MeshoptMode mode = MeshoptMode::attributes;
    MeshoptFilter filter = MeshoptFilter::none;
};

struct BufferView {
    uint32_t buffer = 0;
    uint64_t byte_offset = 0, byte_length = 0;
    uint32_t byte_stride = 0; // 0: elements packed tightly
    std::optional<MeshoptSource> meshopt;
};

// Component types as glTF numbers them.
enum ComponentType : uint32_t {
    kByte = 5120,
    kUnsignedByte = 5121,
    kShort = 5122,
    kUnsignedShort = 5123,
    kUnsignedInt = 5125,
    kFloat = 5126,
};

uint32_t component_size(uint32_t component_type);

struct Sparse {
    uint64_t count = 0;
    uint32_t indices_view = 0;
    uint64_t indices_offset = 0;
    uint32_t indices_component_type = 0;
    uint32_t values_view = 0;
    uint64_t values_offset = 0;
};

struct Accessor {
    uint32_t view = kNone; // none: every element zero (before sparse substitution)
    uint64_t byte_offset = 0;
    uint32_t component_type = 0;
    bool normalized = false;
    uint64_t count = 0;
    uint32_t components = 0; // SCALAR 1, VEC2 2, VEC3 3, VEC4 4, MAT2 4, MAT3 9, MAT4 16
    std::optional<Sparse> sparse;
};

// Primitive modes as glTF numbers them.
enum PrimitiveMode : uint32_t {
    kPoints = 0,
    kLines = 1,
    kLineLoop = 2,
    kLineStrip = 3,
    kTriangles = 4,
    kTriangleStrip = 5,
    kTriangleFan = 6,
};

struct Primitive {
    uint32_t position = kNone, normal = kNone, texcoord = kNone, tangent = kNone;
    uint32_t indices = kNone;
    uint32_t material = kNone;
    uint32_t mode = kTriangles;
};

struct Mesh {
    std::vector<Primitive> primitives;
};

struct Node {
    uint32_t mesh = kNone;
    std::vector<uint32_t> children;
    // The local transform, column-major as glTF writes it.
    double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

struct Scene {
    std::vector<uint32_t> nodes;
};

// A material's reference to a texture, with its coordinate transform.
struct TextureRef {
    uint32_t texture = kNone;
    uint32_t texcoord = 0;
    float scale = 1; // normalTexture's scale
    bool has_transform = false;
    float offset[2] = {0, 0}, uv_scale[2] = {1, 1};
    float rotation = 0;
    std::optional<uint32_t> transform_texcoord;
};

enum class AlphaMode { opaque, mask, blend };

struct Material {
    std::string name;
    float base_color[4] = {1, 1, 1, 1};
    TextureRef base_color_texture, normal_texture, emissive_texture;
    float emissive[3] = {0, 0, 0};
    AlphaMode alpha_mode = AlphaMode::opaque;
    float alpha_cutoff = 0.5f;
    bool double_sided = false;
};

struct Texture {
    uint32_t source = kNone, sampler = kNone;
};

struct Image {
    std::optional<std::string> uri;
    uint32_t view = kNone;
};

// Sampler values as OpenGL numbers them; 0 where the file gives none.
struct Sampler {
    int32_t mag_filter = 0, min_filter = 0;
    int32_t wrap_s = 10497, wrap_t = 10497;
};

struct Document {
    std::vector<Buffer> buffers;
    std::vector<BufferView> views;
    std::vector<Accessor> accessors;
    std::vector<Mesh> meshes;
    std::vector<Node> nodes;
    std::vector<Scene> scenes;
    uint32_t scene = kNone;
    std::vector<Material> materials;
    std::vector<Texture> textures;
    std::vector<Image> images;
    std::vector<Sampler> samplers;
};

// Reads the JSON text into a document, refusing a syntax error, a value of
// the wrong type, a reference to nothing, a required extension the reader
// does not know and an asset version other than 2.x.
Document read_document(std::string_view json);

} // namespace glint::gltf
