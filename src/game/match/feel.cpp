/*
 * Supplies the few Feel values that must be computed; k and toon_albedo read Court on every call,
 * so their results change with the court in play.
 */
#include "src/game/match/feel.hpp"

#include <algorithm>
#include <cstdlib>

#include "src/game/match/court.hpp"

namespace tarku {

float Feel::k() {
    // The base court, 9 m wide, gives 9 / 6 = 1.5.
    return Court::half_width() * 2.0f / PROTO_COURT_W;
}

float Feel::raw_delta(float delta, double time_scale) {
    return static_cast<float>(delta / std::max(time_scale, 0.0001));
}

Feel::Timing Feel::timing_grade(int offset) {
    // Widened before abs so that the most negative int cannot overflow.
    long long d = std::llabs(static_cast<long long>(offset));
    if (d <= TIMED_PERFECT) return PERFECT;
    if (d <= TIMED_GOOD) return GOOD;
    return OFF;
}

float Feel::toon_albedo() {
    return Court::arena() == Court::BEACH ? TOON_ALBEDO : TOON_ALBEDO_GYM;
}

}  // namespace tarku
