/*
 * Preferences live in public fields; the constructor fills them from the file and pushes them to
 * the audio server, the frame-rate counter and the input map. Later changes come through the
 * setters: those touching binds or touch mode end in _bind_update(), while volume and sensitivity
 * wait for a separate save(). Saving passes write_to() to SettingsFile::update(), which merges
 * these keys into the file. The key texts read the same binds through _binds_of(), with
 * with_keys() scanning for tags and _tag_text() resolving each one.
 */
#include "src/settings/settings.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/app/app.hpp"
#include "engine/audio/audio_server.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/input/input.hpp"
#include "engine/io/json_util.hpp"
#include "engine/resource/font_utf8.hpp"
#include "src/net/net.hpp"
#include "src/player/look.hpp"
#include "src/settings/fps_counter.hpp"
#include "src/settings/settings_file.hpp"

namespace tarku {

namespace {

constexpr std::string_view AUDIO = "audio";
constexpr std::string_view GAMEPLAY = "gameplay";
constexpr std::string_view CONTROLS = "controls";
constexpr std::string_view PLAYER = "player";

// The two arrays run in the same order, up, left, down, right: _move_name() compares them slot by
// slot and joins the names in this order.
constexpr std::array<std::string_view, 4> MOVE_ACTIONS{"p1_up", "p1_left", "p1_down", "p1_right"};
constexpr std::array<int, 4> ARROW_KEYS{SDL_SCANCODE_UP, SDL_SCANCODE_LEFT, SDL_SCANCODE_DOWN,
                                        SDL_SCANCODE_RIGHT};

// Clamping keeps a NaN; a setter given one keeps the value it had.
double clamped(double value, double low, double high, double keep) {
    return std::isnan(value) ? keep : std::clamp(value, low, high);
}

// A 32-bit bind code whose negation (a mouse button) is an int too: the
// input map negates negative codes, and -INT32_MIN does not fit.
constexpr int64_t BIND_CODE_MAX = std::numeric_limits<int32_t>::max();
constexpr int64_t BIND_CODE_MIN = -BIND_CODE_MAX;

bool is_bind_code(int64_t code) {
    return code >= BIND_CODE_MIN && code <= BIND_CODE_MAX;
}

// Positive integers read back as unsigned JSON, so both kinds are checked.
bool is_bind_code(const engine::Json& value) {
    // Tested first because a huge unsigned value would wrap in an int64_t: 2^64 - 1 would come out
    // as -1 and pass as a mouse button.
    if (value.is_number_unsigned()) return value.get<uint64_t>() <= uint64_t(BIND_CODE_MAX);
    return value.is_number_integer() && is_bind_code(value.get<int64_t>());
}

// A stored pair is taken only when it is exactly two bind codes.
bool read_pair(const engine::Json& value, std::array<int, 2>& out) {
    // All checks come before the write, so a refused pair leaves `out` untouched and read_from()
    // keeps the default it put there.
    if (!value.is_array() || value.size() != 2 || !is_bind_code(value[0]) || !is_bind_code(value[1]))
        return false;
    out = {int(value[0].get<int64_t>()), int(value[1].get<int64_t>())};
    return true;
}

bool is_tag_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

Settings::Settings(bool mobile) : engine::Node(std::string(TARGET)), _mobile(mobile) {
    // The service outlives every screen and keeps its counter's pause rule
    // to the counter itself.
    set_pause_mode(PauseMode::ALWAYS);
    engine::ConfigFile file;
    SettingsFile::read(path(), file);  // every key the file does not give takes its default
    // The fields must be filled before the steps below: volume, counter visibility and input map
    // are all taken from them.
    read_from(file);
    _apply_volume();
    engine::App* app = engine::App::get();
    if (app && app->has_display()) {
        _counter = make_child<FpsCounter>();
        _counter->set_visible(show_fps);
    }
    _rebuild_input_map();
}

Settings::~Settings() = default;

Settings* Settings::of(const engine::Node* node) {
    if (!node || !node->tree() || !node->tree()->services()) return nullptr;
    return dynamic_cast<Settings*>(node->tree()->services()->find_child(TARGET, false));
}

std::string Settings::path() {
    return Net::settings_path();
}

void Settings::enter_tree() {
    // The join hello carries the player's look; the session service asks here for it.
    Net* net = Net::of(this);
    if (!net) return;
    engine::Ref<Settings> self(this);
    net->local_look = [self]() { return self ? self->look : Look::defaults(); };
}

// --- reading and writing --------------------------------------------------------------------

void Settings::read_from(const engine::ConfigFile& file) {
    volume = engine::as_real(file.get_value(AUDIO, "volume"), DEFAULT_VOLUME, 0.0, 1.0);
    mouse_sensitivity = engine::as_real(file.get_value(GAMEPLAY, "mouse_sensitivity"), DEFAULT_SENSITIVITY,
                                        SENSITIVITY_MIN, SENSITIVITY_MAX);
    show_hints = engine::as_bool(file.get_value(GAMEPLAY, "show_hints"), true);
    show_intro = engine::as_bool(file.get_value(GAMEPLAY, "show_intro"), true);
    show_fps = engine::as_bool(file.get_value(GAMEPLAY, "show_fps"), false);
    touch_controls = _mobile && engine::as_bool(file.get_value(GAMEPLAY, "touch_controls"), true);
    controls = InputSetup::default_binds();
    for (const InputSetup::DefaultBind& d : InputSetup::DEFAULT_BINDS)
        read_pair(file.get_value(CONTROLS, d.action), controls[std::string(d.action)]);
    const engine::Json stored = file.get_value(PLAYER, "look");
    look = stored.is_null() ? Look::defaults() : Look::sanitize(stored);
}

std::string Settings::write_to(engine::ConfigFile& file) const {
    // The first refusal is kept and turns every later set() into a no-op, so the caller gets the
    // original reason.
    std::string error = file.set_value(AUDIO, "volume", volume);
    auto set = [&](std::string_view section, std::string_view key, const Json& value) {
        if (error.empty()) error = file.set_value(section, key, value);
    };
    set(GAMEPLAY, "mouse_sensitivity", mouse_sensitivity);
    set(GAMEPLAY, "show_hints", show_hints);
    set(GAMEPLAY, "show_intro", show_intro);
    set(GAMEPLAY, "show_fps", show_fps);
    set(GAMEPLAY, "touch_controls", touch_controls);
    for (const InputSetup::DefaultBind& d : InputSetup::DEFAULT_BINDS) {
        // Never null here, since the action comes from DEFAULT_BINDS itself; an action absent from
        // `controls` is written with its default pair.
        const std::array<int, 2>& pair = *_binds_of(d.action);
        set(CONTROLS, d.action, Json::array({pair[0], pair[1]}));
    }
    set(PLAYER, "look", look);
    return error;
}

bool Settings::_persisting() const {
    const Net* net = Net::of(this);
    // Without a session service nothing forbids writing, so saving stays on.
    return !net || net->persist_settings;
}

std::string Settings::save() {
    if (!_persisting()) return "";
    return SettingsFile::update(path(), [this](engine::ConfigFile& file) { return write_to(file); });
}

// --- operations ----------------------------------------------------------------------------

void Settings::_apply_volume() const {
    // Squaring gives the slider a steeper curve: 0.5 becomes 0.25, about -12 dB, and 0.01 or less
    // hits the -80 dB floor. That floor is still not silence, hence the mute at 0.
    double db = 20.0 * std::log10(std::max(volume * volume, MIN_POWER));
    engine::AudioServer& audio = engine::AudioServer::get();
    audio.set_master_volume_db(float(db));
    audio.set_master_mute(volume <= 0.0);
}

void Settings::set_volume(double value) {
    volume = clamped(value, 0.0, 1.0, volume);
    _apply_volume();
}

void Settings::set_mouse_sensitivity(double value) {
    mouse_sensitivity = clamped(value, SENSITIVITY_MIN, SENSITIVITY_MAX, mouse_sensitivity);
}

void Settings::set_bind(std::string_view action, int slot, int bind) {
    auto target = controls.find(action);
    if (!_binds_of(action) || target == controls.end() || slot < 0 || slot >= BIND_SLOTS ||
        !is_bind_code(bind))
        return;
    // Taken before the loop because it is what the other holder receives: with {A, B}, choosing B
    // for slot 0 writes A into slot 1, then B into slot 0, giving {B, A}.
    const int old = target->second[slot];
    // 0 marks an empty slot and many slots may hold it, so clearing must skip the search;
    // otherwise the old bind would land in empty slots of other actions.
    if (bind != 0) {
        for (const InputSetup::DefaultBind& d : InputSetup::DEFAULT_BINDS) {
            std::array<int, 2>& pair = controls[std::string(d.action)];
            auto holder = std::find(pair.begin(), pair.end(), bind);
            if (holder == pair.end()) continue;
            if (d.action == action && holder - pair.begin() == slot) continue;
            *holder = old;
        }
    }
    target->second[slot] = bind;
    _bind_update();
}

void Settings::reset_controls() {
    controls = InputSetup::default_binds();
    _bind_update();
}

// The binds stay as they are, but the map is set up differently in touch mode and the key texts
// change, so listeners need the full update.
void Settings::set_touch_controls(bool on) {
    touch_controls = on;
    _bind_update();
}

void Settings::set_show_fps(bool on) {
    show_fps = on;
    if (_counter) _counter->set_visible(on);
    save();
}

void Settings::_promote_alternatives() {
    for (auto& [action, pair] : controls) {
        // {0, 5} becomes {5, 0}: key_name() and _move_name() read only slot 0, so an action with
        // one bind must hold it there.
        if (pair[0] == 0 && pair[1] != 0) pair = {pair[1], 0};
    }
}

void Settings::_rebuild_input_map() const {
    // Each action is erased and added again: nothing may stay held by a bind
    // that is gone, nor a touch press left down across the change.
    engine::Input::get().release_all();
    InputSetup::setup(controls, !touch_controls);
}

void Settings::_bind_update() {
    // Promotion goes first so the map and the file both get the settled pairs; the signal goes
    // last, even after a failed save, so listeners see the finished state.
    _promote_alternatives();
    _rebuild_input_map();
    save();
    controls_changed.emit();
}

// --- key texts -----------------------------------------------------------------------------

const std::array<int, 2>* Settings::_binds_of(std::string_view action) const {
    for (const InputSetup::DefaultBind& d : InputSetup::DEFAULT_BINDS) {
        if (d.action != action) continue;
        auto it = controls.find(action);
        // The default pair stands in for an action missing from `controls`. The pointer may lead
        // into that map, so it must not be held across a change that replaces the binds.
        return it != controls.end() ? &it->second : &d.binds;
    }
    return nullptr;
}

std::string Settings::key_name(std::string_view action) const {
    if (touch_controls) {
        for (const TouchName& t : TOUCH_NAMES)
            if (t.action == action) return std::string(t.name);
    }
    const std::array<int, 2>* binds = _binds_of(action);
    return binds ? InputSetup::bind_name((*binds)[0]) : std::string(NO_BIND_NAME);
}

std::string Settings::_names_of(const std::array<int, 2>& binds) const {
    std::string out;
    for (int bind : binds) {
        if (bind == 0) continue;
        if (!out.empty()) out += BIND_SEPARATOR;
        out += InputSetup::bind_name(bind);
    }
    return out.empty() ? std::string(NO_BIND_NAME) : out;
}

std::string Settings::_move_name() const {
    if (touch_controls) return std::string(TOUCH_MOVE_NAME);
    std::array<int, 4> primaries{};
    // This relies on all four move actions being in DEFAULT_BINDS, since _binds_of() gives null
    // for others.
    for (size_t i = 0; i < MOVE_ACTIONS.size(); ++i) primaries[i] = (*_binds_of(MOVE_ACTIONS[i]))[0];
    if (primaries == ARROW_KEYS) return std::string(ARROWS_NAME);
    std::array<std::string, 4> names;
    bool single_characters = true;
    for (size_t i = 0; i < names.size(); ++i) {
        names[i] = InputSetup::bind_name(primaries[i]);
        // Counted in characters, not bytes, so an accented letter still counts as one. Names W, A,
        // S, D join as "WASD"; a single longer name switches all the joints, as in "W/A/S/Shift".
        single_characters = single_characters && engine::utf8_length(names[i]) == 1;
    }
    const std::string_view joint = single_characters ? "" : "/";
    return names[0] + std::string(joint) + names[1] + std::string(joint) + names[2] + std::string(joint) +
           names[3];
}

bool Settings::_tag_text(std::string_view name, bool all_binds, std::string& out) const {
    if (name == MOVE_TAG) {
        out = _move_name();
        return true;
    }
    const std::array<int, 2>* binds = _binds_of(name);
    if (binds && all_binds && !touch_controls) {
        out = _names_of(*binds);
        return true;
    }
    // In touch mode a tag is known by its touch name even if the action has no binds; with touch
    // off such a tag stays as plain text.
    bool has_touch_name = touch_controls && std::any_of(TOUCH_NAMES.begin(), TOUCH_NAMES.end(),
                                                        [&](const TouchName& t) { return t.action == name; });
    if (!binds && !has_touch_name) return false;
    out = key_name(name);
    return true;
}

std::string Settings::with_keys(std::string_view text) const {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        size_t open = text.find('<', i);
        if (open == std::string_view::npos) break;
        size_t end = open + 1;
        while (end < text.size() && is_tag_char(text[end])) ++end;
        const std::string_view name = text.substr(open + 1, end - open - 1);
        const bool plus = end < text.size() && text[end] == '+';
        const size_t close = plus ? end + 1 : end;
        std::string replacement;
        if (!name.empty() && close < text.size() && text[close] == '>' &&
            _tag_text(name, plus, replacement)) {
            out.append(text.substr(i, open - i));
            // Appended to the output only, so a "<" inside a key name is never scanned as a tag.
            out += replacement;
            i = close + 1;
        } else {
            // Not a tag: the "<" is plain text and the search goes on after it.
            out.append(text.substr(i, open + 1 - i));
            // Moving on by one character lets a tag start right after: in "<<move>" the first "<"
            // is copied and the tag after it is still replaced.
            i = open + 1;
        }
    }
    out.append(text.substr(std::min(i, text.size())));
    return out;
}

}  // namespace tarku
