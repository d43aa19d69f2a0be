/*
 * Holds a list of triangle surfaces and admits a new or replacement one only after validate()
 * accepts it, so code reading the arrays can rely on matching lengths and indices in range.
 * Successful changes move the revision, which also tells aabb() when its cached box is stale.
 */
#include "engine/resource/mesh.hpp"

namespace engine {

std::shared_ptr<Mesh> Mesh::from_surface(Surface surface, std::shared_ptr<Material> material) {
    auto mesh = create();
    // A null material leaves the one already in the surface. The result of add_surface() is not
    // passed on, so a malformed surface yields a mesh without surfaces.
    if (material) surface.material = std::move(material);
    mesh->add_surface(std::move(surface));
    return mesh;
}

// Optional arrays may be empty but not partly filled. A surface with no positions and no indices
// passes; with no positions, a single index is enough to fail.
std::string Mesh::validate(const Surface& s) {
    size_t n = s.positions.size();
    if (!s.normals.empty() && s.normals.size() != n)
        return "Malha inválida: normais e posições em número diferente.";
    if (!s.uvs.empty() && s.uvs.size() != n)
        return "Malha inválida: coordenadas de textura e posições em número diferente.";
    if (!s.colors.empty() && s.colors.size() != n)
        return "Malha inválida: cores e posições em número diferente.";
    if (s.indices.size() % 3 != 0) return "Malha inválida: índices que não formam triângulos.";
    for (uint32_t i : s.indices) {
        if (i >= n) return "Malha inválida: índice fora dos vértices.";
    }
    return "";
}

std::string Mesh::add_surface(Surface surface) {
    std::string error = validate(surface);
    if (!error.empty()) return error;
    _surfaces.push_back(std::move(surface));
    ++_revision;
    return "";
}

std::string Mesh::set_surface(int index, Surface surface) {
    if (index < 0 || index >= surface_count()) return "Malha inválida: superfície inexistente.";
    std::string error = validate(surface);
    if (!error.empty()) return error;
    _surfaces[size_t(index)] = std::move(surface);
    ++_revision;
    return "";
}

void Mesh::clear() {
    _surfaces.clear();
    ++_revision;
}

const Mesh::Surface* Mesh::surface(int index) const {
    if (index < 0 || index >= surface_count()) return nullptr;
    // Points into the vector, so adding surfaces or clearing the mesh can invalidate it.
    return &_surfaces[size_t(index)];
}

void Mesh::set_surface_material(int index, std::shared_ptr<Material> material) {
    if (index < 0 || index >= surface_count()) return;
    _surfaces[size_t(index)].material = std::move(material);
    ++_revision;
}

std::shared_ptr<Material> Mesh::surface_material(int index) const {
    const Surface* s = surface(index);
    return s ? s->material : nullptr;
}

Aabb Mesh::aabb() const {
    // The cached revision starts at 0 and the mesh's at 1, so the first call computes the box.
    if (_aabb_revision == _revision) return _aabb;
    Aabb box;
    bool first = true;
    for (const Surface& s : _surfaces) {
        for (const glm::vec3& p : s.positions) {
            if (first) {
                // The first position seeds the box with zero size. Growing the default box instead
                // would pull the origin into the bounds of a mesh that lies away from it.
                box = Aabb{p, glm::vec3(0.0f)};
                first = false;
            } else {
                box.expand_to(p);
            }
        }
    }
    _aabb = box;
    _aabb_revision = _revision;
    return box;
}

}  // namespace engine
