/*
 * Fills the control's whole rectangle with one stored colour, white by default; the fill starts at
 * (0, 0) and takes the current size at each draw, so it follows the layout.
 */
#pragma once

#include <string>

#include "engine/ui/control.hpp"

namespace engine {

// A flat rectangle of one colour.
class ColorRect : public Control {
public:
    explicit ColorRect(std::string name = "", Color color = Color(1, 1, 1, 1))
        : Control(std::move(name)), _color(color) {}
    std::string_view theme_class() const override { return "ColorRect"; }

    const Color& color() const { return _color; }
    void set_color(const Color& c) { _color = c; }
    void draw_self(DrawList& list) override { list.rect(Rect2(glm::vec2(0.0f), size()), _color); }

private:
    Color _color;
};

}  // namespace engine
