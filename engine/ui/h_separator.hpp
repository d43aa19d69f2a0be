#pragma once

#include <string>

#include "engine/ui/control.hpp"

namespace engine {

// A horizontal rule: the stylebox "separator" across the middle of a strip
// "separation" pixels tall.
class HSeparator : public Control {
public:
    explicit HSeparator(std::string name = "") : Control(std::move(name)) {
        set_mouse_filter(MouseFilter::IGNORE);
    }
    std::string_view theme_class() const override { return "HSeparator"; }

    glm::vec2 get_minimum_size() const override {
        return glm::vec2(0.0f, float(get_theme_constant("separation")));
    }
    void draw_self(DrawList& list) override {
        get_theme_stylebox("separator")->draw(list, Rect2(glm::vec2(0.0f), size()));
    }
};

}  // namespace engine
