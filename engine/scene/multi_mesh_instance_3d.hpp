#pragma once

#include <memory>
#include <string>

#include "engine/resource/multi_mesh.hpp"
#include "engine/scene/visual_instance_3d.hpp"

namespace engine {

// Draws a shared MultiMesh; instance transforms are relative to this node.
class MultiMeshInstance3D : public VisualInstance3D {
public:
    explicit MultiMeshInstance3D(std::string name = "") : VisualInstance3D(std::move(name)) {}

    const std::shared_ptr<MultiMesh>& multimesh() const { return _multimesh; }
    void set_multimesh(std::shared_ptr<MultiMesh> multimesh) { _multimesh = std::move(multimesh); }

private:
    std::shared_ptr<MultiMesh> _multimesh;
};

}  // namespace engine
