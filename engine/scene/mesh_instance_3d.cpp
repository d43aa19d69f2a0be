/*
 * Stores material overrides by surface index and resolves which material a surface is drawn with.
 * The list is independent of the mesh, so overrides stay in place when the mesh is replaced.
 */
#include "engine/scene/mesh_instance_3d.hpp"

namespace engine {

void MeshInstance3D::set_surface_override_material(int surface, std::shared_ptr<Material> material) {
    // Meshes never hold thousands of surfaces; anything far beyond is a mistake.
    static constexpr int MAX_SURFACES = 4096;
    if (surface < 0 || surface >= MAX_SURFACES) return;
    // Grows only on demand: surface 2 on an empty list makes three slots, with null in 0 and 1
    // meaning no override.
    if (size_t(surface) >= _surface_overrides.size()) _surface_overrides.resize(size_t(surface) + 1);
    _surface_overrides[size_t(surface)] = std::move(material);
}

std::shared_ptr<Material> MeshInstance3D::surface_override_material(int surface) const {
    if (surface < 0 || size_t(surface) >= _surface_overrides.size()) return nullptr;
    return _surface_overrides[size_t(surface)];
}

std::shared_ptr<Material> MeshInstance3D::active_material(int surface) const {
    if (material_override()) return material_override();
    if (auto m = surface_override_material(surface)) return m;
    return _mesh ? _mesh->surface_material(surface) : nullptr;
}

}  // namespace engine
