#pragma once

#include <optional>

#include <glm/vec3.hpp>

namespace tarku {

// One camera move of the pre-match intro. The last shot of a list has no end
// points: the intro holds that view and blends it into the match camera.
struct IntroShot {
    float len = 0.0f;  // seconds
    glm::vec3 from{0.0f};
    std::optional<glm::vec3> to;
    glm::vec3 look_from{0.0f};
    std::optional<glm::vec3> look_to;

    bool operator==(const IntroShot&) const = default;
};

}  // namespace tarku
