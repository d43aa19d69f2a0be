/*
 * Gathers the mesh instances below a node and measures each one as a world-space box, so tests can
 * check built geometry without drawing it.
 */
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/node.hpp"
#include "engine/resource/aabb.hpp"
#include "engine/scene/mesh_instance_3d.hpp"

namespace tarku::venue_test {

// Every mesh instance under `root`, depth first.
inline void collect_parts(const engine::Node* root, std::vector<const engine::MeshInstance3D*>& out) {
    // The starting node itself is not tested, and the walk goes on below a mesh that matched.
    for (const auto& child : root->children()) {
        if (auto* part = dynamic_cast<const engine::MeshInstance3D*>(child.get())) out.push_back(part);
        collect_parts(child.get(), out);
    }
}

// The pointers are borrowed from the tree and last only as long as its nodes.
inline std::vector<const engine::MeshInstance3D*> parts_of(const engine::Node* root) {
    std::vector<const engine::MeshInstance3D*> out;
    collect_parts(root, out);
    return out;
}

// Where a part is in the world: its mesh's bounds under its global transform.
inline engine::Aabb world_bounds(const engine::MeshInstance3D& part) {
    engine::Aabb local = part.mesh()->aabb();
    engine::Transform3D global = part.global_transform();
    // Starts from a real corner, so the world origin is not drawn into the box.
    engine::Aabb bounds{global.xform(local.position), glm::vec3(0.0f)};
    // Each bit picks an axis: corner 5 adds the x and z sizes. Under rotation any corner may be
    // the outermost.
    for (int corner = 0; corner < 8; ++corner) {
        glm::vec3 p =
            local.position + glm::vec3((corner & 1) ? local.size.x : 0.0f, (corner & 2) ? local.size.y : 0.0f,
                                       (corner & 4) ? local.size.z : 0.0f);
        bounds.expand_to(global.xform(p));
    }
    return bounds;
}

}  // namespace tarku::venue_test
