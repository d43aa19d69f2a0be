#pragma once

#include <array>
#include <memory>

#include "engine/math/color.hpp"
#include "engine/resource/material.hpp"
#include "engine/scene/node_3d.hpp"

namespace tarku {

// The bar over a body after a timed hit: an ink frame, a band in the grade's
// colour, a centre line and a white marker left of centre when early, right
// when late. It holds, fades out and frees itself on game time, so hit stop
// and slow motion stretch it with the rest of the match.
class TimingBar : public engine::Node3D {
public:
    static constexpr float HEIGHT = 2.45f;
    static constexpr float MARKER_RANGE = 0.45f;
    static constexpr float HOLD_SHARE = 0.7f;
    static constexpr float FADE_SHARE = 0.3f;
    static constexpr int FIRST_PRIORITY = 20;

    explicit TimingBar(int offset);

    // Where the marker sits, from the centre (metres, early negative).
    static float marker_x(int offset);
    static engine::Color grade_color(int offset);
    float alpha() const { return _alpha; }
    float age() const { return _age; }

    void process(double delta) override;

private:
    std::array<std::shared_ptr<engine::Material>, 4> _materials;
    std::array<engine::Color, 4> _colors;
    float _age = 0.0f;
    float _alpha = 1.0f;
};

}  // namespace tarku
