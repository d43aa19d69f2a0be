/*
 * Drives a frame from start to end: fixed steps paid for by accumulated real time, one process
 * pass, tweens, and then the work that was put off during them. Callbacks may change the tree at
 * nearly any point, so passes walk a copied order list, and frees, deferred calls and the screen
 * change wait in queues until the passes are over. Life tokens stored beside raw pointers tell
 * whether a node or owner still exists when its turn comes.
 */
#include "engine/core/scene_tree.hpp"

#include <algorithm>

#include "engine/core/timer.hpp"
#include "engine/core/tween.hpp"

namespace engine {

SceneTree::SceneTree() {
    _root = std::make_unique<Node>("root");
    _services = _root->make_child<Node>("Services");
    _root->_propagate_enter(this);
    _root->_propagate_ready();
}

SceneTree::~SceneTree() {
    // Tweens go first, so whatever their functions captured is released while the nodes still
    // exist.
    _tweens.clear();
    if (_root) _root->_propagate_exit();
    _root.reset();
}

// The last call before the end of the frame wins, and a scene still waiting is destroyed. Null
// leaves the tree without a current screen.
void SceneTree::change_scene(std::unique_ptr<Node> scene) {
    _pending_scene = std::move(scene);
    _scene_pending = true;
}

void SceneTree::set_paused(bool paused) { _paused = paused; }

void SceneTree::_rebuild_order() {
    std::vector<Node*> all;
    std::vector<Node*> stack{_root.get()};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        all.push_back(n);
        // Pushed in reverse so that the first child is popped first: children A, B come out as A,
        // A's subtree, then B.
        for (auto it = n->_children.rbegin(); it != n->_children.rend(); ++it) stack.push_back(it->get());
    }
    // Tree order (parent before children) within one priority.
    std::stable_sort(all.begin(), all.end(),
                     [](const Node* a, const Node* b) { return a->_priority < b->_priority; });
    _order.clear();
    _order.reserve(all.size());
    for (Node* n : all) _order.push_back({n, n->life_token()});
    _order_dirty = false;
}

void SceneTree::_run_pass(bool physics, double delta) {
    if (_order_dirty) _rebuild_order();
    // Iterate a copy: callbacks may add, move or remove nodes.
    std::vector<Entry> order = _order;
    // Each entry is checked just before its call, because an earlier callback in the same pass may
    // have freed the node, taken it out of the tree or switched it off. Nodes added meanwhile are
    // not in the copy and wait for a later pass.
    for (auto& e : order) {
        if (e.alive.expired()) continue;
        Node* n = e.node;
        if (n->_tree != this || !n->_processing || !n->can_process()) continue;
        if (physics)
            n->physics_process(delta);
        else
            n->process(delta);
    }
}

void SceneTree::physics_step() {
    physics_step_started.emit();
    double d = step_delta();
    _run_pass(true, d);
    // Counted before the signal, so listeners already see this step in physics_frames().
    ++_physics_frames;
    physics_frame.emit();
}

int SceneTree::frame(double real_delta) {
    if (real_delta < 0.0) real_delta = 0.0;
    _real_delta = real_delta;
    _game_delta = real_delta * _time_scale;
    _accumulator += real_delta;
    int steps = 0;
    // The accumulator takes unscaled time, so a time scale of 0 still runs steps, with a delta of
    // 0. A frame of 0.04 s runs two steps and keeps about 0.0067 s; one of 0.5 s runs eight and
    // loses the rest.
    while (_accumulator >= STEP && steps < MAX_STEPS) {
        _accumulator -= STEP;
        physics_step();
        ++steps;
    }
    // A long stall is dropped, not replayed in a burst next frame.
    if (_accumulator >= STEP) _accumulator = 0.0;

    _run_pass(false, _game_delta);
    _step_tweens(_game_delta, _real_delta);
    ++_process_frames;
    process_frame.emit();
    // The order matters: a deferred call can still queue a free or a screen change and have it
    // carried out in this frame.
    _flush_deferred();
    _flush_deletes();
    _apply_scene_change();
    return steps;
}

void SceneTree::_step_tweens(double game_delta, double real_delta) {
    // Index loop: tween callbacks may create tweens.
    for (size_t i = 0; i < _tweens.size(); ++i) {
        Tween* t = _tweens[i].get();
        if (!t->is_valid()) continue;
        if (t->_is_bound && t->_bound_alive.expired()) {
            t->kill();
            continue;
        }
        bool run = true;
        switch (t->_pause_mode) {
            case Tween::PauseMode::PROCESS: run = true; break;
            case Tween::PauseMode::STOP: run = !_paused; break;
            case Tween::PauseMode::BOUND:
                // A bound tween follows its node's pause state and also holds while the node is
                // outside this tree.
                run = t->_is_bound ? (t->_bound->_tree == this && t->_bound->can_process()) : !_paused;
                break;
        }
        if (!run) continue;
        t->step(t->_real_time ? real_delta : game_delta);
    }
    // Erasing waits until the loop is over so that indices stay stable. It destroys the tween, so
    // a raw pointer from create_tween must not be used after the tween ends.
    std::erase_if(_tweens, [](const std::unique_ptr<Tween>& t) { return !t->is_valid(); });
}

Tween* SceneTree::_create_tween(Node* bound) {
    auto t = std::make_unique<Tween>();
    if (bound) {
        t->_bound = bound;
        t->_bound_alive = bound->life_token();
        // The flag is needed because an empty weak pointer also reports expired; without it an
        // unbound tween would look like one whose node had died.
        t->_is_bound = true;
    }
    Tween* raw = t.get();
    _tweens.push_back(std::move(t));
    return raw;
}

Tween* SceneTree::create_tween() { return _create_tween(nullptr); }

Timer* SceneTree::create_timer(double seconds, bool real_time, bool run_when_paused) {
    // Living under Services, the timer survives a screen change. It frees itself after firing, so
    // callers should keep a Ref rather than a raw pointer.
    auto* t = _services->make_child<Timer>("SceneTreeTimer");
    t->set_one_shot(true);
    t->set_real_time(real_time);
    t->set_free_on_timeout(true);
    t->set_pause_mode(run_when_paused ? Node::PauseMode::ALWAYS : Node::PauseMode::PAUSABLE);
    t->start(seconds);
    return t;
}

void SceneTree::call_deferred(std::function<void()> fn) { _deferred.push_back({std::move(fn), {}, false}); }

void SceneTree::call_deferred(const Object* owner, std::function<void()> fn) {
    _deferred.push_back({std::move(fn), owner ? owner->life_token() : std::weak_ptr<void>(), owner != nullptr});
}

void SceneTree::_flush_deferred() {
    // Calls queued by deferred calls run in the same flush, in order.
    for (size_t i = 0; i < _deferred.size(); ++i) {
        // Moved out before the call, since the function may queue more and make the vector
        // reallocate.
        Deferred d = std::move(_deferred[i]);
        if (d.bound && d.owner.expired()) continue;
        if (d.fn) d.fn();
    }
    _deferred.clear();
}

void SceneTree::_queue_delete(Node* node) { _deletes.emplace_back(node); }

void SceneTree::_flush_deletes() {
    // Freeing may run exit callbacks that queue more frees: loop until empty.
    while (!_deletes.empty()) {
        auto batch = std::move(_deletes);
        _deletes.clear();
        for (auto& ref : batch) {
            Node* n = ref.get();
            // The handle is null when the node was queued twice or went with an ancestor freed
            // earlier. The root is never freed this way.
            if (!n || n == _root.get()) continue;
            if (Node* p = n->parent()) p->remove_child(n).reset();
        }
    }
}

void SceneTree::_apply_scene_change() {
    if (!_scene_pending) return;
    _scene_pending = false;
    // The old screen is detached and destroyed before the new one is added, so the two are never
    // in the tree together.
    if (Node* old = _current.get()) _root->remove_child(old).reset();
    _current.reset();
    if (_pending_scene) {
        Node* scene = _root->add_child(std::move(_pending_scene));
        _current = Ref<Node>(scene);
    }
    scene_changed.emit();
}

// Only records the request: frame() does not read the flag, so the code that calls it must check
// quit_requested().
void SceneTree::quit(int exit_code) {
    _quit = true;
    _exit_code = exit_code;
}

}  // namespace engine
