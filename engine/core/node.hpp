#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/signal.hpp"

namespace engine {

class SceneTree;
class Tween;

// A node of the scene tree. Owns its children in order; freeing a node frees
// its whole subtree. Callbacks: enter_tree / ready (once, children first) /
// process every frame / physics_process every fixed step / exit_tree.
class Node : public Object {
public:
    enum class PauseMode {
        INHERIT,      // as the parent (the root counts as PAUSABLE)
        PAUSABLE,     // stops while the tree is paused
        ALWAYS,       // runs paused or not
        WHEN_PAUSED,  // runs only while the tree is paused
    };

    explicit Node(std::string name = "");
    ~Node() override;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const std::string& name() const { return _name; }
    void set_name(std::string name);

    // --- tree structure -----------------------------------------------------
    Node* parent() const { return _parent; }
    template <class T>
    T* add_child(std::unique_ptr<T> child) {
        T* raw = child.get();
        _add_child(std::unique_ptr<Node>(std::move(child)));
        return raw;
    }
    template <class T, class... A>
    T* make_child(A&&... args) {
        return add_child(std::make_unique<T>(std::forward<A>(args)...));
    }
    // Detaches a child and hands it back (it leaves the tree at once).
    std::unique_ptr<Node> remove_child(Node* child);
    void move_child(Node* child, int index);
    int child_count() const { return int(_children.size()); }
    Node* child(int index) const;
    const std::vector<std::unique_ptr<Node>>& children() const { return _children; }
    int index_in_parent() const;

    // "A/B/C" relative to this node, ".." for the parent, "/root/A" from the root.
    Node* get_node(std::string_view path) const;
    template <class T>
    T* get_node_as(std::string_view path) const {
        return dynamic_cast<T*>(get_node(path));
    }
    Node* find_child(std::string_view name, bool recursive = true) const;
    bool is_ancestor_of(const Node* other) const;

    // --- tree membership ----------------------------------------------------
    SceneTree* tree() const { return _tree; }
    bool is_inside_tree() const { return _tree != nullptr; }
    bool is_ready() const { return _ready_done; }

    // --- processing ---------------------------------------------------------
    void set_process_priority(int priority);
    int process_priority() const { return _priority; }
    void set_pause_mode(PauseMode mode) { _pause_mode = mode; }
    PauseMode pause_mode() const { return _pause_mode; }
    // Whether callbacks run now, given the tree's pause state and the pause modes.
    bool can_process() const;
    void set_processing(bool on) { _processing = on; }
    bool processing() const { return _processing; }

    // Frees this node at the end of the frame (never inside a callback).
    void queue_free();
    bool is_queued_for_deletion() const { return _queued_free; }

    // A tween bound to this node's life (dies with it).
    Tween* create_tween();

    // --- marks ----------------------------------------------------------------
    // Free-form tags that game code leaves on nodes for a later pass over the
    // tree (a part an animation drives keeps out of a mesh merge).
    void set_mark(std::string_view mark, bool on = true) {
        auto it = std::find(_marks.begin(), _marks.end(), mark);
        if (on && it == _marks.end()) _marks.emplace_back(mark);
        if (!on && it != _marks.end()) _marks.erase(it);
    }
    bool has_mark(std::string_view mark) const {
        return std::find(_marks.begin(), _marks.end(), mark) != _marks.end();
    }

    Signal<> tree_entered;
    Signal<> tree_exiting;

    // Overridable callbacks.
    virtual void enter_tree() {}
    virtual void ready() {}
    virtual void process(double delta) {}
    virtual void physics_process(double delta) {}
    virtual void exit_tree() {}

private:
    friend class SceneTree;
    void _add_child(std::unique_ptr<Node> child);
    void _propagate_enter(SceneTree* tree);
    void _propagate_ready();
    void _propagate_exit();
    PauseMode _effective_pause_mode() const;

    std::string _name;
    Node* _parent = nullptr;
    SceneTree* _tree = nullptr;
    std::vector<std::unique_ptr<Node>> _children;
    int _priority = 0;
    PauseMode _pause_mode = PauseMode::INHERIT;
    bool _ready_done = false;
    bool _queued_free = false;
    bool _processing = true;
    std::vector<std::string> _marks;
};

}  // namespace engine
