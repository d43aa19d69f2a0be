/*
 * Builds events by starting from a default InputEvent and filling in the fields that matter for
 * the kind, so the rest keep the defaults declared in the header. Values are stored as given,
 * without range checks.
 */
#include "engine/input/input_event.hpp"

namespace engine {

InputEvent InputEvent::key(int scancode, bool pressed, int keycode, bool repeat) {
    InputEvent e;
    e.kind = Kind::KEY;
    e.scancode = scancode;
    e.keycode = keycode;
    e.pressed = pressed;
    e.repeat = repeat;
    return e;
}

InputEvent InputEvent::mouse_button_event(int button, bool pressed, glm::vec2 position) {
    InputEvent e;
    e.kind = Kind::MOUSE_BUTTON;
    e.mouse_button = button;
    e.pressed = pressed;
    e.position = position;
    return e;
}

InputEvent InputEvent::mouse_motion(glm::vec2 position, glm::vec2 relative, bool from_touch) {
    InputEvent e;
    e.kind = Kind::MOUSE_MOTION;
    e.position = position;
    e.relative = relative;
    e.from_touch = from_touch;
    return e;
}

InputEvent InputEvent::pad_button_event(int device, int button, bool pressed) {
    InputEvent e;
    e.kind = Kind::PAD_BUTTON;
    e.device = device;
    e.pad_button = button;
    e.pressed = pressed;
    return e;
}

InputEvent InputEvent::pad_axis_event(int device, int axis, float value) {
    InputEvent e;
    e.kind = Kind::PAD_AXIS;
    e.device = device;
    e.pad_axis = axis;
    // Not clamped here; the caller supplies a value already within -1..1.
    e.axis_value = value;
    return e;
}

InputEvent InputEvent::touch(Kind kind, int64_t finger, glm::vec2 position, glm::vec2 relative) {
    InputEvent e;
    e.kind = kind;
    e.finger = finger;
    e.position = position;
    e.relative = relative;
    // True for a drag as well as a touch down, since the finger is still on the screen. `kind`
    // must be one of the three touch kinds, which nothing here checks.
    e.pressed = kind != Kind::TOUCH_UP;
    return e;
}

}  // namespace engine
