/*
 * Cuts draw calls by baking sibling mesh parts under a node into merged meshes. `_merge` sorts the
 * parts that qualify by shadow casting and then material, and `merge_group` turns a group of two
 * or more into one new child holding a surface per material. `append_part` writes a part's
 * transform into its vertices: the scale through the process-wide cache of scaled meshes, then
 * rotation and position. The recursion then enters plain 3D children, so geometry never crosses a
 * node and pivots below can still move on their own.
 */
#include "src/player/chibi_merge.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/scene/label_3d.hpp"
#include "engine/scene/mesh_instance_3d.hpp"
#include "src/player/chibi_coarse.hpp"
#include "src/player/chibi_materials.hpp"
#include "src/player/chibi_mesh.hpp"

namespace tarku {

namespace {

using MeshPtr = std::shared_ptr<engine::Mesh>;
using MaterialPtr = std::shared_ptr<engine::Material>;

struct ScaledEntry {
    MeshPtr source;  // keeps the keyed identity alive, so no other mesh reuses its address
    MeshPtr scaled;
};

// Never destroyed, like every cache of the character kit.
std::unordered_map<std::string, ScaledEntry>& scaled_cache() {
    static auto* cache = new std::unordered_map<std::string, ScaledEntry>();
    return *cache;
}

// Rotation and signed scale of a part's basis: basis = rotation * diag(scale)
// for any rotation-and-scale basis, a mirrored one included (the sign goes
// to the scale, so the rotation stays proper).
struct RotationScale {
    glm::mat3 rotation{1.0f};
    glm::vec3 scale{1.0f};
};

// Expects a unit vector. The helper axis changes at 0.9 so it is never nearly parallel to v, which
// would make the cross product vanish: (1, 0, 0) is crossed with (0, 1, 0) and gives (0, 0, 1).
glm::vec3 any_perpendicular(const glm::vec3& v) {
    glm::vec3 other = std::abs(v.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    return glm::normalize(glm::cross(v, other));
}

RotationScale split_basis(const glm::mat3& basis) {
    static constexpr float TINY = 1e-12f;
    RotationScale out;
    const glm::vec3& x = basis[0];
    const glm::vec3& y = basis[1];
    const glm::vec3& z = basis[2];
    out.scale = glm::vec3(glm::length(x), glm::length(y), glm::length(z));
    // Gram-Schmidt; an axis squashed to nothing is rebuilt from the others.
    glm::vec3 yz = glm::cross(y, z);
    // With x flattened, the normal of the y-z plane stands in; if that has no length either, a
    // fixed axis keeps the division away from zero.
    glm::vec3 ux = out.scale.x > TINY       ? x / out.scale.x
                   : glm::length(yz) > TINY ? glm::normalize(yz)
                                            : glm::vec3(1, 0, 0);
    glm::vec3 uy = y - ux * glm::dot(ux, y);
    uy = glm::length(uy) > TINY ? glm::normalize(uy) : any_perpendicular(ux);
    glm::vec3 uz = glm::cross(ux, uy);
    // Negating two columns keeps the rotation proper. For a basis mirrored in x, ux is (-1, 0, 0)
    // and uz comes out as (0, 0, -1), against z; the flip leaves an identity rotation and a scale
    // of (-1, 1, 1).
    if (glm::dot(uz, z) < 0.0f) {
        out.scale.x = -out.scale.x;
        ux = -ux;
        uz = -uz;
    }
    out.rotation = glm::mat3(ux, uy, uz);
    return out;
}

// Keeps normals finite on a squashed axis: a scale of 0 yields 1e12, so that axis dominates and,
// once normalized, the normal points along it.
float inverse_or_huge(float v) {
    static constexpr float TINY = 1e-12f;
    if (std::abs(v) < TINY) v = v < 0.0f ? -TINY : TINY;
    return 1.0f / v;
}

// Merging deletes the part, so one with children is refused, as they would go with it. A hidden
// part is refused because the merged mesh would show it.
bool takes_part(engine::Node* child) {
    auto* part = dynamic_cast<engine::MeshInstance3D*>(child);
    // Kit meshes have one surface; anything else is left whole.
    return part && part->mesh() && part->mesh()->surface_count() == 1 && part->child_count() == 0 &&
           !ChibiMerge::is_kept(part) && part->visible();
}

bool is_plain_3d(engine::Node* child) {
    return dynamic_cast<engine::Node3D*>(child) && !dynamic_cast<engine::VisualInstance3D*>(child);
}

struct MaterialGroup {
    MaterialPtr material;
    bool painted = false;  // the parts' colours go into the vertices
    std::vector<engine::MeshInstance3D*> parts;
};

// Shadow casting is set per instance, not per surface, so parts that differ in it cannot share a
// merged mesh.
struct ShadowGroup {
    bool cast_shadow = true;
    std::vector<MaterialGroup> materials;
    // Counted across all materials: two parts of different materials still merge, into one mesh
    // with two surfaces.
    int part_count = 0;
};

MaterialPtr material_of(engine::MeshInstance3D* part) {
    return part->material_override() ? part->material_override() : part->active_material(0);
}

void add_part(std::vector<ShadowGroup>& groups, engine::MeshInstance3D* part) {
    MaterialPtr material = material_of(part);
    // Plain colours of one kind share a surface, each part's colour painted
    // on its vertices: a segment is drawn in a few calls, not one per colour.
    MaterialPtr painted = ChibiMaterials::vertex_painted(material);
    if (painted) material = painted;
    auto shadow = std::find_if(groups.begin(), groups.end(),
                               [&](const ShadowGroup& g) { return g.cast_shadow == part->cast_shadow(); });
    if (shadow == groups.end()) {
        groups.push_back(ShadowGroup{part->cast_shadow(), {}, 0});
        shadow = groups.end() - 1;
    }
    auto group = std::find_if(shadow->materials.begin(), shadow->materials.end(),
                              [&](const MaterialGroup& g) { return g.material == material; });
    if (group == shadow->materials.end()) {
        shadow->materials.push_back(MaterialGroup{material, painted != nullptr, {}});
        group = shadow->materials.end() - 1;
    }
    group->parts.push_back(part);
    ++shadow->part_count;
}

void append_part(engine::Mesh::Surface& into, engine::MeshInstance3D* part, const MeshPtr& cut,
                 bool painted) {
    RotationScale rs = split_basis(part->basis());
    MeshPtr scaled = ChibiMerge::_scaled_mesh(cut, rs.scale);
    const engine::Mesh::Surface& from = *scaled->surface(0);
    // Read before any vertex is appended. If 24 vertices are already there, this part's index 0
    // becomes 24.
    uint32_t base = uint32_t(into.positions.size());
    glm::vec3 origin = part->position();
    for (size_t i = 0; i < from.positions.size(); ++i) {
        into.positions.push_back(rs.rotation * from.positions[i] + origin);
        // Missing normals and UVs get fillers so these arrays stay as long as the positions.
        into.normals.push_back(from.normals.empty() ? rs.rotation * glm::vec3(0, 1, 0)
                                                    : rs.rotation * from.normals[i]);
        into.uvs.push_back(from.uvs.empty() ? glm::vec2(0.0f) : from.uvs[i]);
    }
    // Fills only the newly added tail, so earlier parts keep their colours. The albedo comes from
    // the part's own material, since the shared painted one is white.
    if (painted) into.colors.resize(into.positions.size(), material_of(part)->albedo().to_vec4());
    for (uint32_t index : from.indices) into.indices.push_back(base + index);
}

void merge_group(engine::Node* node, const ShadowGroup& group) {
    auto mesh = engine::Mesh::create();
    // The same parts from their coarse cuts, surface for surface.
    auto coarse = engine::Mesh::create();
    for (const MaterialGroup& mg : group.materials) {
        engine::Mesh::Surface surface;
        engine::Mesh::Surface coarse_surface;
        // Both cuts must be appended before the part is removed, because its mesh, transform and
        // material are read from it.
        for (engine::MeshInstance3D* part : mg.parts) {
            append_part(surface, part, part->mesh(), mg.painted);
            append_part(coarse_surface, part, ChibiMesh::coarse(part->mesh()), mg.painted);
            node->remove_child(part);  // freed here
        }
        surface.material = mg.material;
        coarse_surface.material = mg.material;
        mesh->add_surface(std::move(surface));
        coarse->add_surface(std::move(coarse_surface));
    }
    auto* merged = node->make_child<engine::MeshInstance3D>();
    merged->set_mesh(mesh);
    merged->set_coarse_mesh(coarse, ChibiCoarse::below_pixels(*mesh));
    merged->set_cast_shadow(group.cast_shadow);
}

}  // namespace

size_t ChibiMerge::scaled_cache_size() {
    return scaled_cache().size();
}

std::shared_ptr<engine::Mesh> ChibiMerge::_scaled_mesh(const std::shared_ptr<engine::Mesh>& mesh,
                                                       const glm::vec3& s) {
    // The test is on the signed scale, so a mirror of -1 is not taken for unit scale. Null comes
    // back as null.
    if (!mesh || glm::all(glm::lessThanEqual(glm::abs(s - glm::vec3(1.0f)), glm::vec3(UNIT_SCALE_EPSILON)))) {
        return mesh;
    }
    std::string key = std::to_string(reinterpret_cast<uintptr_t>(mesh.get())) + "|" +
                      ChibiMesh::key_number(s.x) + "|" + ChibiMesh::key_number(s.y) + "|" +
                      ChibiMesh::key_number(s.z);
    auto& cache = scaled_cache();
    if (auto it = cache.find(key); it != cache.end()) return it->second.scaled;

    // The material is not copied, so the caller must supply one. The result is shared through the
    // cache and must not be edited.
    engine::Mesh::Surface surface;
    if (const engine::Mesh::Surface* from = mesh->surface(0)) {
        surface.positions = from->positions;
        surface.normals = from->normals;
        surface.uvs = from->uvs;
        surface.colors = from->colors;
        surface.indices = from->indices;
    }
    for (glm::vec3& p : surface.positions) p *= s;
    // Normals scale by the inverse to stay perpendicular to the stretched surface: with s = (2, 1,
    // 1), (0.6, 0.8, 0) becomes (0.3, 0.8, 0), normalized to about (0.35, 0.94, 0).
    glm::vec3 inverse(inverse_or_huge(s.x), inverse_or_huge(s.y), inverse_or_huge(s.z));
    for (glm::vec3& n : surface.normals) {
        glm::vec3 scaled = n * inverse;
        float len = glm::length(scaled);
        n = len > 0.0f ? scaled / len : n;
    }
    // A mirroring scale turns every triangle over: swap two corners so the
    // faces still front the way their normals point.
    if (s.x * s.y * s.z < 0.0f) {
        for (size_t i = 0; i + 2 < surface.indices.size(); i += 3)
            std::swap(surface.indices[i + 1], surface.indices[i + 2]);
    }
    MeshPtr scaled = engine::Mesh::from_surface(std::move(surface));
    cache.emplace(key, ScaledEntry{mesh, scaled});
    return scaled;
}

void ChibiMerge::_merge(engine::Node* node) {
    if (!node) return;
    // Parts are gathered first because merging adds and removes children, which must not happen
    // while that list is being walked.
    std::vector<ShadowGroup> groups;
    for (const auto& child : node->children()) {
        if (takes_part(child.get())) add_part(groups, static_cast<engine::MeshInstance3D*>(child.get()));
    }
    for (const ShadowGroup& group : groups) {
        if (group.part_count >= 2) merge_group(node, group);
    }
    std::vector<engine::Node*> inner;
    for (const auto& child : node->children()) {
        if (is_plain_3d(child.get())) inner.push_back(child.get());
    }
    for (engine::Node* child : inner) _merge(child);
}

}  // namespace tarku
