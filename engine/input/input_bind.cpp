/*
 * Scores one event against one bind. A negative result means the event says nothing about this
 * bind, while 0 means the bind is now released, so callers must keep the two apart. The device
 * filter applies to pad binds alone.
 */
#include "engine/input/input_bind.hpp"

#include <algorithm>

#include <SDL2/SDL_scancode.h>

namespace engine {

int InputBind::normalized_key(int scancode) {
    switch (scancode) {
        case SDL_SCANCODE_RSHIFT:
            return SDL_SCANCODE_LSHIFT;
        case SDL_SCANCODE_RCTRL:
            return SDL_SCANCODE_LCTRL;
        case SDL_SCANCODE_RALT:
            return SDL_SCANCODE_LALT;
        case SDL_SCANCODE_RGUI:
            return SDL_SCANCODE_LGUI;
        default:
            return scancode;
    }
}

float InputBind::strength_from(const InputEvent& event) const {
    auto on_device = [&] { return device == ALL_DEVICES || device == event.device; };
    switch (kind) {
        case Kind::KEY:
            if (event.kind != InputEvent::Kind::KEY) return -1.0f;
            // Both sides are folded, so a bind stored with the right Shift also answers to the
            // left one.
            if (normalized_key(event.scancode) != normalized_key(code)) return -1.0f;
            return event.pressed ? 1.0f : 0.0f;
        case Kind::MOUSE_BUTTON:
            if (event.kind != InputEvent::Kind::MOUSE_BUTTON || event.mouse_button != code) return -1.0f;
            return event.pressed ? 1.0f : 0.0f;
        case Kind::PAD_BUTTON:
            if (event.kind != InputEvent::Kind::PAD_BUTTON || event.pad_button != code || !on_device())
                return -1.0f;
            return event.pressed ? 1.0f : 0.0f;
        case Kind::PAD_AXIS:
            if (event.kind != InputEvent::Kind::PAD_AXIS || event.pad_axis != code || !on_device())
                return -1.0f;
            // With direction -1, an axis at -0.6 gives 0.6 and one at 0.6 gives 0, not -1: pushing
            // a stick the other way releases this bind.
            return std::clamp(event.axis_value * float(direction), 0.0f, 1.0f);
    }
    return -1.0f;
}

}  // namespace engine
