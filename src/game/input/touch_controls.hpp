#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

#include "engine/core/object.hpp"
#include "engine/input/input_event.hpp"
#include "engine/math/color.hpp"
#include "engine/ui/canvas_layer.hpp"

namespace engine {
class Control;
class DrawList;
}  // namespace engine

namespace tarku {

class Game;

// The on-screen touch overlay: a stick in the left half, the round buttons in
// the bottom-right corner and two small ones top-left. Fingers become presses
// of the local player's actions (the stick with a strength), aiming drags of
// the match cursor and three direct commands (pause, camera, serve type). It
// never consumes an event: the player body keeps reading the actions by
// polling. It keeps running while the match is paused, so it can hide and let
// go of everything when the pause overlay opens.
class TouchControls : public engine::CanvasLayer {
public:
    static constexpr int LAYER = 5;

    static constexpr float STICK_ZONE = 0.5f;
    static constexpr float STICK_RING = 74.0f;
    static constexpr float STICK_KNOB = 32.0f;
    static constexpr float STICK_MAX = 64.0f;
    static constexpr float SPRINT_AT = 0.92f;
    static constexpr float AIM_GAIN = 1.6f;
    static constexpr float DIRECTION_MIN = 0.05f;
    static constexpr float HIT_SLOP = 1.15f;
    static constexpr float HELD_SHRINK = 0.93f;
    static constexpr glm::vec2 STICK_REST{170.0f, -160.0f};  // x from the left, y from the bottom
    static constexpr glm::vec2 DEFAULT_SCREEN{1280.0f, 720.0f};
    static constexpr engine::Color INK = engine::Color::from_rgb24(0x1c1a24);
    static constexpr engine::Color SERVE_NORMAL_GREY = engine::Color::from_rgb24(0x9aa3ad);
    static constexpr engine::Color RUN_KNOB = engine::Color::from_rgb24(0xf2683c);

    enum class Corner { BOTTOM_RIGHT, TOP_LEFT };

    struct Button {
        std::string_view name;
        std::string_view action;  // empty: a direct command
        std::string_view text;
        engine::Color color;
        float radius;
        Corner corner;
        glm::vec2 offset;
        bool small() const { return corner == Corner::TOP_LEFT; }
    };

    static constexpr std::array<Button, 6> BUTTONS{{
        {"action", "p1_action", "TOCAR", engine::Color::from_rgb24(0xf2bf1a), 70.0f, Corner::BOTTOM_RIGHT, {-130.0f, -140.0f}},
        {"jump", "p1_jump", "PULAR", engine::Color::from_rgb24(0x3373e6), 50.0f, Corner::BOTTOM_RIGHT, {-292.0f, -88.0f}},
        {"dive", "p1_dive", "PEIXINHO", engine::Color::from_rgb24(0xf2683c), 42.0f, Corner::BOTTOM_RIGHT, {-262.0f, -238.0f}},
        {"serve", "", "VIAGEM", engine::Color::from_rgb24(0x8a5cf6), 42.0f, Corner::BOTTOM_RIGHT, {-262.0f, -238.0f}},
        {"pause", "", "II", engine::Color(1.0f, 1.0f, 1.0f), 30.0f, Corner::TOP_LEFT, {52.0f, 52.0f}},
        {"camera", "", "CÂM", engine::Color(1.0f, 1.0f, 1.0f), 30.0f, Corner::TOP_LEFT, {124.0f, 52.0f}},
    }};

    struct Finger {
        enum class Kind { BUTTON, STICK, AIM };
        Kind kind = Kind::AIM;
        std::string button;  // kind BUTTON only
        glm::vec2 last{0.0f};
    };

    explicit TouchControls(std::string name = "TouchControls");
    ~TouchControls() override;

    // Set by the controller before it adds the overlay.
    engine::Ref<Game> game;

    // --- finger events (the input layer's touch events land here) ---------------------
    void handle_event(const engine::InputEvent& event);
    void finger_down(int64_t finger, glm::vec2 point);
    void finger_drag(int64_t finger, glm::vec2 point, glm::vec2 relative);
    void finger_up(int64_t finger);
    // Lets go of every button, the stick and the fingers.
    void release_all();

    // --- read back ------------------------------------------------------------------------
    // The buttons shown now, in hit-test and drawing order.
    std::array<const Button*, 5> shown_buttons() const;
    static const Button* button_named(std::string_view name);
    glm::vec2 button_center(const Button& button) const;
    bool is_held(std::string_view button) const { return _held.count(std::string(button)) > 0; }
    bool stick_held() const { return _stick_finger >= 0; }
    glm::vec2 stick_base() const { return _stick_base; }
    glm::vec2 stick_vector() const { return _stick; }
    // Where the stick is drawn: its base while held, else the resting point.
    glm::vec2 drawn_stick_base() const;
    const std::map<int64_t, Finger>& fingers() const { return _fingers; }
    bool shown() const { return _shown; }
    glm::vec2 screen_size() const;
    engine::Control* surface() const { return _surface; }

    void enter_tree() override;
    void exit_tree() override;
    void process(double delta) override;

private:
    void _press(const Button& button);
    void _release(const std::string& name);
    void _apply_stick();
    void _set_shown(bool on);
    bool _local_jump_serve() const;
    void _draw(engine::DrawList& list);
    void _draw_stick(engine::DrawList& list);
    void _draw_button(engine::DrawList& list, const Button& button);
    void _draw_text(engine::DrawList& list, std::string_view text, glm::vec2 at, int size,
                    const engine::Color& color, bool outlined);

    engine::Control* _surface = nullptr;
    std::map<int64_t, Finger> _fingers;
    int64_t _stick_finger = -1;
    glm::vec2 _stick_base{0.0f};
    glm::vec2 _stick{0.0f};
    std::set<std::string> _held;
    bool _shown = false;
    bool _in_match = false;
};

}  // namespace tarku
