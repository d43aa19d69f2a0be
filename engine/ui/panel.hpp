#pragma once

#include <string>

#include "engine/ui/control.hpp"

namespace engine {

// A plain background: the theme stylebox "panel". Children keep their anchors.
class Panel : public Control {
public:
    explicit Panel(std::string name = "") : Control(std::move(name)) {}
    std::string_view theme_class() const override { return "Panel"; }
    void draw_self(DrawList& list) override {
        get_theme_stylebox("panel")->draw(list, Rect2(glm::vec2(0.0f), size()));
    }
};

}  // namespace engine
