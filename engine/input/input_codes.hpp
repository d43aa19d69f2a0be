#pragma once

namespace engine {

// Mouse buttons as the game numbers them. SDL swaps right and middle
// (its 2 is the middle button); the translation from SDL events fixes that,
// so every bind and query above it sees this numbering.
enum MouseButton : int {
    MOUSE_LEFT = 1,
    MOUSE_RIGHT = 2,
    MOUSE_MIDDLE = 3,
    MOUSE_SIDE_1 = 4,
    MOUSE_SIDE_2 = 5,
};

// Gamepad buttons in the common controller layout (values match SDL's
// game-controller numbering, so translation is a plain copy).
enum PadButton : int {
    PAD_A = 0,  // bottom face button
    PAD_B = 1,  // right face button
    PAD_X = 2,  // left face button
    PAD_Y = 3,  // top face button
    PAD_BACK = 4,
    PAD_GUIDE = 5,
    PAD_START = 6,
    PAD_LEFT_STICK = 7,
    PAD_RIGHT_STICK = 8,
    PAD_LEFT_SHOULDER = 9,
    PAD_RIGHT_SHOULDER = 10,
    PAD_DPAD_UP = 11,
    PAD_DPAD_DOWN = 12,
    PAD_DPAD_LEFT = 13,
    PAD_DPAD_RIGHT = 14,
};

enum PadAxis : int {
    PAD_LEFT_X = 0,
    PAD_LEFT_Y = 1,
    PAD_RIGHT_X = 2,
    PAD_RIGHT_Y = 3,
    PAD_TRIGGER_LEFT = 4,
    PAD_TRIGGER_RIGHT = 5,
};

}  // namespace engine
