#pragma once

#include <cstdint>

#include <glm/vec2.hpp>

namespace engine {

// One input event, already translated from SDL: mouse buttons in the game's
// numbering, gamepads by their device number (0 = the first pad plugged in).
struct InputEvent {
    enum class Kind {
        KEY,
        MOUSE_BUTTON,
        MOUSE_MOTION,
        MOUSE_WHEEL,
        PAD_BUTTON,
        PAD_AXIS,
        TOUCH_DOWN,
        TOUCH_DRAG,
        TOUCH_UP,
    };

    Kind kind = Kind::KEY;
    bool pressed = false;  // keys, mouse and pad buttons; true for TOUCH_DOWN
    bool repeat = false;   // a key held down, auto-repeated by the system

    int scancode = 0;  // physical key (SDL scancode), whatever the layout
    int keycode = 0;   // logical key (SDL keycode) of the layout in use

    int mouse_button = 0;      // MouseButton numbering
    bool from_touch = false;   // mouse event the system emulated from a touch
    glm::vec2 position{0.0f};  // window pixels (mouse and touch)
    glm::vec2 relative{0.0f};  // motion since the last event (mouse motion, drag)
    glm::vec2 wheel{0.0f};     // wheel steps, +y away from the user

    int device = 0;  // pad device number
    int pad_button = 0;
    int pad_axis = 0;
    float axis_value = 0.0f;  // -1..1 for sticks, 0..1 for triggers

    int64_t finger = 0;  // touch finger id, stable from down to up

    static InputEvent key(int scancode, bool pressed, int keycode = 0, bool repeat = false);
    static InputEvent mouse_button_event(int button, bool pressed, glm::vec2 position = glm::vec2(0.0f));
    static InputEvent mouse_motion(glm::vec2 position, glm::vec2 relative, bool from_touch = false);
    static InputEvent pad_button_event(int device, int button, bool pressed);
    static InputEvent pad_axis_event(int device, int axis, float value);
    static InputEvent touch(Kind kind, int64_t finger, glm::vec2 position,
                            glm::vec2 relative = glm::vec2(0.0f));
};

}  // namespace engine
