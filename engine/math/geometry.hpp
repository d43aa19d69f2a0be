#pragma once

#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {

inline constexpr double TAU = 2.0 * std::numbers::pi;

constexpr double deg_to_rad(double degrees) {
    return degrees * (std::numbers::pi / 180.0);
}
constexpr float deg_to_rad(float degrees) {
    return degrees * (std::numbers::pi_v<float> / 180.0f);
}
constexpr double rad_to_deg(double radians) {
    return radians * (180.0 / std::numbers::pi);
}
constexpr float rad_to_deg(float radians) {
    return radians * (180.0f / std::numbers::pi_v<float>);
}

// `value` brought into [min, max) by whole periods; a one-point range gives min.
inline double wrap(double value, double min, double max) {
    double range = max - min;
    if (range == 0.0) return min;
    double result = value - range * std::floor((value - min) / range);
    return result < max ? result : min;  // rounding can land exactly on max
}

// Turns from `from` toward `to` along the shorter way round, so a heading
// going from 350 to 10 degrees passes 0 rather than 180.
inline double lerp_angle(double from, double to, double t) {
    double difference = std::fmod(to - from, TAU);
    double shortest = std::fmod(2.0 * difference, TAU) - difference;
    return from + shortest * t;
}

// Steps `from` toward `to` by at most `delta`, never overshooting.
inline double move_toward(double from, double to, double delta) {
    double gap = to - from;
    if (std::fabs(gap) <= delta) return to;
    return from + std::copysign(delta, gap);
}

inline glm::vec3 move_toward(const glm::vec3& from, const glm::vec3& to, float delta) {
    glm::vec3 gap = to - from;
    float distance = glm::length(gap);
    if (distance <= delta || distance <= 1e-6f) return to;
    return from + gap * (delta / distance);
}

// The vector shortened to `max_length` when it is longer; direction kept.
inline glm::vec3 limit_length(const glm::vec3& v, float max_length) {
    float length = glm::length(v);
    if (length <= max_length || length <= 0.0f) return v;
    return v * (max_length / length);
}

inline glm::vec2 limit_length(const glm::vec2& v, float max_length) {
    float length = glm::length(v);
    if (length <= max_length || length <= 0.0f) return v;
    return v * (max_length / length);
}

}  // namespace engine
