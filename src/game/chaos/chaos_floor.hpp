#pragma once

#include <memory>

#include "engine/math/color.hpp"
#include "engine/scene/mesh_instance_3d.hpp"

namespace engine {
class Material;
}

namespace tarku {

// A translucent sheet over one team's half: the trampoline pad or the soap.
class ChaosFloor : public engine::MeshInstance3D {
public:
    static constexpr engine::Color PAD_COLOR{0.24f, 0.86f, 0.6f, 1.0f};
    static constexpr engine::Color SOAP_COLOR{0.6f, 0.9f, 1.0f, 1.0f};
    static constexpr float LIFT = 0.03f;

    ChaosFloor(int team, const engine::Color& color);

    void set_alpha(float alpha);
    float alpha() const;

private:
    std::shared_ptr<engine::Material> _material;
    engine::Color _color;
};

}  // namespace tarku
