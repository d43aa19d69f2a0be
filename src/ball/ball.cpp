#include "src/ball/ball.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/math_util.hpp"
#include "src/ball/ball_look.hpp"
#include "src/game/match/court.hpp"
#include "src/game/match/feel.hpp"

namespace tarku {

Ball::Ball(std::string name) : engine::Node3D(std::move(name)) {
    _material = BallLook::make_ball_material();
    _mesh = make_child<engine::MeshInstance3D>("Mesh");
    _mesh->set_mesh(BallLook::ball_mesh());
    _mesh->set_material_override(_material);

    _shadow = make_child<engine::MeshInstance3D>("Shadow");
    _shadow->set_mesh(BallLook::shadow_mesh());
    _shadow->set_material_override(BallLook::shadow_material());
    _shadow->set_cast_shadow(false);
    // Flat on the floor whatever the ball does: it never inherits the ball's turn.
    _shadow->set_top_level(true);
    _move_shadow();
}

void Ball::hold(const glm::vec3& pos) {
    _state = State::HELD;
    _place(pos);
}

void Ball::launch(const glm::vec3& from, const glm::vec3& velocity, int64_t tick, float gravity,
                  float curve) {
    _trajectory = std::make_shared<const BallTrajectory>(from, velocity, tick, gravity, curve);
    _state = State::FLYING;
    _flight_time = 0.0f;
    _place(from);
}

void Ball::kill() {
    _state = State::DEAD;
}

void Ball::advance(int64_t tick) {
    if (_state != State::FLYING) return;
    const BallTrajectory& flight = *_trajectory;
    float t_prev = flight.time_at_tick(tick - 1);
    float t_now = flight.time_at_tick(tick);
    _flight_time = t_now;
    if (_test_net(tick, t_prev, t_now)) return;

    glm::vec3 pos = flight.position_at_time(t_now);
    if (pos.y <= BallTrajectory::RADIUS) {
        glm::vec3 landing = flight.landing_point();
        landing.y = BallTrajectory::RADIUS;
        _state = State::DEAD;
        _place(landing);
        landed.emit(landing);
        return;
    }
    _place(pos);
    // The flight's launch x velocity: a constant spin per tick whose sense follows the play.
    float spin = _mesh->rotation().z - SPIN_PER_TICK * flight.velocity.x;
    _mesh->set_rotation_z(std::remainder(spin, 2.0f * std::numbers::pi_v<float>));
}

bool Ball::_test_net(int64_t tick, float t_prev, float t_now) {
    const BallTrajectory& flight = *_trajectory;
    float t_net = flight.time_to_net_plane();
    if (!(t_prev < t_net && t_net <= t_now)) return false;
    glm::vec3 p = flight.position_at_time(t_net);
    glm::vec3 v = flight.velocity_at_time(t_net);
    float extra = v.x > 0.0f ? net_extra[0] : net_extra[1];
    // Float throughout, so a centre at exactly net height plus one radius clears the tape.
    float top = Court::NET_HEIGHT + extra + BallTrajectory::RADIUS;
    bool meets = p.y > BallTrajectory::RADIUS && p.y < top && std::fabs(p.z) < Court::net_half_width();
    if (!meets) return false;
    _bounce(tick, p, v);
    return true;
}

void Ball::_bounce(int64_t tick, const glm::vec3& at, const glm::vec3& velocity) {
    float back = velocity.x > 0.0f ? -1.0f : 1.0f;  // the side it came from
    glm::vec3 origin(back * NET_BOUNCE_OFFSET, at.y, at.z);
    // A quarter of the speed back, at most 30 % of a downward vertical speed, half the sideways speed.
    glm::vec3 rebound(-0.25f * velocity.x, 0.3f * std::min(velocity.y, 0.0f), 0.5f * velocity.z);
    launch(origin, rebound, tick, _trajectory->gravity);
    hit_net.emit(at);
}

float Ball::time_to_land() const {
    if (_state != State::FLYING) return -1.0f;
    return std::max(_trajectory->landing_time() - _flight_time, 0.0f);
}

void Ball::_place(const glm::vec3& pos) {
    set_position(pos);
    _move_shadow();
}

void Ball::_move_shadow() {
    const glm::vec3& pos = position();
    _shadow->set_position(glm::vec3(pos.x, SHADOW_Y, pos.z));
    float h = pos.y / Feel::K_V;
    float s = engine::clampv(Feel::SHADOW_SCALE_MAX - Feel::SHADOW_SHRINK_PER_M * h, Feel::SHADOW_SCALE_MIN,
                             Feel::SHADOW_SCALE_MAX);
    _shadow->set_scale(glm::vec3(s, 1.0f, s));
}

void Ball::process(double delta) {
    fire = std::max(fire - static_cast<float>(delta), 0.0f);
    // Touching the material moves its revision, so only a changed glow does.
    if (fire != _shown_fire) {
        _material->set_parameter(std::string(BallLook::FIRE_PARAMETER), fire);
        _shown_fire = fire;
    }
    _mesh->set_visible(!ghost);
}

}  // namespace tarku
