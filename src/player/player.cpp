/*
 * Runs a character one physics step at a time along one of three routes: remote, benched or local.
 * The local route reads the buttons or the `cpu_` fields, steers, jumps or dives, moves the body
 * and then handles the action button; the order matters because later steps read the velocity and
 * flags left by earlier ones. All routes end in `_animate`, which turns, scales and poses the rig.
 * An action press is not resolved here: it opens a countdown in `_buffer` and emits
 * `action_pressed`, and `consume_action` closes it.
 */
#include "src/player/player.hpp"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/input/input.hpp"
#include "engine/resource/primitive_meshes.hpp"
#include "engine/scene/mesh_instance_3d.hpp"
#include "src/game/match/court.hpp"
#include "src/game/match/feel.hpp"
#include "src/game/presentation/stats_group.hpp"
#include "src/player/celebrations.hpp"
#include "src/player/glow_ring.hpp"
#include "src/player/look.hpp"
#include "src/ui/ui_theme.hpp"

namespace tarku {

namespace {

float lerpf(float a, float b, float t) {
    return a + (b - a) * t;
}

glm::vec3 horizontal(const glm::vec3& v) {
    return glm::vec3(v.x, 0.0f, v.z);
}

float horizontal_length(const glm::vec3& v) {
    return std::sqrt(v.x * v.x + v.z * v.z);
}

// The shorter way from one angle to another, in (-pi, pi].
float angle_difference(float from, float to) {
    // `fmod` keeps the result within one turn either way, so a single correction is enough: from
    // 3.0 to -3.0 gives -6.0, which becomes about 0.28.
    float d = std::fmod(to - from, Chibi::TAU);
    if (d > Chibi::PI) d -= Chibi::TAU;
    if (d <= -Chibi::PI) d += Chibi::TAU;
    return d;
}

}  // namespace

Player::Player(std::string name) : engine::CharacterBody3D(std::move(name)), look(Look::defaults()) {}

bool Player::has_walk_target() const {
    // A walk is on as long as both horizontal coordinates are finite; y plays no part.
    return std::isfinite(walk_to.x) && std::isfinite(walk_to.z);
}

void Player::set_benched(bool benched) {
    _benched = benched;
    _paint_nametag();
}

void Player::set_nametag(const std::string& text, bool highlight) {
    // The label is made on the first call; until then `_paint_nametag` returns at once, though the
    // other setters already store their state for it.
    if (!_nametag) {
        _nametag = make_child<engine::Label3D>("Nametag");
        _nametag->set_position(glm::vec3(0.0f, NAMETAG_HEIGHT, 0.0f));
        _nametag->set_billboard(true);
        _nametag->set_no_depth_test(true);
        _nametag->set_fixed_size(true);
        _nametag->set_pixel_size(NAMETAG_PIXEL_SIZE);
        _nametag->set_font(UiTheme::font(NAMETAG_WEIGHT));
        _nametag->set_outline_size(NAMETAG_OUTLINE);
        _nametag->set_outline_modulate(Feel::INK);
    }
    _tag_name = text;
    _tag_own = highlight;
    _paint_nametag();
}

void Player::set_tag_highlight(const std::string& prefix, const engine::Color& color) {
    // Unchanged values return early, so repeating the call costs no repaint.
    if (prefix == _tag_prefix && color == _tag_color) return;
    _tag_prefix = prefix;
    _tag_color = color;
    _paint_nametag();
}

void Player::show_timing(int offset) {
    if (TimingBar* old = _timing_bar.get()) {
        // Hidden as well as queued for freeing, so that the old bar does not show together with
        // the new one.
        old->set_visible(false);
        old->queue_free();
    }
    _timing_bar = engine::Ref<TimingBar>(make_child<TimingBar>(offset));
}

void Player::play_glow() {
    make_child<GlowRing>();
}

void Player::add_marker() {
    if (find_child("Marker", false)) return;
    auto* cone = make_child<engine::MeshInstance3D>("Marker");
    cone->set_mesh(engine::Mesh::from_surface(engine::PrimitiveMeshes::cylinder(0.16f, 0.0f, 0.28f, 16)));
    auto material = engine::Material::create(engine::Material::Kind::UNSHADED);
    material->set_albedo(engine::Color(1.0f, 1.0f, 1.0f));
    cone->set_material_override(material);
    cone->set_cast_shadow(false);
    cone->set_position(glm::vec3(0.0f, MARKER_HEIGHT, 0.0f));
}

void Player::mark_toucher(bool on) {
    _last_toucher = on;
    _paint_nametag();
}

void Player::_paint_nametag() {
    if (!_nametag) return;
    // The local player keeps its own tag on the bench, to find itself.
    _nametag->set_visible(!_benched || _tag_own);
    _nametag->set_text(_tag_prefix.empty() ? _tag_name : _tag_prefix + " " + _tag_name);
    engine::Color colour(1.0f, 1.0f, 1.0f);
    // The last toucher's colour wins over the highlight, and the highlight over the own-player
    // colour. A highlight with alpha 0 counts as none. The font size below ignores the highlight.
    if (_last_toucher) {
        colour = TOUCH_TAG_COLOR;
    } else if (_tag_color.a > 0.0f) {
        colour = _tag_color;
    } else if (_tag_own) {
        colour = OWN_TAG_COLOR;
    }
    _nametag->set_modulate(colour);
    _nametag->set_font_size(_last_toucher ? TOUCH_TAG_SIZE : (_tag_own ? OWN_TAG_SIZE : TAG_SIZE));
}

std::string Player::_action_name(std::string_view suffix) const {
    std::string name = input_prefix;
    name += suffix;
    return name;
}

bool Player::_held(std::string_view suffix) const {
    return engine::Input::get().is_action_pressed(_action_name(suffix));
}

// Inside a step "just pressed" holds for the first step after the press only,
// however many steps a frame runs.
bool Player::_dive_pressed_this_step() {
    if (cpu) return cpu_dive;
    return engine::Input::get().is_action_just_pressed(_action_name("dive"));
}

glm::vec2 Player::get_aim() const {
    float flip = invert ? -1.0f : 1.0f;
    if (cpu) return cpu_aim * flip;
    glm::vec2 raw = engine::Input::get().get_vector(_action_name("left"), _action_name("right"),
                                                    _action_name("up"), _action_name("down")) *
                    flip;
    if (!camera_relative) return raw;
    // Turns a screen direction into court axes. For a side whose sign is 1, a raw aim of (0, -1)
    // becomes (-1, 0), which points from that side towards x = 0.
    float s = Court::side_sign(team);
    return glm::vec2(s * raw.y, -s * raw.x);
}

bool Player::grounded() const {
    // A benched player counts as standing wherever it is, and a remote one relies on the reported
    // flag because its body is not moved by `move_and_slide` here.
    if (_benched) return true;
    if (remote) return remote_on_floor;
    return is_on_floor();
}

bool Player::on_own_side() const {
    return position().x * Court::side_sign(team) >= 0.0f;
}

// Closes the action window and disarms the button, so that holding it on does not reopen the
// window. `_update_action` arms it again once the button is up, and `set_remote_action` does so on
// a call with `armed` false.
void Player::consume_action() {
    _buffer = 0;
    _disarmed = true;
}

// Opens the window like `_fire`, but leaves `action_presses` as it is.
void Player::trigger_action() {
    _buffer = ACTION_PENDING_TICKS;
    action_pressed.emit();
}

void Player::extend_action(int ticks) {
    // Lengthens a window that is still open; it neither shortens one nor reopens one that has run
    // out.
    if (_buffer > 0) _buffer = std::max(_buffer, ticks);
}

// Jumps at the lowest jump speed without a charge. Refused while a jump is being charged, and the
// result tells whether the jump took place.
bool Player::auto_jump() {
    if (!_can_act() || serve_lock || tossing || !is_on_floor() || _dive != Dive::NONE || jump_charge != 0.0f)
        return false;
    velocity.y = JUMP_VELOCITY * time_scale * jump_mul;
    return true;
}

float Player::holding_charge() const {
    if (jump_charge > 0.0f) return jump_charge;
    // The charge of a disarmed hold is left over from an action already used, so it counts only
    // during a serve or toss.
    if (_held_action_steps > 0 && (!_disarmed || serve_lock || tossing)) return action_charge;
    return 0.0f;
}

glm::vec3 Player::hand_position() const {
    float s = Court::side_sign(team);
    return position() + glm::vec3(-s * 0.25f, 1.25f, 0.2f) * Feel::K_V;
}

glm::vec3 Player::dive_direction() const {
    // The `_dive` phases are stepped on the local route only, so a remote player's direction is
    // read from its velocity, or from its facing when it hardly moves.
    if (!remote) return _dive != Dive::NONE ? _dive_dir : _facing;
    glm::vec3 h = horizontal(velocity);
    if (glm::length(h) > REMOTE_MOVING_SPEED) return glm::normalize(h);
    return _facing;
}

// Ends the dive without the get-up phase; the velocity stays as it is.
void Player::cancel_dive() {
    _dive = Dive::NONE;
    diving = false;
}

void Player::set_remote_action(bool armed, float charge) {
    action_charge = std::clamp(charge, 0.0f, 1.0f);
    if (!armed) _disarmed = false;
    // `_step_remote` takes one tick off per step, so repeated armed calls keep the window just
    // open. After `consume_action` they have no effect until a call with `armed` false.
    if (armed && !_disarmed) _buffer = std::max(_buffer, 1);
}

void Player::set_remote_dive(bool on) {
    // Cleared only when a dive begins, so repeating `on` during a dive does not forget a touch.
    if (on && !diving) dive_touched = false;
    diving = on;
}

void Player::enforce_bounds() {
    _clamp_to_court();
}

// Changes the horizontal position only; height and velocity are kept.
void Player::_clamp_to_court() {
    glm::vec3 p = position();
    float hx = Court::half_length() + BOUNDS_MARGIN_X;
    float hz = Court::half_width() + BOUNDS_MARGIN_Z;
    p.x = std::clamp(p.x, -hx, hx);
    p.z = std::clamp(p.z, -hz, hz);
    set_position(p);
}

void Player::set_look(const nlohmann::ordered_json& raw_look) {
    look = Look::sanitize(raw_look);
    // Before the body exists only the record changes, and `enter_tree` builds from it later.
    if (_visual) _build_body();
}

void Player::play_hit_anim(Anim kind) {
    _hit_anim = kind;
    _hit_time = 0.0f;
}

void Player::set_mood(Mood mood) {
    _mood = mood;
    _mood_time = Feel::MOOD_TIME;
    // Comes before the new celebration starts, because it marks the old one as over by setting the
    // time to -1.
    stop_celebration();
    if (mood != Mood::HAPPY || !_rig.root) return;
    _celebration_time = 0.0f;
    Celebrations::start(_rig);
    std::string kind = look.value("celebration", std::string());
    // The mood lasts at least as long as the celebration, which may be longer than `MOOD_TIME`.
    _mood_time = std::max(Feel::MOOD_TIME, Celebrations::duration(kind));
}

void Player::end_mood() {
    _mood = Mood::NONE;
    _mood_time = 0.0f;
    stop_celebration();
}

void Player::stop_celebration() {
    // A negative time means that no celebration is running, so further calls do nothing.
    if (_celebration_time < 0.0f) return;
    _celebration_time = -1.0f;
    if (_rig.root) Celebrations::finish(_rig, false);
}

bool Player::_can_celebrate() const {
    return grounded() && _hit_anim == Anim::NONE && _dive == Dive::NONE && !diving && !serve_lock &&
           !tossing && jump_charge <= 0.0f && ready_pose == Anim::NONE && !block_pose;
}

void Player::enter_tree() {
    set_collision_layer(BODY_LAYER);
    set_collision_mask(WORLD_MASK);
    set_capsule(CAPSULE_RADIUS, CAPSULE_HEIGHT, glm::vec3(0.0f, CAPSULE_HEIGHT * 0.5f, 0.0f));
    _facing = glm::vec3(-Court::side_sign(team), 0.0f, 0.0f);
    // Set directly rather than eased, so the character enters already facing the other side. Yaw 0
    // looks along -z: a facing of (-1, 0, 0) gives a yaw of pi/2.
    _yaw = std::atan2(-_facing.x, -_facing.z);
    if (build_character && !_visual) _build_body();
    if (show_charge && !_charge_bar) _charge_bar = make_child<ChargeBar>();
}

void Player::_build_body() {
    glm::vec3 kept_rotation(0.0f, _yaw, 0.0f);
    if (_visual) {
        kept_rotation = _visual->rotation();
        remove_child(_visual);  // freed here: the old character goes at once
    }
    // The rig points at nodes of the character just removed, so it is cleared before a new one is
    // built.
    _rig = Chibi::Rig{};
    _visual = make_child<engine::Node3D>("Visual");
    _visual->set_stats_group(STATS_CHARACTERS);
    _visual->set_rotation(kept_rotation);
    look = Look::sanitize(look);
    _rig = Chibi::build(_visual, look, color);
    // `_update_scale` places the head relative to this height.
    _head_rest_y = _rig.head ? _rig.head->position().y : 0.0f;
    // A celebration under way goes on with the new rig at its current time.
    if (_celebration_time >= 0.0f) Celebrations::start(_rig);
}

void Player::physics_process(double delta) {
    float d = float(delta);
    _clock += d;
    if (remote) {
        _step_remote(d);
    } else if (_benched) {
        _step_benched(d);
    } else {
        _step_local(d);
    }
}

// Does not move the body: the velocity is only read here, for the direction and the animation.
void Player::_step_remote(float delta) {
    if (_buffer > 0) --_buffer;
    if (stun_ticks > 0) --stun_ticks;
    glm::vec3 h = horizontal(velocity);
    _animate(glm::length(h) > REMOTE_MOVING_SPEED ? glm::normalize(h) : glm::vec3(0.0f), delta);
}

void Player::_step_benched(float delta) {
    velocity = glm::vec3(0.0f);
    // Still run on the bench so that the open window keeps counting down.
    _update_action();
    cpu_action = false;
    _animate(glm::vec3(0.0f), delta);
}

void Player::_step_local(float delta) {
    // Jump speeds scale with `time_scale` and gravity with its square, which keeps the jump
    // height: at 2 the speed doubles, gravity is four times as strong, and the jump is equally
    // high in half the time.
    if (!is_on_floor()) velocity.y -= GRAVITY * time_scale * time_scale * delta;
    // Read once per step, since both the dive and the tip in the air depend on it.
    _dive_pressed = _dive_pressed_this_step();
    glm::vec3 dir = _move_direction();
    _apply_acceleration(dir, delta);
    _update_jump();
    _update_dive(dir, delta);
    move_and_slide(delta);
    _clamp_to_court();
    _update_action();
    // CPU requests last one step and are cleared after their last reader, `_update_action`.
    cpu_jump = false;
    cpu_action = false;
    cpu_dive = false;
    // With no direction during a dive, the walk branch of `_update_facing` cannot win over the
    // dive direction.
    _animate(_dive == Dive::NONE ? dir : glm::vec3(0.0f), delta);
    if (_charge_bar) _charge_bar->show_charge(holding_charge());
}

glm::vec3 Player::_move_direction() {
    glm::vec2 aim = get_aim();
    glm::vec3 dir(aim.x, 0.0f, aim.y);
    if (stun_ticks > 0) {
        // The stun is counted down here on the local route, so a tick is used up even while a walk
        // target overrides it.
        --stun_ticks;
        dir = glm::vec3(0.0f);
    }
    if (frozen) dir = glm::vec3(0.0f);
    // A server can only move sideways, along z.
    if (serve_lock || tossing) dir.x = 0.0f;
    // Comes last so that a scripted walk overrides stick, stun, freeze and serve lock. On arrival
    // the target is cleared and the player stands still for this step.
    if (has_walk_target()) {
        glm::vec3 to = horizontal(walk_to - position());
        if (glm::length(to) > WALK_TO_ARRIVAL) {
            dir = glm::normalize(to);
        } else {
            dir = glm::vec3(0.0f);
            walk_to = no_target();
        }
    }
    return dir;
}

bool Player::_is_running() const {
    if (has_walk_target()) return true;
    return cpu ? cpu_sprint : _held("sprint");
}

void Player::_apply_acceleration(const glm::vec3& dir, float delta) {
    // The walk overrides the stick; it runs whatever the sprint says.
    bool running = _is_running();
    float speed = (running ? RUN_SPEED : WALK_SPEED) * speed_mul;
    if (jump_charge > 0.0f) speed *= CHARGE_MOVE_FACTOR;
    // Exponential easing does not depend on the step length: two half steps leave the same
    // remainder as one whole step. `SLIP_ACCEL` scales the rate inside the exponent.
    float a = 1.0f - std::exp(-Feel::ACCEL * (slip ? SLIP_ACCEL : 1.0f) * delta);
    velocity.x = lerpf(velocity.x, dir.x * speed, a);
    velocity.z = lerpf(velocity.z, dir.z * speed, a);
}

void Player::_update_jump() {
    bool allowed = _can_act() && !serve_lock && is_on_floor() && _dive == Dive::NONE;
    if (cpu) {
        jump_charge = 0.0f;
        // The CPU does not charge over time: it jumps at once with the power it asked for.
        if (cpu_jump && allowed)
            velocity.y = lerpf(JUMP_VELOCITY, JUMP_VELOCITY_MAX, cpu_jump_power) * time_scale * jump_mul;
        return;
    }
    bool held = _held("jump");
    if (!allowed) {
        // -1 marks a button held while jumping was not allowed. It must be released before a
        // charge can start, so holding it through the air does not charge on landing.
        _held_jump_steps = held ? -1 : 0;
        jump_charge = 0.0f;
        return;
    }
    if (held) {
        if (_held_jump_steps >= 0) {
            ++_held_jump_steps;
            jump_charge = std::clamp(float(_held_jump_steps) / JUMP_CHARGE_TICKS, 0.0f, 1.0f);
        }
        return;
    }
    // The jump happens on release, at a speed between the two limits according to the charge; a
    // count of 0 or -1 means there is nothing to release.
    if (_held_jump_steps > 0)
        velocity.y = lerpf(JUMP_VELOCITY, JUMP_VELOCITY_MAX, jump_charge) * time_scale * jump_mul;
    _held_jump_steps = 0;
    jump_charge = 0.0f;
}

void Player::_update_dive(const glm::vec3& dir, float delta) {
    // Counts steps since the last reset, which happens at take-off and again when getting up
    // begins.
    ++_dive_steps;
    switch (_dive) {
        case Dive::NONE:
            if (_dive_pressed && _can_act() && !serve_lock && !tossing && is_on_floor() &&
                jump_charge == 0.0f)
                _start_dive(dir);
            break;
        case Dive::AIR:
            velocity.x = _dive_dir.x * DIVE_SPEED;
            velocity.z = _dive_dir.z * DIVE_SPEED;
            // The floor contact may still be the one from before take-off, so the first steps do
            // not count as a landing.
            if (is_on_floor() && _dive_steps > DIVE_LAND_MIN_STEPS) {
                _dive = Dive::SLIDE;
                _slide_speed = DIVE_SPEED;
            }
            break;
        case Dive::SLIDE:
            _slide_speed = std::max(_slide_speed - DIVE_SLIDE_DECEL * delta, 0.0f);
            velocity.x = _dive_dir.x * _slide_speed;
            velocity.z = _dive_dir.z * _slide_speed;
            if (_slide_speed <= 0.0f) {
                _dive = Dive::GETUP;
                _dive_steps = 0;
                // `diving` ends with the slide, but `_dive` stays at GETUP, which still blocks
                // jumping and a new dive.
                diving = false;
            }
            break;
        case Dive::GETUP:
            velocity.x = 0.0f;
            velocity.z = 0.0f;
            if (_dive_steps >= DIVE_GETUP_TICKS) _dive = Dive::NONE;
            break;
    }
}

void Player::_start_dive(const glm::vec3& dir) {
    glm::vec3 to_hint = horizontal(dive_hint - position());
    glm::vec3 d = _facing;
    // The stick decides first, then the hint, then the current facing; lengths under 0.1 are too
    // short to give a direction.
    if (glm::length(dir) >= 0.1f) {
        d = dir;
    } else if (glm::length(to_hint) >= 0.1f) {
        d = to_hint;
    }
    d = horizontal(d);
    // Normalising a zero vector would give NaN, so the dive falls back to facing the other side.
    if (glm::length(d) < 1e-6f) d = glm::vec3(-Court::side_sign(team), 0.0f, 0.0f);
    _dive_dir = glm::normalize(d);
    _dive = Dive::AIR;
    _dive_steps = 0;
    diving = true;
    dive_touched = false;
    // Set before `move_and_slide` in the same step, so the hop starts at once.
    velocity = glm::vec3(_dive_dir.x * DIVE_SPEED, DIVE_HOP, _dive_dir.z * DIVE_SPEED);
}

void Player::_update_action() {
    bool charging = serve_lock || tossing;
    // Counted down before a press can fire, so a window opened below keeps its full length for
    // this step.
    if (_buffer > 0) --_buffer;
    bool on_floor = grounded();
    if (on_floor) tip_armed = false;
    if (!_can_act()) {
        action_armed = false;
        return;
    }
    if (cpu) {
        if (cpu_action) {
            action_charge = cpu_charge;
            _fire();
        }
        return;
    }
    if (!charging && !on_floor && _dive == Dive::NONE && _dive_pressed) {
        // In the air the dive button arms a tip.
        tip_armed = true;
        _fire();
    }
    bool held = _held("action");
    if (held) {
        ++_held_action_steps;
        if (charging) {
            // The charge grows with the steps held and stops at 1. In a rally it grows on the
            // floor only, is reset to 0 in the air, and stays where it is once the action has been
            // consumed.
            action_charge = std::clamp(float(_held_action_steps) / ACTION_CHARGE_TICKS, 0.0f, 1.0f);
        } else if (on_floor && !_disarmed) {
            action_charge = std::clamp(float(_held_action_steps) / RALLY_CHARGE_TICKS, 0.0f, 1.0f);
        } else if (!on_floor) {
            action_charge = 0.0f;
        }
        if (charging) {
            // The serve fires on release, with the charge of the hold.
        } else if (_held_action_steps == 1) {
            tip_armed = false;
            _fire();
        } else if (_held_action_steps <= HOLD_ARM_TICKS && !_disarmed) {
            _buffer = std::max(_buffer, 1);
        }
    } else {
        // Releasing the button during a serve or toss fires with the charge built up; a button
        // that was not held does nothing.
        if (charging && _held_action_steps > 0) _fire();
        _held_action_steps = 0;
        _disarmed = false;
    }
    action_armed = held && !charging && _held_action_steps <= HOLD_ARM_TICKS && !_disarmed;
}

void Player::_fire() {
    // CPU and human presses open windows of different lengths.
    _buffer = cpu ? ACTION_WINDOW_TICKS : ACTION_PENDING_TICKS;
    ++action_presses;
    action_pressed.emit();
}

void Player::_update_facing(const glm::vec3& dir, float& turn_rate) {
    glm::vec3 p = position();
    if (_benched) {
        // On the bench the player faces the line z = 0; exactly on that line it keeps its facing.
        float sz = p.z > 0.0f ? 1.0f : (p.z < 0.0f ? -1.0f : 0.0f);
        if (sz != 0.0f) _facing = glm::vec3(0.0f, 0.0f, -sz);
        return;
    }
    if (has_walk_target() && glm::length(dir) > 0.1f) {
        // A walk direction is already normalised by `_move_direction`.
        _facing = dir;
        return;
    }
    if (_dive != Dive::NONE) {
        _facing = _dive_dir;
        turn_rate = DIVE_TURN_SPEED;
        return;
    }
    glm::vec3 to_aim = horizontal(aim_target - p);
    // A target closer than 0.3 is skipped, because its direction would swing wildly or be
    // undefined. The ball and then the movement come next, and if nothing applies the old facing
    // stays.
    if (face_aim && horizontal_length(to_aim) > 0.3f) {
        _facing = glm::normalize(to_aim);
        return;
    }
    glm::vec3 to_ball = horizontal(look_target - p);
    if (look_ball && horizontal_length(to_ball) > 0.3f) {
        _facing = glm::normalize(to_ball);
        return;
    }
    if (glm::length(dir) > 0.1f) _facing = glm::normalize(dir);
}

void Player::_note_floor_change() {
    // Uses `grounded`, so the signals also work for remote players, and a player benched in
    // mid-air is reported as landed.
    bool on_floor = grounded();
    if (on_floor && !_was_on_floor) {
        _land_timer = LAND_TIME;
        touched_down.emit(position());
    } else if (!on_floor && _was_on_floor) {
        jumped.emit();
    }
    _was_on_floor = on_floor;
}

void Player::_animate(const glm::vec3& dir, float delta) {
    _update_scale(delta);
    float turn_rate = Feel::TURN_SPEED;
    _update_facing(dir, turn_rate);
    float target = std::atan2(-_facing.x, -_facing.z);
    // Takes the shorter way round and covers a share of the remaining angle that does not depend
    // on the step length.
    _yaw += angle_difference(_yaw, target) * (1.0f - std::exp(-turn_rate * delta));
    _note_floor_change();
    if (_mood != Mood::NONE) {
        _mood_time -= delta;
        if (_mood_time <= 0.0f) _mood = Mood::NONE;
    }
    if (_land_timer > 0.0f) _land_timer = std::max(_land_timer - delta, 0.0f);
    if (_hit_anim != Anim::NONE) {
        _hit_time += delta;
        if (_hit_time >= PlayerPose::anim_duration(int(_hit_anim))) _hit_anim = Anim::NONE;
    }
    float run = _run_blend(delta);
    if (_visual) _visual->set_rotation(glm::vec3(_visual->rotation().x, _yaw, 0.0f));
    _pose_rig(run, delta);
}

void Player::_update_scale(float delta) {
    if (!_visual) return;
    float g = 1.0f - std::exp(-8.0f * delta);
    glm::vec3 body = _visual->scale();
    _visual->set_scale(body + (glm::vec3(size_mul) - body) * g);
    if (!_rig.head) return;
    glm::vec3 head = _rig.head->scale();
    head += (glm::vec3(head_mul) - head) * g;
    _rig.head->set_scale(head);
    // The offset starts from the stored rest height, not from the current position, or it would
    // add up from step to step. A head scale of 1.5 raises it by 0.4 of `HEAD_R`.
    glm::vec3 at = _rig.head->position();
    // A bigger head sits on the neck instead of sinking into the body.
    at.y = _head_rest_y + (head.y - 1.0f) * Chibi::HEAD_R * 0.8f;
    _rig.head->set_position(at);
}

float Player::_run_blend(float delta) {
    float speed = horizontal_length(velocity) / Feel::k();
    if (!grounded() || diving || _dive != Dive::NONE || speed <= 0.3f) return 0.0f;
    // The phase advances only while running, so the stride resumes where it stopped.
    _walk_phase += delta * (Feel::RUN_PHASE_BASE + speed * Feel::RUN_PHASE_PER_SPEED);
    return std::min(speed / Feel::RUN_FULL_SPEED, 1.0f);
}

void Player::_pose_rig(float run, float delta) {
    if (!_visual || !_rig.root) return;
    bool hard_cut = _hit_anim == Anim::SPIKE || _hit_anim == Anim::SERVE;
    // Spike and serve snap straight to their pose. Other poses ease in: after `POSE_BLEND` seconds
    // about 95% of the way is done.
    float b = hard_cut ? 1.0f : 1.0f - std::exp(-3.0f * delta / Feel::POSE_BLEND);
    // Checked before the branch below, so a player who starts to act gets the normal pose in the
    // same step.
    if (_celebration_time >= 0.0f && !_can_celebrate()) stop_celebration();
    float fx_hop = 0.0f;
    glm::vec3 vr = _visual->rotation();
    glm::vec3 vp = _visual->position();
    if (_celebration_time >= 0.0f) {
        _celebration_time += delta;
        std::string kind = look.value("celebration", std::string());
        fx_hop = Celebrations::apply(_rig, kind, _celebration_time);
        // A celebration poses the rig itself, so the lean and height left by the last pose are
        // eased back to 0.
        vr.x += (0.0f - vr.x) * b;
        vp.y += (0.0f - vp.y) * b;
        if (_celebration_time >= Celebrations::duration(kind)) stop_celebration();
    } else {
        PlayerPose::Target t = PlayerPose::target(_pose_state(run));
        for (int i = 0; i < 2; ++i) {
            if (_rig.shoulders[i]) {
                glm::vec3 r = _rig.shoulders[i]->rotation();
                _rig.shoulders[i]->set_rotation(r + (t.arms[i] - r) * b);
            }
            if (_rig.hips[i]) {
                glm::vec3 r = _rig.hips[i]->rotation();
                _rig.hips[i]->set_rotation_x(r.x + (t.hips[i] - r.x) * b);
            }
            if (_rig.knees[i]) {
                glm::vec3 r = _rig.knees[i]->rotation();
                _rig.knees[i]->set_rotation_x(r.x + (t.knees[i] - r.x) * b);
            }
        }
        vr.x += (-t.lean - vr.x) * b;
        if (_rig.head)
            _rig.head->set_rotation_x(_rig.head->rotation().x + (t.head - _rig.head->rotation().x) * b);
        // Cross-fades the running bob with breathing: at run 0.25 a quarter of the one is mixed
        // with three quarters of the other. The absolute sine gives two bobs per stride cycle.
        float bob = (std::fabs(std::sin(_walk_phase)) * Feel::RUN_BOB * run +
                     std::sin(float(_clock) * Feel::BREATH_SPEED) * Feel::BREATH * (1.0f - run)) *
                    Feel::K_V;
        vp.y += (bob - t.crouch + t.hop - vp.y) * b;
        fx_hop = t.hop / Feel::K_V;
    }
    // The yaw is written as it is, since `_animate` has already eased it.
    _visual->set_rotation(glm::vec3(vr.x, _yaw, 0.0f));
    _visual->set_position(vp);
    Chibi::update_fx(_rig, _clock, run > 0.0f, fx_hop);
}

PlayerPose::State Player::_pose_state(float run) const {
    PlayerPose::State s;
    s.benched = _benched;
    s.diving = diving;
    s.getting_up = _dive == Dive::GETUP;
    // Runs from 1 down to 0 while getting up. In other phases the steps count something else, so
    // the value is meaningful only together with `getting_up`.
    s.getup_fraction = 1.0f - float(_dive_steps) / DIVE_GETUP_TICKS;
    s.dive_idle = _dive == Dive::NONE;
    s.grounded = grounded();
    s.vertical_speed = velocity.y;
    s.block_pose = block_pose;
    s.tip_armed = tip_armed;
    s.serve_lock = serve_lock;
    s.tossing = tossing;
    s.charge = holding_charge();
    s.jump_charge = jump_charge;
    s.ready_pose = int(ready_pose);
    s.run = run;
    s.walk_phase = _walk_phase;
    s.one_leg = _rig.one_leg;
    s.landing_timer = _land_timer;
    s.stunned = stun_ticks > 0;
    s.hit_anim = int(_hit_anim);
    s.hit_elapsed = _hit_time;
    s.sad = _mood == Mood::SAD;
    return s;
}

}  // namespace tarku
