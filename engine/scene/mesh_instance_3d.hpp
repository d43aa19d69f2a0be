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
    // A new mesh drops the coarse cut, which was made for the old one.
    void set_mesh(std::shared_ptr<Mesh> mesh) {
        _mesh = std::move(mesh);
        _coarse_mesh.reset();
        _coarse_below_pixels = 0.0f;
    }

    // A coarser cut of the same shape (the same surfaces in the same order),
    // drawn instead of mesh() in every pass where the mesh's bounding radius
    // covers fewer than below_pixels pixels, or texels of the light's map in
    // the shadow pass: seen that small, the finer cut only adds vertices.
    void set_coarse_mesh(std::shared_ptr<Mesh> coarse, float below_pixels) {
        _coarse_mesh = std::move(coarse);
        _coarse_below_pixels = below_pixels;
    }
    const std::shared_ptr<Mesh>& coarse_mesh() const { return _coarse_mesh; }
    float coarse_below_pixels() const { return _coarse_below_pixels; }

    // A material for one surface of this instance only (the mesh stays shared).
    void set_surface_override_material(int surface, std::shared_ptr<Material> material);
    std::shared_ptr<Material> surface_override_material(int surface) const;
    // What a surface is drawn with: the instance's material override, else the
    // surface override, else the mesh surface's own material (null: the
    // renderer's default).
    std::shared_ptr<Material> active_material(int surface) const;

private:
    std::shared_ptr<Mesh> _mesh;
    std::shared_ptr<Mesh> _coarse_mesh;
    float _coarse_below_pixels = 0.0f;
    std::vector<std::shared_ptr<Material>> _surface_overrides;
};

}  // namespace engine
