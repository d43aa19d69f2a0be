/*
 * Holds the size of the current court as static state shared by all callers, so a call to setup
 * changes it for everyone who asks afterwards.
 */
#include "src/game/match/court.hpp"

#include <algorithm>
#include <cmath>

namespace tarku {

namespace {

const Court::Size* find_size(const auto& table, int team_size) {
    auto it = std::find_if(table.begin(), table.end(),
                           [team_size](const Court::Size& s) { return s.team_size == team_size; });
    return it == table.end() ? nullptr : &*it;
}

}  // namespace

int Court::valid_arena(int team_size, int arena) {
    bool beach_size =
        std::find(BEACH_TEAM_SIZES.begin(), BEACH_TEAM_SIZES.end(), team_size) != BEACH_TEAM_SIZES.end();
    // Beach is granted only to the listed team sizes; any other request gets the gym without an
    // error.
    return arena == BEACH && beach_size ? BEACH : GYM;
}

void Court::setup(int team_size, int arena) {
    _arena = valid_arena(team_size, arena);
    // Uses the arena just validated, not the one asked for. A team size missing from the table
    // gets the base court.
    const Size* size = _arena == BEACH ? find_size(BEACH_SIZES, team_size) : find_size(GYM_SIZES, team_size);
    _half_length = size ? size->half_length : BASE_HALF_LENGTH;
    _half_width = size ? size->half_width : BASE_HALF_WIDTH;
    _net_half_width = _half_width + NET_POST_OUTSIDE;
}

glm::vec2 Court::scale() {
    return glm::vec2(_half_length / BASE_HALF_LENGTH, _half_width / BASE_HALF_WIDTH);
}

bool Court::is_inside(const glm::vec3& p, float margin) {
    // Height is ignored, a point on the line counts as inside, and a negative margin shrinks the
    // area.
    return std::fabs(p.x) <= _half_length + margin && std::fabs(p.z) <= _half_width + margin;
}

}  // namespace tarku
