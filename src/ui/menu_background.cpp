/*
 * Builds the demo court, its camera, one ball and two bodies per team, then keeps the rally going
 * by planning one hit at a time. Each contact launches the ball at a random point on the other
 * body's side and works out the tick at which it should be hit again. Between contacts the
 * receiver is steered towards that point through its CPU inputs. The ball, the receiver index, the
 * receive point and the next contact tick tie these steps together.
 */
#include "src/ui/menu_background.hpp"

#include <chrono>
#include <cmath>
#include <memory>

#include <glm/geometric.hpp>

#include "engine/core/math_util.hpp"
#include "engine/scene/camera_3d.hpp"
#include "src/ball/ball.hpp"
#include "src/ball/ball_trajectory.hpp"
#include "src/game/match/court.hpp"
#include "src/game/venue/arena_fx.hpp"
#include "src/game/venue/court_builder.hpp"
#include "src/player/look.hpp"
#include "src/player/player.hpp"

namespace tarku {

namespace {

float horizontal_length(const glm::vec3& v) {
    return std::sqrt(v.x * v.x + v.z * v.z);
}

}  // namespace

MenuBackground::MenuBackground() : engine::Node3D("MenuBackground") {}

MenuBackground::~MenuBackground() = default;

// Angle 0 gives (0, 6.5, 17) and a quarter turn gives (17, 6.5, 0). At 0.05 radians a second a
// full circle takes about 126 seconds.
glm::vec3 MenuBackground::orbit_point(float angle) {
    return glm::vec3(ORBIT_RADIUS * std::sin(angle), ORBIT_HEIGHT, ORBIT_RADIUS * std::cos(angle));
}

void MenuBackground::ready() {
    if (seed)
        _rng.seed_with(*seed);
    else
        _rng.seed_with(uint64_t(std::chrono::system_clock::now().time_since_epoch().count()));
    _angle = start_angle;

    Court::setup(1, Court::GYM);
    CourtBuilder::build(this, seed);
    _fx = dynamic_cast<ArenaFx*>(find_child("ArenaFx"));
    if (_fx) _fx->demo = true;

    _camera = make_child<engine::Camera3D>("OrbitCamera");
    _camera->set_fov(CAMERA_FOV);
    _camera->make_current();
    _place_camera();

    _ball = make_child<Ball>();
    for (int team = 0; team < 2; ++team) {
        float s = Court::side_sign(team);
        _rally[size_t(team)] = _add_body(team, glm::vec3(RALLY_X * s, 0.0f, 0.0f));
        _extras[size_t(team)] = _add_body(team, glm::vec3(EXTRA_X * s, 0.0f, -EXTRA_Z * s));
    }
    // The ball waits at body 0, which makes the first hit because the receiver index starts at 0.
    _ball->hold(_rally[0]->position() + glm::vec3(0.0f, HIT_HEIGHTS[0], 0.0f));
}

Player* MenuBackground::_add_body(int team, const glm::vec3& position) {
    auto body = std::make_unique<Player>(team == 0 ? "Blue" : "Red");
    body->team = team;
    body->player_id = team + 2;
    body->cpu = true;
    body->color = TEAM_COLORS[size_t(team)];
    body->look = Look::for_cpu(team + 2);
    body->set_position(position);
    // The tree takes ownership; the returned pointer only observes the body.
    return add_child(std::move(body));
}

void MenuBackground::process(double delta) {
    _angle += ORBIT_SPEED * float(delta);
    if (_fx && _ball) _fx->ball_pos = _ball->position();
    _place_camera();
}

void MenuBackground::_place_camera() const {
    if (!_camera) return;
    _camera->set_position(orbit_point(_angle));
    _camera->look_at(CAMERA_TARGET);
}

void MenuBackground::physics_process(double) {
    if (!_ball) return;
    ++_tick;
    _ball->advance(_tick);
    if (_tick >= _next_contact) _contact();
    // Read after the contact, which swaps the index, so this is already the body the new flight is
    // heading for.
    Player* receiver = _rally[size_t(_index)];
    _face_ball();
    if (_ball->is_flying()) {
        _stance(receiver);
        _walk(receiver);
    }
}

void MenuBackground::_contact() {
    Player* p = _rally[size_t(_index)];
    Player* q = _rally[size_t(1 - _index)];
    // Drawn even when the ball is flying and the value goes unused, so each contact takes the same
    // five draws. Changing their number or order changes the rally a given seed produces.
    int kind = int(_rng.randi_range(0, 1));
    glm::vec3 start = _ball->is_flying() ? _ball->position()
                                         : p->position() + glm::vec3(0.0f, HIT_HEIGHTS[size_t(kind)], 0.0f);
    p->play_hit_anim(start.y - p->position().y > SET_HEIGHT ? Player::Anim::SET : Player::Anim::BUMP);

    float h = HIT_HEIGHTS[size_t(_rng.randi_range(0, 1))];
    float s = Court::side_sign(q->team);
    glm::vec3 target(s * float(_rng.randf_range(TARGET_X_MIN, TARGET_X_MAX)), h,
                     float(_rng.randf_range(-TARGET_Z_MAX, TARGET_Z_MAX)));
    float apex = float(_rng.randf_range(APEX_MIN, APEX_MAX));
    glm::vec3 velocity = BallTrajectory::with_apex(start, target, apex);
    _ball->launch(start, velocity, _tick);

    float fall_time = _ball->trajectory() ? _ball->trajectory()->time_to_height(h) : 0.0f;
    // Rounded down to whole ticks; the minimum of 1 keeps the next contact after this tick even
    // when the fall time is 0.
    _next_contact = _tick + std::max<int64_t>(1, int64_t(std::floor(fall_time * BallTrajectory::TICKS_PER_SECOND)));
    _index = 1 - _index;
    _receive = target;
}

void MenuBackground::_face_ball() const {
    const glm::vec3 ball = _ball->position();
    for (Player* body : {_rally[0], _rally[1], _extras[0], _extras[1]}) {
        // Clears the last stance, so this must run before the receiver's stance is chosen.
        body->ready_pose = Player::Anim::NONE;
        body->look_ball = true;
        body->look_target = ball;
    }
}

void MenuBackground::_stance(Player* receiver) const {
    glm::vec3 rel = _ball->position() - receiver->position();
    if (horizontal_length(rel) >= STANCE_REACH) return;
    // For a body at height 0, a ball at 2.0 gives SET and one at 0.95 gives BUMP.
    receiver->ready_pose = rel.y > SET_HEIGHT ? Player::Anim::SET : Player::Anim::BUMP;
}

void MenuBackground::_walk(Player* receiver) const {
    glm::vec3 d = _receive - receiver->position();
    d.y = 0.0f;
    float dist = horizontal_length(d);
    // Also keeps the division below away from zero. At 0.2 from the point the pace is 0.5, from
    // 0.4 on it is full, and beyond 2.5 the body sprints.
    if (dist > STOP_DISTANCE) {
        float pace = engine::clampv(dist / SLOW_DISTANCE, 0.0f, 1.0f);
        receiver->cpu_aim = glm::vec2(d.x, d.z) / dist * pace;
    } else {
        receiver->cpu_aim = glm::vec2(0.0f);
    }
    receiver->cpu_sprint = dist > SPRINT_DISTANCE;
}

}  // namespace tarku
