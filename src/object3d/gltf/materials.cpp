// glTF materials into object materials: base colour, emissive and normal
// maps with their coordinate transforms, alpha mode, cut-off and
// double-sidedness, and the images behind the maps found and loaded.
#include "object3d/gltf/materials.hpp"

#include "core/gl_ready.hpp"
#include "object3d/object3d.hpp"
#include "util/log.hpp"

#include <GL/glew.h>

namespace glint::gltf {

namespace {

const Sampler kDefaultSampler;

} // namespace

int32_t Materials::add(uint32_t index)
{
    const int32_t material = object3d_add_material(object_);
    if (material < 0)
        throw std::bad_alloc();
    const Material defaults;
    const Material &source = index != kNone ? document_.materials[index] : defaults;
    if (!source.name.empty())
        object3d_set_material_name(object_, material, source.name.c_str());
    float diffuse[4] = {source.base_color[0], source.base_color[1], source.base_color[2], source.base_color[3]};
    if (source.alpha_mode != AlphaMode::blend)
        diffuse[3] = 1;
    object3d_set_material_color(object_, material, OBJ_KD, diffuse);
    const float emissive[4] = {source.emissive[0], source.emissive[1], source.emissive[2], 1};
    object3d_set_material_color(object_, material, OBJ_KE, emissive);
    // The normal map's property carries what the object's records have no
    // field for, where a host's program can read it.
    const float extra[4] = {source.normal_texture.scale,
                            source.alpha_mode == AlphaMode::mask ? source.alpha_cutoff : 0.0f,
                            source.double_sided ? 1.0f : 0.0f, 0};
    object3d_set_material_color(object_, material, OBJ_KN, extra);
    add_map(material, OBJ_KD, source.base_color_texture);
    add_map(material, OBJ_KE, source.emissive_texture);
    add_map(material, OBJ_KN, source.normal_texture);
    return material;
}

void Materials::add_map(int32_t material, int32_t property, const TextureRef &ref)
{
    if (ref.texture == kNone || !gl_entry_points_loaded())
        return;
    const uint32_t texcoord = ref.transform_texcoord.value_or(ref.texcoord);
    const Texture &texture = document_.textures[ref.texture];
    // Only TEXCOORD_0 is read, and the map's matrix has no rotation.
    if (texcoord != 0 || ref.rotation != 0 || texture.source == kNone)
        return;
    const Image &image = document_.images[texture.source];
    const Sampler &sampler = texture.sampler != kNone ? document_.samplers[texture.sampler] : kDefaultSampler;
    ImageSource source;
    source.name = "images[" + std::to_string(texture.source) + "]";
    std::optional<Blob> decoded;
    try {
        if (image.view != kNone) {
            source.data = accessors_.view_bytes(image.view);
        } else {
            UriTarget target = resolve_uri(*image.uri, container_.directory(), source.name.c_str());
            decoded = std::move(target.data);
            source.path = target.path;
            if (decoded)
                source.data = decoded->bytes();
        }
    } catch (const Failure &failure) {
        log_format(GLINT_LOG_STDERR, "glint_load_gltf: %s: the map is left out\n", failure.reason.c_str());
        return;
    }
    t_object3d_property &target = object3d_materials(object_)[material].properties[property];
    if (!load_image_texture(target.texture_map, source, sampler))
        return;
    if (!source.path.empty())
        target.texture_filename = object3d_set_name(target.texture_filename, source.path.c_str());
    const bool clamped = sampler.wrap_s == GL_CLAMP_TO_EDGE && sampler.wrap_t == GL_CLAMP_TO_EDGE;
    object3d_set_material_option(object_, material, property, clamped ? 1 : 0);
    if (ref.has_transform) {
        // The transform maps glTF's (u, v), v downwards; the object holds
        // (u, 1 - v) and its images bottom row first, so v's scale stays
        // and its offset becomes 1 - scale - offset.
        const float scale[3] = {ref.uv_scale[0], ref.uv_scale[1], 1};
        const float offset[3] = {ref.offset[0], 1 - ref.uv_scale[1] - ref.offset[1], 0};
        object3d_set_material_scale(object_, material, property, scale);
        object3d_set_material_offset(object_, material, property, offset);
    }
}

} // namespace glint::gltf
