/*
 * Evaluates a constant-acceleration flight at a given time and solves launch velocities that reach
 * a target. The time queries use the flight's own gravity and curve, while the static solvers
 * assume GRAVITY and no curve, so their velocities fit only flights launched that way. A height or
 * net crossing that is not ahead comes back as a time of zero or less.
 */
#include "src/ball/ball_trajectory.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarku {

namespace {

constexpr float PARALLEL_EPSILON = 0.00001f;

float horizontal_distance(const glm::vec3& from, const glm::vec3& to) {
    return std::hypot(to.x - from.x, to.z - from.z);
}

// The vertical launch speed that brings a GRAVITY flight from from.y to to.y in time t.
float vertical_speed_for(const glm::vec3& from, const glm::vec3& to, float t) {
    // The height formula solved for vy, so t must be above zero. Between equal heights with t = 1
    // it gives 0.5 * 12 = 6 m/s.
    return (to.y - from.y + 0.5f * BallTrajectory::GRAVITY * t * t) / t;
}

int sign_of(float v) {
    return (v > 0.0f) - (v < 0.0f);
}

}  // namespace

BallTrajectory::BallTrajectory(const glm::vec3& origin, const glm::vec3& velocity, int64_t start_tick,
                               float gravity, float curve)
    : origin(origin), velocity(velocity), start_tick(start_tick), gravity(gravity), curve(curve) {}

float BallTrajectory::time_at_tick(int64_t tick) const {
    // Subtracting as integers first keeps large tick numbers exact; 30 ticks after the start is
    // 0.5 s, and earlier ticks give negative times.
    return static_cast<float>(tick - start_tick) / static_cast<float>(TICKS_PER_SECOND);
}

glm::vec3 BallTrajectory::position_at_time(float t) const {
    float t2 = t * t;
    return origin + velocity * t + glm::vec3(0.0f, -0.5f * gravity * t2, 0.5f * curve * t2);
}

glm::vec3 BallTrajectory::velocity_at_time(float t) const {
    return velocity + glm::vec3(0.0f, -gravity * t, curve * t);
}

float BallTrajectory::time_to_height(float h) const {
    float d = velocity.y * velocity.y + 2.0f * gravity * (origin.y - h);
    if (d < 0.0f) return -1.0f;
    // The larger root is the way down. From y = 1 with vy = 6 and gravity 12, height 0.22 gives d
    // = 54.72 and t of about 1.12 s.
    return (velocity.y + std::sqrt(d)) / gravity;
}

float BallTrajectory::landing_time() const {
    return time_to_height(RADIUS);
}

glm::vec3 BallTrajectory::landing_point() const {
    float t = landing_time();
    if (t > 0.0f) return position_at_time(t);
    return glm::vec3(origin.x, RADIUS, origin.z);
}

float BallTrajectory::time_to_net_plane() const {
    if (std::fabs(velocity.x) < PARALLEL_EPSILON) return -1.0f;
    float t = -origin.x / velocity.x;
    return t > 0.0f ? t : -1.0f;
}

glm::vec3 BallTrajectory::with_apex(const glm::vec3& from, const glm::vec3& to, float apex_height) {
    // Keeping the top above both ends makes both square roots below positive, so t is never zero.
    float apex = std::max(apex_height, std::max(from.y, to.y) + 0.1f);
    float vy = std::sqrt(2.0f * GRAVITY * (apex - from.y));
    float t = vy / GRAVITY + std::sqrt(2.0f * (apex - to.y) / GRAVITY);
    return glm::vec3((to.x - from.x) / t, vy, (to.z - from.z) / t);
}

glm::vec3 BallTrajectory::with_speed(const glm::vec3& from, const glm::vec3& to, float horizontal_speed) {
    glm::vec3 flat(to.x - from.x, 0.0f, to.z - from.z);
    // The 0.05 s floor avoids dividing by zero when the points are level with each other on the
    // floor plan.
    float t = std::max(horizontal_distance(from, to) / horizontal_speed, 0.05f);
    return glm::vec3(flat.x / t, vertical_speed_for(from, to, t), flat.z / t);
}

glm::vec3 BallTrajectory::solve_direct(const glm::vec3& from, const glm::vec3& to, float speed,
                                       float net_clear) {
    float d = horizontal_distance(from, to);
    float rise = from.y - to.y;
    float t = std::max(0.25f, std::sqrt(d * d + rise * rise) / speed);
    // Without a net between the two points the first straight shot is the answer.
    bool crosses_net = sign_of(from.x) != sign_of(to.x);
    for (int i = 0; i < SOLVE_DIRECT_TRIES; ++i) {
        float vy = vertical_speed_for(from, to, t);
        glm::vec3 vel((to.x - from.x) / t, vy, (to.z - from.z) / t);
        if (std::fabs(vel.x) < 0.001f || !crosses_net) return vel;
        float tn = -from.x / vel.x;
        float y = from.y + vy * tn - 0.5f * GRAVITY * tn * tn;
        // net_clear is compared with the centre's height itself, not with a margin over the net.
        if (tn < 0.0f || tn > t || y > net_clear) return vel;
        // A longer flight is slower and arcs higher; the twelfth try lasts about 3.5 times the
        // first.
        t *= SOLVE_DIRECT_STRETCH;
    }
    return with_apex(from, to, net_clear + SOLVE_DIRECT_LOB);
}

float BallTrajectory::height_at_net(const glm::vec3& from, const glm::vec3& velocity) {
    if (std::fabs(velocity.x) < PARALLEL_EPSILON) return std::numeric_limits<float>::infinity();
    float t = -from.x / velocity.x;
    if (t <= 0.0f) return std::numeric_limits<float>::infinity();
    return from.y + velocity.y * t - 0.5f * GRAVITY * t * t;
}

}  // namespace tarku
