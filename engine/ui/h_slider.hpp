#pragma once

#include <string>

#include "engine/ui/range.hpp"

namespace engine {

// A horizontal slider. Dragging emits `drag_started`, a `value_changed` per
// step, then `drag_ended(value_changed)`; the arrow keys, the pad's left and
// right and the wheel move it one step. Theme styleboxes "slider" (the
// track, drawn at its own minimum height), "grabber_area" (the part left of
// the knob) and "grabber_area_highlight" (the same while hovered or
// dragged); icons "grabber" and "grabber_highlight".
class HSlider : public Range {
public:
    explicit HSlider(std::string name = "");
    std::string_view theme_class() const override { return "HSlider"; }

    bool editable() const { return _editable; }
    void set_editable(bool on) { _editable = on; }
    bool scrollable() const { return _scrollable; }
    void set_scrollable(bool on) { _scrollable = on; }
    bool dragging() const { return _dragging; }

    Signal<> drag_started;
    Signal<bool> drag_ended;

    glm::vec2 get_minimum_size() const override;
    void gui_input(const InputEvent& event) override;
    void draw_self(DrawList& list) override;

private:
    float _grabber_width() const;
    double _value_at(float x) const;

    bool _editable = true;
    bool _scrollable = true;
    bool _dragging = false;
    double _drag_start_value = 0.0;
};

}  // namespace engine
