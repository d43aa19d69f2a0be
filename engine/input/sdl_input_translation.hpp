#pragma once

#include <optional>

#include "engine/input/input_codes.hpp"
#include "engine/input/input_event.hpp"

union SDL_Event;

namespace engine {

// SDL's mouse numbering (1 left, 2 middle, 3 right, 4 and 5 the side
// buttons) to the game's (1 left, 2 right, 3 middle, 4, 5).
int mouse_button_from_sdl(int sdl_button);

// The InputEvent an SDL event stands for, or nothing for events that are not
// input (window, quit, device hot-plug...). Pad events carry `pad_device`,
// the device number the caller gave that controller. A wheel event has no
// position here: Input gives it the pointer's.
std::optional<InputEvent> translate_sdl_event(const SDL_Event& event, int pad_device = 0);

}  // namespace engine
