/*
 * Turns SDL events into InputEvents without keeping any state. Mouse buttons are renumbered, axes
 * are scaled to -1..1 and finger positions become window pixels, so later code need not know SDL's
 * conventions. The caller resolves the pad's device number beforehand.
 */
#include "engine/input/sdl_input_translation.hpp"

#include <algorithm>

#include <SDL2/SDL.h>

namespace engine {

namespace {

float axis_from_sdl(Sint16 value) {
    // The Sint16 range is lopsided: -32768 / 32767 falls just below -1, and the clamp brings it
    // back to -1.
    return std::clamp(float(value) / 32767.0f, -1.0f, 1.0f);
}

// Finger positions come normalised to the window; the rest of the input
// layer works in window pixels like the mouse.
glm::vec2 window_scale(Uint32 window_id) {
    SDL_Window* window = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetWindowFromID(window_id) : nullptr;
    // Without video or a matching window there is no size to scale by, so a scale of 1 leaves the
    // finger's coordinates normalised.
    if (!window) return glm::vec2(1.0f);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return glm::vec2(float(w), float(h));
}

InputEvent touch_event(const SDL_TouchFingerEvent& f, InputEvent::Kind kind) {
    glm::vec2 scale = window_scale(f.windowID);
    // Position and motion use the same scale: in a window 1280 wide, x = 0.25 becomes 320 and dx =
    // 0.01 becomes 12.8.
    return InputEvent::touch(kind, int64_t(f.fingerId), glm::vec2(f.x, f.y) * scale,
                             glm::vec2(f.dx, f.dy) * scale);
}

}  // namespace

int mouse_button_from_sdl(int sdl_button) {
    switch (sdl_button) {
        case SDL_BUTTON_LEFT:
            return MOUSE_LEFT;
        case SDL_BUTTON_MIDDLE:
            return MOUSE_MIDDLE;
        case SDL_BUTTON_RIGHT:
            return MOUSE_RIGHT;
        default:
            return sdl_button;  // the side buttons and beyond keep their number
    }
}

// `pad_device` is copied into pad events as it is; the controller id inside the SDL event is not
// consulted, so a caller with several pads must look the number up for each event.
std::optional<InputEvent> translate_sdl_event(const SDL_Event& event, int pad_device) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            return InputEvent::key(int(event.key.keysym.scancode), event.type == SDL_KEYDOWN,
                                   int(event.key.keysym.sym), event.key.repeat != 0);
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            InputEvent e = InputEvent::mouse_button_event(mouse_button_from_sdl(event.button.button),
                                                          event.type == SDL_MOUSEBUTTONDOWN,
                                                          glm::vec2(event.button.x, event.button.y));
            // Marks clicks SDL made up from a touch, so a listener that also handles the finger
            // events can tell them apart. The factory has no parameter for it, hence the separate
            // assignment.
            e.from_touch = event.button.which == SDL_TOUCH_MOUSEID;
            return e;
        }
        case SDL_MOUSEMOTION:
            return InputEvent::mouse_motion(glm::vec2(event.motion.x, event.motion.y),
                                            glm::vec2(event.motion.xrel, event.motion.yrel),
                                            event.motion.which == SDL_TOUCH_MOUSEID);
        case SDL_MOUSEWHEEL: {
            InputEvent e;
            e.kind = InputEvent::Kind::MOUSE_WHEEL;
            // A flipped wheel reports both axes with the opposite sign. Undoing that keeps +y away
            // from the user: a flipped preciseY of -1.5 becomes 1.5. The precise fields also keep
            // fractions of a step.
            float sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            e.wheel = glm::vec2(event.wheel.preciseX, event.wheel.preciseY) * sign;
            e.from_touch = event.wheel.which == SDL_TOUCH_MOUSEID;
            return e;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            return InputEvent::pad_button_event(pad_device, int(event.cbutton.button),
                                                event.type == SDL_CONTROLLERBUTTONDOWN);
        case SDL_CONTROLLERAXISMOTION:
            return InputEvent::pad_axis_event(pad_device, int(event.caxis.axis),
                                              axis_from_sdl(event.caxis.value));
        case SDL_FINGERDOWN:
            return touch_event(event.tfinger, InputEvent::Kind::TOUCH_DOWN);
        case SDL_FINGERMOTION:
            return touch_event(event.tfinger, InputEvent::Kind::TOUCH_DRAG);
        case SDL_FINGERUP:
            return touch_event(event.tfinger, InputEvent::Kind::TOUCH_UP);
        default:
            return std::nullopt;
    }
}

}  // namespace engine
