// The MTL reader: each "usemtl" line of an OBJ file opens a surface with a
// material of its own, read from the model's material file: colours, alpha,
// the specular exponent and six texture maps with their options.

#include "internal/scoped_file.hpp"
#include "object3d.h"
#include "object3d/object3d.hpp"
#include "object3d/reader/line_pieces.hpp"
#include "object3d/reader/obj_scan.hpp"
#include "util/log.hpp"
#include "util/text_lines.hpp"

#include <cstring>
#include <string>

namespace glint {
namespace {

// Material files are small; they are read in blocks of this size.
constexpr size_t kMaterialBlockSize = size_t(1) << 16;

std::string joined_path(const char *directory, const std::string &name) { return std::string(directory) + "/" + name; }

enum class MaterialLine { kColor, kAlpha, kMap };

struct MaterialKeyword {
    const char *keyword;
    MaterialLine kind;
    int32_t property;
};

constexpr MaterialKeyword kMaterialKeywords[] = {
    {"Kd", MaterialLine::kColor, OBJ_KD},   {"Ka", MaterialLine::kColor, OBJ_KA},
    {"Ke", MaterialLine::kColor, OBJ_KE},   {"Ks", MaterialLine::kColor, OBJ_KS},
    {"Ns", MaterialLine::kColor, OBJ_NS},   {"d", MaterialLine::kAlpha, OBJ_KD},
    {"Tr", MaterialLine::kAlpha, OBJ_KD},   {"map_Kd", MaterialLine::kMap, OBJ_KD},
    {"map_Ka", MaterialLine::kMap, OBJ_KA}, {"map_Ke", MaterialLine::kMap, OBJ_KE},
    {"map_Ks", MaterialLine::kMap, OBJ_KS}, {"map_Ns", MaterialLine::kMap, OBJ_NS},
    {"map_Kn", MaterialLine::kMap, OBJ_KN},
};

// "-clamp %s%n": the option and a word; clamping is on for the word "on".
const char *scan_clamp_option(const char *p, bool *clamp)
{
    static constexpr char kOption[] = "-clamp";
    if (strncmp(p, kOption, sizeof kOption - 1) != 0)
        return nullptr;
    const char *word;
    const char *end = scan::scan_token(p + sizeof kOption - 1, &word);
    if (end)
        *clamp = scan::is_keyword(word, end, "on");
    return end;
}

// "<option> %f %f %f%n", then with two numbers, then with one: as many
// leading components as convert (at least one) replace those of `values`.
const char *scan_vector_option(const char *p, const char *option, float values[3])
{
    size_t length = strlen(option);
    if (strncmp(p, option, length) != 0)
        return nullptr;
    float read[3];
    const char *end = p + length;
    int count = 0;
    while (count < 3) {
        const char *after = scan::scan_float(end, &read[count]);
        if (!after)
            break;
        end = after;
        ++count;
    }
    if (count == 0)
        return nullptr;
    memcpy(values, read, sizeof(float) * static_cast<size_t>(count));
    return end;
}

// The file name starting at `p`: through the end of the first of ".tga",
// ".png", ".jpg", ".jpeg" that occurs anywhere in the rest of the text
// (tried in this order), empty when none does. Names may contain spaces.
std::string image_file_name(const char *p)
{
    for (const char *extension : {".tga", ".png", ".jpg", ".jpeg"})
        if (const char *found = strstr(p, extension))
            return std::string(p, found + strlen(extension));
    return std::string();
}

} // namespace
} // namespace glint

int32_t object3d_read_usemtl(const char *directory, const char *filename, const char *line, t_object3d *object)
{
    // A "usemtl" line without a name selects the material of that empty name.
    const std::string name(glint::first_word(line));
    int32_t material = object3d_add_material(object);
    if (material < 0)
        return 0;
    int32_t surface = object3d_add_surface(object);
    if (surface < 0)
        return 0;
    // Before any "mtllib" line there is no material file to read.
    if (filename && *filename)
        object3d_read_mtl(directory, filename, name.c_str(), object, material);
    object3d_assign_material_to_surface(object, surface, material);
    return surface;
}

void object3d_read_mtl(const char *directory, const char *filename, const char *name, t_object3d *object,
                       int32_t material_index)
{
    const std::string path = glint::joined_path(directory, filename);
    glint::ScopedFile file(path.c_str(), "r");
    if (!file) {
        glint::warn_load_failed_errno("MTL", path.c_str());
        return;
    }
    glint::LinePieces pieces(file.get(), glint::kMaterialBlockSize);
    bool found = false;
    while (const char *piece = pieces.next()) {
        const char *token;
        const char *argument = glint::scan::scan_token(piece, &token);
        if (!argument)
            continue;
        const bool newmtl = glint::scan::is_keyword(token, argument, "newmtl");
        if (!found) {
            // "newmtl" without a name defines the material of the empty name.
            if (newmtl && glint::first_word(argument) == name) {
                found = true;
                object3d_set_material_name(object, material_index, name);
            }
            continue;
        }
        if (newmtl)
            break;
        for (const glint::MaterialKeyword &entry : glint::kMaterialKeywords) {
            if (!glint::scan::is_keyword(token, argument, entry.keyword))
                continue;
            switch (entry.kind) {
            case glint::MaterialLine::kColor:
                object3d_read_color(object, material_index, entry.property, argument);
                break;
            case glint::MaterialLine::kAlpha:
                object3d_read_alpha(object, material_index, entry.property, token);
                break;
            case glint::MaterialLine::kMap:
                object3d_read_image_for_material(object, material_index, entry.property, argument, directory);
                break;
            }
            break;
        }
    }
    if (!found)
        glint::warn_load_failed("MTL", path.c_str(), ("no material \"" + std::string(name) + "\"").c_str());
}

void object3d_read_color(t_object3d *object, int32_t material_index, int32_t property, const char *line)
{
    float color[4];
    object3d_get_material_color(object, material_index, property, color);
    glint::scan::scan_floats(line, color, 3);
    object3d_set_material_color(object, material_index, property, color);
}

void object3d_read_alpha(t_object3d *object, int32_t material_index, int32_t property, const char *line)
{
    const char *keyword;
    const char *argument = glint::scan::scan_token(line, &keyword);
    float value;
    if (!argument || !glint::scan::scan_float(argument, &value))
        return;
    float color[4];
    object3d_get_material_color(object, material_index, property, color);
    color[3] = glint::scan::is_keyword(keyword, argument, "Tr") ? 1.0f - value : value;
    object3d_set_material_color(object, material_index, property, color);
}

void object3d_read_image_for_material(t_object3d *object, int32_t material_index, int32_t property, const char *line,
                                      const char *directory)
{
    bool clamp = false;
    float offset[3] = {0.0f, 0.0f, 0.0f};
    float scale[3] = {1.0f, 1.0f, 1.0f};
    std::string file_name;
    for (const char *p = line; *p != '\0' && *p != '\r' && *p != '\n';) {
        p = glint::scan::skip_space(p);
        if (*p == '\0')
            break;
        if (const char *after = glint::scan_clamp_option(p, &clamp)) {
            p = after;
        } else if (const char *after_scale = glint::scan_vector_option(p, "-s", scale)) {
            p = after_scale;
        } else if (const char *after_offset = glint::scan_vector_option(p, "-o", offset)) {
            p = after_offset;
        } else {
            file_name = glint::image_file_name(p);
            break;
        }
    }
    object3d_set_material_option(object, material_index, property, clamp ? 1u : 0u);
    object3d_set_material_map(object, material_index, property, glint::joined_path(directory, file_name).c_str());
    object3d_set_material_offset(object, material_index, property, offset);
    object3d_set_material_scale(object, material_index, property, scale);
}
