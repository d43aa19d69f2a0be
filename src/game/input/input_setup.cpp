/*
 * Fills the engine's input map from the tables of the class and the player's own binds, and turns
 * bind codes into names to show. setup() works in passes: the actions of both players, the
 * rebindable global actions, the fixed keys, then the buttons of every pad. The passes before the
 * last empty an action before they fill it, so their order matters.
 */
#include "src/game/input/input_setup.hpp"

#include <cstdint>

#include "engine/input/input.hpp"
#include "engine/input/input_bind.hpp"

namespace tarku {

namespace {

using engine::InputBind;
using engine::InputMap;

// An entry in binds counts as a whole, even {0, 0}: an action the player cleared stays without a
// key instead of getting its default back.
const std::array<int, 2>& binds_for(const InputSetup::Binds& binds, std::string_view action) {
    auto it = binds.find(action);
    if (it != binds.end()) return it->second;
    for (const auto& d : InputSetup::DEFAULT_BINDS)
        if (d.action == action) return d.binds;
    static constexpr std::array<int, 2> NONE{0, 0};
    return NONE;
}

// Turns one bind code into a key or mouse bind: 44 adds key 44, -2 adds mouse button 2, and 0, an
// empty slot, adds nothing.
void add_bind_code(InputMap& map, std::string_view action, int code, bool mouse) {
    if (code > 0)
        map.action_add_bind(action, InputBind::key(code));
    else if (code < 0 && code > -1000 && mouse)  // the most negative int has no positive twin
        map.action_add_bind(action, InputBind::mouse_button(-code));
}

void rebuild(InputMap& map, std::string_view action, float deadzone) {
    map.erase_action(action);
    map.add_action(action, deadzone);
}

const InputSetup::Codes* find_codes(std::string_view name, const auto& table) {
    for (const auto& entry : table)
        if (entry.name == name) return &entry;
    return nullptr;
}

}  // namespace

std::string InputSetup::player_action(int player, std::string_view suffix) {
    return "p" + std::to_string(player + 1) + "_" + std::string(suffix);
}

void InputSetup::setup(const Binds& binds, bool mouse) {
    InputMap& map = engine::Input::get().input_map();

    for (int device = 0; device < PLAYER_COUNT; ++device) {
        for (const Codes& pad : PAD_BUTTONS) {
            std::string action = player_action(device, pad.name);
            rebuild(map, action, PLAYER_DEADZONE);
            // Device 0 is player 1, whose keys come from binds; player 2 gets the fixed P2_KEYS.
            // Both then add their own pad's buttons and stick to the same action.
            if (device == 0) {
                for (int code : binds_for(binds, action)) add_bind_code(map, action, code, mouse);
            } else if (const Codes* keys = find_codes(pad.name, P2_KEYS)) {
                for (int i = 0; i < keys->count; ++i) add_bind_code(map, action, keys->codes[i], mouse);
            }
            for (int i = 0; i < pad.count; ++i)
                map.action_add_bind(action, InputBind::pad_button(pad.codes[i], device));
            for (const PadAxisBind& axis : PAD_AXES)
                if (axis.suffix == pad.name)
                    map.action_add_bind(action, InputBind::pad_axis(axis.axis, axis.direction, device));
        }
    }

    for (const DefaultBind& d : DEFAULT_BINDS) {
        // These were built above together with their pad binds, which a second rebuild would
        // erase.
        if (d.action.starts_with("p1_")) continue;
        rebuild(map, d.action, GLOBAL_DEADZONE);
        for (int code : binds_for(binds, d.action)) add_bind_code(map, d.action, code, mouse);
    }

    for (const Codes& fixed : FIXED_KEYS) {
        rebuild(map, fixed.name, GLOBAL_DEADZONE);
        for (int i = 0; i < fixed.count; ++i) map.action_add_bind(fixed.name, InputBind::key(fixed.codes[i]));
    }

    // Adds to actions built above without a rebuild, so toggle_camera keeps its key. Run any
    // earlier, the DEFAULT_BINDS pass would wipe this button.
    for (const Codes& global : GLOBAL_PAD_BUTTONS)
        for (int i = 0; i < global.count; ++i)
            map.action_add_bind(global.name, InputBind::pad_button(global.codes[i], InputBind::ALL_DEVICES));
}

InputSetup::Binds InputSetup::default_binds() {
    Binds binds;
    for (const DefaultBind& d : DEFAULT_BINDS) binds.emplace(std::string(d.action), d.binds);
    return binds;
}

bool InputSetup::is_reserved(int bind) {
    if (bind <= 0) return false;
    for (const Codes& fixed : FIXED_KEYS)
        for (int i = 0; i < fixed.count; ++i)
            if (fixed.codes[i] == bind) return true;
    return false;
}

std::string InputSetup::bind_name(int bind) {
    if (bind < 0) {
        int64_t button = -int64_t(bind);  // a stored code may be any int, INT_MIN included
        for (const CodeName& m : MOUSE_NAMES)
            if (m.code == button) return std::string(m.name);
        return "Mouse " + std::to_string(button);
    }
    if (bind == 0) return "—";
    for (const CodeName& k : KEY_NAMES)
        if (k.code == bind) return std::string(k.name);
    std::string label = engine::Input::get().key_label(bind);
    // A code from a hand-edited settings file may be no key at all.
    return label.empty() ? "Tecla " + std::to_string(bind) : label;
}

}  // namespace tarku
