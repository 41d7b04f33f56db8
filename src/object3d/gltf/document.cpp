// The glTF JSON read with simdjson into the document records: types checked,
// defaults filled in, every reference checked against the array it names.
#include "object3d/gltf/document.hpp"

#include <simdjson.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace glint::gltf {

// Turns glTF JSON text into plain Document records, or stops at the first problem by throwing a
// Failure through refuse(). read_document parses the text, checks the asset version and the
// required extensions, then passes the top-level arrays to read_array, which calls one reader
// function per object. Those functions work through Fields, which pairs a JSON object with its
// path so that a refusal can say where the problem is. References are stored as plain indices,
// kNone for an absent one, and check_references compares them with the array sizes at the end,
// since a record may name one that is read later. The JSON tree lives only while read_document
// runs, so the records hold copies.
uint32_t component_size(uint32_t component_type)
{
    switch (component_type) {
    case kByte:
    case kUnsignedByte:
        return 1;
    case kShort:
    case kUnsignedShort:
        return 2;
    case kUnsignedInt:
    case kFloat:
        return 4;
    default:
        // 0 marks an unknown type. read_accessor relies on it to refuse both a missing
        // componentType, which it reads as 0, and an unlisted number such as 5124.
        return 0;
    }
}

namespace {

using simdjson::dom::array;
using simdjson::dom::element;
using simdjson::dom::object;

// The extensions whose meaning the reader knows; any other one in
// extensionsRequired refuses the file.
constexpr const char *kUnderstoodExtensions[] = {"KHR_mesh_quantization", "EXT_meshopt_compression",
                                                 "KHR_texture_transform"};

// Field access with the field's path for messages ("accessors[2].count").
class Fields {
public:
    Fields(object value, std::string path) : value_(value), path_(std::move(path)) {}

    // A key whose value is null counts as present, so the typed readers below refuse it instead of
    // using their fallback.
    bool has(const char *key) const { return value_[key].error() == simdjson::SUCCESS; }

    // The root object has an empty path, so its fields are named without a leading dot: "scene",
    // but "accessors[2].count" further down.
    std::string path_of(const char *key) const { return path_.empty() ? key : path_ + "." + key; }

    // Skips simdjson's error check, so it may be called only after has() returned true for the
    // same key.
    element get(const char *key) const { return value_[key].value_unsafe(); }

    // A non-negative integer at most `largest`, or `fallback` when absent.
    uint64_t integer(const char *key, uint64_t fallback, uint64_t largest = UINT64_MAX) const
    {
        // The fallback is returned without being compared with `largest`. index() depends on this:
        // its fallback kNone lies one above its limit kNone - 1, so a written 4294967295 is
        // refused and cannot pass for an absent reference.
        if (!has(key))
            return fallback;
        element field = get(key);
        uint64_t result = 0;
        double real = 0;
        // simdjson gives no uint64 for a number written with a fraction or exponent, nor for a
        // negative one, so those get a second try as a double.
        if (field.get_uint64().get(result) != simdjson::SUCCESS) {
            // 3.0 is accepted as 3; 3.5, -1 and 1e30 are not.
            if (field.get_double().get(real) != simdjson::SUCCESS || !(real >= 0) || real != std::floor(real) ||
                real >= 18446744073709551616.0)
                refuse("%s is not a non-negative integer", path_of(key).c_str());
            // The cast is defined only because the test above kept `real` below 2^64. The bound is
            // 2^64 itself, as a double cannot hold 2^64 - 1 exactly.
            result = uint64_t(real);
        }
        // Callers that narrow the result pass a limit that fits the smaller type, so their casts
        // lose nothing.
        if (result > largest)
            refuse("%s is %llu, more than %llu", path_of(key).c_str(), (unsigned long long)result,
                   (unsigned long long)largest);
        return result;
    }

    // An index into an array (checked later against its length), kNone when absent.
    uint32_t index(const char *key) const { return uint32_t(integer(key, kNone, kNone - 1)); }

    double number(const char *key, double fallback) const
    {
        if (!has(key))
            return fallback;
        double result = 0;
        if (get(key).get_double().get(result) != simdjson::SUCCESS)
            refuse("%s is not a number", path_of(key).c_str());
        return result;
    }

    bool boolean(const char *key, bool fallback) const
    {
        if (!has(key))
            return fallback;
        bool result = false;
        if (get(key).get_bool().get(result) != simdjson::SUCCESS)
            refuse("%s is not true or false", path_of(key).c_str());
        return result;
    }

    // The view points into the parser's own string storage and is valid only while the parser in
    // read_document lives. A record that keeps the text must copy it into a std::string.
    std::optional<std::string_view> text(const char *key) const
    {
        if (!has(key))
            return std::nullopt;
        std::string_view result;
        if (get(key).get_string().get(result) != simdjson::SUCCESS)
            refuse("%s is not a string", path_of(key).c_str());
        return result;
    }

    // `count` numbers into `out`, left as they are when the field is absent.
    template <typename T> void numbers(const char *key, T *out, size_t count) const
    {
        if (!has(key))
            return;
        array values = as_array(get(key), path_of(key));
        // The length must match exactly, because `out` is a fixed array of `count` elements and
        // the loop below writes one element per JSON value without a further bound check.
        if (values.size() != count)
            refuse("%s does not hold %zu numbers", path_of(key).c_str(), count);
        size_t i = 0;
        for (element value : values) {
            double number = 0;
            if (value.get_double().get(number) != simdjson::SUCCESS)
                refuse("%s holds something that is not a number", path_of(key).c_str());
            // Numbers are read as double and narrowed to T here: float for material factors,
            // double for node matrices.
            out[i++] = T(number);
        }
    }

    // An absent field gives an empty list, the same as an empty array. Elements must be written as
    // integers, since there is no second try as a double as in integer().
    std::vector<uint32_t> indices(const char *key) const
    {
        std::vector<uint32_t> result;
        if (!has(key))
            return result;
        array values = as_array(get(key), path_of(key));
        result.reserve(values.size());
        for (element value : values) {
            uint64_t number = 0;
            // kNone is refused as an element, so a list never holds the marker for a missing
            // reference.
            if (value.get_uint64().get(number) != simdjson::SUCCESS || number >= kNone)
                refuse("%s holds something that is not an index", path_of(key).c_str());
            result.push_back(uint32_t(number));
        }
        return result;
    }

    // Absent gives nullopt, while a field that is present but not an object is refused. The child
    // carries the longer path, so messages from nested objects keep their full place.
    std::optional<Fields> child(const char *key) const
    {
        if (!has(key))
            return std::nullopt;
        return Fields(as_object(get(key), path_of(key)), path_of(key));
    }

    // The named extension's object, when the field has one.
    std::optional<Fields> extension(const char *name) const
    {
        std::optional<Fields> extensions = child("extensions");
        return extensions ? extensions->child(name) : std::nullopt;
    }

    // The path is passed in, not built from a key, so that read_array and
    // check_required_extensions can use this for values they hold without a Fields of their own.
    static array as_array(element value, const std::string &path)
    {
        array result;
        if (value.get_array().get(result) != simdjson::SUCCESS)
            refuse("%s is not an array", path.c_str());
        return result;
    }

    static object as_object(element value, const std::string &path)
    {
        object result;
        if (value.get_object().get(result) != simdjson::SUCCESS)
            refuse("%s is not an object", path.c_str());
        return result;
    }

private:
    object value_;
    std::string path_;
};

// Calls `read(fields)` for each object of the top-level array `key` and
// collects the results.
template <typename Record, typename Read> std::vector<Record> read_array(const Fields &root, const char *key, Read read)
{
    // An absent array and an empty one both give no records. Any index that names such an array is
    // then refused by check_references.
    std::vector<Record> records;
    if (!root.has(key))
        return records;
    array values = Fields::as_array(root.get(key), key);
    records.reserve(values.size());
    size_t i = 0;
    for (element value : values) {
        // Records keep the order of the JSON array, so an element's position here is the index by
        // which other records name it. The same number goes into the path, as in "accessors[2]".
        std::string path = std::string(key) + "[" + std::to_string(i++) + "]";
        records.push_back(read(Fields(Fields::as_object(value, path), path)));
    }
    return records;
}

// Returns 0 for a type it does not know. read_accessor passes "" for a missing type, so that is
// refused by the same test.
uint32_t components_of(std::string_view type)
{
    static const struct {
        const char *name;
        uint32_t components;
    } kTypes[] = {{"SCALAR", 1}, {"VEC2", 2}, {"VEC3", 3}, {"VEC4", 4}, {"MAT2", 4}, {"MAT3", 9}, {"MAT4", 16}};
    for (const auto &known : kTypes)
        if (type == known.name)
            return known.components;
    return 0;
}

Buffer read_buffer(const Fields &fields)
{
    Buffer buffer;
    buffer.byte_length = fields.integer("byteLength", 0);
    // The fallback 0 cannot be told from a written 0, so presence is tested separately: a missing
    // byteLength is refused, a written 0 is accepted.
    if (!fields.has("byteLength"))
        refuse("%s has no byteLength", fields.path_of("byteLength").c_str());
    if (auto uri = fields.text("uri"))
        buffer.uri = std::string(*uri);
    return buffer;
}

// Reads the extension object of a buffer view. Its buffer, offset and length are apart from those
// of the view that holds it, and both buffer references are checked in check_references.
MeshoptSource read_meshopt(const Fields &fields)
{
    MeshoptSource source;
    source.buffer = fields.index("buffer");
    if (source.buffer == kNone)
        refuse("%s is missing", fields.path_of("buffer").c_str());
    source.byte_offset = fields.integer("byteOffset", 0);
    source.byte_length = fields.integer("byteLength", 0);
    source.byte_stride = uint32_t(fields.integer("byteStride", 0, 256));
    source.count = fields.integer("count", 0);
    // A missing mode becomes "", which matches none of the names and is refused. A missing filter,
    // below, is allowed and means NONE.
    const std::string_view mode = fields.text("mode").value_or("");
    if (mode == "ATTRIBUTES")
        source.mode = MeshoptMode::attributes;
    else if (mode == "TRIANGLES")
        source.mode = MeshoptMode::triangles;
    else if (mode == "INDICES")
        source.mode = MeshoptMode::indices;
    else
        refuse("%s is not ATTRIBUTES, TRIANGLES or INDICES", fields.path_of("mode").c_str());
    const std::string_view filter = fields.text("filter").value_or("NONE");
    if (filter == "NONE")
        source.filter = MeshoptFilter::none;
    else if (filter == "OCTAHEDRAL")
        source.filter = MeshoptFilter::octahedral;
    else if (filter == "QUATERNION")
        source.filter = MeshoptFilter::quaternion;
    else if (filter == "EXPONENTIAL")
        source.filter = MeshoptFilter::exponential;
    else
        refuse("%s is not a filter the reader knows", fields.path_of("filter").c_str());
    return source;
}

BufferView read_view(const Fields &fields)
{
    BufferView view;
    view.buffer = fields.index("buffer");
    if (view.buffer == kNone)
        refuse("%s is missing", fields.path_of("buffer").c_str());
    view.byte_offset = fields.integer("byteOffset", 0);
    view.byte_length = fields.integer("byteLength", 0);
    // The limit keeps the cast to 32 bits exact. 0, also the value when the field is absent,
    // stands for tightly packed elements.
    view.byte_stride = uint32_t(fields.integer("byteStride", 0, 252));
    if (auto meshopt = fields.extension("EXT_meshopt_compression"))
        view.meshopt = read_meshopt(*meshopt);
    return view;
}

Sparse read_sparse(const Fields &fields)
{
    Sparse sparse;
    sparse.count = fields.integer("count", 0);
    // Both children must be present, since the lines below dereference them without another test.
    std::optional<Fields> indices = fields.child("indices"), values = fields.child("values");
    if (!indices || !values)
        refuse("%s lacks its indices or values", fields.path_of("count").c_str());
    sparse.indices_view = indices->index("bufferView");
    sparse.indices_offset = indices->integer("byteOffset", 0);
    sparse.indices_component_type = uint32_t(indices->integer("componentType", 0, UINT32_MAX));
    sparse.values_view = values->index("bufferView");
    sparse.values_offset = values->integer("byteOffset", 0);
    // This has to be refused here: check_references calls check_index with its default, which lets
    // kNone pass.
    if (sparse.indices_view == kNone || sparse.values_view == kNone)
        refuse("%s: sparse indices and values need a bufferView", fields.path_of("count").c_str());
    const uint32_t type = sparse.indices_component_type;
    // Narrower than read_accessor's test: component_size also knows signed and float types, which
    // cannot serve as element indices.
    if (type != kUnsignedByte && type != kUnsignedShort && type != kUnsignedInt)
        refuse("%s is not an unsigned integer type", indices->path_of("componentType").c_str());
    return sparse;
}

Accessor read_accessor(const Fields &fields)
{
    Accessor accessor;
    // kNone is allowed here and passes check_references: an accessor without a view has zeros for
    // elements until sparse values replace them.
    accessor.view = fields.index("bufferView");
    accessor.byte_offset = fields.integer("byteOffset", 0);
    accessor.component_type = uint32_t(fields.integer("componentType", 0, UINT32_MAX));
    if (component_size(accessor.component_type) == 0)
        refuse("%s is not a component type", fields.path_of("componentType").c_str());
    accessor.normalized = fields.boolean("normalized", false);
    accessor.count = fields.integer("count", 0);
    // The fallback 0 lets one test catch both a missing count and a written 0, so an accessor in
    // the document has at least one element.
    if (accessor.count == 0)
        refuse("%s is missing or 0", fields.path_of("count").c_str());
    accessor.components = components_of(fields.text("type").value_or(""));
    if (accessor.components == 0)
        refuse("%s is not SCALAR, VEC2, VEC3, VEC4, MAT2, MAT3 or MAT4", fields.path_of("type").c_str());
    if (auto sparse = fields.child("sparse"))
        accessor.sparse = read_sparse(*sparse);
    return accessor;
}

Primitive read_primitive(const Fields &fields)
{
    Primitive primitive;
    std::optional<Fields> attributes = fields.child("attributes");
    if (!attributes)
        refuse("%s is missing", fields.path_of("attributes").c_str());
    // Only the attributes object itself is required. An attribute it lacks, POSITION included, is
    // stored as kNone, so code that uses the primitive has to test for it.
    primitive.position = attributes->index("POSITION");
    primitive.normal = attributes->index("NORMAL");
    primitive.texcoord = attributes->index("TEXCOORD_0");
    primitive.tangent = attributes->index("TANGENT");
    primitive.indices = fields.index("indices");
    primitive.material = fields.index("material");
    // kTriangleFan is the highest mode number, so the limit refuses anything above 6, and an
    // absent mode means triangles.
    primitive.mode = uint32_t(fields.integer("mode", kTriangles, kTriangleFan));
    return primitive;
}

Mesh read_mesh(const Fields &fields)
{
    Mesh mesh;
    mesh.primitives = read_array<Primitive>(fields, "primitives", read_primitive);
    return mesh;
}

// The column-major matrix of translation · rotation · scale.
void compose_trs(const double t[3], const double q[4], const double s[3], double m[16])
{
    // The quaternion is stored x, y, z, w. It is scaled to length 1 first, because the formula for
    // `r` gives a pure rotation only for a unit quaternion.
    double x = q[0], y = q[1], z = q[2], w = q[3];
    const double length = std::sqrt(x * x + y * y + z * z + w * w);
    if (length > 0) {
        x /= length, y /= length, z /= length, w /= length;
    } else {
        // A quaternion of length 0 cannot be normalized without dividing by zero, so it is taken
        // as no rotation.
        x = y = z = 0, w = 1;
    }
    // Laid out by columns, three numbers each. For a quarter turn about z, q is about (0, 0,
    // 0.707, 0.707): r[0] = 1 - 2 * 0.5 = 0 and r[1] = 2 * 0.5 = 1, so the first column is (0, 1,
    // 0) and the x axis turns onto y.
    const double r[9] = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w),     2 * (x * z - y * w),
                         2 * (x * y - z * w),     1 - 2 * (x * x + z * z), 2 * (y * z + x * w),
                         2 * (x * z + y * w),     2 * (y * z - x * w),     1 - 2 * (x * x + y * y)};
    for (int column = 0; column < 3; column++)
        for (int row = 0; row < 3; row++)
            m[4 * column + row] = r[3 * column + row] * s[column];
    m[3] = m[7] = m[11] = 0;
    m[12] = t[0], m[13] = t[1], m[14] = t[2], m[15] = 1;
}

Node read_node(const Fields &fields)
{
    Node node;
    node.mesh = fields.index("mesh");
    node.children = fields.indices("children");
    // A matrix takes precedence: when it is present, translation, rotation and scale are not read
    // at all.
    if (fields.has("matrix")) {
        fields.numbers("matrix", node.matrix, 16);
    } else {
        // Each part starts at its neutral value, and numbers() leaves it alone when the field is
        // absent, so a node with no transform gets the identity matrix.
        double t[3] = {0, 0, 0}, q[4] = {0, 0, 0, 1}, s[3] = {1, 1, 1};
        fields.numbers("translation", t, 3);
        fields.numbers("rotation", q, 4);
        fields.numbers("scale", s, 3);
        compose_trs(t, q, s, node.matrix);
    }
    return node;
}

Scene read_scene(const Fields &fields)
{
    Scene scene;
    scene.nodes = fields.indices("nodes");
    return scene;
}

TextureRef read_texture_ref(const Fields &fields)
{
    TextureRef ref;
    ref.texture = fields.index("index");
    // A reference object without an index is refused. A map that is absent altogether is handled
    // by read_texture_ref_into and keeps kNone.
    if (ref.texture == kNone)
        refuse("%s is missing", fields.path_of("index").c_str());
    ref.texcoord = uint32_t(fields.integer("texCoord", 0, UINT32_MAX));
    ref.scale = float(fields.number("scale", 1));
    if (auto transform = fields.extension("KHR_texture_transform")) {
        ref.has_transform = true;
        transform->numbers("offset", ref.offset, 2);
        transform->numbers("scale", ref.uv_scale, 2);
        ref.rotation = float(transform->number("rotation", 0));
        // Left empty when absent, so that a transform naming coordinate set 0 can be told from one
        // that names none. `texcoord` above keeps the reference's own set either way.
        if (transform->has("texCoord"))
            ref.transform_texcoord = uint32_t(transform->integer("texCoord", 0, UINT32_MAX));
    }
    return ref;
}

void read_texture_ref_into(const Fields &fields, const char *key, TextureRef &ref)
{
    // Without the key, `ref` keeps its defaults, whose texture is kNone, and check_references
    // accepts that.
    if (auto child = fields.child(key))
        ref = read_texture_ref(*child);
}

Material read_material(const Fields &fields)
{
    Material material;
    material.name = std::string(fields.text("name").value_or(""));
    // Without this object, or without a field in it, the defaults of Material stay: a white base
    // color and no base color map.
    if (auto pbr = fields.child("pbrMetallicRoughness")) {
        pbr->numbers("baseColorFactor", material.base_color, 4);
        read_texture_ref_into(*pbr, "baseColorTexture", material.base_color_texture);
    }
    read_texture_ref_into(fields, "normalTexture", material.normal_texture);
    read_texture_ref_into(fields, "emissiveTexture", material.emissive_texture);
    fields.numbers("emissiveFactor", material.emissive, 3);
    const std::string_view mode = fields.text("alphaMode").value_or("OPAQUE");
    if (mode == "OPAQUE")
        material.alpha_mode = AlphaMode::opaque;
    else if (mode == "MASK")
        material.alpha_mode = AlphaMode::mask;
    else if (mode == "BLEND")
        material.alpha_mode = AlphaMode::blend;
    else
        refuse("%s is not OPAQUE, MASK or BLEND", fields.path_of("alphaMode").c_str());
    // The cutoff is read and stored whatever the alpha mode is, so its presence does not mean that
    // the material is masked.
    material.alpha_cutoff = float(fields.number("alphaCutoff", 0.5));
    material.double_sided = fields.boolean("doubleSided", false);
    return material;
}

Texture read_texture(const Fields &fields)
{
    Texture texture;
    // Both references are optional here, so a texture may reach the document with no image or no
    // sampler.
    texture.source = fields.index("source");
    texture.sampler = fields.index("sampler");
    return texture;
}

Image read_image(const Fields &fields)
{
    Image image;
    if (auto uri = fields.text("uri"))
        image.uri = std::string(*uri);
    image.view = fields.index("bufferView");
    // At least one source is needed. When both are given, both are stored and the choice is left
    // to the code that loads the image.
    if (!image.uri && image.view == kNone)
        refuse("%s has neither a uri nor a bufferView", fields.path_of("uri").c_str());
    return image;
}

Sampler read_sampler(const Fields &fields)
{
    Sampler sampler;
    // The limit keeps the cast to int32_t from turning negative. Whether a value names a real
    // filter or wrap mode is not tested here; load_image_texture replaces those it does not know
    // with its own defaults.
    sampler.mag_filter = int32_t(fields.integer("magFilter", 0, INT32_MAX));
    sampler.min_filter = int32_t(fields.integer("minFilter", 0, INT32_MAX));
    sampler.wrap_s = int32_t(fields.integer("wrapS", 10497, INT32_MAX));
    sampler.wrap_t = int32_t(fields.integer("wrapT", 10497, INT32_MAX));
    return sampler;
}

void check_version(const Fields &root)
{
    std::optional<Fields> asset = root.child("asset");
    if (!asset)
        refuse("the file has no asset object");
    const std::string_view version = asset->text("version").value_or("");
    // The size test comes first, as it guards the two character reads. "2.0" and "2.1" pass, "2"
    // is too short, and "20.0" fails because its second character is not a dot.
    if (version.size() < 2 || version[0] != '2' || version[1] != '.')
        refuse("asset.version is \"%.*s\", not 2.x", int(std::min<size_t>(version.size(), 32)), version.data());
}

void check_required_extensions(const Fields &root)
{
    if (!root.has("extensionsRequired"))
        return;
    for (element value : Fields::as_array(root.get("extensionsRequired"), "extensionsRequired")) {
        std::string_view name;
        if (value.get_string().get(name) != simdjson::SUCCESS)
            refuse("extensionsRequired holds something that is not a name");
        bool understood = false;
        // The whole name has to match a known one. Extensions listed only as used are not looked
        // at, so only a required one can refuse the file.
        for (const char *known : kUnderstoodExtensions)
            understood = understood || name == known;
        // The name comes from the file and may have any length, so the precision caps what goes
        // into the message at 128 bytes.
        if (!understood)
            refuse("it requires the extension %.*s, which is not supported", int(std::min<size_t>(name.size(), 128)),
                   name.data());
    }
}

// Refuses `index` unless it names one of `count` records (kNone passes
// where `optional`).
void check_index(uint32_t index, size_t count, const char *what, const char *owner, size_t owner_index,
                 bool optional = true)
{
    if (index == kNone && optional)
        return;
    // With `optional` false, kNone reaches this test and fails it as a number too large. With 3
    // records, indices 0 to 2 pass and 3 is refused; with none, any index is refused.
    if (index >= count)
        refuse("%s[%zu] names %s %u, which does not exist", owner, owner_index, what, index);
}

// Needs the complete document, since the sizes of the arrays are the limits. It tests indices
// only, not byte offsets or lengths. A new reference field in a record needs its own check here,
// or a bad index from the file would reach the code that uses the records.
void check_references(const Document &document)
{
    for (size_t i = 0; i < document.views.size(); i++) {
        check_index(document.views[i].buffer, document.buffers.size(), "buffer", "bufferViews", i, false);
        // The compressed bytes may lie in another buffer than the view's own, so this index is
        // tested separately.
        if (document.views[i].meshopt)
            check_index(document.views[i].meshopt->buffer, document.buffers.size(), "buffer", "bufferViews", i, false);
    }
    for (size_t i = 0; i < document.accessors.size(); i++) {
        const Accessor &accessor = document.accessors[i];
        check_index(accessor.view, document.views.size(), "bufferView", "accessors", i);
        if (accessor.sparse) {
            check_index(accessor.sparse->indices_view, document.views.size(), "bufferView", "accessors", i);
            check_index(accessor.sparse->values_view, document.views.size(), "bufferView", "accessors", i);
        }
    }
    for (size_t i = 0; i < document.meshes.size(); i++)
        for (const Primitive &primitive : document.meshes[i].primitives) {
            // These five fields index the same accessor array, and those the primitive lacks hold
            // kNone and pass.
            for (uint32_t accessor :
                 {primitive.position, primitive.normal, primitive.texcoord, primitive.tangent, primitive.indices})
                check_index(accessor, document.accessors.size(), "accessor", "meshes", i);
            check_index(primitive.material, document.materials.size(), "material", "meshes", i);
        }
    for (size_t i = 0; i < document.nodes.size(); i++) {
        check_index(document.nodes[i].mesh, document.meshes.size(), "mesh", "nodes", i);
        for (uint32_t child : document.nodes[i].children)
            check_index(child, document.nodes.size(), "node", "nodes", i);
    }
    for (size_t i = 0; i < document.scenes.size(); i++)
        for (uint32_t node : document.scenes[i].nodes)
            check_index(node, document.nodes.size(), "node", "scenes", i);
    // Tested without check_index, whose message needs an owning record with a number; the default
    // scene belongs to the document itself. kNone means the file names no default.
    if (document.scene != kNone && document.scene >= document.scenes.size())
        refuse("scene names scene %u, which does not exist", document.scene);
    for (size_t i = 0; i < document.materials.size(); i++) {
        const Material &material = document.materials[i];
        for (const TextureRef *ref :
             {&material.base_color_texture, &material.normal_texture, &material.emissive_texture})
            check_index(ref->texture, document.textures.size(), "texture", "materials", i);
    }
    for (size_t i = 0; i < document.textures.size(); i++) {
        check_index(document.textures[i].source, document.images.size(), "image", "textures", i);
        check_index(document.textures[i].sampler, document.samplers.size(), "sampler", "textures", i);
    }
    for (size_t i = 0; i < document.images.size(); i++)
        check_index(document.images[i].view, document.views.size(), "bufferView", "images", i);
}

} // namespace

Document read_document(std::string_view json)
{
    // The parser owns the parsed tree and its strings, so it has to outlive `root` and the Fields
    // made from it. It ends with this function, by which time the records have copied what they
    // keep.
    simdjson::dom::parser parser;
    element root_element;
    // By default simdjson copies the text when it needs padding after its end, so the caller may
    // pass a view that stops exactly at the last byte of JSON.
    if (auto error = parser.parse(json.data(), json.size()).get(root_element))
        refuse("its JSON is not valid (%s)", simdjson::error_message(error));
    const Fields root(Fields::as_object(root_element, "the JSON document"), "");
    // These two checks come before the records are read, so a file of another version or with an
    // unsupported required extension is refused for that reason and not for some field its format
    // writes differently.
    check_version(root);
    check_required_extensions(root);
    Document document;
    document.buffers = read_array<Buffer>(root, "buffers", read_buffer);
    document.views = read_array<BufferView>(root, "bufferViews", read_view);
    document.accessors = read_array<Accessor>(root, "accessors", read_accessor);
    document.meshes = read_array<Mesh>(root, "meshes", read_mesh);
    document.nodes = read_array<Node>(root, "nodes", read_node);
    document.scenes = read_array<Scene>(root, "scenes", read_scene);
    document.scene = root.index("scene");
    document.materials = read_array<Material>(root, "materials", read_material);
    document.textures = read_array<Texture>(root, "textures", read_texture);
    document.images = read_array<Image>(root, "images", read_image);
    document.samplers = read_array<Sampler>(root, "samplers", read_sampler);
    // Must stay after the last array is read: an array still empty at this point would make valid
    // references to it look broken.
    check_references(document);
    return document;
}

} // namespace glint::gltf
