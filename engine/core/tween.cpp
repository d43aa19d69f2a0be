/*
 * Plays a list of groups one after another, where the steps inside a group run side by side. The
 * builder methods append steps or adjust the last one; step() then advances the current group's
 * clock, hands leftover time to the next group and starts over while loops remain. User functions
 * run in the middle of this and may kill or destroy the tween, so step() checks for that after
 * them before it touches its own members.
 */
#include "engine/core/tween.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

// The "in" curve of each transition; "out" and "in-out" are built from it.
double ease_in(double t, Tween::Trans trans) {
    constexpr double pi = std::numbers::pi;
    switch (trans) {
        case Tween::Trans::LINEAR: return t;
        case Tween::Trans::SINE: return 1.0 - std::cos(t * pi / 2.0);
        case Tween::Trans::QUAD: return t * t;
        case Tween::Trans::CUBIC: return t * t * t;
        case Tween::Trans::BACK: {
            constexpr double c1 = 1.70158;
            // Dips below 0 before rising: t = 0.5 gives about -0.088, while t = 1 gives exactly
            // the sum 1.
            return (c1 + 1.0) * t * t * t - c1 * t * t;
        }
        case Tween::Trans::ELASTIC: {
            // The formula gives about -0.0005 at 0, so the ends are returned directly to start and
            // finish exactly on the values.
            if (t <= 0.0) return 0.0;
            if (t >= 1.0) return 1.0;
            constexpr double c4 = 2.0 * pi / 3.0;
            return -std::pow(2.0, 10.0 * t - 10.0) * std::sin((t * 10.0 - 10.75) * c4);
        }
    }
    return t;
}

}  // namespace

// Only the input is clamped; BACK and ELASTIC can return values outside 0 to 1. OUT is the in
// curve turned around, and IN_OUT joins a half-size copy of each: QUAD at 0.5 gives 0.25 for IN
// and 0.75 for OUT, and at 0.25 gives 0.125 for IN_OUT.
double Tween::ease(double t, Trans trans, Ease ease) {
    t = std::clamp(t, 0.0, 1.0);
    switch (ease) {
        case Ease::IN: return ease_in(t, trans);
        case Ease::OUT: return 1.0 - ease_in(1.0 - t, trans);
        case Ease::IN_OUT:
            return t < 0.5 ? ease_in(2.0 * t, trans) / 2.0 : 1.0 - ease_in(2.0 - 2.0 * t, trans) / 2.0;
    }
    return t;
}

Tween& Tween::_add(Tweener t) {
    t.trans = _default_trans;
    t.ease = _default_ease;
    // The first step has no group to join and opens one. A request by parallel() is used up by a
    // single step: A, parallel(), B, C makes the groups {A, B} and {C}.
    bool join = (_parallel_next || _parallel_all) && !_groups.empty();
    _parallel_next = false;
    if (join)
        _groups.back().push_back(std::move(t));
    else
        _groups.push_back(Group{std::move(t)});
    return *this;
}

Tween& Tween::_add_tweener(std::function<void(double)> apply, double duration, std::function<void()> start) {
    Tweener t;
    t.apply = std::move(apply);
    t.start = std::move(start);
    t.duration = std::max(0.0, duration);
    return _add(std::move(t));
}

Tween& Tween::tween_method(std::function<void(double)> setter, double from, double to, double duration) {
    // k is the eased progress, so the setter can receive values beyond from and to with BACK or
    // ELASTIC.
    return _add_tweener([setter = std::move(setter), from, to](double k) { setter(from + (to - from) * k); },
                        duration, nullptr);
}

// Has nothing to apply; its duration alone holds the group open.
Tween& Tween::tween_interval(double duration) { return _add_tweener(nullptr, duration, nullptr); }

Tween& Tween::tween_callback(std::function<void()> fn) {
    Tweener t;
    t.callback = std::move(fn);
    return _add(std::move(t));
}

// The pointer is good only until the next step is added. On an empty tween it is null, and the
// modifiers below then do nothing.
Tween::Tweener* Tween::_last() { return _groups.empty() ? nullptr : &_groups.back().back(); }

Tween& Tween::trans(Trans t) {
    if (auto* w = _last()) w->trans = t;
    return *this;
}

Tween& Tween::ease(Ease e) {
    if (auto* w = _last()) w->ease = e;
    return *this;
}

Tween& Tween::delay(double seconds) {
    if (auto* w = _last()) w->delay = std::max(0.0, seconds);
    return *this;
}

Tween& Tween::parallel() {
    _parallel_next = true;
    return *this;
}

Tween& Tween::set_parallel(bool on) {
    _parallel_all = on;
    return *this;
}

Tween& Tween::chain() {
    _parallel_next = false;
    _parallel_all = false;
    return *this;
}

Tween& Tween::set_loops(int loops) {
    // 0 means loop without end, and negative counts become 0.
    _loops = std::max(0, loops);
    return *this;
}

double Tween::_group_length(const Group& g) const {
    double len = 0.0;
    // Delay counts towards the length: 0.5 + 1.0 beside a plain 1.2 makes the group 1.5 long.
    for (auto& t : g) len = std::max(len, t.delay + t.duration);
    return len;
}

// Takes the time since the group began and returns true once every step in it is done.
bool Tween::_run_group(Group& g, double t) {
    bool all_done = true;
    // Index loop: a callback may add steps to this tween.
    for (size_t i = 0; i < g.size(); ++i) {
        Tweener& w = g[i];
        if (w.done) continue;
        if (t < w.delay) {
            all_done = false;
            continue;
        }
        // Runs once per loop, after the delay and before the first apply, so it can prepare what
        // apply reads.
        if (!w.started) {
            w.started = true;
            if (w.start) w.start();
        }
        double local = t - w.delay;
        bool end = local >= w.duration;
        if (w.apply) {
            // A zero duration jumps straight to the end value instead of dividing by zero, and the
            // cap makes the last apply land on 1.
            double k = w.duration > 0.0 ? std::min(1.0, local / w.duration) : 1.0;
            w.apply(ease(k, w.trans, w.ease));
        }
        if (end) {
            g[i].done = true;
            if (g[i].callback) {
                // Called through a copy, because a step added by the callback can move the stored
                // function while it runs.
                auto fn = g[i].callback;
                fn();
                if (_killed) return false;
            }
        } else {
            all_done = false;
        }
    }
    return all_done;
}

void Tween::_reset_groups() {
    // Clearing started as well makes the start functions run again in the next loop.
    for (auto& g : _groups)
        for (auto& t : g) t.started = t.done = false;
    _current = 0;
    _group_time = 0.0;
}

// Returns true while there is more to play; false means finished, killed or destroyed.
bool Tween::step(double delta) {
    if (_killed || _finished) return false;
    if (_groups.empty()) {
        _finished = true;
        finished.emit();
        return false;
    }
    Ref<Tween> self(this);
    delta *= _speed;
    _total += delta;
    double left = delta;
    bool zero_length_loop = false;
    while (true) {
        Group& g = _groups[_current];
        _group_time += left;
        bool done = _run_group(_groups[_current], _group_time);
        // self is tested first, since _killed cannot be read once a callback has destroyed the
        // tween.
        if (!self || _killed) return false;
        if (!done) return true;
        // Overshoot carries on: with groups of 0.3 and 0.5, a step of 0.4 ends the first and puts
        // 0.1 into the second.
        left = _group_time - _group_length(g);
        if (left < 0.0) left = 0.0;
        _group_time = 0.0;
        ++_current;
        if (_current < _groups.size()) continue;
        ++_loops_done;
        loop_finished.emit();
        if (!self || _killed) return false;
        if (_loops != 0 && _loops_done >= _loops) {
            _finished = true;
            finished.emit();
            return false;
        }
        _reset_groups();
        // A loop of zero length would spin forever within one frame.
        bool has_length = false;
        for (auto& gr : _groups) has_length = has_length || _group_length(gr) > 0.0;
        if (!has_length || zero_length_loop) return true;
        // With time left the next loop starts at once, so a 0.1 loop given 0.25 plays twice and
        // enters its third round.
        if (left <= 0.0) return true;
        zero_length_loop = false;
    }
}

}  // namespace engine
