// What each running power does to balls, bodies, camera and court.
#include <algorithm>
#include <cmath>

#include "engine/core/scene_tree.hpp"
#include "engine/net/wire_value.hpp"
#include "src/ball/ball.hpp"
#include "src/ball/ball_trajectory.hpp"
#include "src/game/chaos/chaos_floor.hpp"
#include "src/game/chaos/chaos_play.hpp"
#include "src/game/chaos/chaos_wall.hpp"
#include "src/game/match/court.hpp"
#include "src/game/match/feel.hpp"
#include "src/game/match/game.hpp"
#include "src/game/presentation/chase_camera.hpp"
#include "src/game/presentation/play_guides.hpp"
#include "src/player/player.hpp"

namespace tarku {

using engine::WireValue;

namespace {

constexpr float R = BallTrajectory::RADIUS;
constexpr float NET_CLEAR = 0.15f;
constexpr float SERVE_GRAVITY = BallTrajectory::GRAVITY;
constexpr float BLOCK_STUFF_SPEED = 6.0f;
constexpr float WALL_START_X = 0.35f;
constexpr float WALL_REBOUND_LOW = 0.3f;
// Shares of the extra speed, tried from full to least. With a multiplier of 1.45 the factors are
// 1.45, 1.315 and 1.18.
constexpr std::array<float, 3> FASTER_STEPS{1.0f, 0.7f, 0.4f};

float side(int team) { return Court::side_sign(team); }

// Builds a throwaway flight just to ask where it ends, so the tick passed in does not matter.
glm::vec3 landing_of(const glm::vec3& from, const glm::vec3& vel, float gravity = SERVE_GRAVITY, float curve = 0.0f) {
    return BallTrajectory(from, vel, 0, gravity, curve).landing_point();
}

float max_z(float inset) { return Court::half_width() - inset; }

}  // namespace

// --- launches ------------------------------------------------------------------------

glm::vec3 ChaosPlay::_faster(const glm::vec3& from, const glm::vec3& vel, float mul) const {
    // The landing point of the original shot is kept and just the pace changes, so a ball aimed
    // inside the court stays inside.
    const glm::vec3 land = landing_of(from, vel);
    const float horizontal = glm::length(glm::vec2(vel.x, vel.z));
    for (float step : FASTER_STEPS) {
        const float factor = 1.0f + step * (mul - 1.0f);
        const glm::vec3 v = BallTrajectory::with_speed(from, land, horizontal * factor);
        // More speed to the same spot means a flatter arc, which may hit the net. A step counts if
        // the ball passes with its radius and NET_CLEAR to spare; if none does, the shot goes out
        // unchanged.
        if (BallTrajectory::height_at_net(from, v) > Court::NET_HEIGHT + R + NET_CLEAR) return v;
    }
    return vel;
}

ChaosPlay::LaunchMod ChaosPlay::modify_launch(Player* p, const glm::vec3& from, const glm::vec3& vel) {
    LaunchMod out{vel, 0.0f};
    // Cleared before any return, so a launch without a player or a pass on the own side puts out
    // the fire of the ball before it.
    _fire_team = -1;
    if (!p) return out;
    const int team = p->team;
    // side() is the sign of the team's half, so the product is negative when the ball lands with
    // the rivals. For team 0, on negative x, a landing at x = 3 gives -3 and the powers apply.
    if (landing_of(from, vel).x * side(team) >= 0.0f) return out;  // stays on the own side
    if (chaos.team_has(Chaos::FIRE, team)) {
        out.vel = _faster(from, out.vel, FIRE_SPEED);
        _fire_team = team;
    }
    if (chaos.team_has(Chaos::BANANA, team)) {
        // Measured on out.vel, after FIRE may have changed it: the flight time has to be that of
        // the ball that really flies.
        const float t = BallTrajectory(from, out.vel).landing_time();
        const float a = _rng.randf() < 0.5 ? BANANA_ACCEL : -BANANA_ACCEL;
        // The curve pushes the ball sideways by a*t*t/2 over the flight, and this aims it off by
        // the same amount the other way. With a = 10 and t = 1.2 the aim moves by -6, or -7.2 over
        // the flight, and the curve gives 7.2 back: the ball swings wide but lands where it was
        // meant to.
        out.vel.z -= 0.5f * a * t;
        out.curve = a;
    }
    return out;
}

void ChaosPlay::on_launch(int pid, const glm::vec3& from) {
    // Set before the pid test, so a launch without a player also moves the reference. Otherwise
    // the jump to the new start could be taken for a net crossing.
    _prev_ball_x = from.x;
    // A launch without a player keeps _launch_team and the decoys of the last hitter.
    if (pid < 0) return;
    Player* p = _player(pid);
    if (!p) return;
    _launch_team = p->team;
    // A new hit settles which ball is real, so the old decoys vanish with a puff before new ones
    // are made.
    _clear_decoys(true);
    const auto& flight = game->ball ? game->ball->trajectory() : nullptr;
    // Decoys are for the rivals: a pass that lands on the own side makes none.
    if (flight && flight->landing_point().x * side(p->team) < 0.0f && chaos.team_has(Chaos::MULTI, p->team))
        _spawn_decoys(from);
}

void ChaosPlay::_relaunch(const glm::vec3& from, const glm::vec3& vel, const std::string& label, int timing,
                          float gravity, float curve) {
    // No body and no animation belong to this launch, and it starts at the current tick from the
    // given point.
    game->_launch(nullptr, Player::Anim::NONE, from, vel, game->tick, label, 0.0f, timing, gravity, curve);
}

// --- the net ---------------------------------------------------------------------------

void ChaosPlay::after_ball_advance() {
    if (!game || !game->ball) return;
    const float x = game->ball->position().x;
    // Compares signs, with 0 counted as neither side, so the initial value of _prev_ball_x makes
    // no crossing. From -0.2 to 0.1 the ball crossed from team 0.
    const bool crossed = _prev_ball_x != 0.0f && x != 0.0f && (_prev_ball_x < 0.0f) != (x < 0.0f);
    _prev_ball_x = x;
    if (crossed) _on_cross(x > 0.0f ? 0 : 1);
}

void ChaosPlay::_on_cross(int from_team) {
    const auto flight = game->ball->trajectory();
    if (!flight) return;
    const int to = 1 - from_team;
    const float t = flight->time_at_tick(game->tick);
    glm::vec3 pos = flight->position_at_time(t);
    glm::vec3 vel = flight->velocity_at_time(t);
    const float mz = max_z(0.3f);
    const glm::vec2 scale = Court::scale();

    // The wall belongs to the receiving team and is tested first. A ball it stops never got
    // through, so the return skips the hitter's teleport and lead.
    if (chaos.consume(Chaos::WALL, to)) {
        // Starts on the hitter's side of the net and at least WALL_REBOUND_LOW above it, so the
        // rebound does not begin in the net or cross again.
        const glm::vec3 start(side(from_team) * WALL_START_X, std::max(pos.y, Court::NET_HEIGHT + WALL_REBOUND_LOW),
                              pos.z);
        const glm::vec3 target(side(from_team) * float(_rng.randf_range(1.0, 3.5)) * scale.x, R,
                               std::clamp(pos.z + float(_rng.randf_range(-1.5, 1.5)), -mz, mz));
        // The rules count the rebound as a block by the wall's team.
        game->rules.register_block(to);
        _relaunch(start, BallTrajectory::with_speed(start, target, BLOCK_STUFF_SPEED * Feel::k()), "Paredão!",
                  Game::NO_TIMING, BallTrajectory::GRAVITY, 0.0f);
        // Must go before the state event. Its handler collapses the wall and empties the slot; if
        // the snapshot came first, _apply_props() would find the used-up wall and simply free it.
        _emit("wall_hit", Json::array({to, WireValue::from_vec3(start)}));
        _send_state(Json::array());
        game->_update_hud();
        return;
    }
    // The powers below belong to the last hitter. A ball that comes over after a rebound from the
    // other side is not that team's shot and gets none.
    if (_launch_team != from_team) return;
    if (chaos.team_has(Chaos::TELEPORT, from_team)) {
        // Mirrors the ball across the court: z = 2 reappears at -2. Near the middle a mirror would
        // hardly move it, so z = 0.5 goes to 2.2 or -2.2 by a coin toss.
        const float z = std::abs(pos.z) > 1.2f ? -pos.z : (_rng.randf() < 0.5 ? 2.2f : -2.2f);
        const glm::vec3 appear(side(to) * 1.2f * scale.x, pos.y + 0.8f, std::clamp(z, -mz, mz));
        const glm::vec3 target(side(to) * float(_rng.randf_range(2.0, Court::half_length() - 1.0)), R,
                               float(_rng.randf_range(-mz, mz)));
        // The apex is just 0.6 above the exit point, so the ball comes out on a low arc and leaves
        // the rivals little time.
        const glm::vec3 v = BallTrajectory::with_apex(appear, target, appear.y + 0.6f);
        _relaunch(appear, v, "Teleporte!", Game::NO_TIMING, BallTrajectory::GRAVITY, 0.0f);
        _emit("teleport", Json::array({WireValue::from_vec3(pos), WireValue::from_vec3(appear)}));
        // Handed on so that LEAD, when the team has both, drops the ball from where it reappeared
        // and not from the net.
        pos = appear;
        vel = v;
    }
    if (chaos.team_has(Chaos::LEAD, from_team)) {
        // Read from the ball's current flight, so a banana shot keeps bending while it drops; the
        // teleport above starts its flight with curve 0.
        const float curve = game->ball->trajectory() ? game->ball->trajectory()->curve : 0.0f;
        // Same place and velocity, three times the gravity: the ball falls short of its first
        // target. Neither this nor the teleport consumes its effect, so no state event follows.
        _relaunch(pos, vel, "", Game::NO_TIMING, BallTrajectory::GRAVITY * LEAD_GRAVITY, curve);
        _emit("lead", Json::array({WireValue::from_vec3(pos)}));
    }
}

// --- the floor ---------------------------------------------------------------------------

bool ChaosPlay::trampoline(const glm::vec3& pos) {
    if (!game) return false;
    const int team = pos.x < 0.0f ? 0 : 1;
    // The pad guards its own team's half, and a false here leaves the landing to the caller as
    // usual.
    if (!chaos.consume(Chaos::TRAMPOLINE, team)) return false;
    // A little above the floor, so the new flight does not begin already landed.
    const glm::vec3 from(pos.x, R + 0.05f, pos.z);
    // Sends the ball back over the same half and pulls it towards the middle, where the team can
    // reach it: z = 4 comes down at 1.6.
    const glm::vec3 to(side(team) * 3.0f * Court::scale().x, R, pos.z * 0.4f);
    game->rules.register_block(team);
    // Once it has bounced off the pad the ball is no longer a serve on its way.
    game->_serve_in_flight = false;
    _relaunch(from, BallTrajectory::with_apex(from, to, 7.0f), "", Game::NO_TIMING, BallTrajectory::GRAVITY, 0.0f);
    _emit("bounce", Json::array({WireValue::from_vec3(from)}));
    _send_state(Json::array());
    game->_update_hud();
    return true;
}

glm::vec2 ChaosPlay::reach_mul(const Player* p) const {
    // x and y are scaled apart, and running powers multiply. Giant with magnet gives 1.6 * 1.9 =
    // 3.04 and 1.45 * 1.25 = 1.81; giant under ant gives 1.12 and 1.09.
    glm::vec2 mul(1.0f);
    if (!p) return mul;
    if (chaos.player_has(Chaos::GIANT, p->player_id)) mul *= GIANT_REACH;
    if (chaos.victim_of(Chaos::ANT, p->team)) mul *= ANT_REACH;
    if (chaos.player_has(Chaos::MAGNET, p->player_id)) mul *= MAGNET_REACH;
    return mul;
}

void ChaosPlay::on_start_serve() {
    // A serve starts with no last hitter, no fire and no open defence, so nothing from the rally
    // before acts on it.
    _launch_team = -1;
    _fire_team = -1;
    _pending_defense = -1;
    _clear_decoys(false);
    if (game && game->ball) game->ball->ghost = false;
}

// --- decoys ----------------------------------------------------------------------------------

void ChaosPlay::_spawn_decoys(const glm::vec3& origin) {
    const auto flight = game->ball->trajectory();
    if (!flight) return;
    // Seeded from the launch itself, so every machine draws the same decoys.
    engine::Rng rng(uint64_t(flight->start_tick * 7919 + int64_t(origin.z * 100.0f)));
    const glm::vec3 land = flight->landing_point();
    const float s = land.x < 0.0f ? -1.0f : 1.0f;
    const float vy = std::max(flight->velocity.y, 0.0f);
    // Peak of the real ball, from v*v / 2g. With vy = 6 and gravity 10 it is 1.8 above the start;
    // for a ball hit downwards vy counts as 0 and the peak is the start itself. The decoys use it
    // so their arcs look alike.
    const float apex = origin.y + vy * vy / (2.0f * flight->gravity);
    const float mz = max_z(0.5f);
    // One decoy to either side of the real landing, 1.8 to 3.5 away in z, then clamped inside the
    // court. In x it lands on the same half as the ball, at least 1 from the net.
    for (float decoy_side : {-1.0f, 1.0f}) {
        const float tx = s * std::clamp(std::abs(land.x) + float(rng.randf_range(-2.5, 2.5)), 1.0f,
                                        Court::half_length() - 0.5f);
        const float tz = std::clamp(land.z + decoy_side * float(rng.randf_range(1.8, 3.5)), -mz, mz);
        const glm::vec3 target(tx, R, tz);
        auto* decoy = add_child(std::make_unique<Ball>("Decoy"));
        // with_apex gets a peak at least 0.3 above the start, since a downward hit would otherwise
        // leave no rise. The shared start tick keeps the decoys in step with the ball.
        decoy->launch(origin, BallTrajectory::with_apex(origin, target, std::max(apex, origin.y + 0.3f)),
                      flight->start_tick);
        // The landing comes from inside the decoy's own step: it goes afterwards.
        decoy->landed.connect(this, [this, decoy](const glm::vec3&) {
            // The deferred call carries just the pointer; _poof() looks it up before using it.
            if (tree())
                tree()->call_deferred(this, [this, decoy] { _poof(decoy); });
            else
                _poof(decoy);
        });
        _decoys.push_back(decoy);
    }
}

void ChaosPlay::_poof(Ball* decoy) {
    const auto it = std::find(_decoys.begin(), _decoys.end(), decoy);
    // A deferred call can come after the decoy was cleared. The pointer is compared with the list
    // and not followed until it is found there, so a late call does nothing.
    if (it == _decoys.end()) return;
    _sound("poof", decoy->position());
    _burst(decoy->position(), 14, engine::Color(1, 1, 1, 1), 2.0f, 2.0f);
    _decoys.erase(it);
    decoy->queue_free();
}

void ChaosPlay::_clear_decoys(bool puff) {
    // Walks a copy because _poof() erases from _decoys. Without a puff the entries stay in the
    // list until the clear at the end.
    for (Ball* decoy : std::vector<Ball*>(_decoys)) {
        if (puff) {
            _poof(decoy);
        } else {
            decoy->queue_free();
        }
    }
    _decoys.clear();
}

// --- looks -------------------------------------------------------------------------------------

void ChaosPlay::_update_ball_looks() {
    Ball* ball = game ? game->ball : nullptr;
    if (!ball) return;
    bool ghost = false, fire = false;
    if (ball->is_flying() && _launch_team >= 0) {
        // The ball vanishes once it is 0.1 past the net on the rivals' side, so the hitting team's
        // own half still shows it. For team 0, x = 0.2 gives -0.2 and hides it.
        ghost = chaos.team_has(Chaos::GHOST, _launch_team) && ball->position().x * side(_launch_team) < -0.1f;
        fire = chaos.team_has(Chaos::FIRE, _launch_team);
    }
    // Written in both directions each frame, so the ball shows again as soon as the effect or the
    // flight ends. Fire is just topped up.
    ball->ghost = ghost;
    if (fire) ball->fire = Feel::FIRE_TIME;
    for (Ball* decoy : _decoys) {
        decoy->ghost = ghost;
        // Decoys copy the looks of the real ball; a difference would give them away.
        if (fire) decoy->fire = Feel::FIRE_TIME;
    }
    // The guides follow the real ball, so they are hidden while it is a ghost or has decoys around
    // it.
    if (game->_guides) game->_guides->hidden = ghost || !_decoys.empty();
}

void ChaosPlay::_apply() {
    if (!game) return;
    // Works each value out afresh from the effect list instead of adjusting the old one. An ended
    // effect is undone by the same line that set it, and calling this twice changes nothing.
    for (Player* p : game->players) {
        if (!p) continue;
        const bool ant = chaos.victim_of(Chaos::ANT, p->team);
        // Giant and ant can meet on one body, and their factors multiply: 1.45 * 0.55 = 0.80.
        p->size_mul = (chaos.player_has(Chaos::GIANT, p->player_id) ? GIANT_SIZE : 1.0f) * (ant ? ANT_SIZE : 1.0f);
        p->speed_mul = (ant ? ANT_SPEED : 1.0f) * (chaos.player_has(Chaos::TURBO, p->player_id) ? TURBO_SPEED : 1.0f);
        p->jump_mul = ant ? ANT_JUMP : 1.0f;
        p->head_mul = chaos.victim_of(Chaos::BIGHEAD, p->team) ? BIGHEAD : 1.0f;
        p->invert = chaos.victim_of(Chaos::DIZZY, p->team);
        p->slip = chaos.victim_of(Chaos::SOAP, p->team);
    }
    _apply_props();
    if (game->_chase_cam) {
        const Player* me = game->local_player;
        game->_chase_cam->wobble = me && chaos.victim_of(Chaos::CRAZY_CAM, me->team) ? 1.0f : 0.0f;
    }
}

void ChaosPlay::_apply_props() {
    for (int team = 0; team < 2; ++team) {
        const size_t t = size_t(team);
        // Props are made and freed when the effect and the slot disagree, so repeated snapshots
        // leave a standing wall alone.
        const bool wall = chaos.team_has(Chaos::WALL, team);
        if (wall && !_walls[t]) _walls[t] = make_child<ChaosWall>(team);
        if (!wall && _walls[t]) {
            _walls[t]->queue_free();
            _walls[t] = nullptr;
        }
        const bool pad = chaos.team_has(Chaos::TRAMPOLINE, team);
        if (pad && !_pads[t]) _pads[t] = make_child<ChaosFloor>(team, ChaosFloor::PAD_COLOR);
        if (!pad && _pads[t]) {
            _pads[t]->queue_free();
            _pads[t] = nullptr;
        }
        // Wall and pad stand on the half of the team that has them, but soap lies on its victims'
        // half, hence victim_of here.
        const bool soap = chaos.victim_of(Chaos::SOAP, team);
        if (soap && !_soaps[t]) _soaps[t] = make_child<ChaosFloor>(team, ChaosFloor::SOAP_COLOR);
        if (!soap && _soaps[t]) {
            _soaps[t]->queue_free();
            _soaps[t] = nullptr;
        }
    }
}

void ChaosPlay::_update_props() {
    // Swings between 0.08 and 0.32, about once in 1.6 seconds, so the floors shimmer and never
    // vanish.
    const float alpha = 0.2f + 0.12f * float(std::sin(4.0 * _time));
    for (auto* floor : {_pads[0], _pads[1], _soaps[0], _soaps[1]})
        if (floor) floor->set_alpha(alpha);
}

// --- the other events -----------------------------------------------------------------------------

void ChaosPlay::_ev_push(int pid, const glm::vec3& impulse, int stun) {
    Player* p = _player(pid);
    if (!p) return;
    // The longer stun wins, so a fire knock of 20 ticks does not shorten a quake's 72. The clamp
    // bounds a value that came with the event.
    p->stun_ticks = std::max(p->stun_ticks, std::clamp(stun, 0, QUAKE_STUN_TICKS * 10));
    // A body marked remote takes the stun and the burst but no impulse on this machine.
    if (!p->remote) p->velocity += impulse;
    _burst(p->position() + glm::vec3(0.0f, 0.6f, 0.0f), 14, engine::Color::from_rgb24(0xff7a1a), 3.0f, 3.0f);
}

void ChaosPlay::_ev_bounce(const glm::vec3& at) {
    _sound("boing", at);
    _burst(at, 30, Chaos::POWERS[Chaos::TRAMPOLINE].colour(), 4.0f, 6.0f);
    if (game) game->_popup("BOING!", false);
}

void ChaosPlay::_ev_wall_hit(int team, const glm::vec3& at) {
    _sound("block", at, 4.0f);
    _burst(at, 40, Chaos::POWERS[Chaos::WALL].colour(), 4.5f, 4.0f);
    if (game) {
        game->_shake_camera(0.35f);
        game->_popup("PAREDÃO!", false);
    }
    // Sound and burst come before this test, so they play even where the wall is already gone.
    if (team < 0 || team > 1 || !_walls[size_t(team)]) return;
    _walls[size_t(team)]->collapse();
    // The slot is emptied at once, though the wall has just begun to collapse. _apply_props() then
    // does not free it half-way, and a new WALL effect can build a fresh one.
    _walls[size_t(team)] = nullptr;
}

void ChaosPlay::_ev_teleport(const glm::vec3& from, const glm::vec3& to) {
    // The sound plays at the point of departure; the two bursts mark both ends of the jump.
    _sound("poof", from);
    const engine::Color c = Chaos::POWERS[Chaos::TELEPORT].colour();
    _burst(from, 24, c, 3.0f, 3.0f);
    _burst(to, 24, c, 3.0f, 3.0f);
}

void ChaosPlay::_ev_lead(const glm::vec3& at) { _burst(at, 16, Chaos::POWERS[Chaos::LEAD].colour(), 1.5f, 0.5f); }

void ChaosPlay::_quake(int caster_team) {
    const int victims = 1 - caster_team;
    _sound("quake", glm::vec3(0.0f));
    bool local_hit = false;
    for (Player* p : game->team_players(victims)) {
        // Set outright, unlike the push, and the dive is cancelled so that a stunned body does not
        // go on sliding.
        p->stun_ticks = QUAKE_STUN_TICKS;
        p->cancel_dive();
        local_hit = local_hit || p == game->local_player;
    }
    // The dust is each machine's own: it only decorates.
    engine::Rng dust = engine::Rng::from_entropy();
    const engine::Color colour = Court::arena() == Court::GYM ? Feel::GYM_DUST : engine::Color::from_rgb24(0xd9c38f);
    for (int i = 0; i < 10; ++i) {
        // The dust rises on the victims' half, from 0.5 off the net to the end line.
        const glm::vec3 at(side(victims) * float(dust.randf_range(0.5, Court::half_length())), 0.1f,
                           float(dust.randf_range(-Court::half_width(), Court::half_width())));
        _burst(at, 8, colour, 3.0f, 4.0f);
    }
    // The shake is strong where the local player is a victim and mild for the others.
    game->_shake_camera(local_hit ? 0.9f : 0.25f);
}

}  // namespace tarku
