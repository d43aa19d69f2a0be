#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

namespace tarku {

// One flight of the ball as a closed formula of the time since its start
// tick. Five values reproduce it on every machine, so a touch is sent as one
// record rather than a stream of positions. A flight is never changed once
// made: readers that cache per-flight results compare the object itself.
//
// Times are seconds since the start tick; positions are in the court frame.
class BallTrajectory {
public:
    static constexpr float GRAVITY = 12.0f;
    // A flight lands when the centre comes down to this height; floor targets are given at it.
    static constexpr float RADIUS = 0.22f;
    static constexpr int TICKS_PER_SECOND = 60;

    const glm::vec3 origin{0.0f};
    const glm::vec3 velocity{0.0f};
    const int64_t start_tick = 0;
    const float gravity = GRAVITY;
    // Constant sideways acceleration along +z (the swerve powers).
    const float curve = 0.0f;

    BallTrajectory() = default;
    BallTrajectory(const glm::vec3& origin, const glm::vec3& velocity, int64_t start_tick = 0,
                   float gravity = GRAVITY, float curve = 0.0f);

    // Seconds of flight at match tick `tick`.
    float time_at_tick(int64_t tick) const;
    glm::vec3 position_at_time(float t) const;
    glm::vec3 velocity_at_time(float t) const;
    // The later time the centre is at height h; -1 when the flight never gets
    // that high. Negative as well when it started below h already going down:
    // callers treat anything <= 0 as a height that is not ahead.
    float time_to_height(float h) const;
    float landing_time() const;
    // Where the centre comes down to RADIUS. A flight that is already there
    // (launched at or below the radius, going down) lands where it starts,
    // never at a point before its origin.
    glm::vec3 landing_point() const;
    // -1 when the flight never reaches x = 0 (parallel to the net or moving away).
    float time_to_net_plane() const;

    // Aim solvers: the launch velocity from `from` to `to` for an ordinary
    // flight (GRAVITY, no curve).
    // The arc whose top is at apex_height (raised to 0.1 m above the higher end when lower).
    static glm::vec3 with_apex(const glm::vec3& from, const glm::vec3& to, float apex_height);
    // Covers the horizontal distance at that speed.
    static glm::vec3 with_speed(const glm::vec3& from, const glm::vec3& to, float horizontal_speed);
    // A flat, fast shot that still clears the net by net_clear; slowed down a
    // step at a time until it does, and lobbed when no flat shot makes it.
    static glm::vec3 solve_direct(const glm::vec3& from, const glm::vec3& to, float speed, float net_clear);
    // Height at which an ordinary flight crosses x = 0; +infinity when it never does.
    static float height_at_net(const glm::vec3& from, const glm::vec3& velocity);

    static constexpr int SOLVE_DIRECT_TRIES = 12;
    static constexpr float SOLVE_DIRECT_STRETCH = 1.12f;
    static constexpr float SOLVE_DIRECT_LOB = 1.2f;
};

}  // namespace tarku
