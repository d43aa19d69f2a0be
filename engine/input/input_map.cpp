/*
 * Keeps the actions in a map ordered by name and stamps each added one with a number from a
 * counter that only goes up. Changes to an unknown action are silently ignored.
 */
#include "engine/input/input_map.hpp"

#include <algorithm>

#include "engine/core/math_util.hpp"

namespace engine {

void InputMap::add_action(std::string_view name, float deadzone) {
    Action& a = _actions[std::string(name)];
    // Adding an existing name wipes its binds too, so they have to be added again afterwards.
    a = Action{};
    a.deadzone = clampv(deadzone, 0.0f, 1.0f);
    a.generation = _next_generation++;
}

void InputMap::erase_action(std::string_view name) {
    auto it = _actions.find(name);
    if (it != _actions.end()) _actions.erase(it);
}

bool InputMap::has_action(std::string_view name) const {
    return _actions.find(name) != _actions.end();
}

void InputMap::clear() {
    // The generation counter is not reset, so an action added later cannot match state held under
    // an earlier number.
    _actions.clear();
}

void InputMap::action_add_bind(std::string_view name, const InputBind& bind) {
    auto it = _actions.find(name);
    if (it == _actions.end()) return;
    auto& binds = it->second.binds;
    if (std::find(binds.begin(), binds.end(), bind) == binds.end()) binds.push_back(bind);
}

void InputMap::action_set_deadzone(std::string_view name, float deadzone) {
    auto it = _actions.find(name);
    // Binds and generation stay as they are, so this does not count as a new action.
    if (it != _actions.end()) it->second.deadzone = clampv(deadzone, 0.0f, 1.0f);
}

const InputMap::Action* InputMap::action(std::string_view name) const {
    auto it = _actions.find(name);
    return it == _actions.end() ? nullptr : &it->second;
}

std::vector<std::string> InputMap::action_names() const {
    std::vector<std::string> names;
    names.reserve(_actions.size());
    for (const auto& [name, _] : _actions) names.push_back(name);
    return names;
}

}  // namespace engine
