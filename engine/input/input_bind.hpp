#pragma once

#include "engine/input/input_event.hpp"

namespace engine {

// One physical source an action answers to.
struct InputBind {
    enum class Kind { KEY, MOUSE_BUTTON, PAD_BUTTON, PAD_AXIS };
    static constexpr int ALL_DEVICES = -1;

    Kind kind = Kind::KEY;
    int code = 0;              // scancode, MouseButton, PadButton or PadAxis
    int device = ALL_DEVICES;  // pads only
    int direction = 0;         // axes only: -1 or +1

    static InputBind key(int scancode) { return {Kind::KEY, scancode, ALL_DEVICES, 0}; }
    static InputBind mouse_button(int button) { return {Kind::MOUSE_BUTTON, button, ALL_DEVICES, 0}; }
    static InputBind pad_button(int button, int device = ALL_DEVICES) {
        return {Kind::PAD_BUTTON, button, device, 0};
    }
    static InputBind pad_axis(int axis, int direction, int device = ALL_DEVICES) {
        return {Kind::PAD_AXIS, axis, device, direction < 0 ? -1 : 1};
    }

    bool operator==(const InputBind&) const = default;

    // How far the event pushes this bind: 0 when it does not concern it or
    // releases it, 1 for a pressed key or button, the axis value toward the
    // bind's direction for a stick. Negative when the event is not about this
    // bind at all (so a press on another key leaves it alone).
    float strength_from(const InputEvent& event) const;

    // Left and right modifier keys answer the same bind: a "Shift" bind
    // works with either Shift key.
    static int normalized_key(int scancode);
};

}  // namespace engine
