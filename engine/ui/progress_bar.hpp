#pragma once

#include <string>

#include "engine/ui/range.hpp"

namespace engine {

// A bar filled from the left by the value's ratio. Theme styleboxes
// "background" and "fill"; with `show_percentage`, the whole percent in
// "font_color" centred over it.
class ProgressBar : public Range {
public:
    explicit ProgressBar(std::string name = "") : Range(std::move(name)) {
        set_step(0.0);
        set_mouse_filter(MouseFilter::IGNORE);
    }
    std::string_view theme_class() const override { return "ProgressBar"; }

    bool show_percentage() const { return _show_percentage; }
    void set_show_percentage(bool on) { _show_percentage = on; }
    // The filled part's rect in local coordinates.
    Rect2 fill_rect() const;

    glm::vec2 get_minimum_size() const override;
    void draw_self(DrawList& list) override;

private:
    bool _show_percentage = false;
};

}  // namespace engine
