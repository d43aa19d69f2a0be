// Touches, the shot table, blocks and the one launch every flight goes through.
#include <algorithm>
#include <cmath>

#include "src/ball/ball.hpp"
#include "src/ball/ball_trajectory.hpp"
#include "src/game/chaos/chaos_play.hpp"
#include "src/game/match/court.hpp"
#include "src/game/match/game.hpp"

namespace tarku {

namespace {

// Finds who touches the ball in a tick, turns that contact into a shot or block, and starts the
// resulting flight. _try_blocks and _try_hits filter players by reach and state, and the first
// match goes on to _block or _hit. Those register the touch with the rules, choose target and
// velocity, and call _launch. _launch applies chaos, then hands the final values to _ev_launch and
// to the event. Timing runs beside this: presses are logged per player and compared with the
// contact tick of a spike.
float lerp(float a, float b, float t) { return a + (b - a) * t; }
float flat_length(const glm::vec3& v) { return std::hypot(v.x, v.z); }
nlohmann::ordered_json vec_json(const glm::vec3& v) { return nlohmann::ordered_json::array({v.x, v.y, v.z}); }

}  // namespace

// The x factor widens horizontal reach and the y factor vertical reach; without chaos both are 1.
glm::vec2 Game::_reach(const Player* p) const { return chaos ? chaos->reach_mul(p) : glm::vec2(1.0f, 1.0f); }

int64_t Game::_hit_tick_for(const Player* p) const {
    if (!p->remote) return tick;
    const auto& flight = ball ? ball->trajectory() : nullptr;
    const int64_t start = flight ? flight->start_tick : tick - 1;
    // Moves a remote player's contact back by his lag, but no earlier than one tick after the
    // flight began and no later than now. At tick 100 with a lag of 6 and a start at 97, max(94,
    // 98) gives 98. A flight that began at 100 gives 101, which min brings back to 100.
    return std::min(tick, std::max(tick - int64_t(p->lag_ticks), start + 1));
}

glm::vec3 Game::_ball_at(int64_t at_tick) const {
    const auto& flight = ball->trajectory();
    if (at_tick == tick || !flight) return ball->position();
    // A past tick is computed from the current flight, which is why _hit_tick_for must not go back
    // beyond its start.
    return flight->position_at_time(flight->time_at_tick(at_tick));
}

bool Game::_closer_next_tick(const Player* p, int64_t hit_tick, float horiz, float max_up) const {
    const auto& flight = ball->trajectory();
    if (!flight) return false;
    const glm::vec3 next = flight->position_at_time(flight->time_at_tick(hit_tick + 1));
    const glm::vec3 rel = next - p->position();
    return flat_length(rel) < horiz - 0.005f && rel.y >= 0.0f && rel.y <= max_up && next.y > BallTrajectory::RADIUS;
}

bool Game::_can_receive_serve(const Player* p, const glm::vec3& ball_pos) const {
    if (p->team == rules.serving_team) return false;
    if (!p->grounded() && !p->diving) return false;
    // A serve above net height may be taken only behind the attack line, which is scaled with the
    // court. Below net height it may be taken anywhere.
    return ball_pos.y <= Court::NET_HEIGHT || std::abs(ball_pos.x) > Court::ATTACK_LINE * Court::scale().x;
}

void Game::_try_hits() {
    // The order of players settles a tie: the first one who qualifies takes the ball and ends the
    // search, so a tick holds at most one hit.
    for (Player* p : players) {
        if (off_court(p)) continue;
        // A dive counts as an armed action by itself until it has touched the ball.
        const bool armed = p->has_buffered_action() || (p->diving && !p->dive_touched);
        if (!armed || tick - p->last_hit_tick < HIT_COOLDOWN_TICKS || p->air_touched || !p->on_own_side() ||
            (p->diving && p->dive_touched))
            continue;
        const int64_t hit_tick = _hit_tick_for(p);
        const glm::vec3 at = _ball_at(hit_tick);
        const glm::vec3 rel = at - p->position();
        float horiz = flat_length(rel);
        if (p->diving) {
            // The reach of a dive is centred ahead of the body, in the direction of the dive, not
            // on the player's position.
            const glm::vec3 ahead = rel - p->dive_direction() * DIVE_REACH_AHEAD;
            horiz = flat_length(ahead);
            if (horiz > DIVE_REACH || rel.y < DIVE_REACH_LOW || rel.y > DIVE_REACH_UP) continue;
        } else {
            const glm::vec2 f = _reach(p);
            const float max_up = (p->grounded() ? REACH_UP_GROUND : REACH_UP_AIR) * f.y;
            if (horiz > REACH * f.x || rel.y < 0.0f || rel.y > max_up) continue;
            // CPU players skip this wait and hit as soon as the ball is in reach.
            if (!p->cpu && _closer_next_tick(p, hit_tick, horiz, max_up)) continue;
        }
        if (_serve_in_flight && !_can_receive_serve(p, at)) continue;
        _hit(p, rel, horiz, at, hit_tick);
        return;
    }
}

void Game::_hit(Player* p, const glm::vec3& rel, float horiz, const glm::vec3& from, int64_t hit_tick) {
    p->consume_action();
    p->last_hit_tick = int(tick);
    p->air_touched = !p->grounded();
    if (p->diving) p->dive_touched = true;
    // Any touch by a receiver ends the serve, which makes blocks and ordinary hits legal again.
    _serve_in_flight = false;
    // The rules count this touch here, so the later test against MAX_TOUCHES already includes it.
    // A non-empty text is a fault, and the point goes to team 1 - p->team.
    const std::string fault = rules.register_touch(p->team, p->player_id);
    if (!fault.empty()) {
        _kill_ball();
        _end_rally(1 - p->team, fault, nullptr, p->player_id);
        return;
    }
    const glm::vec2 f = _reach(p);
    // Falls from 1 with the ball right at the player to 0 at the edge of reach. Contact at half
    // the reach gives 0.5, and the miss that feeds the random errors is then also 0.5.
    const float quality = 1.0f - std::clamp(horiz / (REACH * f.x), 0.0f, 1.0f);
    float miss = 1.0f - quality;
    // Chaos adds to the miss alone, so it spreads the shot without lowering the quality used for
    // speed and praise.
    if (chaos) miss += chaos->on_touch(p);
    const float s = Court::side_sign(p->team);
    const glm::vec2 aim = p->get_aim();
    const float forward = -s * aim.x;
    const float r = BallTrajectory::RADIUS;
    const float z_p = p->position().z;
    const float charge = p->action_charge;
    const bool third = rules.touching_team == p->team && rules.touches >= Rules::MAX_TOUCHES;
    const bool in_air = !p->grounded();
    const bool high = rel.y >= HIGH_BALL;

    std::string label;
    Player::Anim anim;
    glm::vec3 target;
    glm::vec3 velocity;
    float shake = 0.0f;
    int timing = NO_TIMING;
    bool attack = third;
    // The order of these cases matters: a dive comes before any air shot, and an air shot before
    // the last-touch case. A third touch in the air is therefore still a spike or tip, which
    // crosses the net anyway.
    if (p->diving) {
        label = "Peixinho!";
        anim = Player::Anim::DIVE;
        target = p->aimed ? _aimed_target(p, third) : (third ? glm::vec3(-6.0f * s, r, 0.0f)
                                                             : glm::vec3(3.0f * s, r, 0.5f * z_p));
        target += _random_offset(1.0f + 2.5f * miss);
        // On the last touch the ball has to go over, so the arc is raised for the net. Earlier
        // touches stay on the own side and need no clearance.
        velocity = third ? _arc_over_net(from, target, DIVE_OVER_APEX)
                         : BallTrajectory::with_apex(from, target, DIVE_APEX);
    } else if (in_air && high && p->tip_armed) {
        label = "Deixadinha!";
        anim = Player::Anim::TIP;
        attack = true;
        target = _tip_target(p, 0.8f * miss);
        // The apex is set relative to the contact height, which keeps the tip a small lift however
        // high the player meets the ball.
        velocity = _arc_over_net(from, target, from.y + TIP_LIFT);
    } else if (in_air && high) {
        anim = Player::Anim::SPIKE;
        attack = true;
        timing = _spike_timing(p, hit_tick);
        float error_factor = 1.0f;
        float speed_factor = 1.0f;
        label = "Cortada!";
        // Without a timed second press both factors stay at 1, so the spike is neither helped nor
        // punished.
        if (timing != NO_TIMING) {
            const Feel::Timing grade = Feel::timing_grade(timing);
            error_factor = Feel::TIMED_ERROR[size_t(grade)];
            speed_factor = Feel::TIMED_SPEED[size_t(grade)];
            if (grade == Feel::PERFECT) label = "Cravada!";
        }
        target = p->aimed ? _aimed_target(p, true) : glm::vec3(-s * (5.0f + 3.0f * forward), r, 3.8f * aim.y);
        // The grade scales an error that depends on the miss, so a contact with no miss goes
        // exactly to the target whatever its timing.
        target += _random_offset(1.2f * miss * error_factor);
        float speed = (p->cpu && p->cpu_spike_speed > 0.0f) ? p->cpu_spike_speed * Feel::k() : _spike_speed(quality);
        // A card speed acts as a lower bound: it can raise the spike but not slow it down. The
        // timing factor is applied afterwards.
        speed = std::max(speed, _card_spike_speed(p->player_id));
        velocity = _spike(from, target, speed * speed_factor);
        shake = Feel::SHAKE_SPIKE;
    } else if (third) {
        label = "Passou!";
        anim = high ? Player::Anim::SET : Player::Anim::BUMP;
        target = p->aimed ? _aimed_target(p, true) : glm::vec3(-s * (6.0f + 2.0f * forward), r, 3.0f * aim.y);
        target += _random_offset(2.0f * miss);
        velocity = _arc_over_net(from, target, lerp(OVER_APEX_LOW, OVER_APEX_HIGH, charge));
    } else if (high) {
        label = "Levantamento!";
        anim = Player::Anim::SET;
        target = p->aimed ? _aimed_target(p, false) : glm::vec3(1.3f * s, r, z_p + 1.5f * aim.y);
        target += _random_offset(2.0f * miss);
        // The charge chooses the height: an uncharged action gives the quick low set and a full
        // one the high set. Bumps below follow the same pattern.
        velocity = BallTrajectory::with_apex(from, target, lerp(SET_APEX_QUICK, SET_APEX_HIGH, charge));
    } else {
        label = "Manchete!";
        anim = Player::Anim::BUMP;
        target = p->aimed ? _aimed_target(p, false) : glm::vec3(2.8f * s, r, 0.5f * z_p);
        target += _random_offset(2.2f * miss);
        velocity = BallTrajectory::with_apex(from, target, lerp(BUMP_APEX_LOW, BUMP_APEX_HIGH, charge));
    }
    stats.touch(p->player_id, p->team, attack ? MatchStats::ATTACK : MatchStats::OTHER);
    // Presses made for this contact must not count toward the timing of the player's next spike.
    _presses.erase(p->player_id);
    if (quality > PERFECT_QUALITY) label += " Perfeito!";
    _launch(p, anim, from, velocity, hit_tick, label, shake, timing);
    _update_hud();
}

glm::vec3 Game::_tip_target(const Player* p, float error) {
    const float s = Court::side_sign(p->team);
    glm::vec3 start;
    if (p->aimed) {
        start = _aimed_target(p, true);
    } else {
        const glm::vec2 aim = p->get_aim();
        // The subtraction turns aim.x into extra depth on the opponent's side. With s = -1, aim.x
        // = 1 gives a depth of 1.8 + 1 = 2.8.
        start = {-s * (1.8f - s * aim.x), 0.0f, 3.0f * aim.y};
    }
    start += _random_offset(error);
    const float L = Court::scale().x;
    // Clamping follows the random error, so even a poor tip keeps to the allowed depth and 0.3
    // inside the sidelines.
    const float depth = std::clamp(-s * start.x, TIP_MIN_DEPTH * L, TIP_MAX_DEPTH * L);
    const float max_z = Court::half_width() - 0.3f;
    return {-s * depth, BallTrajectory::RADIUS, std::clamp(start.z, -max_z, max_z)};
}

void Game::_on_action_pressed(Player* p) {
    if (p->cpu) return;
    // A press shortly after the local player's untimed spike is shown as late and is not logged. A
    // spike at tick 200 and a press at 203 show 3. The reset to -1000 makes this happen once per
    // spike.
    if (p == local_player && tick - _local_attack_tick <= Feel::TIMED_WINDOW) {
        p->show_timing(int(tick - _local_attack_tick));
        _local_attack_tick = -1000;
        return;
    }
    if (!authority) return;
    // A remote press is logged on the same lag-adjusted clock as his contact, so that
    // _spike_timing compares like with like.
    const int64_t at = (p->remote && ball && ball->trajectory()) ? _hit_tick_for(p) : tick;
    auto& list = _presses[p->player_id];
    std::erase_if(list, [at](int64_t t) { return t < at - PRESS_LOG_TICKS; });
    list.push_back(at);
}

int Game::_spike_timing(const Player* p, int64_t hit_tick) const {
    if (p->cpu) return NO_TIMING;
    auto it = _presses.find(p->player_id);
    // The first press arms the action; a second one is needed for timing. A single press therefore
    // gives an untimed spike.
    if (it == _presses.end() || it->second.size() < 2) return NO_TIMING;
    const int64_t d = hit_tick - it->second.back();
    if (d < 0 || d > Feel::TIMED_WINDOW) return NO_TIMING;
    // Negative means the press came before contact. A hit at tick 120 with the last press at 117
    // gives -3, and 0 is a press on the same tick.
    return int(-d);
}

void Game::_show_timing(Player* p, int timing) {
    if (timing == NO_TIMING) {
        // Remembers the untimed spike, so a press that follows within the window can be reported
        // as late by _on_action_pressed.
        if (p == local_player && !p->cpu && !p->remote) _local_attack_tick = tick;
        return;
    }
    if (p == local_player) p->show_timing(timing);
    if (Feel::timing_grade(timing) == Feel::PERFECT) {
        p->play_glow();
        _burst(p->position() + glm::vec3(0.0f, Feel::K_V, 0.0f), Feel::FX_GLOW);
    }
}

void Game::_try_blocks() {
    if (_serve_in_flight || tick - _last_block_tick < HIT_COOLDOWN_TICKS) return;
    const glm::vec3 at = ball->position();
    // Blocks need the ball close to the net plane and no more than 0.1 below the top of the net.
    if (std::abs(at.x) > BLOCK_DEPTH || at.y < Court::NET_HEIGHT - 0.1f) return;
    const auto& flight = ball->trajectory();
    if (!flight) return;
    for (Player* p : players) {
        if (off_court(p) || p->grounded() || p->diving || p->team == rules.touching_team || !p->on_own_side())
            continue;
        const float s = Court::side_sign(p->team);
        // The blocker must stand near the net, and the ball must be flying toward his own side,
        // which is what a positive product with s means.
        if (std::abs(p->position().x) > BLOCK_ZONE || flight->velocity.x * s <= 0.0f) continue;
        if (tick - p->last_hit_tick < HIT_COOLDOWN_TICKS || p->air_touched) continue;
        const glm::vec3 rel = at - p->position();
        const glm::vec2 f = _reach(p);
        if (std::abs(rel.z) > BLOCK_HALF_WIDTH * f.x || rel.y < BLOCK_LOW * f.y || rel.y > BLOCK_HIGH * f.y) continue;
        // Passes the sideways distance as a share of the block's width, from 0 at the centre to 1
        // at the edge.
        _block(p, std::abs(rel.z) / (BLOCK_HALF_WIDTH * f.x));
        return;
    }
}

void Game::_block(Player* p, float offset) {
    p->last_hit_tick = int(tick);
    // Bars the blocker from another touch until he lands, when _game_tick clears the flag.
    p->air_touched = true;
    p->consume_action();
    _last_block_tick = tick;
    rules.register_block(p->team);
    stats.touch(p->player_id, p->team, MatchStats::BLOCK);
    glm::vec3 from = ball->position();
    const float s = Court::side_sign(p->team);
    const float max_z = Court::half_width() - 0.3f;
    const float L = Court::scale().x;
    const float r = BallTrajectory::RADIUS;
    // A central block sends the ball back down into the opponent's court, starting 0.3 beyond the
    // net. With s = -1 that is x = 0.3. A block nearer the edge starts at x = -0.3 and drops
    // softly on the blocker's own side.
    if (offset < BLOCK_STUFF) {
        from.x = -0.3f * s;
        const float z = std::clamp(from.z + float(_rng.randf_range(-1.5, 1.5)), -max_z, max_z);
        const float depth = float(_rng.randf_range(1.0, 3.5)) * L;
        const glm::vec3 target(-s * depth, r, z);
        const glm::vec3 velocity = BallTrajectory::with_speed(from, target, Feel::BLOCK_STUFF_SPEED * Feel::k());
        _launch(p, Player::Anim::BLOCK, from, velocity, tick, "Bloqueio!", 0.3f);
    } else {
        from.x = 0.3f * s;
        const float z = std::clamp(from.z + float(_rng.randf_range(-2.0, 2.0)), -max_z, max_z);
        const glm::vec3 target(s * float(_rng.randf_range(2.0, 5.0)), r, z);
        const glm::vec3 velocity = BallTrajectory::with_apex(from, target, from.y + 1.5f);
        _launch(p, Player::Anim::BLOCK, from, velocity, tick, "Amorteceu!", 0.12f);
    }
    _update_hud();
}

void Game::_launch(Player* p, Player::Anim anim, const glm::vec3& from, const glm::vec3& vel, int64_t start_tick,
                   const std::string& label, float shake, int timing, float gravity, float curve) {
    const int pid = p ? p->player_id : -1;
    glm::vec3 velocity = vel;
    // Applied before anything is sent, so the event carries the final velocity and curve and
    // receivers need not repeat the change. The curve passed in is replaced.
    if (p && chaos) {
        const ChaosPlay::LaunchMod mod = chaos->modify_launch(p, from, vel);
        velocity = mod.vel;
        curve = mod.curve;
    }
    if (p) {
        last_touch_team = p->team;
        last_touch_spike = anim == Player::Anim::SPIKE;
        // Marks shots meant to cross the net: serves, spikes and tips by their kind, other touches
        // when the team has none left.
        _last_touch_over = anim == Player::Anim::SERVE || anim == Player::Anim::SPIKE || anim == Player::Anim::TIP ||
                           (rules.touching_team == p->team && rules.touches >= Rules::MAX_TOUCHES);
    }
    _ev_launch(pid, int(anim), from, velocity, start_tick, label, shake, timing, gravity, curve);
    _send_event("launch", Json::array({pid, int(anim), vec_json(from), vec_json(velocity), start_tick, label, shake,
                                       timing, gravity, curve}));
}

void Game::_ev_launch(int pid, int anim_number, const glm::vec3& from, const glm::vec3& vel, int64_t start_tick,
                      const std::string& label, float shake, int timing, float gravity, float curve) {
    ball->launch(from, vel, start_tick, gravity, curve);
    // A receiver learns that the serve was hit through this launch and moves on to the rally here.
    if (phase == SERVING || phase == TOSS) {
        phase = RALLY;
        for (Player* body : players) body->end_mood();
    }
    _end_toss();
    // The number may come from an event, so it is brought into the range of known animations
    // before the cast.
    const Player::Anim anim = Player::Anim(std::clamp(anim_number, 0, 7));
    Player* p = (pid >= 0 && size_t(pid) < players.size()) ? players[size_t(pid)] : nullptr;
    bool popup = false;
    if (p) {
        _net_touched = false;
        _mark_toucher(pid);
        p->play_hit_anim(anim);
        if (anim == Player::Anim::SERVE) p->serve_lock = false;
        _play_sound(hit_sound(anim), from);
        if (shake > 0.0f) _shake(p, shake);
        if (anim == Player::Anim::SPIKE) {
            // Taking the maximum keeps a longer hit stop that is already running from being cut
            // short.
            _hit_stop = std::max(_hit_stop, double(Feel::HIT_STOP_TIME));
            ball->fire = Feel::FIRE_TIME;
            _burst(from, Feel::FX_SPIKE);
            if (local_player && local_player->team == p->team) {
                // Matches the start of the label set by _hit, so an added " Perfeito!" does no
                // harm, but renaming those labels would stop the popups.
                if (label.rfind("Cortada", 0) == 0) popup = _popup("CORTADA!", false);
                if (label.rfind("Cravada", 0) == 0) popup = _popup("CRAVADA!", false);
            }
            _show_timing(p, timing);
        } else {
            _burst(from, Feel::FX_TOUCH);
        }
    }
    if (!label.empty()) _flash(label, !popup);
    if (chaos) chaos->on_launch(pid, from);
}

// Jumps for the local player when he holds an action under a falling ball, so that he meets it in
// the air. It runs in both tick loops, before contacts are tested. Serves, a third touch already
// used and an illegal second touch in a row are ruled out first.
void Game::_auto_spike_jump() {
    Player* p = local_player;
    if (p == nullptr || p->cpu || p->remote || phase != RALLY || !ball || !ball->is_flying()) return;
    if (!p->has_buffered_action() || !p->grounded() || p->diving || !p->on_own_side()) return;
    if (_serve_in_flight) return;
    if (rules.touching_team == p->team && rules.touches >= Rules::MAX_TOUCHES) return;
    if (rules.last_toucher_id == p->player_id && !rules.allow_double_touch) return;
    const auto& flight = ball->trajectory();
    if (!flight) return;
    const float now = flight->time_at_tick(tick);
    const glm::vec3 at = ball->position();
    if (at.y < Feel::AUTO_JUMP_BALL_MIN * Feel::K_V || flight->velocity_at_time(now).y >= 0.0f) return;
    const float t_contact = flight->time_to_height(Feel::AUTO_JUMP_CONTACT * Feel::K_V);
    if (t_contact < 0.0f) return;
    // Time left until the ball reaches contact height. With now at 0.50 and t_contact at 0.80 the
    // lead is 0.30, and the jump starts only if that lies inside the window.
    const float lead = t_contact - now;
    if (lead < Feel::AUTO_JUMP_WINDOW.min || lead > Feel::AUTO_JUMP_WINDOW.max) return;
    const glm::vec3 contact = flight->position_at_time(t_contact);
    if (flat_length(contact - p->position()) > Feel::AUTO_JUMP_REACH * Feel::K_V) return;
    // The press is prolonged only if the jump really started; otherwise it could run out before
    // the player reaches the ball.
    if (p->auto_jump()) p->extend_action(int(std::lround(Feel::AUTO_JUMP_HOLD * TICK_RATE)));
}

}  // namespace tarku
