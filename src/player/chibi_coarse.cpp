#include "src/player/chibi_coarse.hpp"

#include <glm/glm.hpp>

#include "engine/scene/mesh_instance_3d.hpp"
#include "src/player/chibi_mesh.hpp"

namespace tarku {

float ChibiCoarse::below_pixels(const engine::Mesh& mesh) {
    // The renderer sizes a mesh by its bounds' half diagonal; the cuts differ
    // by COARSE_TOLERANCE in the mesh's own units, whatever its scale.
    float radius = glm::length(mesh.aabb().size) * 0.5f;
    return radius * ChibiMesh::MAX_COARSE_PIXELS_PER_UNIT;
}

void ChibiCoarse::attach(engine::Node* root) {
    if (!root) return;
    auto* part = dynamic_cast<engine::MeshInstance3D*>(root);
    if (part && part->mesh() && !part->coarse_mesh()) {
        std::shared_ptr<engine::Mesh> cut = ChibiMesh::coarse(part->mesh());
        if (cut != part->mesh()) part->set_coarse_mesh(std::move(cut), below_pixels(*part->mesh()));
    }
    for (const auto& child : root->children()) attach(child.get());
}

}  // namespace tarku
