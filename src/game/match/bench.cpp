/*
 * Gives the seat positions of the two benches and builds the benches from boxes. Seats and planks
 * are laid out from the same spacing and the same line beside the court, so they stay together
 * when those change. The court size is read at each call: Court::setup has to come first, and a
 * later one would move the seats but not the boxes already built.
 */
#include "src/game/match/bench.hpp"

#include <algorithm>

#include "src/game/match/court.hpp"
#include "src/game/venue/court_builder.hpp"

namespace tarku {

namespace {

constexpr float PLANK_THICKNESS = 0.06f;
// Plus half the plank's thickness this gives 0.17, equal to SEAT_HEIGHT, so these values change
// together.
constexpr float PLANK_Y = 0.14f;
constexpr float BACKREST_HEIGHT = 0.34f;
constexpr float BACKREST_DEPTH = 0.06f;
constexpr float BACKREST_Y = 0.34f;
constexpr float LEG_WIDTH = 0.06f;
constexpr float LEG_DEPTH = 0.38f;
constexpr float LEG_INSET = 0.08f;
constexpr float END_ROOM = 0.7f;      // the plank reaches past the outer seats
constexpr float BACK_OFFSET = 0.08f;  // the bench stands a little behind its seats
constexpr float PLANK_DARKEN = 0.9f;
constexpr float BACKREST_DARKEN = 0.7f;

engine::Color darkened(const engine::Color& color, float factor) {
    return engine::Color(color.r * factor, color.g * factor, color.b * factor, color.a);
}

float bench_line() {
    return -(Court::half_width() + Bench::GAP);
}

}  // namespace

glm::vec3 Bench::seat(int team, int i) {
    // Seats run outward from x = 0: seat 0 is 1.6 away and seat 2 is 1.6 + 2 * 0.78 = 3.16.
    return {Court::side_sign(team) * (FIRST_SEAT + SEAT_GAP * float(i)), 0.0f, bench_line()};
}

float Bench::length(int seats) {
    // Six seats give 5 * 0.78 + 0.7 = 4.6. Zero or fewer count as one seat, which keeps the length
    // positive.
    return float(std::max(seats, 1) - 1) * SEAT_GAP + END_ROOM;
}

glm::vec3 Bench::centre(int team, int seats) {
    // Halfway between the outer seats: for six, 1.6 and 5.5 give 3.55.
    const float middle = FIRST_SEAT + float(std::max(seats, 1) - 1) * SEAT_GAP * 0.5f;
    return {Court::side_sign(team) * middle, 0.0f, bench_line() - BACK_OFFSET};
}

void Bench::build(engine::Node* root, int seats, const std::array<engine::Color, 2>& colors) {
    if (!root) return;
    const float len = length(seats);
    for (int team = 0; team < 2; ++team) {
        const glm::vec3 c = centre(team, seats);
        CourtBuilder::_box(root, {len, PLANK_THICKNESS, SEAT_DEPTH}, c + glm::vec3(0.0f, PLANK_Y, 0.0f),
                           darkened(colors[size_t(team)], PLANK_DARKEN));
        CourtBuilder::_box(root, {len, BACKREST_HEIGHT, BACKREST_DEPTH},
                           c + glm::vec3(0.0f, BACKREST_Y, -SEAT_DEPTH * 0.5f),
                           darkened(colors[size_t(team)], BACKREST_DARKEN));
        for (float side : {-1.0f, 1.0f})
            CourtBuilder::_box(root, {LEG_WIDTH, SEAT_HEIGHT, LEG_DEPTH},
                               c + glm::vec3(side * (len * 0.5f - LEG_INSET), SEAT_HEIGHT * 0.5f, 0.0f),
                               LEG_COLOR);
    }
}

}  // namespace tarku
