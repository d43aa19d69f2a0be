#pragma once

#include <array>

#include <glm/vec3.hpp>

namespace tarku {

// The procedural pose of a player body: no keyframed clips, each body step a
// target pose is computed from the body's state and the joints blend toward
// it. Pure: the state comes in a record, so the rules are testable without a
// body or a character.
class PlayerPose {
public:
    // Seconds each hit animation lasts, indexed by the contact kind (NONE first).
    static constexpr std::array<float, 8> ANIM_DURATION{0.0f, 0.35f, 0.4f, 0.38f, 0.4f, 0.35f, 0.35f, 0.35f};
    static constexpr float SIT_HIPS = 1.5f;
    static constexpr float SIT_CROUCH = 0.17f;
    static constexpr float LAND_TIME = 0.18f;

    // Kinds as the body numbers them (BUMP 1 ... DIVE 7).
    enum Kind { NONE = 0, BUMP = 1, SET = 2, SPIKE = 3, SERVE = 4, BLOCK = 5, TIP = 6, DIVE = 7 };

    struct State {
        bool benched = false;
        bool diving = false;
        bool getting_up = false;
        float getup_fraction = 0.0f;  // 1 at the start of the get-up, 0 at its end
        bool dive_idle = true;        // the dive state is NONE
        bool grounded = true;
        float vertical_speed = 0.0f;
        bool block_pose = false;
        bool tip_armed = false;
        bool serve_lock = false;
        bool tossing = false;
        float charge = 0.0f;  // what the body shows as held charge
        float jump_charge = 0.0f;
        int ready_pose = NONE;  // NONE, SET or BUMP
        float run = 0.0f;
        float walk_phase = 0.0f;
        bool one_leg = false;
        float landing_timer = 0.0f;
        bool stunned = false;
        int hit_anim = NONE;
        float hit_elapsed = 0.0f;
        bool sad = false;
    };

    // Arm rotations are raw pivot angles: (raise, 0, inward) for the left arm
    // and (raise, 0, -inward) for the right.
    struct Target {
        std::array<glm::vec3, 2> arms{};
        std::array<float, 2> hips{};
        std::array<float, 2> knees{};
        float lean = 0.0f;
        float crouch = 0.0f;
        float hop = 0.0f;
        float head = 0.0f;
    };

    static glm::vec3 arm(int side, float raise, float inward);
    static float anim_duration(int kind);
    static Target target(const State& s);

private:
    static bool _stance(const State& s, Target& t);
    static void _ground_stance(const State& s, Target& t);
    static void _hit_overlay(const State& s, Target& t);
};

}  // namespace tarku
