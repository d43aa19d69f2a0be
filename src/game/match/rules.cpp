/*
 * Counts touches during a rally and turns its outcome into points, sets and the end of the match.
 * register_touch and register_block record which team last played the ball, resolve_landing reads
 * that to name the winner, and award_point books the result. award_point leaves the touch state
 * alone, so start_rally has to run before the next rally.
 */
#include "src/game/match/rules.hpp"

#include <algorithm>

namespace tarku {

const Rules::LengthInfo& Rules::_clamped_length(int length) {
    return LENGTHS[static_cast<size_t>(std::clamp(length, 0, int(LENGTHS.size()) - 1))];
}

void Rules::set_length(int length) {
    const LengthInfo& info = _clamped_length(length);
    points_per_set = info.points;
    tiebreak_points = info.tiebreak;
}

std::string Rules::length_info(int length) {
    const LengthInfo& info = _clamped_length(length);
    return "Melhor de 3 sets de " + std::to_string(info.points) + " pontos (tie-break de " +
           std::to_string(info.tiebreak) + ")";
}

void Rules::reset_match() {
    score = {0, 0};
    sets = {0, 0};
    serving_team = 0;
    match_over = false;
    start_rally();
}

void Rules::start_rally() {
    touches = 0;
    touching_team = -1;
    last_toucher_id = -1;
}

std::string Rules::register_touch(int team, int player_id) {
    if (team != touching_team) {
        touching_team = team;
        touches = 1;
        last_toucher_id = player_id;
        return "";
    }
    if (player_id == last_toucher_id && !allow_double_touch) return std::string(FAULT_DOUBLE_TOUCH);
    ++touches;
    last_toucher_id = player_id;
    return touches > MAX_TOUCHES ? std::string(FAULT_FOUR_TOUCHES) : "";
}

void Rules::register_block(int team) {
    touching_team = team;
    touches = 0;
    last_toucher_id = -1;
}

int Rules::resolve_landing(const glm::vec3& pos, bool in_court) const {
    // Team 0 defends negative x: a ball in court at x = -2 gives the rally to team 1. Out of
    // court, the team that last touched it loses.
    if (in_court || touching_team == -1) return pos.x < 0.0f ? 1 : 0;
    return 1 - touching_team;
}

Rules::Result Rules::award_point(int team, int amount) {
    if (team != 0 && team != 1) return POINT;
    int target = is_deciding_set() ? tiebreak_points : points_per_set;
    size_t winner = static_cast<size_t>(team);
    size_t other = 1 - winner;
    score[winner] += amount;
    serving_team = team;
    if (timed) return POINT;
    // With a target of 25, 25-24 plays on and 26-24 takes the set.
    if (score[winner] < target || score[winner] - score[other] < 2) return POINT;
    sets[winner] += 1;
    score = {0, 0};
    if (sets[winner] >= sets_to_win) {
        match_over = true;
        return MATCH;
    }
    return SET;
}

bool Rules::is_deciding_set() const {
    return sets[0] == sets_to_win - 1 && sets[1] == sets_to_win - 1;
}

}  // namespace tarku
