#pragma once

#include <string>

#include "engine/scene/light_3d.hpp"

namespace engine {

// Parallel light from infinitely far away (the sun, the hall's key light);
// only its direction matters.
class DirectionalLight3D : public Light3D {
public:
    explicit DirectionalLight3D(std::string name = "") : Light3D(std::move(name)) {}

    // How far from the camera shadows are drawn.
    float shadow_max_distance() const { return _shadow_max_distance; }
    void set_shadow_max_distance(float distance) { _shadow_max_distance = distance; }

private:
    float _shadow_max_distance = 100.0f;
};

}  // namespace engine
