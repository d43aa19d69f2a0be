#pragma once

#include <string>

#include "engine/scene/label_3d.hpp"

namespace tarku {

// "+15 KI" rising over a player who gained ki; it stays where it started,
// fades and frees itself.
class ChaosFloatText : public engine::Label3D {
public:
    static constexpr float RISE = 0.9f;
    static constexpr double LIFE = 1.3;
    static constexpr double FADE_FROM = 0.8;
    static constexpr float START_HEIGHT = 2.9f;
    static constexpr float PIXEL = 0.0009f;

    ChaosFloatText(const glm::vec3& at, int amount, const std::string& label);

    static std::string text_for(int amount, const std::string& label);

    void process(double delta) override;

private:
    glm::vec3 _start;
    double _age = 0.0;
};

}  // namespace tarku
