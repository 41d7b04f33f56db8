// The scene's node tree walked into the meshes it places, each with its
// world matrix.
#pragma once

#include "object3d/gltf/document.hpp"

#include <vector>

namespace glint::gltf {

// One mesh placed in the world; the matrix is column-major.
struct MeshInstance {
    uint32_t mesh;
    double world[16];
};

// The meshes of the default scene (the first when none is named, nothing
// when there is no scene), in depth-first order of the scene's nodes.
// Refuses node trees where a node has two parents, a scene's node has a
// parent, a node is listed twice or the children form a cycle.
std::vector<MeshInstance> place_meshes(const Document &document);

} // namespace glint::gltf
