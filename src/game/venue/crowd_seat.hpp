#pragma once

#include <glm/vec3.hpp>

namespace tarku {

// One place in the stands, as the venues hand it to the show and the crowd.
struct SpectatorSeat {
    // On top of its stand row, in the court frame.
    glm::vec3 pos{0.0f};
    // Turn about the vertical of a spectator who faces -z at 0; every seat faces the court.
    float yaw = 0.0f;

    bool operator==(const SpectatorSeat&) const = default;
};

}  // namespace tarku
