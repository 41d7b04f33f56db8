// Materials and surfaces: creation with default values, names, and the
// accessors of property values.
#include "object3d/object3d.hpp"
#include "texture.h"

#include <GL/glew.h>

#include <cstdlib>
#include <cstring>

// Indexed by property number, so the order must stay in step with the property constants and with
// kDefaultColors below.
const char *const obj_prop_names[OBJ_PROP_COUNT] = {"OBJ_KD", "OBJ_KA", "OBJ_KE", "OBJ_KS", "OBJ_NS", "OBJ_KN"};

namespace {

// Colours of a new material, per property.
constexpr float kDefaultColors[OBJ_PROP_COUNT][4] = {
    {0.8f, 0.8f, 0.8f, 1.0f}, // OBJ_KD
    {0.2f, 0.2f, 0.2f, 1.0f}, // OBJ_KA
    {0.0f, 0.0f, 0.0f, 1.0f}, // OBJ_KE
    {0.0f, 0.0f, 0.0f, 1.0f}, // OBJ_KS
    {8.0f, 0.0f, 0.0f, 0.0f}, // OBJ_NS: the specular exponent
    {0.0f, 0.0f, 0.0f, 0.0f}, // OBJ_KN
};

// Gives a writable reference even through a const object, which lets getters and setters share it.
// It checks neither index, so callers run their checks first.
t_object3d_property &property_of(const t_object3d *object, int32_t material_index, int32_t property)
{
    return object3d_materials(object)[material_index].properties[property];
}

} // namespace

// Returns the new material's index, or -1 when the list cannot grow. The material starts with the
// default colours, no name and no maps.
int32_t object3d_add_material(t_object3d *object)
{
    OBJECT3D_CHECK_OBJECT();
    int32_t index = add_uninitialised_item_to_buffer(&object->materials);
    if (index < 0)
        return -1;
    t_object3d_material &material = object3d_materials(object)[index];
    // The new item holds arbitrary bytes until this runs. Null names and zero texture names matter
    // later: object3d_set_name frees the old pointer, and object3d_set_material_map deletes a
    // non-zero texture.
    memset(&material, 0, sizeof material);
    for (int p = 0; p < OBJ_PROP_COUNT; p++) {
        memcpy(material.properties[p].color, kDefaultColors[p], sizeof kDefaultColors[p]);
        // A scale left at zero would collapse all texture coordinates to one point. With scale 1
        // and the zeroed offset, the texture matrix starts as the identity.
        for (float &s : material.properties[p].scale)
            s = 1.0f;
    }
    return index;
}

// Only the index is stored, and drawing looks the material up each time, so no new upload is
// needed. An index outside the material list makes drawing skip the material step.
void object3d_assign_material_to_surface(t_object3d *object, int32_t surface_index, int32_t material_index)
{
    OBJECT3D_CHECK_OBJECT();
    OBJECT3D_CHECK_SURFACE();
    object3d_surfaces(object)[surface_index].material_index = material_index;
}

// Takes ownership of `old` and returns a malloc'd copy that the caller must store in its place. As
// `old` is freed first, `new_name` must not point into it. A null `new_name` just clears the name.
char *object3d_set_name(char *old, const char *new_name)
{
    free(old);
    if (!new_name)
        return nullptr;
    // The extra byte is for the terminator: "wood" takes 5.
    size_t size = strlen(new_name) + 1;
    auto *copy = static_cast<char *>(malloc(size));
    if (copy)
        memcpy(copy, new_name, size);
    // Null when memory ran out; the old name is gone by then too.
    return copy;
}

// ---- Getters -------------------------------------------------------------------

const char *object3d_get_material_name(const t_object3d *object, int32_t material_index)
{
    OBJECT3D_CHECK_OBJECT();
    OBJECT3D_CHECK_MATERIAL();
    return object3d_materials(object)[material_index].name;
}

// The OpenGL texture name, or 0 when the property has no texture. The material keeps ownership, so
// the caller must not delete it.
uint32_t object3d_get_material_map(const t_object3d *object, int32_t material_index, int32_t property)
{
    OBJECT3D_CHECK_OBJECT();
    OBJECT3D_CHECK_MATERIAL();
    OBJECT3D_CHECK_PROPERTY();
    return property_of(object, material_index, property).texture_map.texture;
}

// The whole option word, of which drawing reads bit 0 alone: set for clamped maps, clear for
// repeating ones.
uint32_t object3d_get_material_option(const t_object3d *object, int32_t material_index, int32_t property)
{
    OBJECT3D_CHECK_OBJECT();
    OBJECT3D_CHECK_MATERIAL();
    OBJECT3D_CHECK_PROPERTY();
    return uint32_t(property_of(object, material_index, property).opt);
}

// Copies four floats out. Until a colour is set these are the property's entry in kDefaultColors,
// so a new material's OBJ_KD reads 0.8, 0.8, 0.8, 1.
void object3d_get_material_color(const t_object3d *object, int32_t material_index, int32_t property, float color[4])
{
    OBJECT3D_CHECK_OBJECT();
    OBJECT3D_CHECK_MATERIAL();
    OBJECT3D_CHECK_PROPERTY();
    glint::copy_floats(color, property_of(object, material_index, property).color);
}

// The scale is applied to texture coordinates before the offset; it is 1 on each axis until set.
void object3d_get_material_scale(const t_object3d *object, int32_t material_index, int32_t property, float scale[3])
{
    OBJECT3D_CHECK_OBJECT();
    OBJECT3D_CHECK_MATERIAL();
    OBJECT3D_CHECK_PROPERTY();
    glint::copy_floats(scale, property_of(object, material_index, property).scale);
}

// The offset is added after scaling, so it is measured in the scaled coordinates; it is 0 on each
// axis until set.
void object3d_get_material_offset(const t_object3d *object, int32_t material_index, int32_t property, float offset[3])
{
    OBJECT3D_CHECK_OBJECT();
    OBJECT3D_CHECK_MATERIAL();
    OBJECT3D_CHECK_PROPERTY();
    glint::copy_floats(offset, property_of(object, material_index, property).offset);
}

// ---- Setters -------------------------------------------------------------------

void object3d_set_material_name(t_object3d *object, int32_t material_index, const char *name)
{
    OBJECT3D_CHECK_OBJECT();
    OBJECT3D_CHECK_MATERIAL();
    t_object3d_material &material = object3d_materials(object)[material_index];
    material.name = object3d_set_name(material.name, name);
}

// Colours are sent as uniforms at each draw, so a change shows in the next one without touching
// the GPU copies.
void object3d_set_material_color(t_object3d *object, int32_t material_index, int32_t property_index, const float c[4])
{
    OBJECT3D_CHECK_OBJECT();
    OBJECT3D_CHECK_MATERIAL();
    OBJECT3D_CHECK_PROPERTY_INDEX();
    glint::copy_floats(property_of(object, material_index, property_index).color, c);
}

// Leaves the offset alone. Since the offset is added after scaling, a caller that scales about
// some other point than the origin has to set both.
void object3d_set_material_scale(t_object3d *object, int32_t material_index, int32_t property_index, const float s[3])
{
    OBJECT3D_CHECK_OBJECT();
    OBJECT3D_CHECK_MATERIAL();
    OBJECT3D_CHECK_PROPERTY_INDEX();
    glint::copy_floats(property_of(object, material_index, property_index).scale, s);
}

void object3d_set_material_offset(t_object3d *object, int32_t material_index, int32_t property_index,
                                  const float offset[3])
{
    OBJECT3D_CHECK_OBJECT();
    OBJECT3D_CHECK_MATERIAL();
    OBJECT3D_CHECK_PROPERTY_INDEX();
    glint::copy_floats(property_of(object, material_index, property_index).offset, offset);
}

// Replaces the whole option word instead of adding bits to it, so a caller that changes one bit
// must pass the others along.
void object3d_set_material_option(t_object3d *object, int32_t material_index, int32_t property_index, uint32_t opt)
{
    OBJECT3D_CHECK_OBJECT();
    OBJECT3D_CHECK_MATERIAL();
    OBJECT3D_CHECK_PROPERTY_INDEX();
    property_of(object, material_index, property_index).opt = int32_t(opt);
}

void object3d_set_material_map(t_object3d *object, int32_t material_index, int32_t property_index,
                               const char *texture_filename)
{
    OBJECT3D_CHECK_OBJECT();
    OBJECT3D_CHECK_MATERIAL();
    OBJECT3D_CHECK_PROPERTY_INDEX();
    t_object3d_property &property = property_of(object, material_index, property_index);
    // The old texture is deleted first, since its name is about to be overwritten and would be
    // lost. Clearing the field keeps it from naming a deleted texture while the new map loads.
    if (property.texture_map.texture) {
        glDeleteTextures(1, &property.texture_map.texture);
        property.texture_map.texture = 0;
    }
    // Texture coordinates count from the image's bottom row, so the map goes
    // up bottom row first, whatever the image format.
    const uint8_t bottom_row_first = 1;
    // The clamping asked for here lasts until the map is first drawn: object3d_render_property
    // then sets the wrap modes from the option, and an option of 0 means repeat.
    load_texture(&property.texture_map, texture_filename, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE,
                 GL_CLAMP_TO_EDGE, 1, bottom_row_first);
    // Kept also when the load failed, so the writer names the map all the same.
    property.texture_filename = object3d_set_name(property.texture_filename, texture_filename);
}
