#pragma once

#include <memory>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/signal.hpp"

namespace engine {

class Button;

// Toggle buttons of which at most one is pressed. Pressing the pressed one
// keeps it pressed unless `allow_unpress`.
class ButtonGroup : public Object {
public:
    static std::shared_ptr<ButtonGroup> create() { return std::make_shared<ButtonGroup>(); }

    bool allow_unpress() const { return _allow_unpress; }
    void set_allow_unpress(bool on) { _allow_unpress = on; }
    // Members still alive, in joining order.
    std::vector<Button*> buttons() const;
    Button* pressed_button() const;

    // A member was pressed by the player or by code.
    Signal<Button*> pressed;

private:
    friend class Button;
    void _join(Button* button);
    void _leave(Button* button);

    std::vector<Ref<Button>> _members;
    bool _allow_unpress = false;
};

}  // namespace engine
