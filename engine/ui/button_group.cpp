/*
 * Keeps a button group's member list, skipping dead references when read and erasing them whenever
 * a button joins or leaves.
 */
#include "engine/ui/button_group.hpp"

#include <algorithm>

#include "engine/ui/button.hpp"

namespace engine {

// Builds a new list, so members joining or leaving do not disturb a caller's loop over it.
std::vector<Button*> ButtonGroup::buttons() const {
    std::vector<Button*> out;
    for (const Ref<Button>& b : _members)
        if (b) out.push_back(b.get());
    return out;
}

Button* ButtonGroup::pressed_button() const {
    for (Button* b : buttons())
        if (b->is_pressed()) return b;
    return nullptr;
}

void ButtonGroup::_join(Button* button) {
    std::erase_if(_members, [](const Ref<Button>& b) { return !b; });
    _members.push_back(Ref<Button>(button));
}

void ButtonGroup::_leave(Button* button) {
    std::erase_if(_members, [button](const Ref<Button>& b) { return !b || b.get() == button; });
}

}  // namespace engine
