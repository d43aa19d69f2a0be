/*
 * Turns fingers on the screen into the input actions of player 1 and draws the stick and buttons
 * they use. Each finger gets one role when it lands, button, stick or aim, and keeps it until it
 * lifts. Buttons and stick press named actions in the engine's input, while aiming and the buttons
 * without an action call the game directly. process() shows or hides the layer each frame, and
 * hiding or leaving the tree releases whatever is held, so no action stays pressed without a
 * finger.
 */
#include "src/game/input/touch_controls.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/scene_tree.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/control.hpp"
#include "engine/ui/draw_list.hpp"
#include "engine/ui/ui_root.hpp"
#include "src/game/match/game.hpp"
#include "src/player/player.hpp"
#include "src/ui/ui_theme.hpp"

namespace tarku {

namespace {

using engine::Color;

constexpr int FONT_WEIGHT = 700;
constexpr float TEXT_BASELINE = 0.36f;  // of the font size, below the point
constexpr int TEXT_OUTLINE = 6;
constexpr float STICK_SHADOW_DROP = 5.0f;
constexpr float KNOB_SHADOW_DROP = 4.0f;
constexpr float BUTTON_SHADOW_DROP = 6.0f;
constexpr float OUTLINE_WIDTH = 4.0f;
constexpr float SMALL_OUTLINE_WIDTH = 3.0f;
constexpr int ARC_SEGMENTS = 48;
constexpr Color WHITE{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color BLACK{0.0f, 0.0f, 0.0f, 1.0f};

// Multiplies the alpha the colour already has, so fades stack: 0.5 faded by 0.4 gives 0.2.
Color faded(Color c, float alpha) {
    c.a *= alpha;
    return c;
}

Color darkened(const Color& c, float amount) {
    return Color(c.r * (1.0f - amount), c.g * (1.0f - amount), c.b * (1.0f - amount), c.a);
}

void ring(engine::DrawList& list, glm::vec2 center, float radius, const Color& color, float width) {
    list.arc(center, radius, 0.0f, 6.2831853f, ARC_SEGMENTS, color, width);
}

}  // namespace

// Keeps processing during a pause, so process() can still hide the controls then. The surface only
// draws; touches arrive through the input event connected in enter_tree(), not through the
// control.
TouchControls::TouchControls(std::string name) : engine::CanvasLayer(std::move(name), LAYER) {
    set_pause_mode(PauseMode::ALWAYS);
    hide();
    auto* surface = make_child<engine::Control>("Surface");
    surface->set_anchors_and_offsets_preset(engine::Control::LayoutPreset::FULL_RECT);
    surface->set_mouse_filter(engine::Control::MouseFilter::IGNORE);
    surface->draw.connect(this, [this](engine::DrawList& list) { _draw(list); });
    _surface = surface;
}

TouchControls::~TouchControls() = default;

void TouchControls::enter_tree() {
    _in_match = true;
    // Fingers come in window units; the buttons sit in the interface's.
    engine::Input::get().event.connect(this, [this](const engine::InputEvent& e) {
        handle_event(tree() ? engine::UiRoot::of(*tree()).to_viewport(e) : e);
    });
}

void TouchControls::exit_tree() {
    // Runs while _in_match is still true, so release_all() lets go of the movement actions even if
    // no finger is on the stick.
    release_all();
    _in_match = false;
}

glm::vec2 TouchControls::screen_size() const {
    if (_surface) {
        // A surface without a size yet would put the corner buttons off the screen and leave the
        // stick no zone.
        const glm::vec2 size = _surface->size();
        if (size.x > 0.0f && size.y > 0.0f) return size;
    }
    return DEFAULT_SCREEN;
}

// --- buttons --------------------------------------------------------------------------------

const TouchControls::Button* TouchControls::button_named(std::string_view name) {
    for (const Button& b : BUTTONS) {
        if (b.name == name) return &b;
    }
    return nullptr;
}

// The serve button takes the place of dive while the local player serves. The order is also the
// order of the hit test. Callers dereference each entry, so the names used here must exist in
// BUTTONS.
std::array<const TouchControls::Button*, 5> TouchControls::shown_buttons() const {
    const Game* g = game.get();
    const bool serving = g && g->local_serving();
    return {button_named("action"), button_named("jump"), button_named(serving ? "serve" : "dive"),
            button_named("pause"), button_named("camera")};
}

glm::vec2 TouchControls::button_center(const Button& button) const {
    if (button.corner == Corner::TOP_LEFT) return button.offset;
    // Other corners count from the bottom right, so offsets are negative: (-100, -90) on a 1280 by
    // 720 screen gives (1180, 630).
    return screen_size() + button.offset;
}

bool TouchControls::_local_jump_serve() const {
    const Game* g = game.get();
    return g && g->local_player && g->local_player->jump_serve;
}

void TouchControls::_press(const Button& button) {
    _held.insert(std::string(button.name));
    // A button with an action holds it down until _release(). The others act once, on the press,
    // and their release only clears the held look.
    if (!button.action.empty()) {
        engine::Input::get().action_press(button.action, 1.0f);
        return;
    }
    Game* g = game.get();
    if (!g) return;
    if (button.name == "pause") {
        g->open_pause();
    } else if (button.name == "camera") {
        g->_cycle_camera();
    } else if (button.name == "serve") {
        if (g->local_player) g->_toggle_serve_type(g->local_player);
    }
}

void TouchControls::_release(const std::string& name) {
    _held.erase(name);
    const Button* button = button_named(name);
    if (button && !button->action.empty()) engine::Input::get().action_release(button->action);
}

// --- fingers ----------------------------------------------------------------------------------

void TouchControls::handle_event(const engine::InputEvent& event) {
    // Even a lifted finger can be ignored while hidden, because hiding has already run
    // release_all() and emptied _fingers.
    if (!_shown) return;
    switch (event.kind) {
        case engine::InputEvent::Kind::TOUCH_DOWN:
            finger_down(event.finger, event.position);
            break;
        case engine::InputEvent::Kind::TOUCH_DRAG:
            finger_drag(event.finger, event.position, event.relative);
            break;
        case engine::InputEvent::Kind::TOUCH_UP:
            finger_up(event.finger);
            break;
        default:
            break;
    }
}

void TouchControls::finger_down(int64_t finger, glm::vec2 point) {
    if (_fingers.count(finger)) finger_up(finger);  // a lost "up": start over
    Finger record;
    record.last = point;
    for (const Button* button : shown_buttons()) {
        // The touch area is the radius scaled by HIT_SLOP. Where two areas overlap, the first
        // button in the list takes the finger.
        if (glm::distance(point, button_center(*button)) <= button->radius * HIT_SLOP) {
            record.kind = Finger::Kind::BUTTON;
            record.button = std::string(button->name);
            _fingers[finger] = record;
            _press(*button);
            return;
        }
    }
    // Only one finger can be the stick, and its base is wherever that finger lands. A second
    // finger in the same zone falls through and aims.
    if (point.x < screen_size().x * STICK_ZONE && _stick_finger < 0) {
        record.kind = Finger::Kind::STICK;
        _stick_finger = finger;
        _stick_base = point;
        _stick = glm::vec2(0.0f);
        _fingers[finger] = record;
        return;
    }
    record.kind = Finger::Kind::AIM;
    _fingers[finger] = record;
}

void TouchControls::finger_drag(int64_t finger, glm::vec2 point, glm::vec2 relative) {
    auto it = _fingers.find(finger);
    // Skips a finger with no record, such as one still on the glass after release_all().
    if (it == _fingers.end()) return;
    Finger& record = it->second;
    record.last = point;
    if (record.kind == Finger::Kind::STICK) {
        glm::vec2 offset = point - _stick_base;
        const float length = glm::length(offset);
        // With the finger 1.5 times STICK_MAX to the right of the base, the base moves right by
        // half of STICK_MAX and _stick becomes (1, 0).
        if (length > STICK_MAX) {
            // The base trails the finger, so turning back answers at once.
            _stick_base = point - offset / length * STICK_MAX;
            offset = point - _stick_base;
        }
        _stick = offset / STICK_MAX;
        _apply_stick();
        return;
    }
    // The finger holding the action button also aims, so a player can hold the touch and direct it
    // with one thumb.
    const bool aims = record.kind == Finger::Kind::AIM || record.button == "action";
    if (aims) {
        if (Game* g = game.get()) g->touch_aim(relative * AIM_GAIN);
    }
}

void TouchControls::finger_up(int64_t finger) {
    auto it = _fingers.find(finger);
    if (it == _fingers.end()) return;
    // A copy, as the erase below destroys the record the iterator points to.
    const Finger record = it->second;
    _fingers.erase(it);
    if (record.kind == Finger::Kind::STICK) {
        _stick_finger = -1;
        // A zero stick makes _apply_stick() release the four directions and the sprint.
        _stick = glm::vec2(0.0f);
        _apply_stick();
    } else if (record.kind == Finger::Kind::BUTTON) {
        _release(record.button);
    }
}

// Screen y grows downwards, so up is the negative side. A stick of (0.6, -0.8) offers 0.6 to
// p1_right and 0.8 to p1_up, each pressed if above DIRECTION_MIN; left and down come out negative
// and are released.
void TouchControls::_apply_stick() {
    glm::vec2 v = _stick;
    const float length = glm::length(v);
    if (length > 1.0f) v /= length;
    const std::array<std::pair<std::string_view, float>, 4> directions{{
        {"p1_right", v.x},
        {"p1_left", -v.x},
        {"p1_down", v.y},
        {"p1_up", -v.y},
    }};
    engine::Input& input = engine::Input::get();
    for (const auto& [action, value] : directions) {
        if (value > DIRECTION_MIN)
            input.action_press(action, std::min(value, 1.0f));
        else
            input.action_release(action);
    }
    if (glm::length(v) >= SPRINT_AT)
        input.action_press("p1_sprint", 1.0f);
    else
        input.action_release("p1_sprint");
}

void TouchControls::release_all() {
    // _release() erases from _held, so the loop walks a copy; it also keeps each name alive during
    // the call.
    const std::set<std::string> held = _held;
    for (const std::string& name : held) _release(name);
    _held.clear();
    _fingers.clear();
    const bool had_stick = _stick_finger >= 0 || _stick != glm::vec2(0.0f);
    _stick_finger = -1;
    _stick = glm::vec2(0.0f);
    // Outside a match with the stick at rest, the movement actions are left alone.
    if (_in_match || had_stick) _apply_stick();
}

// --- per frame ------------------------------------------------------------------------------------

void TouchControls::_set_shown(bool on) {
    // process() calls this every frame. Without the early return a hidden layer would release
    // player 1's movement actions each time.
    if (on == _shown) return;
    _shown = on;
    set_visible(on);
    if (!on) release_all();
}

void TouchControls::process(double) {
    const Game* g = game.get();
    _set_shown(g && g->touch_ui_visible());
}

glm::vec2 TouchControls::drawn_stick_base() const {
    // Held, the base is where the finger put it; otherwise it rests at an offset from the bottom
    // left corner.
    if (_stick_finger >= 0) return _stick_base;
    return glm::vec2(STICK_REST.x, screen_size().y + STICK_REST.y);
}

// --- drawing -----------------------------------------------------------------------------------------

void TouchControls::_draw(engine::DrawList& list) {
    _draw_stick(list);
    for (const Button* button : shown_buttons()) _draw_button(list, *button);
    if (is_held("action")) {
        // Never null here: a name enters _held only through _press(), with a button taken from
        // BUTTONS.
        const Button& action = *button_named("action");
        const glm::vec2 c = button_center(action);
        _draw_text(list, "arraste para mirar", glm::vec2(c.x, c.y - action.radius - 18.0f), 15, faded(WHITE, 0.9f),
                   false);
    }
}

void TouchControls::_draw_stick(engine::DrawList& list) {
    const bool held = _stick_finger >= 0;
    const glm::vec2 base = drawn_stick_base();
    const float a = held ? 0.9f : 0.4f;
    list.circle(base + glm::vec2(0.0f, STICK_SHADOW_DROP), STICK_RING, faded(BLACK, 0.18f * a));
    list.circle(base, STICK_RING, faded(WHITE, 0.18f * a));
    ring(list, base, STICK_RING, faded(INK, 0.7f * a), OUTLINE_WIDTH);

    glm::vec2 v = _stick;
    // The same limit and SPRINT_AT test as in _apply_stick(), so the running colour and label
    // agree with the sprint action.
    if (glm::length(v) > 1.0f) v = glm::normalize(v);
    const bool running = glm::length(v) >= SPRINT_AT;
    const glm::vec2 knob = base + v * STICK_MAX;
    list.circle(knob + glm::vec2(0.0f, KNOB_SHADOW_DROP), STICK_KNOB, faded(BLACK, 0.25f * a));
    list.circle(knob, STICK_KNOB, faded(running ? RUN_KNOB : WHITE, a));
    ring(list, knob, STICK_KNOB, faded(INK, a), OUTLINE_WIDTH);

    if (!held) {
        _draw_text(list, "MOVER", glm::vec2(base.x, base.y + STICK_RING + 24.0f), 16, faded(WHITE, 0.7f), false);
    } else if (running) {
        _draw_text(list, "CORRENDO", glm::vec2(base.x, base.y - STICK_RING - 14.0f), 16, faded(WHITE, 0.9f), false);
    }
}

void TouchControls::_draw_button(engine::DrawList& list, const Button& button) {
    const bool held = is_held(button.name);
    const bool small = button.small();
    Color color = button.color;
    if (button.name == "serve" && !_local_jump_serve()) color = SERVE_NORMAL_GREY;
    const Color fill = held ? faded(darkened(color, 0.2f), 0.95f) : faded(color, small ? 0.55f : 0.88f);
    // Only the drawing shrinks. The hit test keeps the full radius, and the shadow loses its drop
    // so the button looks pushed in.
    const float radius = held ? button.radius * HELD_SHRINK : button.radius;
    const glm::vec2 c = button_center(button);

    list.circle(c + glm::vec2(0.0f, held ? 0.0f : BUTTON_SHADOW_DROP), radius, faded(BLACK, 0.3f));
    list.circle(c, radius, fill);
    ring(list, c, radius, faded(INK, 0.9f), small ? SMALL_OUTLINE_WIDTH : OUTLINE_WIDTH);

    std::string_view text = button.text;
    if (button.name == "serve") text = _local_jump_serve() ? "VIAGEM" : "NORMAL";
    const int size = small ? 16 : (button.name == "action" ? 24 : 17);
    _draw_text(list, text, c, size, small ? INK : WHITE, !small);
}

void TouchControls::_draw_text(engine::DrawList& list, std::string_view text, glm::vec2 at, int size,
                               const Color& color, bool outlined) {
    const engine::Font font = UiTheme::font(FONT_WEIGHT);
    const float width = font.width(text, size);
    // Centres the text on the point: at size 24 a text 100 wide starts 50 to the left, with its
    // baseline 8.64 below.
    const glm::vec2 baseline(at.x - width * 0.5f, at.y + TEXT_BASELINE * static_cast<float>(size));
    engine::DrawList::TextStyle style;
    style.color = color;
    if (outlined) {
        style.outline_size = TEXT_OUTLINE;
        style.outline_color = faded(INK, 0.9f);
    }
    list.string(font, size, baseline, text, style);
}

}  // namespace tarku
