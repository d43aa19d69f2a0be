#pragma once

#include <string>

#include "engine/ui/control.hpp"

namespace engine {

// A control that places its children itself; their anchors are ignored.
// Lets the mouse through to whatever is behind its empty parts' owner.
class Container : public Control {
public:
    explicit Container(std::string name = "") : Control(std::move(name)) {
        set_mouse_filter(MouseFilter::PASS);
    }
    std::string_view theme_class() const override { return "Container"; }
};

}  // namespace engine
