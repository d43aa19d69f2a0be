#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/resource/material.hpp"
#include "engine/scene/node_3d.hpp"

namespace engine {

// Something the renderer draws: render layers, shadow casting and a material
// that replaces every surface's own.
class VisualInstance3D : public Node3D {
public:
    explicit VisualInstance3D(std::string name = "") : Node3D(std::move(name)) {}

    uint32_t layers() const { return _layers; }
    void set_layers(uint32_t layers) { _layers = layers; }
    bool cast_shadow() const { return _cast_shadow; }
    void set_cast_shadow(bool on) { _cast_shadow = on; }
    const std::shared_ptr<Material>& material_override() const { return _material_override; }
    void set_material_override(std::shared_ptr<Material> material) {
        _material_override = std::move(material);
    }
    // Drawn over every surface after its own material (and its passes), on
    // the same depth: a highlight laid over a mesh.
    const std::shared_ptr<Material>& material_overlay() const { return _material_overlay; }
    void set_material_overlay(std::shared_ptr<Material> material) { _material_overlay = std::move(material); }

private:
    uint32_t _layers = 1;
    bool _cast_shadow = true;
    std::shared_ptr<Material> _material_override;
    std::shared_ptr<Material> _material_overlay;
};

}  // namespace engine
