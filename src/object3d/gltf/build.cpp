// glint_load_gltf: the model's meshes, placed by the scene's nodes, turned
// into one object in world space: vertices per primitive, triangles and line
// segments per material's surface, normals and tangents as the library's
// other models get them.
#include "glint_gltf.h"

#include "internal/work_shares.hpp"
#include "mathext/unit_length.hpp"
#include "object3d/gltf/accessors.hpp"
#include "object3d/gltf/container.hpp"
#include "object3d/gltf/document.hpp"
#include "object3d/gltf/materials.hpp"
#include "object3d/gltf/nodes.hpp"
#include "object3d/object3d.hpp"
#include "object3d/reader/list_growth.hpp"
#include "util/log.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>

namespace glint::gltf {

namespace {

constexpr uint64_t kLargestList = uint64_t(1) << 30; // where the lists' doubling stops

// Appends `count` items with undefined contents and returns the first; the
// capacity grows as the OBJ reader's lists grow (doubling, huge pages for
// large blocks).
template <typename T> T *append_items(t_mem_buffer &list, uint64_t count)
{
    const uint64_t needed = list.items_count + count;
    if (needed > kLargestList)
        throw std::bad_alloc();
    reserve_list(list, needed);
    if (list.available_items_count < needed)
        throw std::bad_alloc();
    T *first = static_cast<T *>(list.buffer) + list.items_count;
    list.items_count = needed;
    return first;
}

// The linear part of a column-major 4x4 matrix and what normals and
// tangents need of it.
struct LinearPart {
    double m[9];      // column-major 3x3
    double normal[9]; // cofactors, signed so that normals keep their side
    double determinant;
    bool identity;

    explicit LinearPart(const double world[16])
    {
        for (int column = 0; column < 3; column++)
            for (int row = 0; row < 3; row++)
                m[3 * column + row] = world[4 * column + row];
        const auto at = [this](int row, int column) { return m[3 * column + row]; };
        for (int row = 0; row < 3; row++)
            for (int column = 0; column < 3; column++) {
                const int r1 = (row + 1) % 3, r2 = (row + 2) % 3, c1 = (column + 1) % 3, c2 = (column + 2) % 3;
                normal[3 * column + row] = at(r1, c1) * at(r2, c2) - at(r1, c2) * at(r2, c1);
            }
        determinant = at(0, 0) * normal[0] + at(0, 1) * normal[3] + at(0, 2) * normal[6];
        // The cofactor matrix is the inverse transpose times the determinant:
        // its sign would turn a mirrored model's normals inwards.
        if (determinant < 0)
            for (double &value : normal)
                value = -value;
        static const double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        identity = memcmp(world, kIdentity, sizeof kIdentity) == 0;
    }

    bool mirrors() const { return determinant < 0; }
};

void transform_point(const double m[9], const double translation[3], float v[3])
{
    const double x = v[0], y = v[1], z = v[2];
    for (int row = 0; row < 3; row++)
        v[row] = float(m[row] * x + m[3 + row] * y + m[6 + row] * z + translation[row]);
}

// m · v made unit length in double precision, so that a small scale (a
// quantized model's node) cannot shrink it below the float normalisation's
// tolerance; a zero vector stays zero.
void transform_direction(const double m[9], float v[3])
{
    double out[3];
    for (int row = 0; row < 3; row++)
        out[row] = m[row] * v[0] + m[3 + row] * v[1] + m[6 + row] * v[2];
    scale_to_unit_length(out, v);
}

// What a primitive's vertices are read from, checked beforehand.
struct VertexSources {
    Accessors::FloatElements positions;
    std::optional<Accessors::FloatElements> texcoords; // none: texture coordinates (0, 0)
    std::optional<Accessors::FloatElements> normals;   // none: read later, or computed
};

// The normals [begin, end) of the vertices read and placed in the world.
void read_normal_range(const Accessors::FloatElements &normals, const LinearPart &linear, t_object3d_vertex *vertices,
                       ShareRange range)
{
    normals.read(range.begin, range.end, vertices[0].normal_vector, 11);
    if (!linear.identity)
        for (uint64_t i = range.begin; i < range.end; i++)
            transform_direction(linear.normal, vertices[i].normal_vector);
}

// The vertices [begin, end) of a primitive: positions placed in the world,
// texture coordinates with v turned upside down, and normals where they are
// read now. Not zero-filled before: object3d_proc sets every tangent, the
// normals are read here or later or all computed, and only missing texture
// coordinates need zeros.
void fill_vertices(const VertexSources &sources, const double world[16], const LinearPart &linear,
                   t_object3d_vertex *vertices, ShareRange range)
{
    sources.positions.read(range.begin, range.end, vertices[0].coords, 11);
    if (!linear.identity)
        for (uint64_t i = range.begin; i < range.end; i++)
            transform_point(linear.m, world + 12, vertices[i].coords);
    if (sources.texcoords) {
        sources.texcoords->read(range.begin, range.end, vertices[0].texture_coords, 11);
        for (uint64_t i = range.begin; i < range.end; i++)
            vertices[i].texture_coords[1] = 1 - vertices[i].texture_coords[1];
    } else {
        for (uint64_t i = range.begin; i < range.end; i++)
            vertices[i].texture_coords[0] = vertices[i].texture_coords[1] = 0;
    }
    if (sources.normals)
        read_normal_range(*sources.normals, linear, vertices, range);
}

// The triangles or line segments that a primitive's corners make, appended
// to its surface and then written a range at a time.
struct Elements {
    uint32_t mode;
    uint64_t count;
    uint64_t corners;
    bool mirrored;
    t_object3d_polygon *polygons; // for the triangle modes
    t_object3d_line *lines;       // for the line modes

    static bool are_lines(uint32_t mode) { return mode == kLines || mode == kLineStrip || mode == kLineLoop; }

    // The elements [begin, end), their corners given by `corner(i)`.
    template <typename Corner> void write(ShareRange range, Corner corner) const
    {
        if (!are_lines(mode)) {
            for (uint64_t i = range.begin; i < range.end; i++) {
                uint32_t *v = polygons[i].vertex_indices;
                if (mode == kTriangles) {
                    v[0] = corner(3 * i), v[1] = corner(3 * i + 1), v[2] = corner(3 * i + 2);
                } else if (mode == kTriangleStrip) {
                    // Every second triangle of a strip turns the other way round.
                    v[0] = corner(i), v[1] = corner(i + 1 + i % 2), v[2] = corner(i + 2 - i % 2);
                } else {
                    v[0] = corner(i + 1), v[1] = corner(i + 2), v[2] = corner(0);
                }
                if (mirrored)
                    std::swap(v[1], v[2]);
            }
        } else {
            for (uint64_t i = range.begin; i < range.end; i++) {
                const uint64_t a = mode == kLines ? 2 * i : i, b = mode == kLines ? 2 * i + 1 : (i + 1) % corners;
                lines[i].vertex_indices[0] = corner(a), lines[i].vertex_indices[1] = corner(b);
            }
        }
    }
};

// One primitive placed in the world: where its vertices went.
struct PlacedPrimitive {
    const Primitive *primitive;
    const MeshInstance *instance;
    uint64_t first_vertex;
    uint64_t vertex_count;
};

class Builder {
public:
    Builder(const Document &document, const Container &container, t_object3d *object)
        : document_(document), object_(object), accessors_(document, container),
          materials_(document, container, accessors_, object),
          byte_budget_(64 * container.input_bytes() + (uint64_t(64) << 20))
    {
    }

    void build()
    {
        instances_ = place_meshes(document_);
        reserve_vertices();
        // The indices' views, the largest, decode while the vertices are read.
        accessors_.decode_views_while(accessors_drawn(), [this] {
            for (const MeshInstance &instance : instances_)
                for (const Primitive &primitive : document_.meshes[instance.mesh].primitives)
                    add_primitive(primitive, instance);
        });
        // Computed normals sum over triangles of every primitive: the given
        // ones replace them afterwards.
        if (normals_missing_) {
            object3d_calculate_normals(object_);
            for (const PlacedPrimitive &placed : placed_)
                if (placed.primitive->normal != kNone)
                    read_normals(placed);
        }
        object3d_mini(object_);
        object3d_proc(object_);
        for (const PlacedPrimitive &placed : placed_)
            if (placed.primitive->tangent != kNone)
                read_tangents(placed);
    }

private:
    static bool draws(const Primitive &primitive) { return primitive.mode != kPoints && primitive.position != kNone; }

    // Counts the flattened model against the ceilings before anything is
    // allocated for it, makes room for all its vertices at once, and finds
    // whether any of its primitives lacks normals.
    void reserve_vertices()
    {
        uint64_t vertices = 0, bytes = 0;
        for (const MeshInstance &instance : instances_)
            for (const Primitive &primitive : document_.meshes[instance.mesh].primitives) {
                if (!draws(primitive))
                    continue;
                const uint64_t count = accessors_.count(primitive.position, 3, "POSITION");
                const uint64_t corners =
                    primitive.indices != kNone ? document_.accessors[primitive.indices].count : count;
                const bool lines = Elements::are_lines(primitive.mode);
                vertices += count;
                normals_missing_ = normals_missing_ || primitive.normal == kNone;
                bytes += count * sizeof(t_object3d_vertex) +
                         corners * (lines ? 2 * sizeof(t_object3d_line) : sizeof(t_object3d_polygon));
                if (vertices > kLargestList)
                    refuse("the flattened model would hold more than %llu vertices", (unsigned long long)kLargestList);
                if (bytes > byte_budget_)
                    refuse("the flattened model would need more than %llu bytes", (unsigned long long)byte_budget_);
            }
        reserve_list(object_->vertices, vertices);
    }

    // The accessors that the drawing primitives read, each mesh placed
    // counted once.
    std::vector<uint32_t> accessors_drawn() const
    {
        std::vector<bool> placed(document_.meshes.size(), false);
        for (const MeshInstance &instance : instances_)
            placed[instance.mesh] = true;
        std::vector<uint32_t> accessors;
        for (size_t mesh = 0; mesh < placed.size(); mesh++)
            for (const Primitive &primitive : document_.meshes[mesh].primitives)
                if (placed[mesh] && draws(primitive))
                    for (uint32_t accessor : {primitive.position, primitive.normal, primitive.texcoord,
                                              primitive.tangent, primitive.indices})
                        if (accessor != kNone)
                            accessors.push_back(accessor);
        return accessors;
    }

    // Adds the primitive's vertices, triangles and lines (nothing for points
    // or without positions), on several threads for a large primitive.
    void add_primitive(const Primitive &primitive, const MeshInstance &instance)
    {
        if (!draws(primitive))
            return;
        const uint64_t count = accessors_.count(primitive.position, 3, "POSITION");
        check_count(primitive.normal, 3, count, "NORMAL");
        check_count(primitive.texcoord, 2, count, "TEXCOORD_0");
        check_count(primitive.tangent, 4, count, "TANGENT");
        VertexSources sources{accessors_.float_elements(primitive.position, 3, "POSITION"), {}, {}};
        if (primitive.texcoord != kNone)
            sources.texcoords = accessors_.float_elements(primitive.texcoord, 2, "TEXCOORD_0");
        const int32_t surface = surface_for(primitive.material);
        if (!normals_missing_)
            sources.normals = accessors_.float_elements(primitive.normal, 3, "NORMAL");

        const uint64_t first = object_->vertices.items_count;
        t_object3d_vertex *vertices = append_items<t_object3d_vertex>(object_->vertices, count);
        placed_.push_back({&primitive, &instance, first, count});
        const LinearPart linear(instance.world);
        const unsigned vertex_threads = threads_for(count);
        run_in_shares(vertex_threads, [&](unsigned share) {
            fill_vertices(sources, instance.world, linear, vertices, share_of(count, share, vertex_threads));
        });
        // The indices after the vertices, so that their view, when
        // compressed, has decoded meanwhile; checked in the pass that writes
        // the elements, which reads them anyway.
        const Accessors::Indices indices =
            primitive.indices != kNone ? accessors_.read_indices(primitive.indices) : Accessors::Indices();
        const uint64_t corners = primitive.indices != kNone ? indices.count : count;
        const Elements elements = append_elements(surface, primitive.mode, corners, linear.mirrors());
        const auto corner = [&](uint64_t i) { return uint32_t(first + (indices.values ? indices.values[i] : i)); };
        const unsigned threads = threads_for(std::max<uint64_t>(indices.count, elements.count));
        std::vector<uint32_t> largest_of_share(threads, 0);
        run_in_shares(threads, [&](unsigned share) {
            const auto [begin, end] = share_of(indices.count, share, threads);
            largest_of_share[share] = indices.largest_in(begin, end);
            elements.write(share_of(elements.count, share, threads), corner);
        });
        if (primitive.indices != kNone)
            accessors_.check_indices(primitive.indices,
                                     *std::max_element(largest_of_share.begin(), largest_of_share.end()), count);
    }

    void check_count(uint32_t accessor, uint32_t components, uint64_t count, const char *what)
    {
        if (accessor != kNone && accessors_.count(accessor, components, what) != count)
            refuse("the %s accessor %u has another count than POSITION", what, accessor);
    }

    // Room on the surface for the triangles or line segments of `corners`
    // corners of `mode`.
    Elements append_elements(int32_t surface_index, uint32_t mode, uint64_t corners, bool mirrored)
    {
        t_object3d_surface &surface = object3d_surfaces(object_)[surface_index];
        Elements elements{mode, 0, corners, mirrored, nullptr, nullptr};
        if (!Elements::are_lines(mode)) {
            elements.count = mode == kTriangles ? corners / 3 : corners >= 3 ? corners - 2 : 0;
            elements.polygons = append_items<t_object3d_polygon>(surface.polygons, elements.count);
        } else {
            elements.count = mode == kLines       ? corners / 2
                             : mode == kLineStrip ? (corners >= 2 ? corners - 1 : 0)
                                                  : (corners >= 2 ? corners : 0);
            elements.lines = append_items<t_object3d_line>(surface.lines, elements.count);
        }
        return elements;
    }

    // The surface of a material (kNone: the default), made when first met.
    int32_t surface_for(uint32_t material)
    {
        auto known = surfaces_.find(material);
        if (known != surfaces_.end())
            return known->second;
        const int32_t material_index = materials_.add(material);
        const int32_t surface = object3d_add_surface(object_);
        if (material_index < 0 || surface < 0)
            throw std::bad_alloc();
        object3d_assign_material_to_surface(object_, surface, material_index);
        surfaces_.emplace(material, surface);
        return surface;
    }

    void read_normals(const PlacedPrimitive &placed)
    {
        t_object3d_vertex *vertices = object3d_vertices(object_) + placed.first_vertex;
        const Accessors::FloatElements normals = accessors_.float_elements(placed.primitive->normal, 3, "NORMAL");
        const LinearPart linear(placed.instance->world);
        const unsigned threads = threads_for(placed.vertex_count);
        run_in_shares(threads, [&](unsigned share) {
            read_normal_range(normals, linear, vertices, share_of(placed.vertex_count, share, threads));
        });
    }

    // TANGENT oriented as the library's own tangents from texture
    // coordinates are (object3d_proc): those point so that the normal
    // crossed with them runs the way the stored v grows. The stored v is
    // 1 - glTF's v, which turns glTF's bitangent (normal x tangent times
    // the handedness) round, so the tangent is -handedness x TANGENT; a
    // mirrored placement reverses the winding and turns it once more.
    void read_tangents(const PlacedPrimitive &placed)
    {
        std::vector<float> tangents(placed.vertex_count * 4);
        accessors_.read_floats(placed.primitive->tangent, 4, tangents.data(), 4, "TANGENT");
        const LinearPart linear(placed.instance->world);
        t_object3d_vertex *vertices = object3d_vertices(object_) + placed.first_vertex;
        for (uint64_t i = 0; i < placed.vertex_count; i++) {
            float *tangent = vertices[i].tangent_vector;
            const float *given = &tangents[4 * i];
            const float sign = (given[3] < 0) == linear.mirrors() ? -1.0f : 1.0f;
            for (int k = 0; k < 3; k++)
                tangent[k] = given[k] * sign;
            transform_direction(linear.m, tangent);
        }
    }

    const Document &document_;
    t_object3d *object_;
    Accessors accessors_;
    Materials materials_;
    std::vector<MeshInstance> instances_;
    std::vector<PlacedPrimitive> placed_;
    std::map<uint32_t, int32_t> surfaces_;
    const uint64_t byte_budget_;
    bool normals_missing_ = false; // some primitive that draws has no normals
};

struct ObjectDeleter {
    void operator()(t_object3d *object) const { object3d_free(object); }
};

} // namespace

} // namespace glint::gltf

t_object3d *glint_load_gltf(const char *path)
{
    using namespace glint::gltf;
    if (!path) {
        glint::log_text(GLINT_LOG_STDERR, "glint_load_gltf: no path given\n");
        return nullptr;
    }
    try {
        Container container(path);
        const Document document = read_document(container.json());
        container.load_buffers(document);
        std::unique_ptr<t_object3d, ObjectDeleter> object(object3d_create());
        if (!object)
            throw std::bad_alloc();
        Builder(document, container, object.get()).build();
        return object.release();
    } catch (const Failure &failure) {
        glint::log_format(GLINT_LOG_STDERR, "glint_load_gltf: %s: %s\n", path, failure.reason.c_str());
    } catch (const std::bad_alloc &) {
        glint::log_format(GLINT_LOG_STDERR, "glint_load_gltf: %s: out of memory\n", path);
    }
    return nullptr;
}
