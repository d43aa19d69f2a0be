#pragma once

#include <string>

#include "engine/ui/container.hpp"

namespace engine {

// A clipped view on a larger child. Scrolls by the wheel (also over the
// buttons inside it), by dragging its bar, and to keep the focused control in
// sight. Its minimum size along a scrolling axis is 0, so it takes what its
// own parent gives it. Theme: stylebox "scroll" (the bar's track),
// "grabber" (the bar), constants "scrollbar_width" and "scroll_step".
class ScrollContainer : public Container {
public:
    enum class ScrollMode { DISABLED, AUTO, SHOW_ALWAYS, SHOW_NEVER };

    explicit ScrollContainer(std::string name = "");
    std::string_view theme_class() const override { return "ScrollContainer"; }

    ScrollMode horizontal_scroll_mode() const { return _mode[0]; }
    ScrollMode vertical_scroll_mode() const { return _mode[1]; }
    void set_horizontal_scroll_mode(ScrollMode m) { _mode[0] = m; }
    void set_vertical_scroll_mode(ScrollMode m) { _mode[1] = m; }
    bool follow_focus() const { return _follow_focus; }
    void set_follow_focus(bool on) { _follow_focus = on; }

    float scroll_horizontal() const { return _scroll[0]; }
    float scroll_vertical() const { return _scroll[1]; }
    void set_scroll_horizontal(float value);
    void set_scroll_vertical(float value);
    // The furthest each axis can scroll (0 when the content fits).
    glm::vec2 max_scroll() const;
    void ensure_control_visible(Control* control);

    glm::vec2 get_minimum_size() const override;
    bool claims_point_over_children(glm::vec2 local) const override;
    // The vertical bar in local coordinates (empty size when hidden).
    Rect2 bar_rect() const;
    void gui_input(const InputEvent& event) override;
    void draw_self(DrawList& list) override;
    void draw_over(DrawList& list) override;

    Signal<> scrolled;

protected:
    void _layout_children() override;

private:
    glm::vec2 _content_size() const;
    bool _bar_shown() const;
    Rect2 _bar_rect() const;
    float _bar_width() const;
    void _set_scroll(int axis, float value);

    ScrollMode _mode[2] = {ScrollMode::AUTO, ScrollMode::AUTO};
    float _scroll[2] = {0.0f, 0.0f};
    glm::vec2 _content{0.0f};
    bool _follow_focus = true;
    bool _dragging_bar = false;
    float _drag_from = 0.0f;
    float _drag_scroll = 0.0f;
};

}  // namespace engine
