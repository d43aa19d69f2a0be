#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/node.hpp"
#include "engine/core/object.hpp"
#include "engine/core/signal.hpp"

namespace engine {

class Timer;
class Tween;

// Owns the root node and runs the clock. The root holds two children: the
// "Services" node, whose children live for the whole process, and the current
// screen, which change_scene swaps at the end of a frame.
//
// Clock: fixed steps at 60 per second of real time on a double accumulator.
// Each step's delta is (1/60) x time_scale; the step count per second never
// follows the time scale. At most MAX_STEPS steps per frame; the rest of a
// long frame is dropped rather than replayed.
class SceneTree : public Object {
public:
    static constexpr double STEP = 1.0 / 60.0;
    static constexpr int MAX_STEPS = 8;

    SceneTree();
    ~SceneTree() override;
    SceneTree(const SceneTree&) = delete;
    SceneTree& operator=(const SceneTree&) = delete;

    Node* root() const { return _root.get(); }
    Node* services() const { return _services; }
    Node* current_scene() const { return _current.get(); }
    // The new screen replaces the current one at the end of this frame.
    void change_scene(std::unique_ptr<Node> scene);

    bool paused() const { return _paused; }
    void set_paused(bool paused);
    double time_scale() const { return _time_scale; }
    void set_time_scale(double scale) { _time_scale = scale < 0.0 ? 0.0 : scale; }

    // Runs one frame: the fixed steps the real time allows, then one process
    // pass, tweens, deferred calls, frees and the screen change. Returns the
    // number of fixed steps run.
    int frame(double real_delta);
    // One fixed step alone (tests and tools that drive the clock by hand).
    void physics_step();

    double game_delta() const { return _game_delta; }
    double real_delta() const { return _real_delta; }
    double step_delta() const { return STEP * _time_scale; }
    int64_t physics_frames() const { return _physics_frames; }
    int64_t process_frames() const { return _process_frames; }
    // Fraction of a step left in the accumulator (for drawing between steps).
    double step_fraction() const { return _accumulator / STEP; }

    // Runs after the current frame's process pass.
    void call_deferred(std::function<void()> fn);
    void call_deferred(const Object* owner, std::function<void()> fn);

    // A one-shot timer owned by the tree; it frees itself after firing.
    Timer* create_timer(double seconds, bool real_time = false, bool run_when_paused = false);
    // A tween bound to no node (runs until done or killed).
    Tween* create_tween();

    void quit(int exit_code = 0);
    bool quit_requested() const { return _quit; }
    int exit_code() const { return _exit_code; }

    Signal<> process_frame;         // after each process pass
    Signal<> physics_step_started;  // before each fixed step
    Signal<> physics_frame;         // after each fixed step
    Signal<> scene_changed;

private:
    friend class Node;
    void _queue_delete(Node* node);
    Tween* _create_tween(Node* bound);
    void _order_changed() { _order_dirty = true; }
    void _rebuild_order();
    void _run_pass(bool physics, double delta);
    void _step_tweens(double game_delta, double real_delta);
    void _flush_deferred();
    void _flush_deletes();
    void _apply_scene_change();

    struct Entry {
        Node* node;
        std::weak_ptr<void> alive;
    };
    struct Deferred {
        std::function<void()> fn;
        std::weak_ptr<void> owner;
        bool bound;
    };

    std::unique_ptr<Node> _root;
    Node* _services = nullptr;
    Ref<Node> _current;
    std::unique_ptr<Node> _pending_scene;
    bool _scene_pending = false;
    std::vector<Entry> _order;
    bool _order_dirty = true;
    std::vector<std::unique_ptr<Tween>> _tweens;
    std::vector<Deferred> _deferred;
    std::vector<Ref<Node>> _deletes;
    double _accumulator = 0.0;
    double _time_scale = 1.0;
    double _game_delta = 0.0;
    double _real_delta = 0.0;
    int64_t _physics_frames = 0;
    int64_t _process_frames = 0;
    bool _paused = false;
    bool _quit = false;
    int _exit_code = 0;
};

}  // namespace engine
