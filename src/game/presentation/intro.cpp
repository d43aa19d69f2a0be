/*
 * Plays a timed camera sequence before a match and then hands the view back to the match camera.
 * start() resolves the shot list, makes a camera and an overlay, and listens for raw input; each
 * later step() advances the clock, then derives the camera pose and the overlay purely from that
 * clock. The last shot blends into the target's live pose. Running out of time and a fresh press
 * both end in skip(), while leaving the tree early is handled by exit_tree(). `_started` and
 * `_done` guard these paths, so the ending runs once.
 */
#include "src/game/presentation/intro.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/input/input.hpp"
#include "engine/input/input_event.hpp"
#include "engine/math/transform3d.hpp"
#include "engine/scene/camera_3d.hpp"
#include "engine/ui/canvas_layer.hpp"
#include "engine/ui/color_rect.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/rich_text_label.hpp"
#include "engine/ui/vbox_container.hpp"
#include "src/game/match/feel.hpp"
#include "src/ui/ui_theme.hpp"

namespace tarku {

namespace {

// After the match camera's own step, so the blend reads where it is this frame.
constexpr int PROCESS_PRIORITY = 100;
constexpr int TITLE_SIZE = 84;
constexpr int TITLE_OUTLINE = 18;
constexpr int TITLE_WEIGHT = 700;
constexpr float TITLE_MIN_WIDTH = 1100.0f;
constexpr int SUBTITLE_SIZE = 30;
constexpr int SUBTITLE_OUTLINE = 10;
constexpr int SUBTITLE_WEIGHT = 600;
constexpr int SKIP_SIZE = 20;
constexpr int SKIP_WEIGHT = 500;
constexpr float SKIP_ALPHA = 0.75f;

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// Sets only the side anchors, giving full width; the caller must set top and bottom.
engine::ColorRect* black_rect(engine::Control* parent, const char* name) {
    auto* rect = parent->make_child<engine::ColorRect>(name);
    rect->set_color(engine::Color(0.0f, 0.0f, 0.0f, 1.0f));
    rect->set_mouse_filter(engine::Control::MouseFilter::IGNORE);
    rect->set_anchor(engine::Control::SIDE_LEFT, 0.0f);
    rect->set_anchor(engine::Control::SIDE_RIGHT, 1.0f);
    return rect;
}

// Auto-repeats are refused for keys, so a key already held when the intro begins does not skip it.
// Releases and other event kinds fall out as false too.
bool is_fresh_press(const engine::InputEvent& event) {
    using Kind = engine::InputEvent::Kind;
    switch (event.kind) {
        case Kind::KEY: return event.pressed && !event.repeat;
        case Kind::MOUSE_BUTTON:
        case Kind::PAD_BUTTON: return event.pressed;
        default: return false;
    }
}

}  // namespace

Intro::Intro(std::string name) : engine::Node(std::move(name)) { set_process_priority(PROCESS_PRIORITY); }

Intro::~Intro() = default;

// Connect to `finished` before calling this: a list whose total length is zero ends inside the
// call. Call it once per instance, since each call makes another camera, overlay and input
// connection.
void Intro::start(engine::Camera3D* target, const std::vector<IntroShot>& shots, const std::string& title,
                  const std::string& subtitle) {
    _target = target;
    // Never left empty, because _place_camera() indexes the list without checking. The single
    // fallback shot is also the last one, so it blends into the target over its whole length.
    _shots = shots.empty() ? std::vector<IntroShot>{fallback_shot()} : shots;
    _total = 0.0;
    for (const IntroShot& shot : _shots) _total += double(std::max(shot.len, 0.0f));
    _t = 0.0;
    _done = false;
    _started = true;

    _camera = make_child<engine::Camera3D>("IntroCamera");
    _camera->set_fov(FOV);
    _camera->make_current();
    _build_overlay(title, subtitle);
    // Only the press that ends the intro is marked handled; other events pass on untouched. The id
    // is kept so the connection can be dropped when playing stops.
    _input_id = engine::Input::get().raw_event.connect(this, [this](const engine::InputEvent& event) {
        if (handle_input(event)) engine::Input::get().set_event_handled();
    });
    // Sets the pose and overlay for time zero now, so nothing shows at default values before the
    // first process().
    step(0.0);
}

void Intro::_build_overlay(const std::string& title, const std::string& subtitle) {
    _overlay = make_child<engine::CanvasLayer>("IntroOverlay", LAYER);
    auto* root = _overlay->make_child<engine::Control>("Root");
    root->set_anchors_and_offsets_preset(engine::Control::LayoutPreset::FULL_RECT);
    root->set_mouse_filter(engine::Control::MouseFilter::IGNORE);

    // The bars have no height yet; _update_overlay() sets their top and bottom anchors.
    _top_bar = black_rect(root, "TopBar");
    _bottom_bar = black_rect(root, "BottomBar");

    auto* block = root->make_child<engine::VBoxContainer>("Title");
    block->set_anchors_and_offsets_preset(engine::Control::LayoutPreset::CENTER);
    block->set_grow_horizontal(engine::Control::GrowDirection::BOTH);
    block->set_grow_vertical(engine::Control::GrowDirection::BOTH);
    block->set_mouse_filter(engine::Control::MouseFilter::IGNORE);
    auto* heading = block->make_child<engine::RichTextLabel>("Heading");
    heading->add_theme_font_override("font", UiTheme::font(TITLE_WEIGHT));
    heading->set_weight(TITLE_WEIGHT);
    heading->set_font_size(TITLE_SIZE);
    heading->set_outline(TITLE_OUTLINE, Feel::INK);
    heading->set_horizontal_alignment(engine::RichTextLabel::HorizontalAlignment::CENTER);
    heading->set_autowrap(engine::RichTextLabel::Wrap::OFF);
    heading->set_fit_content(true);
    heading->set_custom_minimum_size(glm::vec2(TITLE_MIN_WIDTH, 0.0f));
    heading->set_mouse_filter(engine::Control::MouseFilter::IGNORE);
    heading->set_text(title);
    auto* sub = block->make_child<engine::Label>("Subtitle");
    sub->add_theme_font_override("font", UiTheme::font(SUBTITLE_WEIGHT));
    sub->set_weight(SUBTITLE_WEIGHT);
    sub->set_font_size(SUBTITLE_SIZE);
    sub->set_font_color(engine::Color(1.0f, 1.0f, 1.0f, 1.0f));
    sub->set_outline(SUBTITLE_OUTLINE, Feel::INK);
    sub->set_horizontal_alignment(engine::Label::HorizontalAlignment::CENTER);
    sub->set_mouse_filter(engine::Control::MouseFilter::IGNORE);
    sub->set_text(subtitle);
    _title_block = block;

    auto* skip_line = root->make_child<engine::Label>("Skip");
    skip_line->add_theme_font_override("font", UiTheme::font(SKIP_WEIGHT));
    skip_line->set_weight(SKIP_WEIGHT);
    skip_line->set_font_size(SKIP_SIZE);
    skip_line->set_font_color(engine::Color(1.0f, 1.0f, 1.0f, SKIP_ALPHA));
    skip_line->set_horizontal_alignment(engine::Label::HorizontalAlignment::RIGHT);
    skip_line->set_vertical_alignment(engine::Label::VerticalAlignment::CENTER);
    skip_line->set_mouse_filter(engine::Control::MouseFilter::IGNORE);
    // All four anchors sit on the bottom right corner, so the offsets below are distances back
    // from it: a box 420 - 24 = 396 wide and 48 - 12 = 36 high.
    skip_line->set_anchor(engine::Control::SIDE_LEFT, 1.0f);
    skip_line->set_anchor(engine::Control::SIDE_RIGHT, 1.0f);
    skip_line->set_anchor(engine::Control::SIDE_TOP, 1.0f);
    skip_line->set_anchor(engine::Control::SIDE_BOTTOM, 1.0f);
    skip_line->set_offset(engine::Control::SIDE_LEFT, -420.0f);
    skip_line->set_offset(engine::Control::SIDE_RIGHT, -24.0f);
    skip_line->set_offset(engine::Control::SIDE_TOP, -48.0f);
    skip_line->set_offset(engine::Control::SIDE_BOTTOM, -12.0f);
    skip_line->set_text(SKIP_TEXT);

    _fade = black_rect(root, "Fade");
    _fade->set_anchor(engine::Control::SIDE_TOP, 0.0f);
    _fade->set_anchor(engine::Control::SIDE_BOTTOM, 1.0f);
}

void Intro::process(double delta) {
    if (is_playing()) step(delta);
}

// A 0.2 s hitch advances the clock by 0.05 s, and a negative time by nothing. The pose is placed
// before the end check, so the final frame reaches the target's pose exactly and the switch of
// cameras does not jump.
void Intro::step(double frame_time) {
    if (!is_playing()) return;
    _t += std::min(std::max(frame_time, 0.0), MAX_STEP);
    _place_camera();
    _update_overlay();
    if (_t >= _total) skip();
}

void Intro::_place_camera() {
    if (!_camera) return;
    double start = 0.0;
    size_t index = 0;
    // Finds the shot holding `_t`, with `start` as the sum of the lengths before it. It stops at
    // the last index, so time past the end stays in the last shot. With lengths 2, 3, 2 and `_t` =
    // 2.75, it stops at index 1 with `start` = 2, giving u = 0.25.
    for (; index + 1 < _shots.size(); ++index) {
        if (start + double(_shots[index].len) > _t) break;
        start += double(_shots[index].len);
    }
    const IntroShot& shot = _shots[index];
    const bool last = index + 1 == _shots.size();
    // A shot without length counts as finished, which also avoids dividing by zero.
    const double u = shot.len > 0.0f ? clamp01((_t - start) / double(shot.len)) : 1.0;
    // Smoothstep: the speed is zero at both ends, so each move eases in and out. u = 0.25 gives
    // about 0.156.
    const float e = float(u * u * (3.0 - 2.0 * u));

    glm::vec3 point = shot.from;
    glm::vec3 look = shot.look_from;
    if (!last) {
        // A missing end point holds the start value, so position and look can move independently.
        point = glm::mix(shot.from, shot.to.value_or(shot.from), e);
        look = glm::mix(shot.look_from, shot.look_to.value_or(shot.look_from), e);
    }
    const float t = float(_t);
    // Different rates and phases keep the axes from moving together. The sway shifts only the
    // position, by at most HANDHELD per axis, and not the viewing direction.
    const glm::vec3 sway =
        glm::vec3(std::sin(1.7f * t), std::sin(2.3f * t + 1.0f), std::sin(1.3f * t + 2.0f)) * HANDHELD;
    engine::Transform3D placed(engine::Transform3D::basis_looking_at(look - point), point + sway);
    float fov = FOV;

    const engine::Camera3D* target = _target.get();
    if (last && target) {
        // A smoother curve than `e`, with zero acceleration at both ends as well; u = 0.5 gives
        // 0.5. The goal is read again on every step, so a moving target is still met at k = 1,
        // where the sway has faded out too.
        const float k = float(u * u * u * (u * (6.0 * u - 15.0) + 10.0));
        const engine::Transform3D goal = target->global_transform();
        const glm::quat from_q = glm::quat_cast(placed.basis);
        // quat_cast needs a pure rotation, so any scale is taken out of the target's axes first.
        const glm::quat to_q = glm::quat_cast(glm::mat3(glm::normalize(goal.basis[0]), glm::normalize(goal.basis[1]),
                                                        glm::normalize(goal.basis[2])));
        placed.basis = glm::mat3_cast(glm::slerp(from_q, to_q, k));
        placed.origin = glm::mix(placed.origin, goal.origin, k);
        fov = FOV + (target->fov() - FOV) * k;
    }
    _camera->set_global_transform(placed);
    _camera->set_fov(fov);
}

void Intro::_update_overlay() {
    // The title fades in from 0.3 to 0.7 s, stays full until 2.2 s and is gone at 2.6 s. The bars
    // stay full until the last 0.4 s; with 0.2 s left the factor is 0.5.
    _fade_alpha = float(clamp01(1.0 - _t / FADE_IN));
    _title_alpha = float(clamp01((_t - TITLE_IN_AT) / TITLE_FADE) * clamp01((TITLE_TIME - _t) / TITLE_FADE));
    _bar_factor = float(clamp01((_total - _t) / BAR_TIME));
    if (!_overlay) return;
    _fade->set_modulate(engine::Color(1.0f, 1.0f, 1.0f, _fade_alpha));
    _fade->set_visible(_fade_alpha > 0.0f);
    _title_block->set_modulate(engine::Color(1.0f, 1.0f, 1.0f, _title_alpha));
    _title_block->set_visible(_title_alpha > 0.0f);
    // A share of the screen height: at factor 0.5 it is 0.045, so the bottom bar spans 0.955 to 1.
    const float bar = BAR_HEIGHT * _bar_factor;
    _top_bar->set_anchor(engine::Control::SIDE_TOP, 0.0f);
    _top_bar->set_anchor(engine::Control::SIDE_BOTTOM, bar);
    _bottom_bar->set_anchor(engine::Control::SIDE_TOP, 1.0f - bar);
    _bottom_bar->set_anchor(engine::Control::SIDE_BOTTOM, 1.0f);
}

bool Intro::handle_input(const engine::InputEvent& event) {
    if (!is_playing() || !is_fresh_press(event)) return false;
    skip();
    return true;
}

// May run inside the raw input handler or from step(). `_done` is set first, so a `finished`
// listener that calls back in, or the later exit_tree(), finds nothing left to do.
void Intro::skip() {
    if (!_started || _done) return;
    _done = true;
    if (_input_id != 0) engine::Input::get().raw_event.disconnect(_input_id);
    _input_id = 0;
    if (engine::Camera3D* target = _target.get()) target->make_current();
    if (_overlay) {
        _overlay->queue_free();
        _overlay = nullptr;
    }
    if (_camera) {
        _camera->clear_current();
        _camera->queue_free();
        _camera = nullptr;
    }
    // Emitted after the view is handed over, so listeners already find the intro's camera and
    // overlay gone.
    finished.emit();
    if (is_inside_tree()) queue_free();
}

// Unlike skip(), this does not emit `finished`. After a normal end is_playing() is false and the
// body is passed over.
void Intro::exit_tree() {
    // Torn down with the match screen while still playing: give the view back.
    if (is_playing()) {
        _done = true;
        if (_input_id != 0) engine::Input::get().raw_event.disconnect(_input_id);
        _input_id = 0;
        if (engine::Camera3D* target = _target.get()) target->make_current();
    }
}

}  // namespace tarku
