#pragma once

#include <array>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"
#include "engine/io/config_file.hpp"
#include "src/game/input/input_setup.hpp"

namespace tarku {

class FpsCounter;

// The player's preferences, the binds of the twelve rebindable actions and
// the player's own look: one per process, a child of the tree's services,
// alive from start to exit. Created, it reads "settings.cfg" once, sets the
// master volume, builds the frame-rate counter (only with a display) and the
// input map; from then on the values here are the truth, every change keeps
// the input map in step, and the file is only written.
//
// Fields are read by every screen; `show_hints`, `show_intro` and `look` are
// also written directly by their pages, which then call save().
class Settings : public engine::Node {
public:
    using Json = nlohmann::ordered_json;
    using Binds = InputSetup::Binds;

    struct TouchName {
        std::string_view action;
        std::string_view name;
    };

#if defined(__ANDROID__)
    static constexpr bool MOBILE_PLATFORM = true;
#else
    static constexpr bool MOBILE_PLATFORM = false;
#endif

    static constexpr std::string_view TARGET = "Settings";
    static constexpr double DEFAULT_VOLUME = 0.8;
    static constexpr double DEFAULT_SENSITIVITY = 1.0;
    static constexpr double SENSITIVITY_MIN = 0.1;
    static constexpr double SENSITIVITY_MAX = 2.0;
    // volume² never goes below this on the master bus: the -80 dB floor.
    static constexpr double MIN_POWER = 0.0001;
    static constexpr int BIND_SLOTS = 2;

    // What key texts call an action while touch controls are on: the touch
    // overlay's buttons, and the stick pushed to its end for running.
    static constexpr std::array<TouchName, 7> TOUCH_NAMES{{
        {"p1_action", "Tocar"},
        {"p1_jump", "Pular"},
        {"p1_dive", "Peixinho"},
        {"p1_sprint", "Joystick até o fim"},
        {"serve_type", "Viagem"},
        {"toggle_camera", "Câmera"},
        {"release_mouse", "Pausa"},
    }};
    static constexpr std::string_view MOVE_TAG = "move";
    static constexpr std::string_view TOUCH_MOVE_NAME = "Joystick";
    static constexpr std::string_view ARROWS_NAME = "Setas";
    static constexpr std::string_view NO_BIND_NAME = "—";
    static constexpr std::string_view BIND_SEPARATOR = " ou ";

    // `mobile`: read "touch_controls" from the file (true when missing);
    // elsewhere touch controls stay off whatever the file holds.
    explicit Settings(bool mobile = MOBILE_PLATFORM);
    ~Settings() override;

    // The settings service of the tree `node` is in, or null.
    static Settings* of(const engine::Node* node);

    double volume = DEFAULT_VOLUME;
    double mouse_sensitivity = DEFAULT_SENSITIVITY;
    bool show_hints = true;
    bool show_intro = true;
    bool show_fps = false;
    bool touch_controls = false;
    Binds controls = InputSetup::default_binds();
    Json look;

    bool mobile() const {
        return _mobile;
    }
    // Null when the process has no display.
    FpsCounter* fps_counter() const {
        return _counter;
    }

    // --- operations ---------------------------------------------------------------
    // Clamped to 0..1 and applied to the master bus at once; not saved (a
    // slider calls this on every step of a drag and saves on release).
    void set_volume(double value);
    // Clamped to SENSITIVITY_MIN..SENSITIVITY_MAX; not saved.
    void set_mouse_sensitivity(double value);
    // Puts `bind` (0 clears) into `slot` (0 primary, 1 alternative) of a
    // rebindable action. Any other slot holding `bind` receives the replaced
    // bind, so choosing the other slot's bind of the same action swaps the
    // two. Then the bind update: an empty primary takes the alternative, the
    // input map is rebuilt, the file saved, `controls_changed` emitted.
    // Unknown actions and slots change nothing.
    void set_bind(std::string_view action, int slot, int bind);
    void reset_controls();
    void set_touch_controls(bool on);
    void set_show_fps(bool on);
    // Writes this service's keys by the shared write rule (nothing while the
    // session service says not to persist). Empty when written or skipped;
    // else why not, already logged: the old file and the values here stay,
    // and the next save tries again.
    std::string save();

    // --- key texts ------------------------------------------------------------------
    // The touch name while touch controls are on, else the primary bind's name.
    std::string key_name(std::string_view action) const;
    // `text` with every tag "<name>" / "<name+>" (name: a-z, 0-9, "_") turned
    // into key names, left to right; "<move>" names the four moves together,
    // "+" lists every bind of the action. Other text is copied unchanged.
    std::string with_keys(std::string_view text) const;

    // After every bind update, once the map is rebuilt and the file saved.
    engine::Signal<> controls_changed;

    // --- the file -------------------------------------------------------------------
    // Takes the values from a loaded file by its reading rules (missing or
    // ill-typed keys give the defaults, numbers are clamped). No side effects.
    void read_from(const engine::ConfigFile& file);
    // Sets every key this service owns; empty, or why a key was refused.
    std::string write_to(engine::ConfigFile& file) const;
    static std::string path();

    void enter_tree() override;

private:
    void _apply_volume() const;
    void _bind_update();
    void _promote_alternatives();
    void _rebuild_input_map() const;
    bool _persisting() const;
    std::string _names_of(const std::array<int, 2>& binds) const;
    std::string _move_name() const;
    // Null for anything but a rebindable action.
    const std::array<int, 2>* _binds_of(std::string_view action) const;
    // The replacement for one tag, or nothing when the name is not one we know.
    bool _tag_text(std::string_view name, bool all_binds, std::string& out) const;

    bool _mobile = false;
    FpsCounter* _counter = nullptr;
};

}  // namespace tarku
