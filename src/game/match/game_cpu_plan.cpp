#include <algorithm>
#include <cmath>
#include <limits>

#include "src/ball/ball.hpp"
#include "src/ball/ball_trajectory.hpp"
#include "src/game/cpu/cpu_brain.hpp"
#include "src/game/match/court.hpp"
#include "src/game/match/feel.hpp"
#include "src/game/match/game.hpp"
#include "src/game/match/rules.hpp"
#include "src/player/player.hpp"

// The questions every CPU brain of one team shares: who chases the ball,
// where it meets it, where the others stand and who blocks. One answer per
// team and tick (or per flight for the chaser), however many brains ask.

namespace tarku {

namespace {

constexpr float NET_KEEP_OFF = 0.4f;       // m: the chaser never stands closer, nor across
constexpr float FRONT_ROW_SHARE = 0.4f;    // of the half length: homes nearer the net are front row
constexpr int FULL_ROWS = 3;               // with this many on court the support spots split into rows

float horizontal_distance(const glm::vec3& a, const glm::vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

bool Game::team_may_touch(int team) const {
    if (_serve_in_flight && rules.serving_team == team) return false;
    if (rules.touching_team == team && rules.touches >= Rules::MAX_TOUCHES) return false;
    return true;
}

Intercept Game::intercept(int team) {
    const int touches = rules.touching_team == team ? rules.touches : 0;
    Intercept result;
    result.h = Feel::INTERCEPT_HEIGHTS[std::min(touches, 2)] * Feel::K_V;
    const auto& flight = ball ? ball->trajectory() : nullptr;
    if (!flight) return result;
    const float now = flight->time_at_tick(tick);
    const float th = flight->time_to_height(result.h);
    // Once the ball has passed that height the chaser goes to the landing point.
    result.spot = th > now ? flight->position_at_time(th) : flight->landing_point();
    const float s = Court::side_sign(team);
    result.spot.x = s * std::max(result.spot.x * s, NET_KEEP_OFF);
    return result;
}

Player* Game::chaser_of(int team) {
    const auto& flight = ball ? ball->trajectory() : nullptr;
    if (team < 0 || team > 1 || !flight) return nullptr;
    // A rebuilt team may leave a chaser behind that is no longer a body of the match.
    auto cached = _chasers.find(team);
    if (_chasers_for[team] == flight && cached != _chasers.end() &&
        (cached->second == nullptr || std::find(players.begin(), players.end(), cached->second) != players.end()))
        return cached->second;
    const bool skip_toucher = rules.touching_team == team && !rules.allow_double_touch;
    const glm::vec3 spot = intercept(team).spot;
    Player* best = nullptr;
    float best_distance = std::numeric_limits<float>::infinity();
    for (Player* p : team_players(team)) {
        if (skip_toucher && p->player_id == rules.last_toucher_id) continue;
        const float d = horizontal_distance(p->position(), spot);
        if (d < best_distance) {
            best_distance = d;
            best = p;
        }
    }
    _chasers_for[team] = flight;
    _chasers[team] = best;
    return best;
}

const TeamPlan& Game::team_plan(int team) {
    if (_plan_tick != tick) {
        _plan_tick = tick;
        _plans.clear();
    }
    auto cached = _plans.find(team);
    if (cached == _plans.end()) cached = _plans.emplace(team, _make_plan(team)).first;
    return cached->second;
}

TeamPlan Game::_make_plan(int team) {
    const float s = Court::side_sign(team);
    const float k = Feel::k();
    Player* chaser = nullptr;
    Intercept meet;
    if (phase == RALLY && ball->is_flying() && ball->trajectory()) {
        const glm::vec3 landing = ball->trajectory()->landing_point();
        const bool ours = landing.x * s > 0.0f || ball->position().x * s > NET_KEEP_OFF;
        if (ours && team_may_touch(team)) {
            chaser = chaser_of(team);
            meet = intercept(team);
        }
    }
    const bool possession = rules.touching_team == team && rules.touches >= 1;
    Player* rival_star = king_x2_player(1 - team);
    const auto mates = team_players(team);
    const bool rows = int(mates.size()) >= FULL_ROWS;
    TeamPlan plan;
    for (Player* p : mates) {
        if (p == chaser) {
            plan[p->player_id] = PlanEntry{meet.spot, meet.h, true};
            continue;
        }
        const glm::vec3 home = size_t(p->player_id) < _homes.size() ? _homes[size_t(p->player_id)] : p->position();
        float depth = possession ? Feel::SUPPORT_POSSESSION : Feel::SUPPORT_DEFENSE;
        if (rows)
            depth = std::abs(home.x) < Court::half_length() * FRONT_ROW_SHARE ? Feel::SUPPORT_NET
                                                                              : Feel::SUPPORT_DEFENSE;
        glm::vec3 target(s * depth * k, 0.0f, home.z);
        if (!possession && rival_star) {
            const float shift = std::clamp(rival_star->position().z - target.z, -Feel::MARK_X2 * k, Feel::MARK_X2 * k);
            target.z += shift;
        }
        if (chaser && !chaser->cpu && glm::distance(p->position(), chaser->position()) <= Feel::PARTNER_CLEAR * k) {
            const float side = chaser->position().z >= 0.0f ? 1.0f : -1.0f;
            target.z = -side * Feel::PARTNER_SIDE * k;
        }
        plan[p->player_id] = PlanEntry{target, 0.0f, false};
    }
    return plan;
}

Player* Game::blocker_of(int team, const glm::vec3& set_point) const {
    const float s = Court::side_sign(team);
    const glm::vec3 spot(s * CpuBrain::BLOCK_X, 0.0f, set_point.z);
    Player* best = nullptr;
    float best_distance = std::numeric_limits<float>::infinity();
    for (Player* p : team_players(team)) {
        if (!p->cpu) continue;
        const float d = glm::distance(p->position(), spot);
        if (d < best_distance) {
            best_distance = d;
            best = p;
        }
    }
    return best;
}

}  // namespace tarku
