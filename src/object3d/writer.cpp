// Writing an object back as a Wavefront OBJ file and its MTL library.
#include "internal/object3d.hpp"
#include "internal/scoped_file.hpp"

#include <cmath>
#include <cstring>

namespace {

// Every vertex carries its own position, texture coordinates and normal, so
// a corner names the same one-based index three times (twice for lines,
// which carry no normal).
int one_based(uint32_t vertex_index) { return static_cast<int>(vertex_index + 1u); }

// "%.<precision>f" for each component of a "v", "vt" or "vn" line.
struct VertexFormats {
    char position[64];
    char texture[64];
    char normal[64];

    explicit VertexFormats(int32_t precision)
    {
        // A negative count would leave "%.-1f", which is no format at all.
        int decimals = precision < 0 ? 0 : precision;
        snprintf(position, sizeof position, "v %%.%df %%.%df %%.%df\n", decimals, decimals, decimals);
        snprintf(texture, sizeof texture, "vt %%.%df %%.%df\n", decimals, decimals);
        snprintf(normal, sizeof normal, "vn %%.%df %%.%df %%.%df\n", decimals, decimals, decimals);
    }
};

const char *usemtl_name(const t_object3d *object, const t_object3d_surface &surface)
{
    int32_t m = surface.material_index;
    if (m < 0 || uint64_t(m) >= object->materials.items_count)
        return "default";
    const char *name = object3d_materials(object)[m].name;
    return name ? name : "default";
}

void write_vertices(FILE *out, const t_object3d *object, int32_t precision)
{
    const VertexFormats formats(precision);
    const t_object3d_vertex *vertices = object3d_vertices(object);
    uint64_t count = object->vertices.items_count;
    for (uint64_t i = 0; i < count; i++)
        fprintf(out, formats.position, vertices[i].coords[0], vertices[i].coords[1], vertices[i].coords[2]);
    for (uint64_t i = 0; i < count; i++)
        fprintf(out, formats.texture, vertices[i].texture_coords[0], vertices[i].texture_coords[1]);
    for (uint64_t i = 0; i < count; i++)
        fprintf(out, formats.normal, vertices[i].normal_vector[0], vertices[i].normal_vector[1],
                vertices[i].normal_vector[2]);
}

void write_surface(FILE *out, const t_object3d *object, const t_object3d_surface &surface)
{
    fprintf(out, "usemtl %s\n", usemtl_name(object, surface));
    const t_object3d_polygon *polygons = object3d_polygons(&surface);
    for (uint64_t p = 0; p < surface.polygons.items_count; p++) {
        int a = one_based(polygons[p].vertex_indices[0]);
        int b = one_based(polygons[p].vertex_indices[1]);
        int c = one_based(polygons[p].vertex_indices[2]);
        fprintf(out, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, b, b, b, c, c, c);
    }
    const t_object3d_line *lines = object3d_lines(&surface);
    for (uint64_t l = 0; l < surface.lines.items_count; l++) {
        int a = one_based(lines[l].vertex_indices[0]);
        int b = one_based(lines[l].vertex_indices[1]);
        fprintf(out, "l %d/%d %d/%d\n", a, a, b, b);
    }
}

void object3d_write_object(const t_object3d *object, const char *object_filename, const char *material_filename,
                           int32_t precision)
{
    glint::ScopedFile out(object_filename, "w");
    if (!out)
        return;
    if (material_filename)
        fprintf(out.get(), "mtllib %s\n", material_filename);
    write_vertices(out.get(), object, precision);
    const t_object3d_surface *surfaces = object3d_surfaces(object);
    for (uint64_t s = 0; s < object->surfaces.items_count; s++)
        write_surface(out.get(), object, surfaces[s]);
}

// The text after the last '/', as GNU basename() gives it.
const char *base_name(const char *path)
{
    const char *slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

void object3d_write_map(FILE *fout, const t_object3d *object, int32_t mi, int32_t property, const char *s)
{
    const t_object3d_property &p = object3d_materials(object)[mi].properties[property];
    if (!p.texture_filename)
        return;
    fprintf(fout, "map_%s ", s);
    if (p.opt & 1)
        fprintf(fout, "-clamp on ");
    if (std::fabs(p.offset[0]) > 0 || std::fabs(p.offset[1]) > 0 || std::fabs(p.offset[2]) > 0)
        fprintf(fout, "-o %f %f %f ", p.offset[0], p.offset[1], p.offset[2]);
    if (std::fabs(p.scale[0] - 1) > 0 || std::fabs(p.scale[1] - 1) > 0 || std::fabs(p.scale[2] - 1) > 0)
        fprintf(fout, "-s %f %f %f ", p.scale[0], p.scale[1], p.scale[2]);
    fprintf(fout, "%s\n", base_name(p.texture_filename));
}

void write_color(FILE *out, const char *key, const float color[4])
{
    fprintf(out, "%s %12.8f %12.8f %12.8f\n", key, color[0], color[1], color[2]);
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
        write_color(f, "Kd", properties[OBJ_KD].color);
        write_color(f, "Ka", properties[OBJ_KA].color);
        write_color(f, "Ke", properties[OBJ_KE].color);
        write_color(f, "Ks", properties[OBJ_KS].color);
        fprintf(f, "Ns %12.8f\n", properties[OBJ_NS].color[0]);
        fprintf(f, "d  %12.8f\n", properties[OBJ_KD].color[3]);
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
