#include "engine/core/timer.hpp"

#include "engine/core/scene_tree.hpp"

namespace engine {

void Timer::start(double seconds) {
    if (seconds > 0.0) _wait = seconds;
    _left = _wait;
    _running = true;
}

void Timer::ready() {
    if (_autostart && !_running) start();
}

void Timer::process(double delta) {
    if (!_running) return;
    double d = _real_time && tree() ? tree()->real_delta() : delta;
    _left -= d;
    // A remainder of rounding error counts as elapsed, or 4 x 0.025 would miss 0.1.
    if (_left > 1e-9) return;
    if (_one_shot) {
        _running = false;
    } else {
        // Keep the overshoot so a repeating timer does not drift.
        _left += _wait;
        if (_left <= 1e-9) _left = _wait;
    }
    Ref<Timer> self(this);
    timeout.emit();
    if (self && _one_shot && _free_on_timeout) queue_free();
}

}  // namespace engine
