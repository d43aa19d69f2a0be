/*
 * Turns a snapshot of a body's state into the joint angles and offsets of its character for one
 * frame. A base stance is chosen first: a special or airborne one if it applies, otherwise
 * standing and running. Landing, stun, hit animation and sadness are then laid over it in that
 * order, so a later layer wins wherever two write the same joint. No state is kept between calls;
 * progress through a movement comes entirely from the timers, fractions and phase in the snapshot.
 */
#include "src/player/player_pose.hpp"

#include <algorithm>
#include <cmath>

#include "src/game/match/feel.hpp"

namespace tarku {

namespace {

constexpr float PI = 3.14159265358979323846f;
constexpr float SPREAD = -Feel::ARM_SPREAD;  // the rest inward angle

float lerpf(float a, float b, float t) {
    return a + (b - a) * t;
}
float clamp01(float x) {
    return std::clamp(x, 0.0f, 1.0f);
}
// Cubic ease: fast at first, slow at the end. Halfway through, 0.5 already gives 0.875.
float ease_out(float x) {
    return 1.0f - (1.0f - x) * (1.0f - x) * (1.0f - x);
}
float smoothstep(float from, float to, float x) {
    float u = clamp01((x - from) / (to - from));
    return u * u * (3.0f - 2.0f * u);
}

void both_arms(PlayerPose::Target& t, float raise, float inward) {
    t.arms[0] = PlayerPose::arm(0, raise, inward);
    t.arms[1] = PlayerPose::arm(1, raise, inward);
}
void both_legs(PlayerPose::Target& t, float hips, float knees) {
    t.hips = {hips, hips};
    t.knees = {knees, knees};
}

}  // namespace

glm::vec3 PlayerPose::arm(int side, float raise, float inward) {
    return glm::vec3(raise, 0.0f, side == 0 ? inward : -inward);
}

// A kind outside the table lasts 0. _hit_overlay divides by this result, so a new animation kind
// needs a non-zero entry here.
float PlayerPose::anim_duration(int kind) {
    if (kind < 0 || kind >= int(ANIM_DURATION.size())) return 0.0f;
    return ANIM_DURATION[kind];
}

PlayerPose::Target PlayerPose::target(const State& s) {
    Target t;
    both_arms(t, 0.0f, SPREAD);
    if (!_stance(s, t)) _ground_stance(s, t);

    // Overlays, each replacing only what it names.
    if (s.landing_timer > 0.0f && !s.diving && s.dive_idle) {
        // f shrinks with the timer, so the knees straighten gradually: at half time crouch is at
        // least 0.075, hips 0.3 and knees -0.6. The max keeps a deeper crouch from the stance,
        // while the legs are replaced outright.
        float f = s.landing_timer / LAND_TIME;
        t.crouch = std::max(t.crouch, 0.15f * f);
        both_legs(t, 0.6f * f, -1.2f * f);
    }
    if (s.stunned && s.grounded && !s.diving) {
        both_arms(t, 0.6f, -0.9f);
        both_legs(t, 1.4f, -0.25f);
        t.crouch = 0.5f;
        t.lean = -0.3f;
        t.head = 0.15f;
    }
    _hit_overlay(s, t);
    // Runs last but yields to any hit animation, so a sad body still shows its touch in full.
    if (s.sad && s.hit_anim == NONE && s.grounded && s.dive_idle) {
        both_arms(t, -0.2f, SPREAD * 0.5f);
        t.lean = 0.35f;
        t.head = -0.4f;
    }
    return t;
}

// The airborne and special stances; false when the ground stance applies.
bool PlayerPose::_stance(const State& s, Target& t) {
    // The order of the tests matters: benched and diving come before the airborne cases because
    // either may hold while the body is off the floor.
    if (s.benched) {
        both_arms(t, 0.75f, 0.15f);
        both_legs(t, SIT_HIPS, -1.5f);
        t.lean = -0.05f;
        t.crouch = SIT_CROUCH;
        t.head = 0.1f;
    } else if (s.diving) {
        both_arms(t, 3.0f, -0.2f);
        both_legs(t, -0.15f, -0.5f);
        t.lean = 1.35f;
        t.crouch = -0.15f;
        t.head = 0.5f;
    } else if (s.getting_up) {
        // The fraction scales every angle, so the body unfolds to upright as it falls to 0.
        float f = s.getup_fraction;
        both_arms(t, 1.3f * f, -0.1f);
        both_legs(t, 1.1f * f, -1.9f * f);
        t.lean = 0.8f * f;
        t.crouch = 0.35f * f;
    } else if (!s.grounded && s.block_pose) {
        // Tips the arms over as the jump passes its peak: rising at 2 or faster gives 0, the peak
        // 0.5, falling at 2 or faster 1.
        float over = clamp01(-s.vertical_speed / 4.0f + 0.5f);
        both_arms(t, lerpf(3.1f, 2.65f, over), -0.3f);
        both_legs(t, 0.15f, -0.3f);
        t.lean = 0.15f * over;
    } else if (!s.grounded) {
        t.arms[0] = arm(0, 2.2f, SPREAD - 0.2f);
        // These raises equal the starting values of TIP (3.05) and SPIKE (2.6) in _hit_overlay, so
        // the arm doesn't jump at contact; change them together.
        t.arms[1] = arm(1, s.tip_armed ? 3.05f : 2.6f, SPREAD - 0.2f);
        t.hips = {0.55f, 0.2f};
        t.knees = {-1.5f, -1.1f};
        t.lean = -0.15f;
        t.head = 0.15f;
    } else if (s.serve_lock) {
        float c = s.charge;
        t.arms[0] = arm(0, 2.55f, 0.35f);
        t.arms[1] = arm(1, 3.6f + 0.45f * c, -0.1f);
        both_legs(t, 0.3f * c, -0.6f * c);
        t.lean = -0.2f * c;
        t.crouch = 0.1f * c;
    } else {
        return false;
    }
    return true;
}

void PlayerPose::_ground_stance(const State& s, Target& t) {
    if (s.run > 0.0f && s.one_leg) {
        t.hop = std::fabs(std::sin(s.walk_phase)) * 0.14f * s.run * Feel::K_V;
        t.lean = Feel::RUN_LEAN * s.run;
    } else if (s.run > 0.0f) {
        // Legs swing in opposition and each arm against the leg of its own side. The knee bends on
        // the leg whose hip angle is negative: at sn = 1 and full run, side 0 bends 0.1 and side 1
        // bends 1.2.
        float sn = std::sin(s.walk_phase);
        float swing = sn * Feel::RUN_SWING * s.run;
        t.hips = {swing, -swing};
        t.knees = {-(std::max(0.0f, -sn) * 1.1f + 0.1f) * s.run, -(std::max(0.0f, sn) * 1.1f + 0.1f) * s.run};
        t.arms[0] = arm(0, -swing, SPREAD);
        t.arms[1] = arm(1, swing, SPREAD);
        t.lean = Feel::RUN_LEAN * s.run;
    }
    // A ready pose overwrites the running arms, but fields it doesn't set, such as the lean under
    // SET, keep their running values.
    if (s.ready_pose == SET) {
        both_arms(t, 2.8f, -0.25f);
        t.crouch = 0.06f + 0.1f * s.charge;
        both_legs(t, 0.2f + 0.4f * s.charge, -0.4f - 0.7f * s.charge);
        t.head = 0.2f;
    } else if (s.ready_pose == BUMP) {
        both_arms(t, 0.9f, 0.28f);
        t.crouch = 0.2f;
        both_legs(t, 0.85f, -1.35f);
        t.lean = 0.35f;
    } else if (s.block_pose) {
        both_arms(t, 2.3f, -0.22f);
        t.crouch = 0.06f;
        both_legs(t, 0.2f, -0.4f);
    } else if (s.tossing) {
        t.arms[0] = arm(0, 2.3f, 0.1f);
        t.arms[1] = arm(1, 3.5f, -0.15f);
        t.lean = -0.1f;
        t.head = 0.3f;
    }
    // Applied last so that a charging jump bends the legs in any ready pose. Crouch and lean only
    // deepen, and a blocker's arms stay up.
    float j = s.jump_charge;
    if (j > 0.0f) {
        t.crouch = std::max(t.crouch, 0.28f * j);
        both_legs(t, 0.95f * j, -1.7f * j);
        t.lean = std::max(t.lean, 0.3f * j);
        if (!s.block_pose) both_arms(t, -0.7f * j, -0.15f);
    }
}

void PlayerPose::_hit_overlay(const State& s, Target& t) {
    if (s.hit_anim == NONE) return;
    float e = s.hit_elapsed;
    float t01 = e / anim_duration(s.hit_anim);
    // Stays 1 for the first 60% of the animation, then fades to 0, letting the lean of a spike or
    // serve return upright.
    float settle = 1.0f - smoothstep(0.6f, 1.0f, t01);
    switch (s.hit_anim) {
        case SPIKE: {
            // w remains 0 through the wind-up, which holds the lean at -0.15 while the arm rises
            // to 3.0. Halfway through the swing the eased arm is already down to 0.9.
            float w = clamp01((e - Feel::SPIKE_WIND_END) / (Feel::SPIKE_SWING_END - Feel::SPIKE_WIND_END));
            float raise = e < Feel::SPIKE_WIND_END ? lerpf(2.6f, 3.0f, e / Feel::SPIKE_WIND_END)
                                                   : lerpf(3.0f, 0.6f, ease_out(w));
            t.arms[1] = arm(1, raise, SPREAD);
            t.arms[0] = arm(0, 0.4f, SPREAD);
            t.lean = lerpf(-0.15f, 0.4f, w) * settle;
            break;
        }
        case SERVE: {
            float v = ease_out(clamp01(t01 / 0.35f));
            t.arms[1] = arm(1, lerpf(3.7f, 0.3f, v), lerpf(-0.15f, 0.25f, v));
            t.arms[0] = arm(0, lerpf(2.4f, 0.4f, v), 0.1f);
            t.lean = lerpf(-0.15f, 0.4f, v) * settle;
            break;
        }
        case DIVE:
            // The reach peaks at 3.6 when 30% has passed and is back to 3.0 from 60% on.
            both_arms(t, 3.0f + 0.6f * std::sin(clamp01(t01 / 0.6f) * PI), -0.2f);
            break;
        case TIP: {
            float p = ease_out(clamp01(t01 / 0.5f));
            t.arms[1] = arm(1, lerpf(3.05f, 2.55f, p), -0.15f);
            t.lean = lerpf(-0.15f, 0.1f, p);
            break;
        }
        case SET: {
            float p = ease_out(clamp01(t01 / 0.3f));
            both_arms(t, lerpf(2.8f, 3.0f, p), -0.25f);
            t.head = 0.25f;
            // Legs and crouch are touched only on the floor; in the air the jump stance keeps
            // them.
            if (s.grounded) {
                t.crouch = lerpf(0.12f, 0.0f, p);
                both_legs(t, lerpf(0.45f, 0.0f, p), lerpf(-0.8f, 0.0f, p));
            }
            break;
        }
        case BLOCK: {
            float q = std::sin(clamp01(t01 / 0.6f) * PI);
            both_arms(t, 2.7f - 0.5f * q, -0.12f);
            t.lean = 0.15f + 0.2f * q;
            break;
        }
        case BUMP: {
            // Starts from the BUMP ready pose's legs, crouch and lean, then straightens over the
            // first 45%.
            float p = ease_out(clamp01(t01 / 0.45f));
            both_arms(t, 1.25f, 0.28f);
            if (s.grounded) {
                t.crouch = lerpf(0.2f, 0.0f, p);
                both_legs(t, lerpf(0.85f, 0.1f, p), lerpf(-1.35f, -0.1f, p));
            }
            t.lean = lerpf(0.35f, 0.1f, p);
            break;
        }
        default:
            break;
    }
}

}  // namespace tarku
