#pragma once
// Pointer events as SDL hands them to the program, for tests that go through
// the input layer's own translation.
#include <SDL2/SDL.h>

namespace test_support {

inline SDL_Event sdl_motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

inline SDL_Event sdl_button(bool pressed, int x, int y, int button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = pressed ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = Uint8(button);
    e.button.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// A wheel turn: steps away from the user are positive. It carries no pointer
// position, as SDL delivers it.
inline SDL_Event sdl_wheel(float steps) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = int(steps);
    e.wheel.preciseY = steps;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return e;
}

}  // namespace test_support
