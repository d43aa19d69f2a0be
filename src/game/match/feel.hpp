#pragma once

#include <array>

#include "engine/math/color.hpp"

namespace tarku {

// The one table where the game's feel is tuned. Values tagged (x k) were tuned
// on a prototype court 6 m wide and are multiplied by `k()` where they are
// used; values tagged (x K_V) are heights tuned on the bodies and are
// multiplied by `K_V`. Nothing here applies a scale itself, so every constant
// reads exactly as it was tuned.
class Feel {
public:
    struct Range {
        float min;
        float max;
        constexpr float lerp(float t) const { return min + (max - min) * t; }
    };
    // A bar-shaped guide: its length and its width.
    struct Bar {
        float length;
        float width;
    };
    // One particle burst: how many cubes, their colour, horizontal speed (x k)
    // and upward speed (x K_V).
    struct FxPreset {
        int count;
        engine::Color color;
        float speed;
        float up;
    };
    // Attack targets are drawn between a depth near the net and one short of the end line (x k).
    struct DepthBand {
        float near_net;
        float from_end_line;
    };

    // Grade of a timed hit; indexes TIMED_ERROR and TIMED_SPEED.
    enum Timing : int { PERFECT = 0, GOOD = 1, OFF = 2 };

    // --- scales and palette ----------------------------------------------------
    static constexpr float PROTO_COURT_W = 6.0f;
    static constexpr float K_V = 1.16f;
    static constexpr engine::Color INK = engine::Color::from_rgb24(0x1c1a24);
    static constexpr engine::Color PAPER = engine::Color::from_rgb24(0xfffaf0);
    static constexpr engine::Color CORAL = engine::Color::from_rgb24(0xf2683c);
    static constexpr float OUTLINE_GROW = 0.012f;
    static constexpr float TOON_ALBEDO = 1.0f;
    static constexpr float TOON_ALBEDO_GYM = 0.62f;

    // --- on-court guides -------------------------------------------------------
    static constexpr engine::Color MARKER_COLOR = engine::Color::from_rgb24(0xf2bf1a);
    static constexpr float MARKER_RING_INNER = 0.34f;  // x k
    static constexpr float MARKER_RING_OUTER = 0.44f;  // x k
    static constexpr Bar MARKER_CROSS{0.26f, 0.06f};   // x k
    static constexpr float MARKER_Y = 0.03f;
    static constexpr float MARKER_SCALE_MIN = 0.7f;
    static constexpr float MARKER_SCALE_MAX = 1.4f;
    static constexpr float MARKER_SCALE_PER_SECOND = 0.4f;
    static constexpr float MARKER_PULSE_SPEED = 15.0f;  // rad/s
    static constexpr float MARKER_PULSE = 0.08f;
    static constexpr engine::Color AIM_COLOR = engine::Color::from_rgb24(0xf2bf1a);
    static constexpr Bar AIM_BAR{0.6f, 0.13f};  // x k
    static constexpr float AIM_SPIN = 1.5f;     // rad/s
    static constexpr engine::Color PREVIEW_COLOR = engine::Color::from_rgb24(0x2fd17a);
    static constexpr int PREVIEW_DOTS = 24;
    static constexpr float PREVIEW_DOT_RADIUS = 0.05f;  // x k
    static constexpr float PREVIEW_RANGE = 2.2f;        // x k
    static constexpr int TRAIL_POINTS = 18;
    static constexpr float TRAIL_ALPHA = 0.7f;

    // --- ball shadow and glow ----------------------------------------------------
    // Tuned for a ball of radius 0.15; the ball scales it to its real radius.
    static constexpr float SHADOW_RADIUS = 0.17f;
    static constexpr float SHADOW_ALPHA = 0.28f;
    static constexpr float SHADOW_SCALE_MAX = 1.2f;
    static constexpr float SHADOW_SCALE_MIN = 0.45f;
    static constexpr float SHADOW_SHRINK_PER_M = 0.12f;  // per metre of height / K_V
    static constexpr float FIRE_TIME = 0.9f;

    // --- time effects and camera shake --------------------------------------------
    static constexpr float HIT_STOP_TIME = 0.09f;
    static constexpr float HIT_STOP_SCALE = 0.06f;
    static constexpr float SLOW_TIME = 0.7f;
    static constexpr float SLOW_SCALE = 0.35f;
    static constexpr float SHAKE_DECAY = 1.6f;   // per second
    static constexpr float SHAKE_AMOUNT = 0.6f;  // x k
    static constexpr float SHAKE_SPIKE = 0.35f;
    static constexpr float SHAKE_LAND = 0.2f;
    static constexpr float SHAKE_NET = 0.12f;

    // --- particles and effect presets ------------------------------------------------
    static constexpr float PARTICLE_SIZE = 0.07f;  // x k
    static constexpr Range PARTICLE_LIFE{0.4f, 0.8f};
    static constexpr float PARTICLE_GRAVITY = 12.0f;  // x K_V
    static constexpr float PARTICLE_BOUNCE = 0.3f;
    static constexpr FxPreset FX_SPIKE{14, engine::Color::from_rgb24(0xff8a2a), 3.5f, 3.0f};
    static constexpr FxPreset FX_TOUCH{6, engine::Color(1.0f, 1.0f, 1.0f), 1.8f, 1.8f};
    static constexpr FxPreset FX_LAND{22, engine::Color::from_rgb24(0xd9c38f), 3.0f, 3.5f};
    static constexpr FxPreset FX_STEP{4, engine::Color::from_rgb24(0xd9c38f), 1.2f, 1.2f};
    static constexpr FxPreset FX_GLOW{16, engine::Color::from_rgb24(0xffd23f), 2.2f, 2.5f};
    // Replaces the sand colour of FX_LAND and FX_STEP in the gym.
    static constexpr engine::Color GYM_DUST{0.85f, 0.82f, 0.78f};

    // --- HUD --------------------------------------------------------------------------
    static constexpr float POPUP_Y = 0.3f;  // share of the screen height
    static constexpr int POPUP_BIG_SIZE = 80;
    static constexpr int POPUP_SMALL_SIZE = 48;
    static constexpr float SCORE_BUMP = 1.7f;
    static constexpr float SCORE_BUMP_TIME = 0.45f;

    // --- player body and poses -----------------------------------------------------------
    static constexpr float ACCEL = 20.0f;      // per second
    static constexpr float TURN_SPEED = 8.0f;  // per second
    static constexpr float HIT_PENDING = 0.6f;
    static constexpr float MOOD_TIME = 1.8f;
    static constexpr float POSE_BLEND = 0.08f;
    static constexpr float ARM_SPREAD = 0.15f;  // rad
    static constexpr float ANIM_BUMP = 0.35f;
    static constexpr float ANIM_SET = 0.4f;
    static constexpr float ANIM_SPIKE = 0.38f;
    static constexpr float SPIKE_WIND_END = 0.1f;
    static constexpr float SPIKE_SWING_END = 0.18f;
    static constexpr float RUN_PHASE_BASE = 4.0f;
    static constexpr float RUN_PHASE_PER_SPEED = 2.5f;
    static constexpr float RUN_FULL_SPEED = 4.0f;  // m/s
    static constexpr float RUN_SWING = 0.8f;
    static constexpr float RUN_BOB = 0.05f;
    static constexpr float RUN_LEAN = 0.12f;
    static constexpr float BREATH_SPEED = 3.0f;  // rad/s
    static constexpr float BREATH = 0.012f;

    // --- attacks, serves and the automatic spike jump ----------------------------------------
    static constexpr Range SPIKE_SPEED{13.0f, 16.0f};  // x k, poorest to best contact
    static constexpr float SPIKE_NET_CLEAR = 0.12f;
    static constexpr Range JUMP_SERVE_SPEED{10.0f, 15.5f};  // x k, no charge to full charge
    static constexpr float BLOCK_STUFF_SPEED = 6.0f;        // x k
    static constexpr float SERVE_SWAY = 0.05f;              // x K_V
    static constexpr float SERVE_SWAY_SPEED = 6.0f;         // rad/s
    static constexpr float AUTO_JUMP_BALL_MIN = 1.9f;       // x K_V
    static constexpr float AUTO_JUMP_CONTACT = 2.4f;        // x K_V
    static constexpr Range AUTO_JUMP_WINDOW{0.2f, 0.46f};
    static constexpr float AUTO_JUMP_REACH = 1.15f;  // x K_V
    static constexpr float AUTO_JUMP_HOLD = 0.5f;

    // --- timed hits ----------------------------------------------------------------------------
    static constexpr int TIMED_PERFECT = 3;  // ticks
    static constexpr int TIMED_GOOD = 7;     // ticks
    static constexpr int TIMED_WINDOW = 15;  // ticks
    static constexpr std::array<float, 3> TIMED_ERROR{0.2f, 0.6f, 1.6f};
    static constexpr std::array<float, 3> TIMED_SPEED{1.12f, 1.0f, 0.9f};
    static constexpr float TIMED_SERVE_HEIGHT = 1.9f;  // x K_V
    static constexpr float TIMED_BAR_TIME = 1.1f;
    static constexpr engine::Color TIMED_GOOD_COLOR = engine::Color::from_rgb24(0x2fd17a);
    static constexpr engine::Color TIMED_LATE_COLOR = engine::Color::from_rgb24(0xff8a2a);
    static constexpr engine::Color TIMED_GLOW_COLOR = engine::Color::from_rgb24(0xffd23f);

    // --- CPU positioning and decisions -------------------------------------------------------------
    // By touches the team has made already: 0, 1, 2 or more (x K_V).
    static constexpr std::array<float, 3> INTERCEPT_HEIGHTS{1.0f, 1.8f, 2.45f};
    static constexpr float SUPPORT_POSSESSION = 1.7f;   // x k
    static constexpr float SUPPORT_DEFENSE = 3.3f;      // x k
    static constexpr float SUPPORT_NET = 1.2f;          // x k
    static constexpr float PARTNER_CLEAR = 1.2f;        // x k
    static constexpr float PARTNER_SIDE = 1.6f;         // x k
    static constexpr float MARK_X2 = 0.35f;             // x k
    static constexpr float PARTNER_SPEED = 4.6f;        // x k
    static constexpr float CPU_REACH = 0.85f;           // x K_V
    static constexpr float CPU_REACH_LOW = 0.2f;        // x K_V
    static constexpr float CPU_REACH_GROUND = 1.95f;    // x K_V
    static constexpr float CPU_REACH_AIR = 2.6f;        // x K_V
    static constexpr float CPU_RISING_MAX = 1.1f;       // x K_V
    static constexpr float CPU_BUMP_BELOW = 1.4f;       // x K_V, relative
    static constexpr float CPU_SET_BELOW = 1.95f;       // x K_V, relative
    static constexpr float CPU_LATE_PASS_BELOW = 1.6f;  // x K_V, absolute
    static constexpr float CPU_SPIKE_CONTACT = 2.45f;   // x K_V
    static constexpr Range CPU_SPIKE_WINDOW{0.24f, 0.4f};
    static constexpr float CPU_SPIKE_REACH = 0.8f;    // x K_V
    static constexpr float BUMP_TARGET_DEPTH = 1.3f;  // x k
    static constexpr float SET_TARGET_DEPTH = 0.9f;   // x k
    static constexpr int ATTACK_TRIES = 7;
    static constexpr DepthBand ATTACK_DEPTH{1.2f, 0.5f};  // x k
    static constexpr float SERVE_DEPTH_MIN = 2.8f;        // x k
    static constexpr float ATTACK_SIDE_ERROR = 0.3f;      // x k

    // Court width over the prototype's: the horizontal scale of the court in play.
    static float k();
    // The real time a frame took, under hit stop and slow motion: the game
    // delta divided by the tree's time scale (never by less than 0.0001).
    static float raw_delta(float delta, double time_scale);
    // Early and late presses are graded alike.
    static Timing timing_grade(int offset);
    // Toon materials are darkened in the gym, whose lights are brighter.
    static float toon_albedo();
};

}  // namespace tarku
