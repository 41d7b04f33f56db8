// Writing an object back as a Wavefront OBJ file and its MTL library.
#include "internal/scoped_file.hpp"
#include "object3d/object3d.hpp"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

namespace {

// Every vertex carries its own position, texture coordinates and normal, so
// a corner names the same one-based index three times (twice for lines,
// which carry no normal).
int one_based(uint32_t vertex_index) { return static_cast<int>(vertex_index + 1u); }

// The OBJ text goes through a block of its own in large writes, its numbers
// formatted by std::to_chars, which gives exactly the text of printf's
// "%.<n>f" and "%d" in the "C" locale, several times faster: a model of a
// million triangles is a hundred megabytes of numbers.
class ObjText {
public:
    ObjText(FILE *out, int32_t precision)
        : out_(out),
          // A negative count has no "%.<n>f" form; it counts as 0.
          decimals_(precision < 0 ? 0 : precision), block_(new char[kBlockSize]), capacity_(kBlockSize)
    {
    }
    ~ObjText() { flush(); }
    ObjText(const ObjText &) = delete;
    ObjText &operator=(const ObjText &) = delete;

    void text(std::string_view s)
    {
        char *at = room(s.size());
        memcpy(at, s.data(), s.size());
        used_ += s.size();
    }
    void character(char c) { *room(1) = c, used_++; }
    // " %.<decimals>f" for each value, then a line end.
    void numbers(const float *values, int count)
    {
        for (int i = 0; i < count; i++) {
            character(' ');
            // Sign, the 39 digits of the largest float, the point, the decimals.
            size_t size = 48 + size_t(decimals_);
            char *at = room(size);
            char *end = std::to_chars(at, at + size, double(values[i]), std::chars_format::fixed, decimals_).ptr;
            used_ += size_t(end - at);
        }
        character('\n');
    }
    // "<index>/<index>" with the index `repeat` times.
    void corner(int index, int repeat)
    {
        char digits[16];
        size_t length = size_t(std::to_chars(digits, digits + sizeof digits, index).ptr - digits);
        for (int i = 0; i < repeat; i++) {
            if (i > 0)
                character('/');
            text(std::string_view(digits, length));
        }
    }
    void flush()
    {
        fwrite(block_.get(), 1, used_, out_);
        used_ = 0;
    }

private:
    static constexpr size_t kBlockSize = size_t(1) << 20;

    // At least `size` free bytes at the end of the block.
    char *room(size_t size)
    {
        if (capacity_ - used_ < size) {
            flush();
            if (capacity_ < size) {
                block_.reset(new char[size]);
                capacity_ = size;
            }
        }
        return block_.get() + used_;
    }

    FILE *out_;
    int decimals_;
    std::unique_ptr<char[]> block_;
    size_t capacity_;
    size_t used_ = 0;
};

const char *usemtl_name(const t_object3d *object, const t_object3d_surface &surface)
{
    int32_t m = surface.material_index;
    if (m < 0 || uint64_t(m) >= object->materials.items_count)
        return "default";
    const char *name = object3d_materials(object)[m].name;
    return name ? name : "default";
}

// One "v" line per vertex, then one "vt" line per vertex, then one "vn".
void write_vertices(ObjText &out, const t_object3d *object)
{
    const t_object3d_vertex *vertices = object3d_vertices(object);
    uint64_t count = object->vertices.items_count;
    for (uint64_t i = 0; i < count; i++) {
        out.character('v');
        out.numbers(vertices[i].coords, 3);
    }
    for (uint64_t i = 0; i < count; i++) {
        out.text("vt");
        out.numbers(vertices[i].texture_coords, 2);
    }
    for (uint64_t i = 0; i < count; i++) {
        out.text("vn");
        out.numbers(vertices[i].normal_vector, 3);
    }
}

// "f a/a/a b/b/b c/c/c" or "l a/a b/b" with one-based indices.
template <size_t N> void write_element(ObjText &out, char keyword, const uint32_t (&vertex_indices)[N], int repeat)
{
    out.character(keyword);
    for (uint32_t vertex_index : vertex_indices) {
        out.character(' ');
        out.corner(one_based(vertex_index), repeat);
    }
    out.character('\n');
}

void write_surface(ObjText &out, const t_object3d *object, const t_object3d_surface &surface)
{
    out.text("usemtl ");
    out.text(usemtl_name(object, surface));
    out.character('\n');
    const t_object3d_polygon *polygons = object3d_polygons(&surface);
    for (uint64_t p = 0; p < surface.polygons.items_count; p++)
        write_element(out, 'f', polygons[p].vertex_indices, 3);
    const t_object3d_line *lines = object3d_lines(&surface);
    for (uint64_t l = 0; l < surface.lines.items_count; l++)
        write_element(out, 'l', lines[l].vertex_indices, 2);
}

void object3d_write_object(const t_object3d *object, const char *object_filename, const char *material_filename,
                           int32_t precision)
{
    glint::ScopedFile file(object_filename, "w");
    if (!file)
        return;
    try {
        ObjText out(file.get(), precision);
        if (material_filename) {
            out.text("mtllib ");
            out.text(material_filename);
            out.character('\n');
        }
        write_vertices(out, object);
        const t_object3d_surface *surfaces = object3d_surfaces(object);
        for (uint64_t s = 0; s < object->surfaces.items_count; s++)
            write_surface(out, object, surfaces[s]);
    } catch (const std::bad_alloc &) {
        // Only an absurd precision needs more than the block: the file then
        // ends where the memory did, as with any other failed write.
    }
}

// The text after the last '/', as GNU basename() gives it.
const char *base_name(const char *path)
{
    const char *slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// One "%<width>.<decimals>f" number, written as the "C" locale writes it
// whatever the process's locale (std::to_chars never consults it), so that a
// host in a decimal-comma locale still writes "0.50000000".
void write_fixed(FILE *out, float value, int decimals, int width = 0)
{
    // Sign, the 39 digits of the largest float, the point, the decimals.
    char digits[64];
    char *end = std::to_chars(digits, digits + sizeof digits, double(value), std::chars_format::fixed, decimals).ptr;
    for (ptrdiff_t pad = end - digits; pad < width; pad++)
        fputc(' ', out);
    fwrite(digits, 1, size_t(end - digits), out);
}

// "<key>" then " %<width>.8f" for each value, then a line end.
void write_values(FILE *out, const char *key, const float *values, int count)
{
    fputs(key, out);
    for (int i = 0; i < count; i++) {
        fputc(' ', out);
        write_fixed(out, values[i], 8, 12);
    }
    fputc('\n', out);
}

// "<option>" then " %f" for each of the three values, then a space.
void write_option(FILE *out, const char *option, const float values[3])
{
    fputs(option, out);
    for (int i = 0; i < 3; i++) {
        fputc(' ', out);
        write_fixed(out, values[i], 6);
    }
    fputc(' ', out);
}

void object3d_write_map(FILE *fout, const t_object3d *object, int32_t mi, int32_t property, const char *s)
{
    const t_object3d_property &p = object3d_materials(object)[mi].properties[property];
    if (!p.texture_filename)
        return;
    fprintf(fout, "map_%s ", s);
    if (p.opt & 1)
        fputs("-clamp on ", fout);
    if (std::fabs(p.offset[0]) > 0 || std::fabs(p.offset[1]) > 0 || std::fabs(p.offset[2]) > 0)
        write_option(fout, "-o", p.offset);
    if (std::fabs(p.scale[0] - 1) > 0 || std::fabs(p.scale[1] - 1) > 0 || std::fabs(p.scale[2] - 1) > 0)
        write_option(fout, "-s", p.scale);
    fprintf(fout, "%s\n", base_name(p.texture_filename));
}

// Map keys in the order of the properties.
constexpr const char *kMapKeys[OBJ_PROP_COUNT] = {"Kd", "Ka", "Ke", "Ks", "Ns", "Kn"};

void object3d_write_material(const t_object3d *object, const char *material_filename)
{
    glint::ScopedFile out(material_filename, "w");
    if (!out)
        return;
    FILE *f = out.get();
    const t_object3d_material *materials = object3d_materials(object);
    for (uint64_t m = 0; m < object->materials.items_count; m++) {
        const t_object3d_property *properties = materials[m].properties;
        fprintf(f, "newmtl %s\n", materials[m].name ? materials[m].name : "default");
        write_values(f, "Kd", properties[OBJ_KD].color, 3);
        write_values(f, "Ka", properties[OBJ_KA].color, 3);
        write_values(f, "Ke", properties[OBJ_KE].color, 3);
        write_values(f, "Ks", properties[OBJ_KS].color, 3);
        write_values(f, "Ns", &properties[OBJ_NS].color[0], 1);
        write_values(f, "d ", &properties[OBJ_KD].color[3], 1);
        for (int32_t p = 0; p < OBJ_PROP_COUNT; p++)
            object3d_write_map(f, object, int32_t(m), p, kMapKeys[p]);
    }
}

} // namespace

void object3d_write_obj_file(const t_object3d *object, const char *object_filename, const char *material_filename,
                             int32_t precision)
{
    OBJECT3D_CHECK_OBJECT();
    if (object_filename)
        object3d_write_object(object, object_filename, material_filename, precision);
    if (material_filename)
        object3d_write_material(object, material_filename);
}

void object3d_write_file(const char *, const t_object3d *) {}
