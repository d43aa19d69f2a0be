/*
 * Turns pointer, wheel, key and pad input into values of the underlying Range and draws the track,
 * the filled area and the knob. Pointer positions go through _value_at, and draw_self applies the
 * opposite mapping to ratio(), so both must agree on the knob width from _grabber_width. A press
 * opens a drag, motion updates it and the release closes it, with _dragging carrying the state
 * between events.
 */
#include "engine/ui/h_slider.hpp"

#include <algorithm>
#include <cmath>

#include <SDL2/SDL_scancode.h>

#include "engine/input/input_codes.hpp"

namespace engine {

HSlider::HSlider(std::string name) : Range(std::move(name)) {
    set_focus_mode(FocusMode::ALL);
}

float HSlider::_grabber_width() const {
    auto icon = get_theme_icon("grabber");
    return icon ? float(icon->width()) : 16.0f;
}

glm::vec2 HSlider::get_minimum_size() const {
    auto icon = get_theme_icon("grabber");
    glm::vec2 grabber = icon ? glm::vec2(float(icon->width()), float(icon->height())) : glm::vec2(16.0f);
    glm::vec2 track = get_theme_stylebox("slider")->minimum_size();
    return glm::vec2(std::max(grabber.x, track.x), std::max(grabber.y, track.y));
}

double HSlider::_value_at(float x) const {
    float g = _grabber_width();
    // The knob's centre can only travel from half a knob inside the left edge to half a knob
    // inside the right one. At width 116 with a knob of 16 the travel is 100, so x = 58 gives (58
    // - 8) / 100 = 0.5. The floor of 1 avoids a division by zero when the slider is no wider than
    // its knob.
    float travel = std::max(1.0f, size().x - g);
    double r = std::clamp(double((x - g * 0.5f) / travel), 0.0, 1.0);
    return min_value() + (max_value() - min_value()) * r;
}

void HSlider::gui_input(const InputEvent& e) {
    if (!_editable) return;
    using K = InputEvent::Kind;
    if (e.kind == K::MOUSE_BUTTON && e.mouse_button == MOUSE_LEFT) {
        if (e.pressed) {
            _dragging = true;
            // Stored before the press moves the value, so a plain click that makes the knob jump
            // also reports a change in drag_ended.
            _drag_start_value = value();
            drag_started.emit();
            set_value(_value_at(e.position.x));
        } else if (_dragging) {
            _dragging = false;
            drag_ended.emit(value() != _drag_start_value);
        }
        accept_event();
        return;
    }
    if (e.kind == K::MOUSE_MOTION && _dragging) {
        set_value(_value_at(e.position.x));
        accept_event();
        return;
    }
    // A Range without a step moves by a hundredth of its span: 0 to 50 gives 0.5.
    double one = step() > 0.0 ? step() : (max_value() - min_value()) / 100.0;
    if (e.kind == K::MOUSE_WHEEL && _scrollable && e.wheel.y != 0.0f) {
        set_value(value() + (e.wheel.y > 0.0f ? one : -one));
        accept_event();
        return;
    }
    int direction = 0;
    if (e.kind == K::KEY && e.pressed) {
        if (e.scancode == SDL_SCANCODE_LEFT) direction = -1;
        if (e.scancode == SDL_SCANCODE_RIGHT) direction = 1;
    } else if (e.kind == K::PAD_BUTTON && e.pressed) {
        if (e.pad_button == PAD_DPAD_LEFT) direction = -1;
        if (e.pad_button == PAD_DPAD_RIGHT) direction = 1;
    }
    // Other keys and buttons are not accepted here.
    if (direction != 0) {
        set_value(value() + one * direction);
        accept_event();
    }
}

void HSlider::draw_self(DrawList& list) {
    auto track = get_theme_stylebox("slider");
    float track_h = std::max(track->minimum_size().y, 1.0f);
    float y = std::floor((size().y - track_h) * 0.5f);
    track->draw(list, Rect2(0.0f, y, size().x, track_h));
    float g = _grabber_width();
    float center = float(ratio()) * std::max(0.0f, size().x - g) + g * 0.5f;
    // A drag keeps the highlight even when the pointer has left the control.
    bool lit = is_hovered() || _dragging;
    auto area = get_theme_stylebox(lit ? "grabber_area_highlight" : "grabber_area");
    if (center > 0.0f) area->draw(list, Rect2(0.0f, y, center, track_h));
    auto icon = get_theme_icon(lit ? "grabber_highlight" : "grabber");
    if (!icon) icon = get_theme_icon("grabber");
    if (icon) {
        glm::vec2 s(float(icon->width()), float(icon->height()));
        list.texture(icon, Rect2(glm::floor(glm::vec2(center, size().y * 0.5f) - s * 0.5f), s),
                     _editable ? Color(1, 1, 1, 1) : Color(1, 1, 1, 0.5f));
    } else {
        list.circle(glm::vec2(center, size().y * 0.5f), g * 0.5f, Color(0.9f, 0.9f, 0.9f, 1.0f));
    }
}

}  // namespace engine
