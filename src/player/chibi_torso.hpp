#pragma once

namespace tarku {

// The torso's profile in its own frame: a capsule of radius 0.2 whose caps
// are centred at heights 0.55 and 0.65. Printed words and the abs decal sit
// on it, so they share these formulas with the body.
class ChibiTorso {
public:
    static constexpr float RADIUS = 0.2f;
    static constexpr float RADIUS_SQUARED = 0.04f;
    static constexpr float LOW_CAP_Y = 0.55f;
    static constexpr float HIGH_CAP_Y = 0.65f;
    // Depth scale of the torso (its width scale is the body's bx).
    static constexpr float DEPTH_SCALE = 0.85f;

    // Radius at height y: the upper half-sphere above 0.65, else the side.
    static float torso_radius(float y);
    // The same with the lower half-sphere below 0.55.
    static float _torso_r_low(float y);
};

}  // namespace tarku
