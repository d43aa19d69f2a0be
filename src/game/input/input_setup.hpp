#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>

#include <SDL2/SDL_scancode.h>

#include "engine/input/input_codes.hpp"

namespace tarku {

// Every named input action of the game, its default binds and the bind code:
// one integer per bind, a physical key (SDL scancode) when positive, minus a
// mouse button (1 left, 2 right, 3 middle, 4 and 5 the side buttons) when
// negative, 0 for an empty slot. Stateless; setup() rebuilds the input map.
class InputSetup {
public:
    // Action name -> [primary, alternative].
    using Binds = std::map<std::string, std::array<int, 2>, std::less<>>;

    struct DefaultBind {
        std::string_view action;
        std::array<int, 2> binds;
    };
    struct BindLabel {
        std::string_view action;
        std::string_view label;
    };
    // A name (an action or an action suffix) with one or two codes.
    struct Codes {
        std::string_view name;
        int count;
        std::array<int, 2> codes;
    };
    struct PadAxisBind {
        std::string_view suffix;
        int axis;
        int direction;
    };
    struct CodeName {
        int code;
        std::string_view name;
    };

    static constexpr int PLAYER_COUNT = 2;
    static constexpr float PLAYER_DEADZONE = 0.25f;
    static constexpr float GLOBAL_DEADZONE = 0.2f;
    static constexpr int MOUSE_LEFT_BIND = -engine::MOUSE_LEFT;
    static constexpr int MOUSE_RIGHT_BIND = -engine::MOUSE_RIGHT;

    static constexpr std::array<DefaultBind, 12> DEFAULT_BINDS{{
        {"p1_up", {SDL_SCANCODE_W, 0}},
        {"p1_down", {SDL_SCANCODE_S, 0}},
        {"p1_left", {SDL_SCANCODE_A, 0}},
        {"p1_right", {SDL_SCANCODE_D, 0}},
        {"p1_sprint", {SDL_SCANCODE_LSHIFT, 0}},
        {"p1_jump", {SDL_SCANCODE_SPACE, 0}},
        {"p1_action", {MOUSE_LEFT_BIND, SDL_SCANCODE_F}},
        {"p1_dive", {SDL_SCANCODE_E, MOUSE_RIGHT_BIND}},
        {"p1_power", {SDL_SCANCODE_R, 0}},
        {"serve_type", {SDL_SCANCODE_Q, 0}},
        {"toggle_camera", {SDL_SCANCODE_C, 0}},
        {"cycle_mode", {SDL_SCANCODE_M, 0}},
    }};

    static constexpr std::array<BindLabel, 12> BIND_LABELS{{
        {"p1_up", "Frente"},
        {"p1_down", "Trás"},
        {"p1_left", "Esquerda"},
        {"p1_right", "Direita"},
        {"p1_sprint", "Correr"},
        {"p1_jump", "Pular / bloquear"},
        {"p1_action", "Tocar na bola"},
        {"p1_dive", "Peixinho"},
        {"p1_power", "Poder (modo Confusão)"},
        {"serve_type", "Tipo de saque"},
        {"toggle_camera", "Trocar câmera"},
        {"cycle_mode", "Modo (contra a CPU)"},
    }};

    // The second player's keys by suffix; not rebindable.
    static constexpr std::array<Codes, 9> P2_KEYS{{
        {"left", 1, {SDL_SCANCODE_LEFT, 0}},
        {"right", 1, {SDL_SCANCODE_RIGHT, 0}},
        {"up", 1, {SDL_SCANCODE_UP, 0}},
        {"down", 1, {SDL_SCANCODE_DOWN, 0}},
        {"jump", 2, {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER}},
        {"action", 2, {SDL_SCANCODE_LCTRL, SDL_SCANCODE_KP_0}},
        {"sprint", 1, {SDL_SCANCODE_PERIOD, 0}},
        {"dive", 1, {SDL_SCANCODE_SLASH, 0}},
        {"power", 1, {SDL_SCANCODE_SEMICOLON, 0}},
    }};

    // Keys no setting changes: the reserved keys.
    static constexpr std::array<Codes, 4> FIXED_KEYS{{
        {"release_mouse", 1, {SDL_SCANCODE_ESCAPE, 0}},
        {"difficulty_1", 2, {SDL_SCANCODE_1, SDL_SCANCODE_KP_1}},
        {"difficulty_2", 2, {SDL_SCANCODE_2, SDL_SCANCODE_KP_2}},
        {"difficulty_3", 2, {SDL_SCANCODE_3, SDL_SCANCODE_KP_3}},
    }};

    // Gamepad buttons by suffix, the same for both pads. Their order is the
    // order of the player actions.
    static constexpr std::array<Codes, 9> PAD_BUTTONS{{
        {"left", 1, {engine::PAD_DPAD_LEFT, 0}},
        {"right", 1, {engine::PAD_DPAD_RIGHT, 0}},
        {"up", 1, {engine::PAD_DPAD_UP, 0}},
        {"down", 1, {engine::PAD_DPAD_DOWN, 0}},
        {"jump", 1, {engine::PAD_A, 0}},
        {"action", 2, {engine::PAD_X, engine::PAD_B}},
        {"sprint", 1, {engine::PAD_RIGHT_SHOULDER, 0}},
        {"dive", 1, {engine::PAD_Y, 0}},
        {"power", 1, {engine::PAD_LEFT_SHOULDER, 0}},
    }};

    // The left stick by suffix.
    static constexpr std::array<PadAxisBind, 4> PAD_AXES{{
        {"left", engine::PAD_LEFT_X, -1},
        {"right", engine::PAD_LEFT_X, 1},
        {"up", engine::PAD_LEFT_Y, -1},
        {"down", engine::PAD_LEFT_Y, 1},
    }};

    // Buttons of every pad, whichever device.
    static constexpr std::array<Codes, 1> GLOBAL_PAD_BUTTONS{{
        {"toggle_camera", 1, {engine::PAD_BACK, 0}},
    }};

    // Keys whose platform name is not the one to show. Both sides of a
    // modifier get its one name, as one bind answers either side.
    static constexpr std::array<CodeName, 16> KEY_NAMES{{
        {SDL_SCANCODE_SPACE, "Espaço"},
        {SDL_SCANCODE_LSHIFT, "Shift"},
        {SDL_SCANCODE_RSHIFT, "Shift"},
        {SDL_SCANCODE_LCTRL, "Ctrl"},
        {SDL_SCANCODE_RCTRL, "Ctrl"},
        {SDL_SCANCODE_LALT, "Alt"},
        {SDL_SCANCODE_RALT, "Alt"},
        {SDL_SCANCODE_TAB, "Tab"},
        {SDL_SCANCODE_RETURN, "Enter"},
        {SDL_SCANCODE_KP_ENTER, "Enter (num.)"},
        {SDL_SCANCODE_BACKSPACE, "Backspace"},
        {SDL_SCANCODE_CAPSLOCK, "Caps Lock"},
        {SDL_SCANCODE_UP, "Seta cima"},
        {SDL_SCANCODE_DOWN, "Seta baixo"},
        {SDL_SCANCODE_LEFT, "Seta esq."},
        {SDL_SCANCODE_RIGHT, "Seta dir."},
    }};

    // The only mouse buttons the settings page accepts as binds.
    static constexpr std::array<CodeName, 5> MOUSE_NAMES{{
        {engine::MOUSE_LEFT, "Clique"},
        {engine::MOUSE_RIGHT, "Botão direito"},
        {engine::MOUSE_MIDDLE, "Botão do meio"},
        {engine::MOUSE_SIDE_1, "Mouse 4"},
        {engine::MOUSE_SIDE_2, "Mouse 5"},
    }};

    // Rebuilds every action of the input map from `binds` (the defaults for
    // actions it lacks); mouse binds are left out when `mouse` is false.
    static void setup(const Binds& binds = default_binds(), bool mouse = true);
    // A fresh copy of DEFAULT_BINDS the caller may change.
    static Binds default_binds();
    // True for the keys of FIXED_KEYS.
    static bool is_reserved(int bind);
    // The Brazilian Portuguese name of a bind.
    static std::string bind_name(int bind);
    // "p1_" + suffix for player 0, "p2_" + suffix for player 1.
    static std::string player_action(int player, std::string_view suffix);
};

}  // namespace tarku
