/*
 * Shows a dressed player body in a small 3D scene, rendered to a sub-viewport whose texture is
 * painted over the control's box. The world is built first, since placing the camera and the pose
 * buttons' handlers rely on what it creates. Each visible frame goes from process to the viewport
 * fit and then to step, which turns the body and eases the camera. Dragging, cheering and step
 * share one angle and one pause, so the player's own touch holds the automatic spin back.
 */
#include "src/ui/locker_preview.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "engine/input/input_codes.hpp"
#include "engine/resource/environment.hpp"
#include "engine/resource/material.hpp"
#include "engine/resource/mesh.hpp"
#include "engine/resource/primitive_meshes.hpp"
#include "engine/scene/camera_3d.hpp"
#include "engine/scene/directional_light_3d.hpp"
#include "engine/scene/mesh_instance_3d.hpp"
#include "engine/scene/sub_viewport.hpp"
#include "engine/scene/world_environment.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/hbox_container.hpp"
#include "engine/ui/ui_root.hpp"
#include "src/game/match/feel.hpp"
#include "src/player/look.hpp"
#include "src/player/player.hpp"

namespace tarku {

namespace {

constexpr engine::Color AMBIENT{0.6f, 0.62f, 0.7f};
constexpr float AMBIENT_ENERGY = 0.55f;
constexpr float SUN_PITCH = -62.0f;
constexpr float SUN_YAW = 55.0f;
constexpr float SUN_ENERGY = 0.85f;
constexpr float FILL_PITCH = -15.0f;
constexpr float FILL_ENERGY = 0.35f;
constexpr float FOV = 30.0f;
constexpr float DISC_RADIUS = 0.75f;
constexpr float DISC_HEIGHT = 0.04f;
constexpr uint32_t SAND = 0xebddb8;
constexpr int MSAA = 4;
constexpr float CAM_RISE = 0.35f;
constexpr float LOOK_RISE = 0.1f;

// The linear easing of the preview's camera (not the exponential one of the match).
float ease_toward(float value, float target, float rate, double delta) {
    // The share of the gap closed in one frame is capped at 1, so a long frame lands on the target
    // instead of shooting past it. With rate 3 and a 0.1 s frame, 1.0 moves 0.3 of the way to
    // 1.75, to 1.225; a 0.5 s frame arrives at 1.75.
    return value + (target - value) * std::min(1.0f, rate * float(delta));
}

}  // namespace

LockerPreview::LockerPreview(const nlohmann::ordered_json& look) : engine::Control("LockerPreview") {
    set_mouse_filter(MouseFilter::STOP);
    set_cursor_shape(CursorShape::DRAG);
    _build_world(look);
    _build_pose_bar();
    _place_camera();
}

LockerPreview::~LockerPreview() = default;

void LockerPreview::_build_world(const nlohmann::ordered_json& look) {
    _viewport = make_child<engine::SubViewport>("PreviewWorld");
    _viewport->set_transparent_background(true);
    _viewport->set_msaa_samples(MSAA);

    auto* env_node = _viewport->make_child<engine::WorldEnvironment>("Environment");
    auto env = std::make_shared<engine::Environment>();
    env->set_background(engine::Environment::Background::CLEAR_COLOR);
    env->set_ambient_color(AMBIENT);
    env->set_ambient_energy(AMBIENT_ENERGY);
    env->set_tone_mapper(engine::Environment::ToneMapper::FILMIC);
    env_node->set_environment(env);

    auto* sun = _viewport->make_child<engine::DirectionalLight3D>("Sun");
    sun->set_rotation(glm::vec3(glm::radians(SUN_PITCH), glm::radians(SUN_YAW), 0.0f));
    sun->set_energy(SUN_ENERGY);
    sun->set_shadow_enabled(true);
    auto* fill = _viewport->make_child<engine::DirectionalLight3D>("Fill");
    fill->set_rotation(glm::vec3(glm::radians(FILL_PITCH), 0.0f, 0.0f));
    fill->set_energy(FILL_ENERGY);
    fill->set_shadow_enabled(false);

    _camera = _viewport->make_child<engine::Camera3D>("Camera");
    _camera->set_fov(FOV);
    _camera->make_current();

    auto* disc = _viewport->make_child<engine::MeshInstance3D>("Floor");
    auto mesh = std::make_shared<engine::Mesh>();
    auto sand = engine::Material::create(engine::Material::Kind::STANDARD);
    sand->set_albedo(engine::Color::from_rgb24(SAND));
    disc->set_mesh(engine::Mesh::from_surface(
        engine::PrimitiveMeshes::cylinder(DISC_RADIUS, DISC_RADIUS, DISC_HEIGHT, 48), sand));
    // The top of the disc at floor level.
    disc->set_position(glm::vec3(0.0f, -DISC_HEIGHT * 0.5f, 0.0f));

    auto body = std::make_unique<Player>("PreviewPlayer");
    body->remote = true;
    // The look goes straight into the field here, not through set_look, so it is sanitized by hand
    // before the body joins the scene.
    body->look = Look::sanitize(look);
    _player = _viewport->add_child(std::move(body));
    // The quarter turn is the rest pose that step() adds `_angle` to, so an angle of 0 means
    // facing the camera.
    _player->set_rotation_y(-std::numbers::pi_v<float> * 0.5f);
}

void LockerPreview::_build_pose_bar() {
    _bar = make_child<engine::HBoxContainer>("PoseBar");
    _bar->set_anchors_and_offsets_preset(LayoutPreset::BOTTOM_WIDE);
    _bar->set_offset(SIDE_TOP, -56.0f);
    _bar->set_offset(SIDE_BOTTOM, -8.0f);
    _bar->set_alignment(engine::BoxContainer::Alignment::CENTER);
    _bar->set_mouse_filter(MouseFilter::IGNORE);
    auto add = [this](std::string name, std::string text) {
        auto* b = _bar->make_child<engine::Button>(std::move(name), std::move(text));
        b->set_theme_type_variation("GhostButton");
        b->set_font_size(POSE_FONT);
        b->set_focus_mode(FocusMode::NONE);
        b->set_cursor_shape(CursorShape::POINTING_HAND);
        return b;
    };
    _walk = add("Walk", "Andar");
    _walk->set_toggle_mode(true);
    _walk->toggled.connect(this, [this](bool on) { _set_walking(on); });
    _bump = add("Bump", "Manchete");
    _bump->pressed.connect(this, [this] { _player->play_hit_anim(Player::Anim::BUMP); });
    _spike = add("Spike", "Cortada");
    _spike->pressed.connect(this, [this] { _player->play_hit_anim(Player::Anim::SPIKE); });
    _cheer = add("Cheer", "Comemorar");
    _cheer->pressed.connect(this, [this] { cheer(); });
}

void LockerPreview::set_look(const nlohmann::ordered_json& look) {
    _player->set_look(look);
}

void LockerPreview::cheer() {
    _angle = 0.0f;
    // The pause and the celebration both hold the spin in step(), so the body keeps facing the
    // camera until the later of the two has ended.
    _pause = SPIN_PAUSE;
    _player->celebrate();
}

void LockerPreview::_set_walking(bool on) {
    _walking = on;
    _walk->set_theme_type_variation(on ? "Button" : "GhostButton");
    _player->velocity = on ? glm::vec3(WALK_SPEED, 0.0f, 0.0f) : glm::vec3(0.0f);
}

void LockerPreview::step(double delta) {
    // The pause runs down first, also during a celebration, and the frame that ends it does not
    // turn yet. At 0.5 radians a second a full turn takes about 12.6 s.
    if (_pause > 0.0f)
        _pause = std::max(0.0f, _pause - float(delta));
    else if (!_player->is_celebrating())
        _angle += SPIN_SPEED * float(delta);
    _player->set_rotation_y(-std::numbers::pi_v<float> * 0.5f + _angle);

    bool flipping = _player->is_celebrating() &&
                    _player->look.value("celebration", std::string()) == FLIP_CELEBRATION;
    _pull = ease_toward(_pull, flipping ? PULL_BACK : 1.0f, PULL_RATE, delta);
    engine::Node3D* root = _player->rig_root();
    // Following half of the rig's sideways shift leaves part of that movement visible in the
    // picture; without a rig the camera eases back to the middle.
    float target_x = root ? root->global_position().x * 0.5f : 0.0f;
    _cam_x = ease_toward(_cam_x, target_x, FOLLOW_RATE, delta);
    _place_camera();
}

void LockerPreview::_place_camera() {
    // At rest `_pull` is 1 and the rise is 0. At the full 1.75 the rise is 0.75: the camera goes
    // from z 5 to 8.75 and climbs 0.2625 times K_V, its aim 0.075 times K_V. Both points share
    // `_cam_x`, so following does not turn the view sideways.
    float rise = _pull - 1.0f;
    _camera->set_position(glm::vec3(_cam_x, CAM_POS.y + rise * CAM_RISE * Feel::K_V, CAM_POS.z * _pull));
    _camera->look_at(glm::vec3(_cam_x, CAM_LOOK.y + rise * LOOK_RISE * Feel::K_V, 0.0f));
}

// The view is rendered at the pixels the box covers on the screen, so a
// scaled interface gets a sharp figure, not a stretched one.
void LockerPreview::_fit_viewport() {
    const engine::UiRoot* ui = ui_root();
    const glm::vec2 pixels = size() * (ui ? ui->pixel_scale() : 1.0f);
    // A box of 400 by 300 at scale 1.5 asks for 600 by 450. The lower bound of 1 covers a box that
    // has no size yet, and comparing first avoids resizing in frames where nothing changed.
    glm::ivec2 want(std::max(1, int(std::lround(pixels.x))), std::max(1, int(std::lround(pixels.y))));
    if (want != _viewport->size()) _viewport->set_size(want);
}

void LockerPreview::process(double delta) {
    bool shown = is_visible_in_tree();
    // Set before the early return, so hiding the page also stops the rendering; angle, pause and
    // camera stay where they were until it is shown again.
    _viewport->set_update_mode(shown ? engine::SubViewport::UpdateMode::ALWAYS
                                     : engine::SubViewport::UpdateMode::DISABLED);
    if (!shown) return;
    _fit_viewport();
    step(delta);
}

void LockerPreview::draw_self(engine::DrawList& list) {
    list.viewport_texture(_viewport, engine::Rect2(glm::vec2(0.0f), size()));
}

void LockerPreview::gui_input(const engine::InputEvent& event) {
    using Kind = engine::InputEvent::Kind;
    if (event.kind == Kind::MOUSE_BUTTON && event.mouse_button == engine::MouseButton::MOUSE_LEFT) {
        _dragging = event.pressed;
        accept_event();
        return;
    }
    if (event.kind != Kind::MOUSE_MOTION || !_dragging) return;
    // A drag of 100 pixels turns the body 1.2 radians. Each motion restarts the pause, so the spin
    // returns 2.5 s after the last one.
    _angle += DRAG_RATE * event.relative.x;
    _pause = SPIN_PAUSE;
    accept_event();
}

}  // namespace tarku
