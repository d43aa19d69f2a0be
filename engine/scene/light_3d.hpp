#pragma once

#include <string>

#include "engine/math/color.hpp"
#include "engine/scene/node_3d.hpp"

namespace engine {

// What every light has: an sRGB colour, an energy and optional shadows.
// Lights shine along their node's -z axis.
class Light3D : public Node3D {
public:
    explicit Light3D(std::string name = "") : Node3D(std::move(name)) {}

    const Color& color() const { return _color; }
    void set_color(const Color& color) { _color = color; }
    float energy() const { return _energy; }
    void set_energy(float energy) { _energy = energy; }
    bool shadow_enabled() const { return _shadow_enabled; }
    void set_shadow_enabled(bool on) { _shadow_enabled = on; }
    // Softening of the shadow edge (1 = the renderer's standard filter).
    float shadow_blur() const { return _shadow_blur; }
    void set_shadow_blur(float blur) { _shadow_blur = blur; }

    // World direction the light shines in.
    glm::vec3 direction() const { return glm::normalize(-global_transform().basis[2]); }

private:
    Color _color{1.0f, 1.0f, 1.0f, 1.0f};
    float _energy = 1.0f;
    bool _shadow_enabled = false;
    float _shadow_blur = 1.0f;
};

}  // namespace engine
