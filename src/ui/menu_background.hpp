#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <glm/vec3.hpp>

#include "engine/core/rng.hpp"
#include "engine/math/color.hpp"
#include "engine/scene/node_3d.hpp"

namespace engine {
class Camera3D;
}

namespace tarku {

class ArenaFx;
class Ball;
class Player;

// The living picture behind the menu and the lobby: the gym with its crowd
// and show, and two bodies keeping an endless rally over the net while a
// camera circles the court. Decoration only: no rules, no score, no network.
// The rally runs on fixed steps, the orbit on frame time; the bodies hang
// from this node so its step plans before theirs, as a match controller's does.
class MenuBackground : public engine::Node3D {
public:
    static constexpr std::array<engine::Color, 2> TEAM_COLORS{engine::Color::from_rgb24(0x3373e6),
                                                              engine::Color::from_rgb24(0xe8432e)};
    static constexpr float ORBIT_SPEED = 0.05f;
    static constexpr float ORBIT_RADIUS = 17.0f;
    static constexpr float ORBIT_HEIGHT = 6.5f;
    static constexpr std::array<float, 2> HIT_HEIGHTS{0.95f, 2.0f};
    static constexpr float DEFAULT_START_ANGLE = 0.6f;
    static constexpr float CAMERA_FOV = 50.0f;
    static constexpr glm::vec3 CAMERA_TARGET{0.0f, 1.0f, 0.0f};
    static constexpr int FIRST_CONTACT_TICK = 30;
    static constexpr float SET_HEIGHT = 1.4f;
    static constexpr float STANCE_REACH = 2.5f;
    static constexpr float STOP_DISTANCE = 0.15f;
    static constexpr float SLOW_DISTANCE = 0.4f;
    static constexpr float SPRINT_DISTANCE = 2.5f;
    static constexpr float RALLY_X = 5.5f;
    static constexpr float EXTRA_X = 1.6f;
    static constexpr float EXTRA_Z = 2.2f;
    static constexpr float TARGET_X_MIN = 3.5f;
    static constexpr float TARGET_X_MAX = 6.5f;
    static constexpr float TARGET_Z_MAX = 2.8f;
    static constexpr float APEX_MIN = 5.5f;
    static constexpr float APEX_MAX = 7.0f;

    MenuBackground();
    ~MenuBackground() override;

    // The orbit angle (radians) the camera starts at; set before entering the tree.
    float start_angle = DEFAULT_START_ANGLE;
    // Tests fix the rally; without one the generator is seeded from the clock.
    std::optional<uint64_t> seed;

    // --- read by tests and owners -------------------------------------------------------
    engine::Camera3D* camera() const { return _camera; }
    Ball* ball() const { return _ball; }
    Player* rally_body(int index) const { return _rally[size_t(index)]; }
    Player* extra_body(int index) const { return _extras[size_t(index)]; }
    ArenaFx* arena_fx() const { return _fx; }
    float orbit_angle() const { return _angle; }
    int64_t tick() const { return _tick; }
    int64_t next_contact_tick() const { return _next_contact; }
    int receiver_index() const { return _index; }
    const glm::vec3& receive_point() const { return _receive; }
    // The camera's place on the orbit at `angle`.
    static glm::vec3 orbit_point(float angle);

    void ready() override;
    void process(double delta) override;
    void physics_process(double delta) override;

private:
    Player* _add_body(int team, const glm::vec3& position);
    void _contact();
    void _face_ball() const;
    void _stance(Player* receiver) const;
    void _walk(Player* receiver) const;
    void _place_camera() const;

    engine::Rng _rng;
    engine::Camera3D* _camera = nullptr;
    Ball* _ball = nullptr;
    ArenaFx* _fx = nullptr;
    std::array<Player*, 2> _rally{};
    std::array<Player*, 2> _extras{};
    float _angle = DEFAULT_START_ANGLE;
    int64_t _tick = 0;
    int64_t _next_contact = FIRST_CONTACT_TICK;
    int _index = 0;
    glm::vec3 _receive{0.0f};
};

}  // namespace tarku
