#pragma once

#include <cmath>
#include <cstdint>

namespace engine {

// Integer division rounded toward negative infinity (calendar days, weeks).
constexpr int64_t floor_div(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}
// The matching remainder, with the sign of b.
constexpr int64_t floor_mod(int64_t a, int64_t b) { return a - floor_div(a, b) * b; }

// Frame-rate independent smoothing factor: 1 - exp(-rate * delta).
inline double smooth_factor(double rate, double delta) { return 1.0 - std::exp(-rate * delta); }

template <class T>
constexpr T clampv(T v, T lo, T hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

inline double lerpd(double a, double b, double t) { return a + (b - a) * t; }

}  // namespace engine
