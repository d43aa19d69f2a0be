#pragma once

#include <memory>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/node.hpp"
#include "engine/resource/mesh.hpp"

namespace tarku {

// Joins the static parts of a built character into a few meshes per joint
// segment (one per shadow setting, one surface per material, and one for all
// the plain colours of a kind, painted on the vertices), so a
// character is drawn with a handful of meshes per limb while every segment
// still moves on its own. Parts an animation moves or recolours alone carry
// the mark KEEP and stay separate nodes, as do labels and hidden parts.
class ChibiMerge {
public:
    static constexpr std::string_view KEEP = "keep";
    // Scales this close to (1, 1, 1) are no scale at all.
    static constexpr float UNIT_SCALE_EPSILON = 0.00001f;

    static void keep(engine::Node* part) { part->set_mark(KEEP); }
    static bool is_kept(const engine::Node* part) { return part->has_mark(KEEP); }

    // Merges the parts directly under node, then recurses into its plain 3D
    // children (hidden ones too: a prop's holder is hidden until shown).
    static void _merge(engine::Node* node);
    // The mesh itself for a unit scale, else a cached copy with s baked in
    // (normals scaled by 1/s and renormalised; a mirroring scale keeps the
    // triangles front-facing).
    static std::shared_ptr<engine::Mesh> _scaled_mesh(const std::shared_ptr<engine::Mesh>& mesh,
                                                      const glm::vec3& s);

    static size_t scaled_cache_size();
};

}  // namespace tarku
