/*
 * Passes each new value through one snap-and-clamp function; set_value alone emits the signal,
 * while the bound setters adjust the value silently.
 */
#include "engine/ui/range.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

double Range::_snap(double v) const {
    if (!std::isfinite(v)) v = _min;
    if (_step > 0.0) v = _min + std::round((v - _min) / _step) * _step;
    // Clamping after snapping keeps an off-grid maximum reachable: 0 to 10 with step 4 turns 10
    // into 12, then 10.
    return std::clamp(v, _min, std::max(_min, _max));
}

void Range::set_min(double v) {
    _min = v;
    _value = _snap(_value);
}

void Range::set_max(double v) {
    _max = v;
    _value = _snap(_value);
}

void Range::set_value(double v) {
    double snapped = _snap(v);
    if (snapped == _value) return;
    _value = snapped;
    value_changed.emit(_value);
}

double Range::ratio() const {
    if (_max <= _min) return 0.0;
    return std::clamp((_value - _min) / (_max - _min), 0.0, 1.0);
}

}  // namespace engine
