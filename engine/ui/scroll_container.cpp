/*
 * Shows content through a clipped view and moves it by an offset per axis. The wheel, the bar, the
 * setters and ensure_control_visible all go through _set_scroll, which rounds and clamps the
 * offset, lays the children out again and emits `scrolled`. The limits come from _content, which
 * _layout_children stores, so they date from the last layout. Only the vertical axis has a bar.
 */
#include "engine/ui/scroll_container.hpp"

#include <algorithm>
#include <cmath>

#include "engine/input/input_codes.hpp"

namespace engine {

ScrollContainer::ScrollContainer(std::string name) : Container(std::move(name)) {
    set_clip_contents(true);
    set_mouse_filter(MouseFilter::STOP);
}

glm::vec2 ScrollContainer::get_minimum_size() const {
    glm::vec2 inner(0.0f);
    for (Control* c : _visible_controls()) inner = glm::max(inner, c->get_combined_minimum_size());
    glm::vec2 out(0.0f);
    // A scrolling axis asks for no room because its content may overflow; a disabled one must fit
    // the content.
    for (int axis = 0; axis < 2; ++axis)
        if (_mode[axis] == ScrollMode::DISABLED) out[axis] = inner[axis];
    // Room for the bar beside the content, so nothing inside lies under it.
    if (_bar_shown()) out.x += _bar_width();
    return out;
}

float ScrollContainer::_bar_width() const {
    int w = get_theme_constant("scrollbar_width");
    return float(w > 0 ? w : 8);
}

glm::vec2 ScrollContainer::_content_size() const {
    glm::vec2 inner(0.0f);
    for (Control* c : _visible_controls()) inner = glm::max(inner, c->get_combined_minimum_size());
    return inner;
}

// Measures the children afresh instead of reading _content, because _layout_children asks this
// before it has updated _content.
bool ScrollContainer::_bar_shown() const {
    if (_mode[1] == ScrollMode::SHOW_ALWAYS) return true;
    if (_mode[1] != ScrollMode::AUTO) return false;
    return _content_size().y > size().y;
}

glm::vec2 ScrollContainer::max_scroll() const {
    glm::vec2 view = size();
    if (_bar_shown()) view.x -= _bar_width();
    return glm::max(_content - view, glm::vec2(0.0f));
}

void ScrollContainer::_set_scroll(int axis, float value) {
    if (_mode[axis] == ScrollMode::DISABLED) value = 0.0f;
    float clamped = std::clamp(std::round(value), 0.0f, max_scroll()[axis]);
    // An unchanged offset returns early, so scrolling against a limit neither lays out again nor
    // emits.
    if (clamped == _scroll[axis]) return;
    _scroll[axis] = clamped;
    _layout_children();
    scrolled.emit();
}

void ScrollContainer::set_scroll_horizontal(float value) {
    _set_scroll(0, value);
}
void ScrollContainer::set_scroll_vertical(float value) {
    _set_scroll(1, value);
}

void ScrollContainer::_layout_children() {
    glm::vec2 view = size();
    if (_bar_shown()) view.x -= _bar_width();
    glm::vec2 inner = _content_size();
    _content = glm::vec2(0.0f);
    // Content on a scrolling axis is at least as large as the view, so small children still fill
    // it; on a disabled axis it is exactly the view.
    for (int axis = 0; axis < 2; ++axis)
        _content[axis] = _mode[axis] == ScrollMode::DISABLED ? view[axis] : std::max(inner[axis], view[axis]);
    // Pulls the offset back when the content has shrunk, without emitting `scrolled`. It must
    // follow the update of _content, which max_scroll reads.
    for (int axis = 0; axis < 2; ++axis) _scroll[axis] = std::clamp(_scroll[axis], 0.0f, max_scroll()[axis]);
    for (Control* c : _visible_controls())
        fit_child_in_rect(c, Rect2(glm::vec2(-_scroll[0], -_scroll[1]), _content));
}

void ScrollContainer::ensure_control_visible(Control* control) {
    if (!control || !is_ancestor_of(control)) return;
    glm::vec2 top = control->global_position() - global_position();
    glm::vec2 view = size();
    if (_bar_shown()) view.x -= _bar_width();
    for (int axis = 0; axis < 2; ++axis) {
        float start = top[axis];
        float end = start + control->size()[axis];
        // `start` already includes the current scroll, so the distances are added to it. In a view
        // of 100, a control from 90 to 130 scrolls by 30. One from 20 to 170 scrolls by min(20,
        // 70) = 20, which stops with its top edge at the view's top.
        if (start < 0.0f)
            _set_scroll(axis, _scroll[axis] + start);
        else if (end > view[axis])
            _set_scroll(axis, _scroll[axis] + std::min(start, end - view[axis]));
    }
}

bool ScrollContainer::claims_point_over_children(glm::vec2 local) const {
    return _bar_shown() && local.x >= size().x - _bar_width();
}

Rect2 ScrollContainer::bar_rect() const {
    return _bar_shown() ? _bar_rect() : Rect2();
}

Rect2 ScrollContainer::_bar_rect() const {
    float w = _bar_width();
    float track = size().y;
    // At least 1, so the division below holds before the first layout, when the content height may
    // be zero.
    float total = std::max(_content.y, 1.0f);
    // The length is the visible share of the track, but no less than twice the bar width. With
    // height 200, content 800 and bar width 8 it is 50; scrolled 300 of 600, the grabber sits at
    // 150 * 0.5 = 75.
    float length = std::max(w * 2.0f, track * std::min(1.0f, size().y / total));
    float range = max_scroll().y;
    float at = range > 0.0f ? (track - length) * (_scroll[1] / range) : 0.0f;
    return Rect2(size().x - w, at, w, length);
}

void ScrollContainer::gui_input(const InputEvent& event) {
    if (event.kind == InputEvent::Kind::MOUSE_WHEEL) {
        int step = get_theme_constant("scroll_step");
        float amount = float(step > 0 ? step : 48);
        glm::vec2 before(_scroll[0], _scroll[1]);
        // Vertical movement wins; the horizontal part counts only when there is none or the
        // vertical axis is disabled.
        if (event.wheel.y != 0.0f && _mode[1] != ScrollMode::DISABLED)
            _set_scroll(1, _scroll[1] - event.wheel.y * amount);
        else if (event.wheel.x != 0.0f)
            _set_scroll(0, _scroll[0] + event.wheel.x * amount);
        // A wheel event that moves nothing, as at the end of the range, stays unaccepted.
        if (before != glm::vec2(_scroll[0], _scroll[1])) accept_event();
        return;
    }
    if (event.kind == InputEvent::Kind::MOUSE_BUTTON && event.mouse_button == MOUSE_LEFT) {
        if (event.pressed && _bar_shown() && event.position.x >= size().x - _bar_width()) {
            Rect2 bar = _bar_rect();
            if (!bar.has_point(event.position)) {
                // A click on the track pages toward it.
                float page = size().y;
                _set_scroll(1, _scroll[1] + (event.position.y < bar.position.y ? -page : page));
            }
            _dragging_bar = true;
            _drag_from = event.position.y;
            // Read after any paging, so a drag that begins with a click on the track continues
            // from the new offset.
            _drag_scroll = _scroll[1];
            accept_event();
        } else if (!event.pressed && _dragging_bar) {
            _dragging_bar = false;
            accept_event();
        }
        return;
    }
    if (event.kind == InputEvent::Kind::MOUSE_MOTION && _dragging_bar) {
        Rect2 bar = _bar_rect();
        float track = size().y - bar.size.y;
        // No free track means the grabber cannot move, and dividing by it must be avoided.
        if (track > 0.0f)
            _set_scroll(1, _drag_scroll + (event.position.y - _drag_from) / track * max_scroll().y);
        // Motion is accepted during a drag even when the offset stays put.
        accept_event();
    }
}

void ScrollContainer::draw_self(DrawList& list) {
    get_theme_stylebox("panel")->draw(list, Rect2(glm::vec2(0.0f), size()));
}

void ScrollContainer::draw_over(DrawList& list) {
    if (!_bar_shown()) return;
    float w = _bar_width();
    get_theme_stylebox("scroll")->draw(list, Rect2(size().x - w, 0.0f, w, size().y));
    // The same rect serves the hit test in gui_input, so the drawn grabber and the one that reacts
    // coincide.
    get_theme_stylebox("grabber")->draw(list, _bar_rect());
}

}  // namespace engine
