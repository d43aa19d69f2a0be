/*
 * Turns the state of the match into one body's stick, jump, dive and hit intents, once per tick.
 * update() picks a branch by phase: waiting to serve, timing a jump serve, playing the rally or
 * walking home. In a rally, a new flight triggers one round of random decisions and one reading
 * error, which later ticks of that flight reuse while the body blocks, follows the team plan, hits
 * or dives. The aiming helpers choose targets and the walking helper turns a target into a stick
 * vector. Random draws share one generator, so their order is part of a seeded brain's behaviour.
 */
#include "src/game/cpu/cpu_brain.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "src/ball/ball.hpp"
#include "src/ball/ball_trajectory.hpp"
#include "src/game/match/court.hpp"
#include "src/game/match/game.hpp"
#include "src/game/match/rules.hpp"
#include "src/player/player.hpp"

namespace tarku {

namespace {

constexpr float STEP_RATE = float(BallTrajectory::TICKS_PER_SECOND);

float horizontal_distance(const glm::vec3& a, const glm::vec3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

}  // namespace

// The body is held by plain pointer and must be valid before the first update(), which writes to
// it at once.
CpuBrain::CpuBrain(Player* body, const glm::vec3& home_spot, int start_level, engine::Rng generator)
    : player(body), home(home_spot), _rng(generator) {
    set_level(start_level);
}

// level indexes LEVELS directly, so the clamp is what keeps level_info() in bounds: 7 becomes HARD
// and -1 becomes EASY.
void CpuBrain::set_level(int new_level) { level = std::clamp(new_level, int(EASY), int(HARD)); }

// The hop lasts 2 * DIVE_HOP / GRAVITY, up and down again, at constant horizontal speed. The slide
// then brakes evenly. Its time is capped at the moment the speed reaches zero, since past that the
// quadratic would carry the body backwards; from there on the distance stays constant.
float CpuBrain::dive_travel(float t) {
    const float air = 2.0f * Player::DIVE_HOP / Player::GRAVITY;
    if (t <= air) return Player::DIVE_SPEED * t;
    const float slide = std::min(t - air, Player::DIVE_SPEED / Player::DIVE_SLIDE_DECEL);
    return Player::DIVE_SPEED * air + Player::DIVE_SPEED * slide - 0.5f * Player::DIVE_SLIDE_DECEL * slide * slide;
}

void CpuBrain::update(Game& game) {
    // A brain that does not walk this tick leaves the stick centred.
    player->cpu_aim = glm::vec2(0.0f);
    player->cpu_sprint = false;
    if (game.phase == Game::SERVING) {
        _serve(game);
        return;
    }
    // Leaving the serving phase discards a pending wait, so the next serve draws its own.
    _serve_tick = -1;
    if (game.phase == Game::RALLY) {
        _rally(game);
    } else if (game.phase == Game::TOSS && game._server == player) {
        _jump_serve(game);
    } else {
        _walk_home(game);
    }
}

// Seconds along the current flight, on the same clock as time_to_height(), so the two can be
// subtracted to get a lead. Without a flight it is 0.
float CpuBrain::_now(const Game& game) const {
    const auto& flight = game.ball->trajectory();
    return flight ? flight->time_at_tick(game.tick) : 0.0f;
}

// --- serves ---------------------------------------------------------------------------

void CpuBrain::_serve(Game& game) {
    if (game._server != player) {
        _walk_home(game);
        return;
    }
    // A negative tick means no wait has been drawn yet. Drawn at tick 1000, the press falls
    // between ticks 1040 and 1090.
    if (_serve_tick < 0) _serve_tick = game.tick + _rng.randi_range(SERVE_WAIT_MIN, SERVE_WAIT_MAX);
    if (game.tick < _serve_tick) return;
    const LevelInfo& info = level_info();
    // For a jump serve this press only makes the toss, so the charge is the toss's. Aim and serve
    // power are chosen later, at the contact in the air.
    player->jump_serve = _chance(info.jump_serve);
    if (player->jump_serve) {
        player->cpu_charge = _draw(JUMP_SERVE_TOSS);
    } else {
        player->aim_target = _open_spot(game, true);
        player->cpu_charge = _draw(info.serve);
    }
    player->cpu_action = true;
    // Drawn anew after each press: one the controller does not take is
    // followed by another a little later.
    _serve_tick = -1;
}

// Plans the jump once per toss, then waits for its time on the ground and for the ball to come
// into reach in the air.
void CpuBrain::_jump_serve(Game& game) {
    const auto& toss = game.ball->trajectory();
    if (!toss) return;
    if (toss != _toss_read) {
        _toss_read = toss;
        _jumped = false;
        const float v = Player::JUMP_VELOCITY_MAX;
        const float top = v * v / (2.0f * Player::GRAVITY);
        const float t_up = v / (Player::GRAVITY * Game::TOSS_SLOW);
        // Never that high: the contact time is -1 and the brain jumps at once.
        const float t_contact = toss->time_to_height(top + TOSS_CONTACT_ABOVE);
        // Taking off one rise time before the contact puts the body at its peak when the ball
        // arrives. With a contact at 1.2 s, a rise of 0.5 s and MEDIUM's error of 0.15 s, the jump
        // falls between 0.55 s and 0.85 s.
        _jump_time = t_contact - t_up + _draw(-1.0f, 1.0f) * level_info().toss_error;
    }
    if (player->grounded()) {
        // _jumped allows one take-off per toss: a body that lands without hitting does not jump
        // again.
        if (!_jumped && _now(game) >= _jump_time) {
            player->cpu_jump = true;
            player->cpu_jump_power = 1.0f;
            _jumped = true;
        }
        return;
    }
    if (_in_reach(game, SERVE_REACH_LOW, SERVE_REACH_HIGH)) {
        player->aim_target = _open_spot(game, true);
        player->cpu_charge = _draw(level_info().serve);
        player->cpu_action = true;
    }
}

bool CpuBrain::_in_reach(Game& game, float low, float high) const {
    const glm::vec3 ball = game.ball->position();
    const glm::vec3 feet = player->position();
    const float rel_y = ball.y - feet.y;
    return horizontal_distance(ball, feet) < Game::REACH * SERVE_REACH && rel_y >= low && rel_y <= high;
}

// --- the rally ------------------------------------------------------------------------

void CpuBrain::_rally(Game& game) {
    if (!game.ball->is_flying() || !game.ball->trajectory()) {
        _walk_home(game);
        return;
    }
    const auto& flight = game.ball->trajectory();
    const LevelInfo& info = level_info();
    const int team = player->team;
    // Chances are per flight, so they are drawn only when the flight object changes. Drawn every
    // tick, a block chance of 0.1 would come up at least once in 30 ticks about 96% of the time.
    if (flight != _flight_read) {
        _flight_read = flight;
        _read_touch(game);
        const float net_factor = game.net_bonus_for(team) > 0.0f ? HIGH_NET_SPIKE : 1.0f;
        _will_spike = _chance(info.spike * net_factor);
        _will_block = _chance(info.block);
        _will_tip = _chance(info.tip);
        _will_dive = _chance(info.dive);
    }
    // One update is one tick, so the reaction time runs down in real seconds.
    _reaction_left -= 1.0f / STEP_RATE;

    const float s = Court::side_sign(team);
    const Rules& rules = game.rules;
    const glm::vec3 landing = flight->landing_point();
    // Two rival touches mean the ball now in the air is their set and an attack is likely next.
    // Only a set coming down on their side, close to the net, is worth a block. A body that does
    // not block goes on to its place in the plan.
    const bool rival_set = rules.touching_team != team && rules.touches == 2;
    if (rival_set && landing.x * s < 0.0f && std::abs(landing.x) < BLOCK_SET_MAX_X * Court::scale().x) {
        if (_will_block && game.blocker_of(team, landing) == player) {
            _block(game, landing);
            return;
        }
    }

    const TeamPlan& plan = game.team_plan(team);
    auto found = plan.find(player->player_id);
    if (found == plan.end()) {
        _walk_home(game);
        return;
    }
    const PlanEntry& entry = found->second;
    glm::vec3 target = entry.target;
    if (entry.chase) {
        // Until the reaction time is over the chaser's target is its own position, so it stands
        // still. After that it runs to the planned point shifted by its reading error.
        target = _reaction_left > 0.0f ? player->position() : target + _read_error;
        // Multiplying by s makes the own side positive for both teams. With s = -1, a target at x
        // = 0.2 becomes -0.2, is raised to 0.4 and ends at -0.4, back on the own side.
        target.x = s * std::max(target.x * s, NET_KEEP_OFF);
    }
    _walk_to(game, target);
    if (!entry.chase) return;

    const int team_touches = rules.touching_team == team ? rules.touches : 0;
    const float now = _now(game);
    // The jump comes before the hit: it starts while the ball falls towards the contact height,
    // inside the lead window, and only if the ball will then be near the body's present spot. The
    // hit itself is decided on a later tick by _can_hit(), with the body in the air.
    if (_will_spike && entry.h > SPIKE_MIN_HEIGHT * Feel::K_V && player->grounded() &&
        flight->velocity_at_time(now).y < 0.0f) {
        const float t_contact = flight->time_to_height(Feel::CPU_SPIKE_CONTACT * Feel::K_V);
        const float lead = t_contact - now;
        // A ball that never gets to the contact height gives a negative time, which this first
        // test rejects.
        if (t_contact > 0.0f && lead > Feel::CPU_SPIKE_WINDOW.min && lead < Feel::CPU_SPIKE_WINDOW.max &&
            horizontal_distance(player->position(), flight->position_at_time(t_contact)) <
                Feel::CPU_SPIKE_REACH * Feel::K_V) {
            player->cpu_jump = true;
            player->cpu_jump_power = 0.0f;
        }
    }
    if (_can_hit(game, team_touches)) {
        _aim_touch(game, team_touches);
        player->cpu_action = true;
    } else {
        _try_dive(game);
    }
}

// Sets how long the body hesitates and how far off it judges the landing. An EASY brain facing a
// spike waits 0.2 to 0.4 s plus 0.25 s, so 0.45 to 0.65 s. A teammate's touch has a short fixed
// delay and a small error, whatever the level.
void CpuBrain::_read_touch(Game& game) {
    const LevelInfo& info = level_info();
    // At the very start no team has touched: that reads as the opponents.
    const bool opponent = game.last_touch_team != player->team;
    const bool spike = game.last_touch_spike;
    float error_size = 0.0f;
    if (opponent) {
        _reaction_left = _draw(info.react) + (spike ? info.react_spike : 0.0f);
        error_size = spike ? _draw(READ_ERR_SPIKE_MIN, info.read_err_spike) : _draw(0.0f, info.read_err);
    } else {
        _reaction_left = MATE_REACT;
        error_size = _draw(0.0f, MATE_READ_ERR);
    }
    // A uniform angle gives the error no preferred direction; it stays in the floor plane.
    const float angle = float(_rng.randf()) * 2.0f * std::numbers::pi_v<float>;
    _read_error = glm::vec3(std::cos(angle), 0.0f, std::sin(angle)) * error_size * Feel::K_V;
}

// Needs a current flight, which _rally() has checked. The cheap refusals come first, then the
// reach and height band. A body in the air may hit as soon as these pass, while one on the floor
// waits for the ball to drop below a limit that depends on the touch number.
bool CpuBrain::_can_hit(Game& game, int team_touches) const {
    if (game.tick - player->last_hit_tick < Game::HIT_COOLDOWN_TICKS || player->air_touched) return false;
    const glm::vec3 ball = game.ball->position();
    const glm::vec3 rel = ball - player->position();
    if (std::hypot(rel.x, rel.z) > Feel::CPU_REACH * Feel::K_V) return false;
    const bool on_floor = player->grounded();
    const float top = (on_floor ? Feel::CPU_REACH_GROUND : Feel::CPU_REACH_AIR) * Feel::K_V;
    if (rel.y <= Feel::CPU_REACH_LOW * Feel::K_V || rel.y >= top) return false;
    const bool rising = game.ball->trajectory()->velocity_at_time(_now(game)).y >= 0.0f;
    if (rising && rel.y >= Feel::CPU_RISING_MAX * Feel::K_V) return false;
    if (!on_floor) return true;
    switch (team_touches) {
        case 0:
            return rel.y < Feel::CPU_BUMP_BELOW * Feel::K_V;
        case 1:
            return rel.y < Feel::CPU_SET_BELOW * Feel::K_V;
        default:
            // The last touch compares the ball's height above the floor, not above the feet as the
            // other cases do.
            return ball.y < Feel::CPU_LATE_PASS_BELOW * Feel::K_V;
    }
}

void CpuBrain::_aim_touch(Game& game, int team_touches) {
    const LevelInfo& info = level_info();
    if (!player->grounded()) {
        player->tip_armed = _will_tip;
        player->aim_target = _will_tip ? _random_attack_point(TIP_NEAR, TIP_FAR) : _open_spot(game, false);
        player->cpu_spike_speed = _draw(info.spike_speed);
        player->cpu_charge = 0.0f;
        return;
    }
    const float k = Feel::k();
    const float s = Court::side_sign(player->team);
    const float e = info.pass_err * k;
    // Both errors are drawn before the branches, so a bump, a set and a ball sent over use the
    // same number of draws here.
    const float ex = _draw(-e, e);
    const float ez = _draw(-e, e);
    Player* mate = _mate_near_net(game);
    // A margin wider than half the court would make this negative, and std::clamp needs its lower
    // bound not to exceed the upper one.
    const float lane = std::max(Court::half_width() - LANE_MARGIN * k, 0.0f);
    if (team_touches == 0) {
        const float z = std::clamp(mate->position().z * 0.5f + ex, -BUMP_Z_SPREAD * k, BUMP_Z_SPREAD * k);
        // The absolute error is added to the depth, so a bad pass drifts away from the net and
        // never closer than the intended depth.
        player->aim_target = glm::vec3(s * (Feel::BUMP_TARGET_DEPTH * k + std::abs(ez)), 0.0f,
                                       std::clamp(z, -lane, lane));
        player->cpu_charge = BUMP_CHARGE;
    } else if (team_touches == 1) {
        Player* star = game.king_x2_player(player->team);
        // The draw is made only when such a player exists and is not this body.
        if (star && star != player && _chance(SET_X2_CHANCE) &&
            std::abs(star->position().x) <= (Feel::SET_TARGET_DEPTH + SET_X2_RANGE) * k)
            mate = star;
        const float z = std::clamp(mate->position().z + ex * SET_Z_ERROR, -SET_Z_SPREAD * k, SET_Z_SPREAD * k);
        player->aim_target = glm::vec3(s * (Feel::SET_TARGET_DEPTH * k + std::abs(ez) * SET_DEPTH_ERROR), 0.0f,
                                       std::clamp(z, -lane, lane));
        player->cpu_charge = SET_CHARGE;
    } else {
        player->aim_target = _open_spot(game, false);
        player->cpu_charge = OVER_CHARGE;
    }
}

// With no teammate this returns the body itself, so callers can use the result without a null
// check. On a tie the first one found stays.
Player* CpuBrain::_mate_near_net(Game& game) const {
    Player* best = player;
    float best_x = std::numeric_limits<float>::infinity();
    for (Player* p : game.team_players(player->team)) {
        if (p == player) continue;
        const float x = std::abs(p->position().x);
        if (x < best_x) {
            best_x = x;
            best = p;
        }
    }
    return best;
}

// Draws random points on the rivals' side and keeps the one whose nearest rival is farthest away.
// A point 1 m and 5 m from two rivals scores 1, one 2 m and 2.5 m away scores 2 and wins. With no
// rivals every score is infinite and the first point stays.
glm::vec3 CpuBrain::_open_spot(Game& game, bool deep) {
    const float k = Feel::k();
    const float s = Court::side_sign(player->team);
    const float near_x = deep ? Feel::SERVE_DEPTH_MIN * k : Feel::ATTACK_DEPTH.near_net * k;
    // On a short court the far edge could fall in front of the near one; the minimum band keeps
    // the range in order.
    const float far_x =
        std::max(Court::half_length() - Feel::ATTACK_DEPTH.from_end_line * k, near_x + OPEN_SPOT_MIN_BAND);
    const float side = Court::half_width() - OPEN_SPOT_SIDE_MARGIN * k;
    const auto rivals = game.team_players(1 - player->team);
    glm::vec3 best{0.0f};
    float best_score = -1.0f;
    for (int i = 0; i < Feel::ATTACK_TRIES; ++i) {
        const float x = -s * _draw(near_x, far_x);
        const float z = _draw(-side, side);
        const glm::vec3 candidate(x, 0.0f, z);
        float score = std::numeric_limits<float>::infinity();
        for (Player* rival : rivals) score = std::min(score, horizontal_distance(candidate, rival->position()));
        if (score > best_score) {
            best_score = score;
            best = candidate;
        }
    }
    // Not clamped: the controller clamps every aim.
    best.z += _draw(-Feel::ATTACK_SIDE_ERROR, Feel::ATTACK_SIDE_ERROR) * k;
    return best;
}

// Unlike _open_spot(), this ignores where the rivals stand: a tip goes to a random point in a
// strip close behind the net.
glm::vec3 CpuBrain::_random_attack_point(float near_x, float far_x) {
    const float s = Court::side_sign(player->team);
    const float sx = Court::scale().x;
    const float side = Court::half_width() - TIP_SIDE_MARGIN;
    const float z = _draw(-side, side);
    const float x = -s * _draw(near_x * sx, far_x * sx);
    return glm::vec3(x, 0.0f, z);
}

// --- dives and blocks -------------------------------------------------------------------

void CpuBrain::_try_dive(Game& game) {
    if (!_will_dive || !player->grounded() || player->diving || _reaction_left > 0.0f) return;
    const auto& flight = game.ball->trajectory();
    const float t_low = flight->time_to_height(DIVE_CONTACT_HEIGHT);
    const float lead = t_low - _now(game);
    // A ball that does not come down to the contact height yields a negative lead and is refused
    // here too.
    if (!(lead > 0.0f && lead <= DIVE_MAX_LEAD)) return;
    const glm::vec3 low = flight->position_at_time(t_low);
    const glm::vec3 feet = player->position();
    const float d = horizontal_distance(feet, low);
    if (d < Game::REACH) return;  // reachable on foot
    // A dive covers a fixed distance in the time left, so the ball can be too near as well as too
    // far. With a centre of 3 m and DIVE_FIT at 0.9 m, landing distances from 2.1 m to 3.9 m are
    // accepted.
    const float reach_centre = Game::DIVE_REACH_AHEAD + dive_travel(lead);
    if (std::abs(d - reach_centre) > DIVE_FIT) return;
    // The dive's heading replaces this tick's walk.
    player->cpu_aim = glm::vec2(low.x - feet.x, low.z - feet.z) / d;
    player->cpu_dive = true;
}

// Lines up with the set along the net and keeps adjusting each tick, then jumps when a rival
// leaves the floor.
void CpuBrain::_block(Game& game, const glm::vec3& set_point) {
    const float s = Court::side_sign(player->team);
    const float hw = Court::half_width();
    _walk_to(game, glm::vec3(s * BLOCK_X, 0.0f, std::clamp(set_point.z, -hw, hw)));
    if (!player->grounded()) return;
    // While the ball is still far from the net, a rival in the air is not taken for the attacker.
    if (std::abs(game.ball->position().x) > BLOCK_SET_MAX_X * Court::scale().x) return;
    // Benched bodies count as grounded, so only a real take-off triggers the jump.
    for (Player* rival : game.team_roster(1 - player->team)) {
        if (!rival->grounded()) {
            // The power is whatever the last jump left: full after a jump serve.
            player->cpu_jump = true;
            return;
        }
    }
}

// --- walking --------------------------------------------------------------------------------

void CpuBrain::_walk_to(Game& game, const glm::vec3& target) {
    const glm::vec3 feet = player->position();
    const glm::vec2 d(target.x - feet.x, target.z - feet.z);
    const float distance = glm::length(d);
    // Besides stopping jitter around the target, this keeps the division by distance below away
    // from zero.
    if (distance < ARRIVED) return;
    float speed = level_info().speed;
    // A human's partners all move alike whatever the level.
    for (Player* mate : game.team_players(player->team)) {
        if (!mate->cpu) {
            speed = Feel::PARTNER_SPEED;
            break;
        }
    }
    // Eases off over the last half metre: at 0.25 m the stick is at half its strength, so the body
    // does not overshoot.
    const float slow_down = std::clamp(distance / SLOW_DOWN, 0.0f, 1.0f);
    // The stick's length sets the pace as a share of the body's run speed, capped at 1 because a
    // stick cannot ask for more.
    player->cpu_aim = d / distance * slow_down * std::min(speed * Feel::k() / Player::RUN_SPEED, 1.0f);
    player->cpu_sprint = true;
}

// --- draws ------------------------------------------------------------------------------------

float CpuBrain::_draw(float from, float to) { return float(_rng.randf_range(from, to)); }

// Uses up one draw even for a chance of 0 or 1, so changing such a value does not shift the draws
// that follow.
bool CpuBrain::_chance(float chance) { return float(_rng.randf()) < chance; }

}  // namespace tarku
