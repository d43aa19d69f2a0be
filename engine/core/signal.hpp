#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/object.hpp"

namespace engine {

// Synchronous signal. Listeners run in connection order. A listener bound to
// an Object is dropped once that object dies. Connecting, disconnecting and
// emitting from inside an emission are all safe: listeners connected during
// an emission are first called by the next one.
template <class... Args>
class Signal {
public:
    using Callback = std::function<void(Args...)>;
    using Id = uint64_t;

    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    Id connect(Callback fn) { return _add(std::move(fn), std::weak_ptr<void>(), false); }

    // The listener lives as long as `owner` does.
    Id connect(const Object* owner, Callback fn) {
        return _add(std::move(fn), owner ? owner->life_token() : std::weak_ptr<void>(), owner != nullptr);
    }

    // Runs once, then disconnects itself.
    Id connect_once(const Object* owner, Callback fn) {
        Id id = connect(owner, std::move(fn));
        _state->slots.back().once = true;
        return id;
    }

    void disconnect(Id id) {
        for (auto& s : _state->slots)
            if (s.id == id) s.dead = true;
        _compact();
    }

    void disconnect_all() {
        for (auto& s : _state->slots) s.dead = true;
        _compact();
    }

    bool is_connected(Id id) const {
        for (auto& s : _state->slots)
            if (s.id == id && !s.dead && !s.owner_gone()) return true;
        return false;
    }

    size_t listener_count() const {
        size_t n = 0;
        for (auto& s : _state->slots)
            if (!s.dead && !s.owner_gone()) ++n;
        return n;
    }

    void emit(Args... args) const {
        // Keep the state alive even if the signal's owner is destroyed by a listener.
        std::shared_ptr<State> state = _state;
        ++state->depth;
        size_t count = state->slots.size();
        for (size_t i = 0; i < count; ++i) {
            Slot& s = state->slots[i];
            if (s.dead) continue;
            if (s.owner_gone()) {
                s.dead = true;
                continue;
            }
            if (s.once) s.dead = true;
            Callback fn = s.fn;  // the slot vector may grow while fn runs
            fn(args...);
        }
        --state->depth;
        if (state->depth == 0) _compact_state(*state);
    }

    void operator()(Args... args) const { emit(args...); }

private:
    struct Slot {
        Id id;
        Callback fn;
        std::weak_ptr<void> owner;
        bool bound = false;
        bool dead = false;
        bool once = false;
        bool owner_gone() const { return bound && owner.expired(); }
    };
    struct State {
        std::vector<Slot> slots;
        Id next_id = 1;
        int depth = 0;
    };

    Id _add(Callback fn, std::weak_ptr<void> owner, bool bound) {
        Id id = _state->next_id++;
        _state->slots.push_back(Slot{id, std::move(fn), std::move(owner), bound, false, false});
        return id;
    }
    void _compact() { _compact_state(*_state); }
    static void _compact_state(State& st) {
        if (st.depth > 0) return;
        std::erase_if(st.slots, [](const Slot& s) { return s.dead || s.owner_gone(); });
    }

    std::shared_ptr<State> _state = std::make_shared<State>();
};

}  // namespace engine
