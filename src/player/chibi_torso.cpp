/*
 * Gives the torso's radius by height from the circle equation, flooring the root's argument at
 * zero so heights past a pole give 0.
 */
#include "src/player/chibi_torso.hpp"

#include <algorithm>
#include <cmath>

namespace tarku {

float ChibiTorso::torso_radius(float y) {
    if (y > HIGH_CAP_Y)
        return std::sqrt(std::max(0.0f, RADIUS_SQUARED - (y - HIGH_CAP_Y) * (y - HIGH_CAP_Y)));
    return RADIUS;
}

float ChibiTorso::_torso_r_low(float y) {
    if (y < LOW_CAP_Y) return std::sqrt(std::max(0.0f, RADIUS_SQUARED - (LOW_CAP_Y - y) * (LOW_CAP_Y - y)));
    return torso_radius(y);
}

}  // namespace tarku
