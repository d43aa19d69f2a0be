#include "engine/input/input.hpp"

#include <algorithm>
#include <cmath>

#include <SDL2/SDL.h>

#include "engine/core/log.hpp"
#include "engine/core/math_util.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/input/sdl_input_translation.hpp"

namespace engine {

namespace {

// Strength past the dead zone, stretched back to 0..1 so a stick just out of
// its dead zone starts from 0 instead of jumping.
float beyond_deadzone(float raw, float deadzone) {
    if (raw < deadzone || raw <= 0.0f) return 0.0f;
    if (deadzone >= 1.0f) return 1.0f;
    return clampv((raw - deadzone) / (1.0f - deadzone), 0.0f, 1.0f);
}

bool is_pad_bind(const InputBind& bind) {
    return bind.kind == InputBind::Kind::PAD_BUTTON || bind.kind == InputBind::Kind::PAD_AXIS;
}

}  // namespace

Input& Input::get() {
    // Never destroyed: SDL callbacks and static teardown may still ask for it.
    static Input* instance = new Input();
    return *instance;
}

// --- events ------------------------------------------------------------------

bool Input::feed_sdl_event(const SDL_Event& sdl) {
    switch (sdl.type) {
        case SDL_CONTROLLERDEVICEADDED:
            _pad_added(sdl.cdevice.which);
            return false;
        case SDL_CONTROLLERDEVICEREMOVED:
            _pad_removed(sdl.cdevice.which);
            return false;
        default:
            break;
    }
    int device = 0;
    if (sdl.type == SDL_CONTROLLERBUTTONDOWN || sdl.type == SDL_CONTROLLERBUTTONUP ||
        sdl.type == SDL_CONTROLLERAXISMOTION) {
        int32_t instance = sdl.type == SDL_CONTROLLERAXISMOTION ? sdl.caxis.which : sdl.cbutton.which;
        device = _device_of(instance);
        if (device < 0) return false;  // a controller we never opened
    }
    std::optional<InputEvent> e = translate_sdl_event(sdl, device);
    if (!e) return false;
    if (e->kind == InputEvent::Kind::MOUSE_WHEEL) e->position = _wheel_position();
    parse_event(*e);
    return true;
}

void Input::parse_event(const InputEvent& e) {
    _track_raw(e);
    _update_actions(e);

    bool outer_handled = _event_handled;  // a listener may feed events of its own
    _event_handled = false;
    raw_event.emit(e);
    bool handled = _event_handled;
    if (!handled) event.emit(e);
    _event_handled = outer_handled;

    bool back_key =
        e.kind == InputEvent::Kind::KEY && e.pressed && !e.repeat && e.scancode == SDL_SCANCODE_AC_BACK;
    if (back_key && !handled) back_requested.emit();
}

void Input::end_frame() {
    ++_frame;
}

// --- fixed steps -----------------------------------------------------------------

void Input::begin_step() {
    _in_step = true;
}

void Input::end_step() {
    if (!_in_step) return;  // a tree followed twice brackets each step once
    _in_step = false;
    for (auto& [name, s] : _states) {
        s.step_saw_pressed = s.pressed || s.tap;
        s.tap = false;
    }
    ++_steps;
}

void Input::follow_steps(SceneTree& tree) {
    tree.physics_step_started.connect([this] { begin_step(); });
    tree.physics_frame.connect([this] { end_step(); });
}

// A wheel turn comes without the pointer's position: it goes where the
// pointer's own events left it, in the same window pixels as a click. Before
// the first of them, SDL's pointer state stands in.
glm::vec2 Input::_wheel_position() const {
    if (_mouse_seen || !SDL_WasInit(SDL_INIT_VIDEO)) return _mouse_position;
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    return glm::vec2(float(x), float(y));
}

void Input::_track_raw(const InputEvent& e) {
    switch (e.kind) {
        case InputEvent::Kind::KEY:
            if (e.pressed)
                _keys.insert(e.scancode);
            else
                _keys.erase(e.scancode);
            break;
        case InputEvent::Kind::MOUSE_BUTTON:
            if (e.pressed)
                _mouse_buttons.insert(e.mouse_button);
            else
                _mouse_buttons.erase(e.mouse_button);
            _mouse_position = e.position;
            _mouse_seen = true;
            break;
        case InputEvent::Kind::MOUSE_MOTION:
            _mouse_position = e.position;
            _mouse_seen = true;
            break;
        default:
            break;
    }
}

void Input::_update_actions(const InputEvent& e) {
    if (e.kind == InputEvent::Kind::KEY && e.repeat) return;  // a held key is already pressed
    for (const auto& [name, action] : _map.actions()) {
        for (const InputBind& bind : action.binds) {
            float raw = bind.strength_from(e);
            if (raw < 0.0f) continue;
            ActionState* s = _fresh_state(name, action);
            _apply(*s, bind, _source_of(bind, e), raw, action.deadzone);
        }
    }
}

// Which physical thing pressed a bind: the pad for pad binds (an all-pads
// bind is held separately by each pad), the key itself for keys (both Shift
// keys answer one bind, and letting go of one must not release the other).
int Input::_source_of(const InputBind& bind, const InputEvent& e) {
    if (is_pad_bind(bind)) return e.device;
    if (bind.kind == InputBind::Kind::KEY) return e.scancode;
    return 0;
}

void Input::_apply(ActionState& s, const InputBind& bind, int source, float raw, float deadzone) {
    auto it = std::find_if(s.held.begin(), s.held.end(),
                           [&](const Contribution& c) { return c.bind == bind && c.source == source; });
    if (raw > 0.0f) {
        if (it == s.held.end())
            s.held.push_back({bind, source, raw});
        else
            it->raw = raw;
    } else if (it != s.held.end()) {
        s.held.erase(it);
    }
    _recompute(s, deadzone);
}

void Input::_recompute(ActionState& s, float deadzone) {
    float held_raw = 0.0f;
    for (const Contribution& c : s.held) held_raw = std::max(held_raw, c.raw);
    bool pressed = s.synthetic.has_value() || (held_raw > 0.0f && held_raw >= deadzone);
    s.raw_strength = std::max(held_raw, s.synthetic.value_or(0.0f));
    s.strength = std::max(beyond_deadzone(held_raw, deadzone), s.synthetic.value_or(0.0f));
    if (pressed && !s.pressed) {
        s.pressed_frame = _frame;
        s.pressed_step = _steps;
        s.peak_strength = 0.0f;
        s.peak_raw_strength = 0.0f;
    }
    if (pressed) {
        s.peak_strength = std::max(s.peak_strength, s.strength);
        s.peak_raw_strength = std::max(s.peak_raw_strength, s.raw_strength);
    }
    if (!pressed && s.pressed) {
        s.released_frame = _frame;
        // Pressed and let go since the last step ended: the next step still gets it.
        if (s.pressed_step == _steps) s.tap = true;
    }
    s.pressed = pressed;
}

const Input::ActionState* Input::_state(std::string_view action) const {
    const InputMap::Action* a = _map.action(action);
    if (!a) return nullptr;
    auto it = _states.find(action);
    if (it == _states.end() || it->second.generation != a->generation) return nullptr;
    return &it->second;
}

Input::ActionState* Input::_fresh_state(std::string_view action, const InputMap::Action& a) {
    auto it = _states.find(action);
    if (it == _states.end()) it = _states.emplace(std::string(action), ActionState{}).first;
    if (it->second.generation != a.generation) {
        // The action was rebuilt since: whatever it held belonged to the old binds.
        it->second = ActionState{};
        it->second.generation = a.generation;
    }
    return &it->second;
}

// --- queries -------------------------------------------------------------------

bool Input::_pressed_now(const ActionState& s) const {
    return s.pressed || (_in_step && s.tap);
}

bool Input::is_action_pressed(std::string_view action) const {
    const ActionState* s = _state(action);
    return s && _pressed_now(*s);
}

// A press and release within one frame (a quick tap) still reads as just
// pressed in that frame, and in the first step after it, so taps are never lost.
bool Input::is_action_just_pressed(std::string_view action) const {
    const ActionState* s = _state(action);
    if (!s) return false;
    if (_in_step) return _pressed_now(*s) && s->pressed_step == _steps;
    return s->pressed_frame == _frame;
}

bool Input::is_action_just_released(std::string_view action) const {
    const ActionState* s = _state(action);
    if (!s) return false;
    if (_in_step) return !_pressed_now(*s) && s->step_saw_pressed;
    return s->released_frame == _frame;
}

float Input::get_action_strength(std::string_view action) const {
    const ActionState* s = _state(action);
    if (!s) return 0.0f;
    return s->pressed || !_in_step || !s->tap ? s->strength : s->peak_strength;
}

float Input::get_action_raw_strength(std::string_view action) const {
    const ActionState* s = _state(action);
    if (!s) return 0.0f;
    return s->pressed || !_in_step || !s->tap ? s->raw_strength : s->peak_raw_strength;
}

glm::vec2 Input::get_vector(std::string_view neg_x, std::string_view pos_x, std::string_view neg_y,
                            std::string_view pos_y, float deadzone) const {
    glm::vec2 v(get_action_raw_strength(pos_x) - get_action_raw_strength(neg_x),
                get_action_raw_strength(pos_y) - get_action_raw_strength(neg_y));
    if (deadzone < 0.0f) {
        float sum = 0.0f;
        for (std::string_view name : {neg_x, pos_x, neg_y, pos_y}) {
            const InputMap::Action* a = _map.action(name);
            sum += a ? a->deadzone : InputMap::DEFAULT_DEADZONE;
        }
        deadzone = sum / 4.0f;
    }
    float length = std::sqrt(v.x * v.x + v.y * v.y);
    if (length <= deadzone) return glm::vec2(0.0f);
    if (length > 1.0f) return v / length;
    return v * (beyond_deadzone(length, deadzone) / length);
}

// --- synthetic presses -------------------------------------------------------------

void Input::action_press(std::string_view action, float strength) {
    const InputMap::Action* a = _map.action(action);
    if (!a) return;
    ActionState* s = _fresh_state(action, *a);
    s->synthetic = clampv(strength, 0.0f, 1.0f);
    _recompute(*s, a->deadzone);
}

void Input::action_release(std::string_view action) {
    const InputMap::Action* a = _map.action(action);
    if (!a) return;
    ActionState* s = _fresh_state(action, *a);
    s->synthetic.reset();
    _recompute(*s, a->deadzone);
}

void Input::release_all() {
    _keys.clear();
    _mouse_buttons.clear();
    for (auto& [name, s] : _states) {
        const InputMap::Action* a = _map.action(name);
        if (!a || a->generation != s.generation) continue;
        s.held.clear();
        s.synthetic.reset();
        _recompute(s, a->deadzone);
        s.tap = false;  // what was let go of here was never tapped
    }
}

// --- keys and mouse -----------------------------------------------------------------

std::string Input::key_label(int scancode) const {
    if (scancode <= SDL_SCANCODE_UNKNOWN || scancode >= SDL_NUM_SCANCODES) return "";
    SDL_Scancode sc = SDL_Scancode(scancode);
    // SDL fills its layout keymap when video starts; before that only the
    // physical names are known.
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_Keycode key = SDL_GetKeyFromScancode(sc);
        if (key != SDLK_UNKNOWN) {
            std::string name = SDL_GetKeyName(key);
            if (!name.empty()) return name;
        }
    }
    return SDL_GetScancodeName(sc);
}

void Input::set_mouse_captured(bool captured) {
    _mouse_captured = captured;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE);
}

// --- gamepads ------------------------------------------------------------------------

std::string Input::init_gamepads() {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        return std::string("Não foi possível iniciar os controles: ") + SDL_GetError();
    return "";
}

void Input::shutdown_gamepads() {
    for (int device = 0; device < int(_pads.size()); ++device)
        if (_pads[device].controller) _pad_removed(_pads[device].instance);
    _pads.clear();
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool Input::is_pad_connected(int device) const {
    return device >= 0 && device < int(_pads.size()) && _pads[device].controller != nullptr;
}

std::vector<int> Input::connected_pads() const {
    std::vector<int> devices;
    for (int d = 0; d < int(_pads.size()); ++d)
        if (_pads[d].controller) devices.push_back(d);
    return devices;
}

int Input::_device_of(int32_t instance) const {
    for (int d = 0; d < int(_pads.size()); ++d)
        if (_pads[d].controller && _pads[d].instance == instance) return d;
    return -1;
}

// A pad takes the lowest free device number, so a pad unplugged and plugged
// back gets its old number and its binds work again.
void Input::_pad_added(int joystick_index) {
    if (!SDL_IsGameController(joystick_index)) return;
    SDL_GameController* controller = SDL_GameControllerOpen(joystick_index);
    if (!controller) {
        log_warn(std::string("controle não abriu: ") + SDL_GetError());
        return;
    }
    int32_t instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (_device_of(instance) >= 0) {
        SDL_GameControllerClose(controller);  // already ours; drop the extra reference
        return;
    }
    int device = 0;
    while (device < int(_pads.size()) && _pads[device].controller) ++device;
    if (device == int(_pads.size())) _pads.emplace_back();
    _pads[device] = Pad{controller, instance};
    pad_connection_changed.emit(device, true);
}

void Input::_pad_removed(int32_t instance) {
    int device = _device_of(instance);
    if (device < 0) return;
    _release_device(device);
    SDL_GameControllerClose(_pads[device].controller);
    _pads[device] = Pad{};
    pad_connection_changed.emit(device, false);
}

// An unplugged pad sends no more releases: drop what it held.
void Input::_release_device(int device) {
    for (auto& [name, s] : _states) {
        const InputMap::Action* a = _map.action(name);
        if (!a || a->generation != s.generation) continue;
        auto gone = [&](const Contribution& c) { return is_pad_bind(c.bind) && c.source == device; };
        if (std::erase_if(s.held, gone) > 0) _recompute(s, a->deadzone);
    }
}

}  // namespace engine
