#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/resource/mesh.hpp"
#include "engine/scene/visual_instance_3d.hpp"

namespace engine {

// Draws a shared mesh at this node's place.
class MeshInstance3D : public VisualInstance3D {
public:
    explicit MeshInstance3D(std::string name = "") : VisualInstance3D(std::move(name)) {}

    const std::shared_ptr<Mesh>& mesh() const { return _mesh; }
    void set_mesh(std::shared_ptr<Mesh> mesh) { _mesh = std::move(mesh); }

    // A material for one surface of this instance only (the mesh stays shared).
    void set_surface_override_material(int surface, std::shared_ptr<Material> material);
    std::shared_ptr<Material> surface_override_material(int surface) const;
    // What a surface is drawn with: the instance's material override, else the
    // surface override, else the mesh surface's own material (null: the
    // renderer's default).
    std::shared_ptr<Material> active_material(int surface) const;

private:
    std::shared_ptr<Mesh> _mesh;
    std::vector<std::shared_ptr<Material>> _surface_overrides;
};

}  // namespace engine
