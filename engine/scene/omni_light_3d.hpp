#pragma once

#include <string>

#include "engine/scene/light_3d.hpp"

namespace engine {

// A point light reaching `range` units, fading with the attenuation exponent.
class OmniLight3D : public Light3D {
public:
    explicit OmniLight3D(std::string name = "") : Light3D(std::move(name)) {}

    float range() const { return _range; }
    void set_range(float range) { _range = range; }
    float attenuation() const { return _attenuation; }
    void set_attenuation(float attenuation) { _attenuation = attenuation; }

private:
    float _range = 5.0f;
    float _attenuation = 1.0f;
};

}  // namespace engine
