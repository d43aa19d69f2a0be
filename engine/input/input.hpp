#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/signal.hpp"
#include "engine/input/input_event.hpp"
#include "engine/input/input_map.hpp"

union SDL_Event;
struct _SDL_GameController;

namespace engine {

class SceneTree;

// The process-wide input state: the action map, what is held, synthetic
// presses, gamepads by device number and the mouse capture. The app feeds it
// every SDL event and calls end_frame() once per frame; "just pressed" and
// "just released" hold from the event until that call.
//
// Inside a fixed step the action queries answer for the step instead: "just
// pressed" is a press since the previous step ended, and a press that was
// released again before any step saw it (a quick tap, or a frame that ran no
// step) reads as pressed, with the strength it had, for one step, then as
// just released in the step after. So a tap between two steps is never lost,
// however frames and steps fall.
class Input {
public:
    static Input& get();

    InputMap& input_map() { return _map; }
    const InputMap& input_map() const { return _map; }

    // --- events -----------------------------------------------------------
    // Handles pad hot-plug and translates the rest; returns true when the
    // event was input.
    bool feed_sdl_event(const SDL_Event& event);
    void parse_event(const InputEvent& event);
    void end_frame();
    int64_t frame() const { return _frame; }

    // --- fixed steps --------------------------------------------------------------
    // Brackets one fixed step; follow_steps() makes `tree` do it around each
    // of its steps (the app's tree, and tests that step a tree of their own).
    void begin_step();
    void end_step();
    bool in_step() const { return _in_step; }
    int64_t steps() const { return _steps; }
    void follow_steps(SceneTree& tree);

    // Every event, before the interface. A listener that consumes the event
    // (a key-capture page) calls set_event_handled(); `event` is then not
    // emitted. Action state follows the event either way.
    Signal<const InputEvent&> raw_event;
    Signal<const InputEvent&> event;
    void set_event_handled() { _event_handled = true; }

    // The platform's back request (Android's back key, SDL's AC Back).
    Signal<> back_requested;
    // A pad got or lost its device number.
    Signal<int, bool> pad_connection_changed;

    // --- action queries -----------------------------------------------------
    bool is_action_pressed(std::string_view action) const;
    bool is_action_just_pressed(std::string_view action) const;
    bool is_action_just_released(std::string_view action) const;
    // 0..1, rescaled past the dead zone.
    float get_action_strength(std::string_view action) const;
    // 0..1 as the device reports it, dead zone ignored.
    float get_action_raw_strength(std::string_view action) const;
    // (pos_x - neg_x, pos_y - neg_y) with a circular dead zone; a negative
    // dead zone means the average of the four actions' dead zones.
    glm::vec2 get_vector(std::string_view neg_x, std::string_view pos_x, std::string_view neg_y,
                         std::string_view pos_y, float deadzone = -1.0f) const;

    // --- synthetic presses (touch overlay) ------------------------------------
    void action_press(std::string_view action, float strength = 1.0f);
    void action_release(std::string_view action);

    // --- raw state ----------------------------------------------------------
    bool is_physical_key_pressed(int scancode) const { return _keys.count(scancode) > 0; }
    bool is_mouse_button_pressed(int button) const { return _mouse_buttons.count(button) > 0; }
    // Where the pointer's last event put it, in window pixels.
    glm::vec2 mouse_position() const { return _mouse_position; }
    // Forgets everything held (window focus lost, tests); the map stays.
    void release_all();

    // The name the current keyboard layout gives the key at this physical
    // position ("W", "Escape"...), or the physical key's own name when no
    // display is up; empty for a code that is no key.
    std::string key_label(int scancode) const;

    // --- mouse capture --------------------------------------------------------
    void set_mouse_captured(bool captured);
    bool mouse_captured() const { return _mouse_captured; }

    // --- gamepads ---------------------------------------------------------------
    // Starts SDL's controller subsystem; pads already plugged in arrive as
    // hot-plug events. Empty on success, else a message.
    std::string init_gamepads();
    void shutdown_gamepads();
    bool is_pad_connected(int device) const;
    std::vector<int> connected_pads() const;

private:
    Input() = default;

    struct Contribution {
        InputBind bind;
        int source;  // see _source_of
        float raw;
    };
    struct ActionState {
        uint64_t generation = 0;
        std::vector<Contribution> held;
        std::optional<float> synthetic;
        bool pressed = false;
        float strength = 0.0f;
        float raw_strength = 0.0f;
        int64_t pressed_frame = -1;
        int64_t released_frame = -1;
        // The step view: when the press began (in steps ended), whether it
        // ended again before a step saw it, the strength it reached, and
        // what the last ended step saw.
        int64_t pressed_step = -1;
        bool tap = false;
        float peak_strength = 0.0f;
        float peak_raw_strength = 0.0f;
        bool step_saw_pressed = false;
    };
    struct Pad {
        _SDL_GameController* controller = nullptr;
        int32_t instance = -1;
    };

    const ActionState* _state(std::string_view action) const;
    bool _pressed_now(const ActionState& s) const;
    ActionState* _fresh_state(std::string_view action, const InputMap::Action& a);
    void _update_actions(const InputEvent& event);
    static int _source_of(const InputBind& bind, const InputEvent& e);
    void _apply(ActionState& s, const InputBind& bind, int source, float raw, float deadzone);
    void _recompute(ActionState& s, float deadzone);
    void _track_raw(const InputEvent& event);
    glm::vec2 _wheel_position() const;
    void _release_device(int device);
    void _pad_added(int joystick_index);
    void _pad_removed(int32_t instance);
    int _device_of(int32_t instance) const;

    InputMap _map;
    std::map<std::string, ActionState, std::less<>> _states;
    std::set<int> _keys;
    std::set<int> _mouse_buttons;
    glm::vec2 _mouse_position{0.0f};
    bool _mouse_seen = false;
    std::vector<Pad> _pads;  // index = device number
    int64_t _frame = 0;
    int64_t _steps = 0;  // fixed steps ended
    bool _in_step = false;
    bool _event_handled = false;
    bool _mouse_captured = false;
};

}  // namespace engine
