#pragma once

#include <string>

#include "engine/ui/control.hpp"

namespace engine {

// A value between a minimum and a maximum, snapped to `step` counted from the
// minimum (a step of 0 snaps nothing). Sliders and progress bars build on it.
class Range : public Control {
public:
    explicit Range(std::string name = "") : Control(std::move(name)) {}

    double min_value() const { return _min; }
    double max_value() const { return _max; }
    double step() const { return _step; }
    double value() const { return _value; }
    void set_min(double v);
    void set_max(double v);
    void set_step(double v) { _step = v < 0.0 ? 0.0 : v; }
    // Clamps and snaps; emits `value_changed` when the value moves.
    void set_value(double v);
    void set_value_no_signal(double v) { _value = _snap(v); }
    // Where the value sits between minimum (0) and maximum (1).
    double ratio() const;
    void set_ratio(double r) { set_value(_min + (_max - _min) * r); }

    Signal<double> value_changed;

private:
    double _snap(double v) const;

    double _min = 0.0;
    double _max = 100.0;
    double _step = 1.0;
    double _value = 0.0;
};

}  // namespace engine
