// Serves, the jump-serve toss and the shot maths every later shot uses.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "src/ball/ball.hpp"
#include "src/ball/ball_trajectory.hpp"
#include "src/game/king/cards/card_effect.hpp"
#include "src/game/match/court.hpp"
#include "src/game/match/game.hpp"

namespace tarku {

namespace {

// Turns a server's buffered action into a flying ball, either straight from the hand or through a
// toss that must then be hit. Both routes pick a target from the player's aim, add a random error,
// solve a launch velocity and end in _launch with _serve_in_flight set. The target, error, arc and
// spike helpers are shared with the touch code. A tossed serve spans many ticks: _toss sends the
// ball up and resets _swing_tick, then _try_serve_hit runs during TOSS until contact is made or
// the swing is spent.
float lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

glm::vec3 Game::_serve_hand() const {
    if (_server == nullptr) return ball ? ball->position() : glm::vec3(0.0f);
    const float t = float(double(tick) / TICK_RATE);
    const float sway = std::sin(t * Feel::SERVE_SWAY_SPEED) * Feel::SERVE_SWAY * Feel::K_V;
    return _server->hand_position() + glm::vec3(0.0f, sway, 0.0f);
}

glm::vec3 Game::_default_target(const Player* p) const {
    if (p->aimed) return _aimed_target(p, true);
    const float s = Court::side_sign(p->team);
    const glm::vec2 aim = p->get_aim();
    // Multiplying by -s makes forward positive toward the opponent for either team. With s = -1,
    // aim.x = 1 gives a depth of 5.5 + 2.5 = 8.0 and so x = 8.0, while aim.x = -1 gives 3.0.
    const float forward = -s * aim.x;
    return {-s * (5.5f + 2.5f * forward), BallTrajectory::RADIUS, 3.2f * aim.y};
}

glm::vec3 Game::_aimed_target(const Player* p, bool opponent_side) const {
    const float s = Court::side_sign(p->team);
    const float side = opponent_side ? -s : s;
    const glm::vec3 aim = p->aim_target;
    // Both limits lie 2.0 beyond the lines, so an aim slightly out of court stays out instead of
    // being pulled back in.
    const float max_z = Court::half_width() + 2.0f;
    const float max_depth = Court::half_length() + 2.0f;
    const float z = std::clamp(aim.z, -max_z, max_z);
    if (opponent_side && !p->cpu && aim.x * s > 0.0f) {
        // A human aiming into his own half gets exactly that.
        const float depth = std::clamp(aim.x * s, 0.3f, max_depth);
        return {depth * s, BallTrajectory::RADIUS, z};
    }
    // Depth is measured along the wanted side, so an aim on the wrong side is negative and becomes
    // 1.0. With s = -1, a CPU attacking toward x = -4 lands at x = 1.
    const float depth = std::clamp(aim.x * side, 1.0f, max_depth);
    return {depth * side, BallTrajectory::RADIUS, z};
}

// The distance is drawn evenly along the radius, which makes small errors near the centre denser
// than large ones. A zero or negative amount returns before any draw, leaving the random sequence
// where it was.
glm::vec3 Game::_random_offset(float amount) {
    if (amount <= 0.0f) return glm::vec3(0.0f);
    const float angle = float(_rng.randf()) * 2.0f * std::numbers::pi_v<float>;
    const float distance = float(_rng.randf()) * amount;
    return {std::cos(angle) * distance, 0.0f, std::sin(angle) * distance};
}

glm::vec3 Game::_arc_over_net(const glm::vec3& from, const glm::vec3& target, float apex) const {
    const int team = from.x < 0.0f ? 0 : 1;
    const float needed = Court::NET_HEIGHT + NET_ARC_CLEAR + net_bonus_for(team);
    glm::vec3 velocity = BallTrajectory::with_apex(from, target, apex);
    // A higher apex lifts the ball at the net, so the arc is solved again at each step until it
    // clears. The cap ends the loop even when the needed height has not been reached.
    while (BallTrajectory::height_at_net(from, velocity) < needed && apex < ARC_APEX_MAX) {
        apex += ARC_APEX_STEP;
        velocity = BallTrajectory::with_apex(from, target, apex);
    }
    return velocity;
}

glm::vec3 Game::_spike(const glm::vec3& from, const glm::vec3& target, float speed) const {
    return BallTrajectory::solve_direct(from, target, speed,
                                        Court::NET_HEIGHT + BallTrajectory::RADIUS + Feel::SPIKE_NET_CLEAR);
}

float Game::_spike_speed(float quality) { return Feel::SPIKE_SPEED.lerp(quality) * Feel::k(); }

void Game::_serve() {
    Player* p = _server;
    if (p == nullptr) return;
    if (p->jump_serve) {
        _toss(p);
        return;
    }
    p->consume_action();
    p->serve_lock = false;
    p->last_hit_tick = int(tick);
    glm::vec3 from = ball->position();
    glm::vec3 target = _default_target(p);
    // The charge is read after consume_action, so it has to survive that call; _toss,
    // _try_serve_hit and _hit depend on the same thing.
    const float power = p->action_charge;
    target += _random_offset(SERVE_ERROR_MIN + (SERVE_ERROR_MAX - SERVE_ERROR_MIN) * power);
    const float apex = lerp(SERVE_APEX_SOFT, SERVE_APEX_HARD, power);
    std::string label = power >= SERVE_STRONG ? "Saque forte!" : "";
    glm::vec3 velocity = _arc_over_net(from, target, apex);
    if (CardEffect* bomb = _bomb_card(p->team)) {
        bomb->used_bomb();
        // The flat serve starts from at least this height, and its velocity replaces the arc
        // solved above. The target keeps the random error already added.
        from.y = std::max(from.y, Court::NET_HEIGHT + BOMB_SERVE_HEIGHT);
        velocity = _spike(from, target, BOMB_SERVE_SPEED * Feel::k());
        label = "Saque bomba!";
    }
    rules.register_touch(p->team, p->player_id);
    stats.touch(p->player_id, p->team, MatchStats::SERVE);
    _serve_in_flight = true;
    phase = RALLY;
    _launch(p, Player::Anim::SERVE, from, velocity, tick, label, 0.08f + 0.2f * power);
    _message("");
    _update_hud();
}

void Game::_toss(Player* p) {
    p->consume_action();
    const float height = lerp(TOSS_HEIGHT_MIN, TOSS_HEIGHT_MAX, p->action_charge);
    // From v² = 2gh, the upward speed that peaks exactly height above the hand. A gravity of 9 and
    // a height of 2 would give 6.
    const glm::vec3 velocity(0.0f, std::sqrt(2.0f * TOSS_GRAVITY * height), 0.0f);
    // _swing_tick is -1 while no swing has been seen, the tick of the swing once one is buffered,
    // and -2 when this toss has had its try.
    _swing_tick = -1;
    const glm::vec3 from = ball->position();
    _ev_toss(p->player_id, from, velocity, tick);
    _send_event("toss", Json::array({p->player_id, Json::array({from.x, from.y, from.z}),
                                     Json::array({velocity.x, velocity.y, velocity.z}), tick}));
    _message("");
    _update_hud();
}

// Applies a toss from plain values, the same ones _toss sends as an event. An out-of-range pid
// still starts the phase and the flight, but leaves _server unchanged.
void Game::_ev_toss(int pid, const glm::vec3& from, const glm::vec3& vel, int64_t start_tick) {
    phase = TOSS;
    Player* p = (pid >= 0 && size_t(pid) < players.size()) ? players[size_t(pid)] : nullptr;
    if (p) {
        _server = p;
        p->serve_lock = false;
        p->tossing = true;
        p->time_scale = TOSS_SLOW;
        p->play_hit_anim(Player::Anim::SET);
    }
    _mark_toucher(pid);
    ball->launch(from, vel, start_tick, TOSS_GRAVITY);
    _play_sound("set", from);
}

void Game::_end_toss() {
    for (Player* p : players) {
        p->tossing = false;
        p->time_scale = 1.0f;
    }
}

void Game::_try_serve_hit() {
    Player* p = _server;
    if (p == nullptr || _swing_tick == -2) return;
    if (!p->has_buffered_action()) {
        // A swing was buffered earlier and has run out without contact, so the toss is spent and
        // later presses are ignored.
        if (_swing_tick >= 0) _swing_tick = -2;
        return;
    }
    if (_swing_tick < 0) _swing_tick = tick;
    const int64_t hit_tick = _hit_tick_for(p);
    const glm::vec3 from = _ball_at(hit_tick);
    const glm::vec3 rel = from - p->position();
    const float horiz = std::hypot(rel.x, rel.z);
    const float top = p->grounded() ? REACH_UP_GROUND : REACH_UP_AIR;
    // Out of reach is no failure yet: the swing stays buffered and is tested again on the next
    // tick.
    if (horiz > REACH || rel.y < TOSS_REACH_LOW || rel.y > top) return;

    p->consume_action();
    p->last_hit_tick = int(tick);
    p->air_touched = !p->grounded();
    _swing_tick = -2;
    glm::vec3 target = _default_target(p);
    const float power = p->action_charge;
    const float miss = std::clamp(horiz / REACH, 0.0f, 1.0f);
    glm::vec3 velocity;
    std::string label;
    Player::Anim anim;
    float shake;
    int timing = NO_TIMING;
    if (p->grounded()) {
        target += _random_offset(lerp(SERVE_ERROR_MIN, SERVE_ERROR_MAX, power));
        velocity = _arc_over_net(from, target, lerp(SERVE_APEX_SOFT, SERVE_APEX_HARD, power));
        label = power >= SERVE_STRONG ? "Saque forte!" : "";
        anim = Player::Anim::SERVE;
        shake = 0.08f + 0.2f * power;
    } else {
        timing = _serve_timing(p, from);
        const size_t grade = size_t(Feel::timing_grade(timing));
        // Power and distance from the ball both widen the error, and the timing grade then scales
        // the sum. The same grade also scales the speed below.
        target += _random_offset((lerp(JUMP_SERVE_ERROR_MIN, JUMP_SERVE_ERROR_MAX, power) + 0.8f * miss) *
                                 Feel::TIMED_ERROR[grade]);
        velocity = _spike(from, target, Feel::JUMP_SERVE_SPEED.lerp(power) * Feel::k() * Feel::TIMED_SPEED[grade]);
        label = "Saque viagem!";
        anim = Player::Anim::SPIKE;
        shake = 0.2f + 0.2f * power;
    }
    rules.register_touch(p->team, p->player_id);
    stats.touch(p->player_id, p->team, MatchStats::SERVE);
    _serve_in_flight = true;
    phase = RALLY;
    // The flight starts at hit_tick, the tick from was sampled at, so a lagging player's ball
    // continues from the place where it was met.
    _launch(p, anim, from, velocity, hit_tick, label, shake, timing);
    _update_hud();
}

// Returns ticks from the ideal contact height, negative for early and positive for late. Values
// just outside TIMED_WINDOW stand for a toss with no usable crossing: late if the ball is below
// the ideal height, early otherwise. At 60 ticks a second, a final dt of -0.05 s gives -3.
int Game::_serve_timing(const Player* p, const glm::vec3& from) const {
    const auto& flight = ball->trajectory();
    if (!flight) return Feel::TIMED_WINDOW + 1;
    const float ideal = p->position().y + Feel::TIMED_SERVE_HEIGHT * Feel::K_V;
    const float now = float(double(tick - flight->start_tick) / TICK_RATE);
    const float t_ideal = flight->time_to_height(ideal);
    if (t_ideal < 0.0f) return from.y < ideal ? Feel::TIMED_WINDOW + 1 : -(Feel::TIMED_WINDOW + 1);
    float dt = now - t_ideal;
    // A toss flies under weaker gravity while the server moves at TOSS_SLOW, so the error is
    // shrunk by the same factor before it becomes ticks.
    if (flight->gravity < BallTrajectory::GRAVITY) dt *= TOSS_SLOW;
    return std::clamp(int(std::lround(dt * TICK_RATE)), -99, 99);
}

}  // namespace tarku
