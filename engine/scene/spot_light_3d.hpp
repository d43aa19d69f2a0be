#pragma once

#include <string>

#include "engine/scene/light_3d.hpp"

namespace engine {

// A cone of light along -z: `spot_angle` degrees from the axis to the edge.
class SpotLight3D : public Light3D {
public:
    explicit SpotLight3D(std::string name = "") : Light3D(std::move(name)) {}

    float range() const { return _range; }
    void set_range(float range) { _range = range; }
    float attenuation() const { return _attenuation; }
    void set_attenuation(float attenuation) { _attenuation = attenuation; }
    float spot_angle() const { return _spot_angle; }
    void set_spot_angle(float degrees) { _spot_angle = degrees; }
    // Exponent of the fade from the axis to the cone's edge.
    float spot_attenuation() const { return _spot_attenuation; }
    void set_spot_attenuation(float attenuation) { _spot_attenuation = attenuation; }

private:
    float _range = 5.0f;
    float _attenuation = 1.0f;
    float _spot_angle = 45.0f;
    float _spot_attenuation = 1.0f;
};

}  // namespace engine
