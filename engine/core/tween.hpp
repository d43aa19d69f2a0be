#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/signal.hpp"

namespace engine {

class Node;
class SceneTree;

// a + (b - a) * k for reals and for glm vectors.
template <class T>
T tween_lerp(const T& a, const T& b, double k) {
    if constexpr (std::is_arithmetic_v<T>)
        return static_cast<T>(a + (b - a) * k);
    else
        return a + (b - a) * static_cast<float>(k);
}

// A timeline of steps. Steps run one after another; a step added after
// parallel() (or while set_parallel(true) is on) runs alongside the step
// before it. Made by Node::create_tween() (dies with its node) or by
// SceneTree::create_tween(). The tree owns the tween and frees it once it is
// finished or killed; keep a Ref<Tween> to talk to it later.
class Tween : public Object {
public:
    enum class Trans { LINEAR, SINE, QUAD, CUBIC, BACK, ELASTIC };
    enum class Ease { IN, OUT, IN_OUT };
    // BOUND follows the bound node's pause state (an unbound tween stops
    // while the tree is paused); STOP stops while paused; PROCESS always runs.
    enum class PauseMode { BOUND, STOP, PROCESS };

    // Eased progress for t in [0, 1].
    static double ease(double t, Trans trans, Ease ease);

    // Calls setter(value) with the value moving from `from` to `to`.
    Tween& tween_method(std::function<void(double)> setter, double from, double to, double duration);
    // Typed form (float, double, glm vectors: anything with a + (b - a) * t).
    template <class T>
    Tween& tween_value(std::function<void(const T&)> setter, T from, T to, double duration) {
        return _add_tweener(
            [setter = std::move(setter), from, to](double k) { setter(tween_lerp(from, to, k)); },
            duration, nullptr);
    }
    // Reads the start value through `getter` when the step starts, so a chain
    // of steps on one property continues from wherever the last one left it.
    template <class T>
    Tween& tween_property(std::function<T()> getter, std::function<void(const T&)> setter, T to, double duration) {
        auto from = std::make_shared<T>();
        return _add_tweener(
            [setter = std::move(setter), from, to](double k) { setter(tween_lerp(*from, to, k)); },
            duration, [getter = std::move(getter), from]() { *from = getter(); });
    }
    Tween& tween_interval(double duration);
    Tween& tween_callback(std::function<void()> fn);

    // Easing of the last step added; set_trans/set_ease set the default for later steps.
    Tween& trans(Trans t);
    Tween& ease(Ease e);
    Tween& delay(double seconds);
    Tween& set_trans(Trans t) { _default_trans = t; return *this; }
    Tween& set_ease(Ease e) { _default_ease = e; return *this; }

    Tween& parallel();                   // the next step runs with the previous one
    Tween& set_parallel(bool on = true);  // every next step runs with the previous one
    Tween& chain();                      // the next step starts after the previous ones
    Tween& set_loops(int loops = 0);     // 0 loops forever
    Tween& set_ignore_time_scale(bool on = true) { _real_time = on; return *this; }
    Tween& set_pause_mode(PauseMode mode) { _pause_mode = mode; return *this; }
    Tween& set_speed_scale(double s) { _speed = s; return *this; }

    void kill() { _killed = true; }
    bool is_running() const { return !_killed && !_finished; }
    bool is_valid() const { return !_killed && !_finished; }
    double elapsed_time() const { return _total; }

    Signal<> finished;
    Signal<> loop_finished;

    // Advances by `delta` seconds; false once finished or killed.
    bool step(double delta);

private:
    friend class SceneTree;
    struct Tweener {
        std::function<void(double)> apply;  // eased progress in [0, 1]
        std::function<void()> start;        // on first run
        std::function<void()> callback;     // zero-length steps
        double duration = 0.0;
        double delay = 0.0;
        Trans trans = Trans::LINEAR;
        Ease ease = Ease::IN_OUT;
        bool started = false;
        bool done = false;
    };
    using Group = std::vector<Tweener>;

    Tween& _add_tweener(std::function<void(double)> apply, double duration, std::function<void()> start);
    Tween& _add(Tweener t);
    Tweener* _last();
    bool _run_group(Group& g, double t);  // true when every tweener is done
    double _group_length(const Group& g) const;
    void _reset_groups();

    std::vector<Group> _groups;
    size_t _current = 0;
    double _group_time = 0.0;
    double _total = 0.0;
    int _loops = 1;
    int _loops_done = 0;
    bool _parallel_next = false;
    bool _parallel_all = false;
    bool _killed = false;
    bool _finished = false;
    bool _real_time = false;
    double _speed = 1.0;
    Trans _default_trans = Trans::LINEAR;
    Ease _default_ease = Ease::IN_OUT;
    PauseMode _pause_mode = PauseMode::BOUND;
    // Set by the tree.
    Node* _bound = nullptr;
    std::weak_ptr<void> _bound_alive;
    bool _is_bound = false;
};

}  // namespace engine
