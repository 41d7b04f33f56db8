// The node tree: parent links checked (one parent at most, no cycles), the
// default scene walked depth first with each node's matrix composed onto its
// parent's.
#include "object3d/gltf/nodes.hpp"

#include <cstring>

namespace glint::gltf {

namespace {

// out = a · b, column-major 4x4.
void multiply(const double a[16], const double b[16], double out[16])
{
    for (int column = 0; column < 4; column++)
        for (int row = 0; row < 4; row++) {
            double sum = 0;
            for (int k = 0; k < 4; k++)
                sum += a[4 * k + row] * b[4 * column + k];
            out[4 * column + row] = sum;
        }
}

// The parent of every node (kNone for roots), refusing a node that is the
// child of two nodes (or twice the child of one) and a cycle of children.
std::vector<uint32_t> parents_of(const Document &document)
{
    const size_t count = document.nodes.size();
    std::vector<uint32_t> parents(count, kNone);
    for (uint32_t node = 0; node < count; node++)
        for (uint32_t child : document.nodes[node].children) {
            if (parents[child] != kNone)
                refuse("node %u is a child of node %u and of node %u", child, parents[child], node);
            parents[child] = node;
        }
    // With one parent each, a node lies on a cycle exactly when walking up
    // from it never reaches a root; marking each walk's nodes keeps the
    // whole check linear.
    enum : uint8_t { unknown, on_walk, reaches_root };
    std::vector<uint8_t> state(count, unknown);
    for (uint32_t start = 0; start < count; start++) {
        uint32_t node = start;
        while (node != kNone && state[node] == unknown) {
            state[node] = on_walk;
            node = parents[node];
        }
        if (node != kNone && state[node] == on_walk)
            refuse("the children of node %u form a cycle", node);
        for (node = start; node != kNone && state[node] == on_walk; node = parents[node])
            state[node] = reaches_root;
    }
    return parents;
}

} // namespace

std::vector<MeshInstance> place_meshes(const Document &document)
{
    std::vector<MeshInstance> instances;
    if (document.scenes.empty())
        return instances;
    const std::vector<uint32_t> parents = parents_of(document);
    const Scene &scene = document.scenes[document.scene != kNone ? document.scene : 0];
    std::vector<bool> placed(document.nodes.size(), false);
    struct Pending {
        uint32_t node;
        double parent_world[16];
    };
    std::vector<Pending> pending;
    for (auto root = scene.nodes.rbegin(); root != scene.nodes.rend(); ++root) {
        if (parents[*root] != kNone)
            refuse("the scene lists node %u, a child of node %u", *root, parents[*root]);
        Pending identity{*root, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
        pending.push_back(identity);
    }
    while (!pending.empty()) {
        const Pending next = pending.back();
        pending.pop_back();
        if (placed[next.node])
            refuse("the scene lists node %u twice", next.node);
        placed[next.node] = true;
        const Node &node = document.nodes[next.node];
        double world[16];
        multiply(next.parent_world, node.matrix, world);
        if (node.mesh != kNone) {
            MeshInstance instance{node.mesh, {}};
            memcpy(instance.world, world, sizeof world);
            instances.push_back(instance);
        }
        for (auto child = node.children.rbegin(); child != node.children.rend(); ++child) {
            Pending below{*child, {}};
            memcpy(below.parent_world, world, sizeof world);
            pending.push_back(below);
        }
    }
    return instances;
}

} // namespace glint::gltf
