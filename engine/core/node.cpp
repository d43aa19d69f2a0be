/*
 * Implements the scene tree's nodes: ownership of children, path lookup, pause rules and the
 * enter, ready and exit passes. A parent owns its children through unique_ptr, while _parent and
 * _tree are plain back pointers that adding and removing keep in step. Attaching to a live tree
 * runs enter over the whole branch and then ready; detaching runs exit before the link is cut.
 */
#include "engine/core/node.hpp"

#include <algorithm>

#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"

namespace engine {

Node::Node(std::string name) : _name(std::move(name)) {}

Node::~Node() {
    // Children go first, last to first, while this node is still whole.
    while (!_children.empty()) _children.pop_back();
}

void Node::set_name(std::string name) { _name = std::move(name); }

void Node::_add_child(std::unique_ptr<Node> child) {
    if (!child) return;
    // remove_child returns a second owner of the pointer that `child` already holds; releasing it
    // keeps the node from being deleted twice.
    if (child->_parent) {
        // A node has one parent: take it from the old one first.
        auto owned = child->_parent->remove_child(child.get());
        (void)owned.release();
    }
    Node* raw = child.get();
    // Numbered by the current child count: a nameless fourth child becomes "Node3".
    if (raw->_name.empty()) raw->_name = "Node" + std::to_string(_children.size());
    raw->_parent = this;
    _children.push_back(std::move(child));
    // Two separate passes, so that when a ready() runs, the nodes of the added branch have already
    // entered the tree.
    if (_tree) {
        raw->_propagate_enter(_tree);
        raw->_propagate_ready();
    }
}

std::unique_ptr<Node> Node::remove_child(Node* child) {
    auto it = std::find_if(_children.begin(), _children.end(),
                           [child](const std::unique_ptr<Node>& c) { return c.get() == child; });
    if (it == _children.end()) return nullptr;
    // Exit runs while the node is still linked, so its handlers can still reach the parent.
    if (child->_tree) child->_propagate_exit();
    std::unique_ptr<Node> owned = std::move(*it);
    _children.erase(it);
    owned->_parent = nullptr;
    // The caller now owns the node; dropping the result deletes it.
    return owned;
}

void Node::move_child(Node* child, int index) {
    int from = -1;
    for (int i = 0; i < int(_children.size()); ++i)
        if (_children[i].get() == child) from = i;
    if (from < 0) return;
    // Negative indices count from the end: with four children, -1 is 3. Anything out of range is
    // clamped to the nearest end.
    if (index < 0) index = int(_children.size()) + index;
    index = std::clamp(index, 0, int(_children.size()) - 1);
    auto owned = std::move(_children[from]);
    _children.erase(_children.begin() + from);
    // The index is the final position, applied after the removal: moving A to 2 in A B C D gives B
    // C A D.
    _children.insert(_children.begin() + index, std::move(owned));
    if (_tree) _tree->_order_changed();
}

void Node::set_process_priority(int priority) {
    _priority = priority;
    if (_tree) _tree->_order_changed();
}

Node* Node::child(int index) const {
    if (index < 0) index += int(_children.size());
    if (index < 0 || index >= int(_children.size())) return nullptr;
    return _children[index].get();
}

int Node::index_in_parent() const {
    if (!_parent) return -1;
    for (int i = 0; i < int(_parent->_children.size()); ++i)
        if (_parent->_children[i].get() == this) return i;
    return -1;
}

// Walks the path one part at a time and returns null as soon as a part has no match, or when ".."
// climbs above the root. An empty path gives this node.
Node* Node::get_node(std::string_view path) const {
    const Node* cur = this;
    if (!path.empty() && path.front() == '/') {
        // Absolute paths name the root first: "/root/Services/Net".
        while (cur->_parent) cur = cur->_parent;
        path.remove_prefix(1);
        size_t slash = path.find('/');
        if (path.substr(0, slash) != cur->_name) return nullptr;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        // Empty parts are skipped, so "A//B" and "A/B/" both lead to B.
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            cur = cur->_parent;
            continue;
        }
        const Node* next = nullptr;
        // Names may repeat among siblings; the first match wins.
        for (auto& c : cur->_children)
            if (c->_name == part) {
                next = c.get();
                break;
            }
        cur = next;
    }
    return const_cast<Node*>(cur);
}

Node* Node::find_child(std::string_view name, bool recursive) const {
    // Direct children are all checked before going deeper, so a near match beats one inside an
    // earlier sibling's branch.
    for (auto& c : _children)
        if (c->_name == name) return c.get();
    if (recursive)
        for (auto& c : _children)
            if (Node* found = c->find_child(name, true)) return found;
    return nullptr;
}

bool Node::is_ancestor_of(const Node* other) const {
    // Starts at the parent, so a node is not its own ancestor; null gives false.
    for (const Node* p = other ? other->_parent : nullptr; p; p = p->_parent)
        if (p == this) return true;
    return false;
}

Node::PauseMode Node::_effective_pause_mode() const {
    // The nearest explicit mode going upwards decides, starting with the node's own. If all of
    // them inherit, the node pauses with the tree.
    for (const Node* n = this; n; n = n->_parent)
        if (n->_pause_mode != PauseMode::INHERIT) return n->_pause_mode;
    return PauseMode::PAUSABLE;
}

bool Node::can_process() const {
    if (!_tree) return false;
    bool paused = _tree->paused();
    switch (_effective_pause_mode()) {
        case PauseMode::ALWAYS: return true;
        case PauseMode::WHEN_PAUSED: return paused;
        default: return !paused;
    }
}

void Node::queue_free() {
    if (_queued_free) return;
    _queued_free = true;
    // Outside a tree only the flag is kept; _propagate_enter hands the node over once it joins
    // one.
    if (_tree) {
        _tree->_queue_delete(this);
    }
}

Tween* Node::create_tween() {
    if (!_tree) return nullptr;
    return _tree->_create_tween(this);
}

void Node::_propagate_enter(SceneTree* tree) {
    // Set before the callbacks so that enter_tree() can already use the tree. Parents enter before
    // their children.
    _tree = tree;
    tree->_order_changed();
    enter_tree();
    tree_entered.emit();
    for (size_t i = 0; i < _children.size(); ++i) _children[i]->_propagate_enter(tree);
    if (_queued_free) tree->_queue_delete(this);
}

// Children become ready before their parent, so a ready() can rely on the nodes below it. Indexing
// instead of iterators allows handlers to add children during the loop.
void Node::_propagate_ready() {
    Ref<Node> self(this);
    for (size_t i = 0; i < _children.size(); ++i) {
        _children[i]->_propagate_ready();
        // A child's handler may have deleted this node; after that no member may be touched.
        if (!self) return;
    }
    // The flag is not cleared on exit, so a node that is removed and added again does not get a
    // second ready().
    if (!_ready_done && _tree) {
        _ready_done = true;
        ready();
    }
}

void Node::_propagate_exit() {
    // The reverse of entering: children leave before their parent, last to first.
    for (auto it = _children.rbegin(); it != _children.rend(); ++it) (*it)->_propagate_exit();
    tree_exiting.emit();
    exit_tree();
    if (_tree) _tree->_order_changed();
    // Cleared last, so the exit handlers above still have the tree.
    _tree = nullptr;
}

}  // namespace engine
