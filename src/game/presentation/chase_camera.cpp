/*
 * Drives the match camera from a target body and the ball, in one of two modes. With proto set, it
 * looks from a fixed angle at a point steered by the ball; otherwise it eases along behind the
 * body. The static functions work out positions, distances and angles from plain values, while the
 * step methods hold the state that is eased between frames. Both modes end in
 * _apply_shake_and_wobble, which must come after look_at because it rolls the rotation that
 * look_at has just set.
 */
#include "src/game/presentation/chase_camera.hpp"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/math_util.hpp"
#include "engine/core/rng.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/ui/ui_root.hpp"
#include "src/ball/ball.hpp"
#include "src/game/match/court.hpp"
#include "src/game/match/feel.hpp"
#include "src/player/player.hpp"

namespace tarku {

namespace {

constexpr float DEFAULT_ASPECT = 16.0f / 9.0f;

// Shake offsets are cosmetic and may differ between machines, so they come
// from an unseeded generator of their own and touch no match randomness.
engine::Rng& shake_rng() {
    // Built on first use and shared by every camera.
    static engine::Rng rng = engine::Rng::from_entropy();
    return rng;
}

float lerpf(float a, float b, float k) {
    return a + (b - a) * k;
}

glm::vec3 lerp3(const glm::vec3& a, const glm::vec3& b, float k) {
    return a + (b - a) * k;
}

}  // namespace

ChaseCamera::ChaseCamera(std::string name) : engine::Camera3D(std::move(name)) {}

void ChaseCamera::shake(float amount) {
    // A weaker shake never cuts a stronger one short, but _punch is replaced, so the latest call
    // decides it.
    _shake = std::max(_shake, amount);
    _punch = -amount * PUNCH_PER_SHAKE;
}

// Share of the remaining gap to close in dt, independent of the frame rate. At rate 5, one step of
// 0.1 s leaves exp(-0.5), about 61% of the gap, and two steps of 0.05 s leave the same. A dt of 0
// gives 0.
float ChaseCamera::ease_factor(float rate, float dt) {
    return 1.0f - std::exp(-rate * dt);
}

float ChaseCamera::proto_distance(float aspect, float k, float half_width) {
    const float half_v = glm::radians(PROTO_FOV) * 0.5f;
    // PROTO_FOV is vertical; the aspect turns it into the horizontal half angle. A narrower screen
    // makes that angle smaller and so pushes the camera further back to fit the same width.
    const float half_h = std::atan(std::tan(half_v) * aspect);
    const float fit = (half_width + PROTO_SIDE_MARGIN * k) / std::tan(half_h);
    return std::max(PROTO_MIN_DIST * k, fit);
}

glm::vec3 ChaseCamera::proto_wanted_point(const glm::vec3& ball_pos, float side, float k) {
    // Multiplying by side makes depth positive on the target's own half for either team. Dividing
    // by k allows the clamp limits to stay in unscaled units; the result is scaled back by k
    // below.
    const float depth = ball_pos.x * side / k;
    const float share = PROTO_DEPTH_BASE + engine::clampv(depth, PROTO_BALL_MIN, PROTO_BALL_MAX) * PROTO_DEPTH_PER_BALL;
    return {side * share * k, PROTO_TARGET_Y * Feel::K_V, ball_pos.z * PROTO_LATERAL};
}

glm::vec3 ChaseCamera::proto_position(const glm::vec3& aimed, float side, float distance) {
    return aimed + glm::normalize(glm::vec3(side, PROTO_UP, 0.0f)) * distance;
}

// Shortens the distance so that the camera stays inside the room, less its margin. Each axis gives
// the length at which the ray meets the wall it heads for: with a bound of 10, an aimed value of 4
// and a direction of 0.8, that is 6 / 0.8 = 7.5. The smallest one wins, and a point already past a
// bound gives 0.
float ChaseCamera::distance_in_room(const glm::vec3& aimed, float side, float distance,
                                    const engine::Aabb& room) {
    const glm::vec3 dir = glm::normalize(glm::vec3(side, PROTO_UP, 0.0f));
    const glm::vec3 lo = room.position + glm::vec3(ROOM_MARGIN);
    const glm::vec3 hi = room.end() - glm::vec3(ROOM_MARGIN);
    float allowed = distance;
    for (int axis = 0; axis < 3; ++axis) {
        // The ray has no z part, so this skip prevents a division by zero.
        if (dir[axis] == 0.0f) continue;
        const float bound = dir[axis] > 0.0f ? hi[axis] : lo[axis];
        allowed = std::min(allowed, (bound - aimed[axis]) / dir[axis]);
    }
    return std::max(allowed, 0.0f);
}

// Reverses the fit in proto_distance: when the room has shortened the distance, the angle widens
// until the same width fits again. At the full distance it comes back to PROTO_FOV, which is also
// the lower limit.
float ChaseCamera::proto_fov(float aspect, float k, float half_width, float distance) {
    if (distance <= 0.0f || aspect <= 0.0f) return PROTO_FOV;
    const float half_h = std::atan((half_width + PROTO_SIDE_MARGIN * k) / distance);
    const float half_v = std::atan(std::tan(half_h) / aspect);
    return std::max(PROTO_FOV, glm::degrees(2.0f * half_v));
}

ChaseCamera::Pose ChaseCamera::follow_pose(const glm::vec3& body, float side, bool serve,
                                           const glm::vec3* ball_pos) {
    const glm::vec3 backward(side, 0.0f, 0.0f);
    // Distance from the x = 0 plane into the own half; a body that has crossed over counts as 0.
    const float depth = std::max(body.x * side, 0.0f);
    Pose pose;
    if (serve) {
        pose.position = glm::vec3(body.x, SERVE_HEIGHT, body.z * 0.5f) + backward * SERVE_BACK;
        pose.look = -backward * SERVE_LOOK_AHEAD;
        return pose;
    }
    pose.position = glm::vec3(0.0f, HEIGHT + body.y * JUMP_FOLLOW, body.z * LATERAL_FOLLOW) +
                    backward * (BASE_DEPTH + depth * DEPTH_FOLLOW);
    const glm::vec3 base = glm::vec3(0.0f, LOOK_HEIGHT, body.z * LOOK_LATERAL_FOLLOW) +
                           backward * (LOOK_DEPTH + depth * LOOK_DEPTH_FOLLOW);
    pose.look = base;
    if (ball_pos) {
        const bool our_side = ball_pos->x * side > 0.0f;
        pose.look = lerp3(base, *ball_pos, our_side ? BALL_PULL_OUR_SIDE : BALL_PULL_OTHER_SIDE);
        // The clamp stops a high ball from tipping the view upwards beyond LOOK_HEIGHT_MAX.
        pose.look.y = engine::clampv(pose.look.y, LOOK_HEIGHT, LOOK_HEIGHT_MAX);
    }
    return pose;
}

float ChaseCamera::screen_aspect() const {
    if (!tree()) return DEFAULT_ASPECT;
    const glm::vec2 size = engine::UiRoot::of(*tree()).viewport_size();
    // A viewport without a size would otherwise divide by zero or give a zero aspect, which
    // proto_distance cannot use.
    if (size.x <= 0.0f || size.y <= 0.0f) return DEFAULT_ASPECT;
    return size.x / size.y;
}

float ChaseCamera::_side() const {
    Player* body = target.get();
    // Without a target, team 0's side is used.
    return Court::side_sign(body ? body->team : 0);
}

void ChaseCamera::enter_tree() {
    engine::Camera3D::enter_tree();
    set_fov(BASE_FOV);
    set_z_near(NEAR);
    if (target) snap_to_target();
}

void ChaseCamera::snap_to_target() {
    Player* body = target.get();
    if (!body) return;
    Ball* b = ball.get();
    const glm::vec3 ball_pos = b ? b->position() : glm::vec3(0.0f);
    const Pose pose = follow_pose(body->position(), _side(), serve_view, b ? &ball_pos : nullptr);
    set_position(pose.position);
    // _look has to jump along with the position, or the next follow step would ease the view from
    // the old point.
    _look = pose.look;
    look_at(_look);
}

void ChaseCamera::process(double delta) {
    const double scale = tree() ? tree()->time_scale() : 1.0;
    step(Feel::raw_delta(static_cast<float>(delta), scale));
}

void ChaseCamera::step(float real_delta) {
    if (!target) return;
    // A negative dt would make ease_factor negative and push values away from their goals.
    const float dt = std::max(real_delta, 0.0f);
    if (proto)
        _step_proto(dt);
    else
        _step_follow(dt);
}

void ChaseCamera::_step_proto(float dt) {
    const float k = Feel::k();
    const float side = _side();
    Ball* b = ball.get();
    const glm::vec3 ball_pos = b ? b->position() : glm::vec3(0.0f);
    const glm::vec3 wanted = proto_wanted_point(ball_pos, side, k);
    // The first step takes the wanted point as it is, so the view does not glide in from an unset
    // one.
    if (!_proto_set) {
        _proto_point = wanted;
        _proto_set = true;
    } else {
        _proto_point = lerp3(_proto_point, wanted, ease_factor(PROTO_FOLLOW, dt));
    }
    const float aspect = screen_aspect();
    float distance = proto_distance(aspect, k, Court::half_width());
    // This comes before proto_fov, which needs the shortened distance to widen the angle.
    if (room) distance = distance_in_room(_proto_point, side, distance, *room);
    set_position(proto_position(_proto_point, side, distance));
    _look = _proto_point;
    look_at(_look);
    _punch = lerpf(_punch, 0.0f, ease_factor(PUNCH_SPEED, dt));
    set_fov(proto_fov(aspect, k, Court::half_width(), distance) + _punch);
    _apply_shake_and_wobble(dt, 0.0f);
}

void ChaseCamera::_step_follow(float dt) {
    Player* body = target.get();
    Ball* b = ball.get();
    const float side = _side();
    const glm::vec3 ball_pos = b ? b->position() : glm::vec3(0.0f);
    const Pose wanted = follow_pose(body->position(), side, serve_view, b ? &ball_pos : nullptr);

    const float look_k = ease_factor(LOOK_SPEED, dt);
    set_position(lerp3(position(), wanted.position, ease_factor(FOLLOW_SPEED, dt)));
    _look = lerp3(_look, wanted.look, look_k);
    look_at(_look);

    const glm::vec3 forward(-side, 0.0f, 0.0f);
    // For side 1 this is (0, 0, -1), so a body running at full speed towards -z has a lateral of 1
    // and leans the view to -MAX_ROLL.
    const glm::vec3 right = glm::cross(forward, glm::vec3(0.0f, 1.0f, 0.0f));
    const float lateral = glm::dot(body->velocity, right) / Player::RUN_SPEED;
    _roll = lerpf(_roll, -lateral * MAX_ROLL, look_k);

    const float horizontal = glm::length(glm::vec2(body->velocity.x, body->velocity.z));
    // 0 up to walking speed, 1 from running speed on, and 0.5 halfway between, so walking does not
    // widen the view.
    const float run = engine::clampv((horizontal - Player::WALK_SPEED) / (Player::RUN_SPEED - Player::WALK_SPEED),
                                     0.0f, 1.0f);
    _punch = lerpf(_punch, 0.0f, ease_factor(PUNCH_SPEED, dt));
    set_fov(lerpf(fov(), BASE_FOV + RUN_FOV * run + _punch, ease_factor(FOV_SPEED, dt)));
    _apply_shake_and_wobble(dt, _roll);
}

void ChaseCamera::_apply_roll(float angle) {
    if (angle == 0.0f) return;
    // About the camera's own backward (+z) axis, after the look-at.
    const glm::mat3 about_z = glm::mat3(glm::rotate(glm::mat4(1.0f), angle, glm::vec3(0.0f, 0.0f, 1.0f)));
    // Multiplying on the right turns about the camera's own axis; on the left it would turn about
    // the world's z.
    set_rotation(engine::Transform3D::basis_to_euler(basis() * about_z));
}

void ChaseCamera::_apply_shake_and_wobble(float dt, float extra_roll) {
    _shake = std::max(_shake - Feel::SHAKE_DECAY * dt, 0.0f);
    const float amplitude = _shake * Feel::SHAKE_AMOUNT * Feel::k();
    engine::Rng& rng = shake_rng();
    float h = 0.0f;
    float v = 0.0f;
    if (amplitude > 0.0f) {
        h = static_cast<float>(rng.randf_range(-0.5, 0.5)) * amplitude;
        v = static_cast<float>(rng.randf_range(-0.5, 0.5)) * amplitude;
    }
    float roll_angle = extra_roll;
    if (wobble > 0.0f) {
        // The clock advances only while wobble is on, so the sway resumes at the phase where it
        // stopped.
        _wobble_clock += dt;
        roll_angle += std::sin(WOBBLE_ROLL_RATE * _wobble_clock) * WOBBLE_ROLL * wobble;
        v += std::sin(WOBBLE_LIFT_RATE * _wobble_clock) * WOBBLE_LIFT * wobble;
    }
    // Both offsets are written even when zero, which clears the last one once a shake has died
    // out.
    set_h_offset(h);
    set_v_offset(v);
    _apply_roll(roll_angle);
}

}  // namespace tarku
