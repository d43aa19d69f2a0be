#pragma once

#include <memory>

#include "engine/resource/material.hpp"
#include "engine/resource/mesh.hpp"
#include "engine/scene/node_3d.hpp"

namespace tarku {

// The golden ring of a perfect hit: it grows flat around the body, rises and
// fades, then frees itself. It runs on real time, so the hit stop it comes
// with does not hold it back.
class GlowRing : public engine::Node3D {
public:
    static constexpr float INNER_RADIUS = 0.45f;
    static constexpr float OUTER_RADIUS = 0.6f;
    static constexpr float START_Y = 0.9f;
    static constexpr float END_Y = 1.3f;
    static constexpr float START_SCALE = 0.6f;
    static constexpr float END_SCALE = 2.2f;
    static constexpr float FLAT = 0.15f;
    static constexpr float DURATION = 0.45f;
    static constexpr int SEGMENTS = 32;
    static constexpr int SIDES = 8;

    GlowRing();

    float age() const { return _age; }
    void process(double delta) override;

    // A ring about the y axis between the two radii, its tube round.
    static std::shared_ptr<engine::Mesh> ring_mesh();

private:
    void _show(float t);

    std::shared_ptr<engine::Material> _material;
    float _age = 0.0f;
};

}  // namespace tarku
