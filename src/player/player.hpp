#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/signal.hpp"
#include "engine/math/color.hpp"
#include "engine/physics/character_body_3d.hpp"
#include "engine/scene/label_3d.hpp"
#include "src/player/charge_bar.hpp"
#include "src/player/chibi.hpp"
#include "src/player/player_pose.hpp"
#include "src/player/timing_bar.hpp"

namespace tarku {

// One body on the court. It moves itself once per fixed step from one of
// three drivers: a local human (the input actions of its prefix), the intent
// record (a CPU brain or a puppet's owner), or another machine (a remote body,
// which only counts down and animates). It never decides a touch: the match
// controller asks whether a press is pending, resolves the contact and then
// consumes the press.
//
// Two clocks: every count (buffer, holds, charge, dive steps, stun) counts the
// body's own fixed steps; motion uses the step's duration, which already
// carries the global time scale, so hit stop slows motion but not the counts.
class Player : public engine::CharacterBody3D {
public:
    static constexpr float WALK_SPEED = 4.5f;
    static constexpr float RUN_SPEED = 7.0f;
    static constexpr float JUMP_VELOCITY = 7.5f;
    static constexpr float JUMP_VELOCITY_MAX = 9.2f;
    static constexpr int JUMP_CHARGE_TICKS = 30;
    static constexpr float CHARGE_MOVE_FACTOR = 0.45f;
    static constexpr float GRAVITY = 22.0f;
    static constexpr int ACTION_WINDOW_TICKS = 10;
    // Fixed at 0.6 s x 60 whatever the step rate.
    static constexpr int ACTION_PENDING_TICKS = 36;
    static constexpr int ACTION_CHARGE_TICKS = 45;
    static constexpr int RALLY_CHARGE_TICKS = 36;
    static constexpr int HOLD_ARM_TICKS = 75;
    static constexpr float DIVE_SPEED = 7.5f;
    static constexpr float DIVE_HOP = 3.2f;
    static constexpr float DIVE_SLIDE_DECEL = 22.0f;
    static constexpr int DIVE_GETUP_TICKS = 24;
    static constexpr float SLIP_ACCEL = 0.12f;
    static constexpr float LAND_TIME = 0.18f;

    static constexpr float CAPSULE_RADIUS = 0.35f;
    static constexpr float CAPSULE_HEIGHT = 1.7f;
    static constexpr uint32_t BODY_LAYER = 2;
    static constexpr uint32_t WORLD_MASK = 1;
    static constexpr float BOUNDS_MARGIN_X = 4.0f;
    static constexpr float BOUNDS_MARGIN_Z = 3.0f;
    static constexpr float WALK_TO_ARRIVAL = 0.2f;
    static constexpr float REMOTE_MOVING_SPEED = 0.5f;
    static constexpr float DIVE_TURN_SPEED = 25.0f;
    static constexpr int DIVE_LAND_MIN_STEPS = 2;

    static constexpr float NAMETAG_HEIGHT = 2.1f;
    static constexpr float NAMETAG_PIXEL_SIZE = 0.0009f;
    static constexpr int NAMETAG_WEIGHT = 600;
    static constexpr int NAMETAG_OUTLINE = 14;
    static constexpr int TAG_SIZE = 30;
    static constexpr int OWN_TAG_SIZE = 34;
    static constexpr int TOUCH_TAG_SIZE = 38;
    static constexpr engine::Color TOUCH_TAG_COLOR{1.0f, 0.25f, 0.25f};
    static constexpr engine::Color OWN_TAG_COLOR{1.0f, 0.92f, 0.35f};
    static constexpr engine::Color NO_TAG_COLOR{0.0f, 0.0f, 0.0f, 0.0f};

    enum class Anim { NONE = 0, BUMP = 1, SET = 2, SPIKE = 3, SERVE = 4, BLOCK = 5, TIP = 6, DIVE = 7 };
    enum class Mood { NONE, HAPPY, SAD };

    // Any take-off: a jump, a dive's hop, a push.
    engine::Signal<> jumped;
    // The feet's position at the landing.
    engine::Signal<glm::vec3> touched_down;
    engine::Signal<> action_pressed;

    explicit Player(std::string name = "Player");

    // Set up by the creator before the body enters the match.
    int team = 0;
    int player_id = 0;
    std::string input_prefix = "p1_";
    engine::Color color = engine::Color::from_rgb24(0x3373e6);
    nlohmann::ordered_json look;
    bool cpu = false;
    bool remote = false;
    int peer_id = 0;
    bool aimed = false;
    bool face_aim = false;
    bool show_charge = false;
    bool camera_relative = false;
    // Headless tools and benchmarks that need only the body may skip the character.
    bool build_character = true;

    // Written every frame by the controller.
    glm::vec3 aim_target{0.0f};
    glm::vec3 look_target{0.0f};
    bool look_ball = false;
    glm::vec3 dive_hint{0.0f};

    // The intent record.
    glm::vec2 cpu_aim{0.0f};
    bool cpu_sprint = false;
    bool cpu_jump = false;
    float cpu_jump_power = 0.0f;
    bool cpu_action = false;
    float cpu_charge = 0.0f;
    float cpu_spike_speed = 0.0f;
    bool cpu_dive = false;

    // Action, jump and dive state.
    float jump_charge = 0.0f;
    float action_charge = 0.0f;
    bool action_armed = false;
    bool tip_armed = false;
    int action_presses = 0;
    bool diving = false;
    bool dive_touched = false;

    // Flags of the controller and the modes.
    bool frozen = false;
    bool serve_lock = false;
    bool jump_serve = false;
    bool tossing = false;
    float time_scale = 1.0f;
    int last_hit_tick = -1000;
    bool air_touched = false;
    Anim ready_pose = Anim::NONE;
    bool block_pose = false;
    bool remote_on_floor = true;
    int lag_ticks = 0;

    // Modifiers of the special modes (neutral values).
    float speed_mul = 1.0f;
    float jump_mul = 1.0f;
    float size_mul = 1.0f;
    float head_mul = 1.0f;
    bool invert = false;
    bool slip = false;
    int stun_ticks = 0;

    // The automatic walk target; `no_target()` when there is none.
    static glm::vec3 no_target() { return glm::vec3(std::numeric_limits<float>::infinity()); }
    glm::vec3 walk_to = no_target();
    bool has_walk_target() const;

    bool benched() const { return _benched; }
    void set_benched(bool benched);

    glm::vec2 get_aim() const;
    // A benched body sits on its seat, so it counts as on the floor whatever
    // its last move left.
    bool grounded() const;
    bool on_own_side() const;
    bool has_buffered_action() const { return _buffer > 0; }
    int buffered_ticks() const { return _buffer; }
    void consume_action();
    void trigger_action();
    void extend_action(int ticks);
    bool auto_jump();
    float holding_charge() const;
    glm::vec3 hand_position() const;
    glm::vec3 dive_direction() const;
    void cancel_dive();
    void set_remote_action(bool armed, float charge);
    void set_remote_dive(bool on);
    void enforce_bounds();
    void set_look(const nlohmann::ordered_json& raw_look);
    void play_hit_anim(Anim kind);

    // Moods and celebrations.
    void set_mood(Mood mood);
    void celebrate() { set_mood(Mood::HAPPY); }
    void end_mood();
    bool is_celebrating() const { return _celebration_time >= 0.0f; }
    engine::Node3D* rig_root() const { return _rig.root; }
    void stop_celebration();
    Mood mood() const { return _mood; }

    // The name over the body: created on first use, repainted whenever what
    // it shows may change (text, card marks, last toucher, bench).
    void set_nametag(const std::string& text, bool highlight);
    void set_tag_highlight(const std::string& prefix, const engine::Color& color);
    void mark_toucher(bool on);
    engine::Label3D* nametag() const { return _nametag; }
    ChargeBar* charge_bar() const { return _charge_bar; }
    // Replaces any bar still showing.
    void show_timing(int offset);
    TimingBar* timing_bar() const { return _timing_bar.get(); }
    void play_glow();
    // The white cone over the bodies a person steers.
    void add_marker();
    static constexpr float MARKER_HEIGHT = 2.4f;

    // Read by the presentation and the tests.
    const glm::vec3& facing() const { return _facing; }
    float yaw() const { return _yaw; }
    bool is_sliding() const { return _dive == Dive::SLIDE; }
    bool is_getting_up() const { return _dive == Dive::GETUP; }
    bool dive_in_air() const { return _dive == Dive::AIR; }
    float landing_timer() const { return _land_timer; }
    Anim hit_anim() const { return _hit_anim; }
    float hit_anim_time() const { return _hit_time; }
    bool has_character() const { return _rig.root != nullptr; }
    Chibi::Rig& rig() { return _rig; }
    engine::Node3D* visual() const { return _visual; }

    void enter_tree() override;
    void physics_process(double delta) override;

private:
    enum class Dive { NONE, AIR, SLIDE, GETUP };

    void _step_remote(float delta);
    void _step_benched(float delta);
    void _step_local(float delta);
    glm::vec3 _move_direction();
    bool _is_running() const;
    void _apply_acceleration(const glm::vec3& dir, float delta);
    void _update_jump();
    void _update_dive(const glm::vec3& dir, float delta);
    void _start_dive(const glm::vec3& dir);
    void _update_action();
    void _fire();
    void _clamp_to_court();
    void _animate(const glm::vec3& dir, float delta);
    void _update_facing(const glm::vec3& dir, float& turn_rate);
    void _note_floor_change();
    void _build_body();
    void _update_scale(float delta);
    float _run_blend(float delta);
    void _pose_rig(float run, float delta);
    bool _can_celebrate() const;
    void _paint_nametag();
    PlayerPose::State _pose_state(float run) const;

    bool _can_act() const { return !frozen && stun_ticks <= 0; }
    bool _held(std::string_view suffix) const;
    bool _dive_pressed_this_step();
    std::string _action_name(std::string_view suffix) const;

    bool _benched = false;
    int _buffer = 0;
    int _held_action_steps = 0;
    bool _disarmed = false;
    int _held_jump_steps = 0;
    Dive _dive = Dive::NONE;
    glm::vec3 _dive_dir{0.0f};
    float _slide_speed = 0.0f;
    int _dive_steps = 0;
    bool _dive_pressed = false;
    glm::vec3 _facing{1.0f, 0.0f, 0.0f};
    float _yaw = 0.0f;
    bool _was_on_floor = true;
    float _land_timer = 0.0f;
    Anim _hit_anim = Anim::NONE;
    float _hit_time = 0.0f;
    double _clock = 0.0;
    float _walk_phase = 0.0f;
    Mood _mood = Mood::NONE;
    float _mood_time = 0.0f;
    float _celebration_time = -1.0f;
    float _head_rest_y = 0.0f;
    engine::Label3D* _nametag = nullptr;
    ChargeBar* _charge_bar = nullptr;
    engine::Ref<TimingBar> _timing_bar;
    std::string _tag_name;
    bool _tag_own = false;
    std::string _tag_prefix;
    engine::Color _tag_color = NO_TAG_COLOR;
    bool _last_toucher = false;
    engine::Node3D* _visual = nullptr;
    Chibi::Rig _rig;
};

}  // namespace tarku
