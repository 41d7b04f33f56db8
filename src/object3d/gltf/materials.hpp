// glTF materials as the object's materials: colours, maps and what the
// object's records have no field for, and the images behind the maps.
#pragma once

#include "object3d.h"
#include "object3d/gltf/accessors.hpp"
#include "object3d/gltf/container.hpp"
#include "object3d/gltf/document.hpp"

namespace glint::gltf {

class Materials {
public:
    Materials(const Document &document, const Container &container, Accessors &accessors, t_object3d *object)
        : document_(document), container_(container), accessors_(accessors), object_(object)
    {
    }

    // Adds the object material for glTF material `index` (kNone: glTF's
    // default material) and returns its index in the object.
    int32_t add(uint32_t index);

private:
    void add_map(int32_t material, int32_t property, const TextureRef &ref);

    const Document &document_;
    const Container &container_;
    Accessors &accessors_;
    t_object3d *object_;
};

// The image's bytes (a file's path or the bytes themselves) decoded by
// SDL2_image and uploaded into `texture`, bottom row first, with the
// sampler's filters and wraps. False with a message on standard error when
// the image cannot be read; the model is loaded all the same.
struct ImageSource {
    std::string path;              // empty for images in memory
    std::span<const uint8_t> data; // the bytes of images in memory
    std::string name;              // for messages
};
bool load_image_texture(t_texture &texture, const ImageSource &source, const Sampler &sampler);

} // namespace glint::gltf
