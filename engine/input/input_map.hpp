#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input_bind.hpp"

namespace engine {

// Named actions, each with a dead zone and the physical binds it answers to.
// Rebuilt at run time: every add_action gives the action a new generation,
// and Input drops whatever state it held under an older one, so an action
// erased and added again starts released (no press left stuck by a bind
// that no longer exists).
class InputMap {
public:
    static constexpr float DEFAULT_DEADZONE = 0.5f;

    struct Action {
        float deadzone = DEFAULT_DEADZONE;
        std::vector<InputBind> binds;
        uint64_t generation = 0;
    };

    void add_action(std::string_view name, float deadzone = DEFAULT_DEADZONE);
    void erase_action(std::string_view name);
    bool has_action(std::string_view name) const;
    void clear();

    // Adding a bind the action already has changes nothing.
    void action_add_bind(std::string_view name, const InputBind& bind);
    void action_set_deadzone(std::string_view name, float deadzone);

    // Null when the action does not exist.
    const Action* action(std::string_view name) const;
    std::vector<std::string> action_names() const;
    const std::map<std::string, Action, std::less<>>& actions() const { return _actions; }

private:
    std::map<std::string, Action, std::less<>> _actions;
    uint64_t _next_generation = 1;
};

}  // namespace engine
