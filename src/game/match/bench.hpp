#pragma once

#include <array>

#include <glm/vec3.hpp>

#include "engine/core/node.hpp"
#include "engine/math/color.hpp"

namespace tarku {

// The two team benches beside the court in King of the Court, on the far
// (negative z) side line: every roster player owns one seat for the match.
class Bench {
public:
    static constexpr float GAP = 1.9f;
    static constexpr float FIRST_SEAT = 1.6f;
    static constexpr float SEAT_GAP = 0.78f;
    static constexpr float SEAT_HEIGHT = 0.17f;
    static constexpr float SEAT_DEPTH = 0.42f;
    static constexpr engine::Color LEG_COLOR{0.75f, 0.77f, 0.82f};

    // Seat `i` (the team's i-th roster player) of `team`, at floor level.
    static glm::vec3 seat(int team, int i);
    // Both benches with `seats` seats each under the venue root.
    static void build(engine::Node* root, int seats, const std::array<engine::Color, 2>& colors);
    // Length of a bench and its centre at floor level.
    static float length(int seats);
    static glm::vec3 centre(int team, int seats);
};

}  // namespace tarku
