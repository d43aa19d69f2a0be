#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include <glm/vec3.hpp>

#include "engine/core/signal.hpp"
#include "engine/scene/mesh_instance_3d.hpp"
#include "engine/scene/node_3d.hpp"
#include "src/ball/ball_trajectory.hpp"

namespace tarku {

// The ball in play. It never integrates: each match tick it reads its place
// off the current flight, bounces off the net, and snaps to the exact landing
// point when it comes down. Nothing advances it but `advance`, so every
// machine given the same flights and ticks shows the same ball; per frame it
// only fades its glow, hides itself as a ghost and keeps its shadow below it.
//
// Positions are in the court frame; the ball expects a parent at the court's
// origin (the match root), and its shadow is placed in the world directly.
class Ball : public engine::Node3D {
public:
    enum class State { HELD, FLYING, DEAD };

    // The shadow shrinks as the ball rises.
    static constexpr float SHADOW_Y = 0.035f;
    // How far a net bounce puts the ball off the net plane: one radius and a little.
    static constexpr float NET_BOUNCE_OFFSET = BallTrajectory::RADIUS + 0.05f;
    // Spin per tick, radians per m/s of the flight's x velocity.
    static constexpr float SPIN_PER_TICK = 0.02f;

    explicit Ball(std::string name = "Ball");

    // The centre at landing, at height RADIUS.
    engine::Signal<glm::vec3> landed;
    // The centre where the ball met the net plane.
    engine::Signal<glm::vec3> hit_net;

    // Seconds of fire glow left.
    float fire = 0.0f;
    // Only the shadow shows.
    bool ghost = false;
    // Extra net height (m) for balls crossing from team 0's half (0) and from team 1's half (1).
    std::array<float, 2> net_extra{0.0f, 0.0f};

    State state() const { return _state; }
    // The current flight, kept after a landing or a kill; null before the first launch.
    const std::shared_ptr<const BallTrajectory>& trajectory() const { return _trajectory; }
    // Seconds since the start of the flight at the last stepped tick.
    float flight_time() const { return _flight_time; }
    bool is_flying() const { return _state == State::FLYING; }
    bool is_held() const { return _state == State::HELD; }

    void hold(const glm::vec3& pos);
    void launch(const glm::vec3& from, const glm::vec3& velocity, int64_t tick,
                float gravity = BallTrajectory::GRAVITY, float curve = 0.0f);
    void kill();
    // Steps the flight to that match tick; does nothing unless flying.
    void advance(int64_t tick);
    // Seconds until the flight lands, never negative; -1 unless flying.
    float time_to_land() const;

    engine::MeshInstance3D* mesh() const { return _mesh; }
    engine::MeshInstance3D* shadow() const { return _shadow; }
    const std::shared_ptr<engine::Material>& material() const { return _material; }

    void process(double delta) override;

private:
    // True when the crossing between the two times met the net (and bounced).
    bool _test_net(int64_t tick, float t_prev, float t_now);
    void _bounce(int64_t tick, const glm::vec3& at, const glm::vec3& velocity);
    void _place(const glm::vec3& pos);
    void _move_shadow();

    State _state = State::DEAD;
    std::shared_ptr<const BallTrajectory> _trajectory;
    float _flight_time = 0.0f;
    float _shown_fire = 0.0f;
    std::shared_ptr<engine::Material> _material;
    engine::MeshInstance3D* _mesh = nullptr;
    engine::MeshInstance3D* _shadow = nullptr;
};

}  // namespace tarku
