#pragma once

#include <map>

#include <glm/vec3.hpp>

namespace tarku {

class Player;

// What a team's shared plan gives one on-court body for this match tick.
struct PlanEntry {
    // Only x and z are used.
    glm::vec3 target{0.0f};
    // The intercept height for the chaser, 0 for everyone else.
    float h = 0.0f;
    bool chase = false;
};

// Keyed by player id.
using TeamPlan = std::map<int, PlanEntry>;

// Where a team meets the current flight: the height it plays the ball at and
// the ball's position there (y keeps the ball's height; users take x and z).
struct Intercept {
    float h = 0.0f;
    glm::vec3 spot{0.0f};
};

}  // namespace tarku
