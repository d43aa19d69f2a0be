#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.hpp"
#include "engine/core/object.hpp"
#include "engine/core/signal.hpp"
#include "src/game/presentation/intro_shot.hpp"

namespace engine {
class Camera3D;
class CanvasLayer;
class ColorRect;
class Control;
class Label;
class RichTextLabel;
struct InputEvent;
}  // namespace engine

namespace tarku {

// The pre-match fly-through: its own camera through the venue's shots,
// letterboxed, out of a black fade, with the match title, ending in a blend
// into the match camera. Any fresh key, mouse or pad press skips it. Steps on
// game time, capped per frame, so a hitch slows it instead of jumping. Emits
// `finished` once and removes itself.
class Intro : public engine::Node {
public:
    static constexpr double FADE_IN = 0.5;
    static constexpr float BAR_HEIGHT = 0.09f;
    static constexpr double TITLE_TIME = 2.6;
    static constexpr double TITLE_IN_AT = 0.3;
    static constexpr double TITLE_FADE = 0.4;
    static constexpr double BAR_TIME = 0.4;
    static constexpr float FOV = 55.0f;
    static constexpr float HANDHELD = 0.06f;
    static constexpr double MAX_STEP = 1.0 / 20.0;
    static constexpr int LAYER = 50;
    static constexpr const char* SKIP_TEXT = "Aperte qualquer tecla para pular";
    // Played when the venue gives no shots.
    static IntroShot fallback_shot() { return IntroShot{2.0f, glm::vec3(-4.0f, 11.0f, 0.0f), {}, glm::vec3(3.0f, 0.0f, 0.0f), {}}; }

    explicit Intro(std::string name = "Intro");
    ~Intro() override;

    engine::Signal<> finished;

    // `target` is the match camera to end on (a camera that is gone by then
    // is simply not blended into).
    void start(engine::Camera3D* target, const std::vector<IntroShot>& shots, const std::string& title,
               const std::string& subtitle);
    double duration() const { return _total; }
    void skip();
    bool is_playing() const { return _started && !_done; }

    // The intro's own steps, public for tests: one frame of game time.
    void step(double frame_time);
    // True when the event was a fresh press and the intro was skipped by it.
    bool handle_input(const engine::InputEvent& event);

    // Read back by tests.
    double time() const { return _t; }
    engine::Camera3D* camera() const { return _camera; }
    float fade_alpha() const { return _fade_alpha; }
    float title_alpha() const { return _title_alpha; }
    float bar_factor() const { return _bar_factor; }
    const std::vector<IntroShot>& shots() const { return _shots; }
    engine::CanvasLayer* overlay() const { return _overlay; }

    void process(double delta) override;
    void exit_tree() override;

private:
    void _build_overlay(const std::string& title, const std::string& subtitle);
    void _place_camera();
    void _update_overlay();

    engine::Ref<engine::Camera3D> _target;
    std::vector<IntroShot> _shots;
    double _total = 0.0;
    double _t = 0.0;
    bool _started = false;
    bool _done = false;
    float _fade_alpha = 1.0f;
    float _title_alpha = 0.0f;
    float _bar_factor = 1.0f;
    engine::Camera3D* _camera = nullptr;
    engine::CanvasLayer* _overlay = nullptr;
    engine::Control* _top_bar = nullptr;
    engine::Control* _bottom_bar = nullptr;
    engine::Control* _title_block = nullptr;
    engine::Control* _fade = nullptr;
    uint64_t _input_id = 0;
};

}  // namespace tarku
