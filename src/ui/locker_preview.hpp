#pragma once

#include <nlohmann/json.hpp>

#include "engine/core/signal.hpp"
#include "engine/ui/control.hpp"

namespace engine {
class Button;
class Camera3D;
class HBoxContainer;
class SubViewport;
}  // namespace engine

namespace tarku {

class Player;

// The turntable beside the dressing room, the shop and the pass page: the
// match's own player body, set to remote so it only shows, standing on a
// sand disc in a 3D world of its own. It turns slowly, the player turns it
// by dragging, and four pose buttons make it walk, bump, spike or
// celebrate. Nothing runs while it is hidden.
class LockerPreview : public engine::Control {
public:
    static constexpr float SPIN_SPEED = 0.5f;
    static constexpr float SPIN_PAUSE = 2.5f;
    static constexpr glm::vec3 CAM_POS{0.0f, 1.3f, 5.0f};
    static constexpr glm::vec3 CAM_LOOK{0.0f, 0.92f, 0.0f};
    static constexpr float WALK_SPEED = 3.0f;
    static constexpr float DRAG_RATE = 0.012f;
    static constexpr float PULL_BACK = 1.75f;
    static constexpr float PULL_RATE = 3.0f;
    static constexpr float FOLLOW_RATE = 4.0f;
    static constexpr int POSE_FONT = 16;
    static constexpr std::string_view FLIP_CELEBRATION = "mortalcompleto";

    // `look`: the look to wear from the start (`look` of Settings).
    explicit LockerPreview(const nlohmann::ordered_json& look = nlohmann::ordered_json::object());
    ~LockerPreview() override;

    // Sanitized and rebuilt, keeping facing, velocity and a running celebration.
    void set_look(const nlohmann::ordered_json& look);
    // Faces the camera, pauses the spin and celebrates when the body may.
    void cheer();

    // --- read by the menu and the tests ----------------------------------------------
    Player* player() const { return _player; }
    engine::SubViewport* viewport() const { return _viewport; }
    engine::Camera3D* camera() const { return _camera; }
    engine::Button* walk_button() const { return _walk; }
    engine::Button* bump_button() const { return _bump; }
    engine::Button* spike_button() const { return _spike; }
    engine::Button* cheer_button() const { return _cheer; }
    float angle() const { return _angle; }
    float pause_left() const { return _pause; }
    float pull_back() const { return _pull; }
    float camera_x() const { return _cam_x; }
    bool walking() const { return _walking; }

    // One frame of the turntable (process runs it while visible).
    void step(double delta);

    void process(double delta) override;
    void gui_input(const engine::InputEvent& event) override;
    void draw_self(engine::DrawList& list) override;

private:
    void _build_world(const nlohmann::ordered_json& look);
    void _build_pose_bar();
    void _set_walking(bool on);
    void _place_camera();
    void _fit_viewport();

    engine::SubViewport* _viewport = nullptr;
    engine::Camera3D* _camera = nullptr;
    Player* _player = nullptr;
    engine::HBoxContainer* _bar = nullptr;
    engine::Button* _walk = nullptr;
    engine::Button* _bump = nullptr;
    engine::Button* _spike = nullptr;
    engine::Button* _cheer = nullptr;
    float _angle = 0.0f;
    float _pause = 0.0f;
    float _pull = 1.0f;
    float _cam_x = 0.0f;
    bool _walking = false;
    bool _dragging = false;
};

}  // namespace tarku
