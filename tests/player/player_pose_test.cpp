/*
 * Checks the joint angles that PlayerPose::target computes from a State, without a scene or a
 * body. A first group of tests covers the base stance, where one stance wins over the others that
 * also apply. The next ones cover what is laid on top in order: landing, stun, hit animation and
 * sadness, which replace some joints and leave the rest. Most expectations are plain angles, so
 * changing a pose means changing its numbers here too.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "src/player/player_pose.hpp"

namespace tarku {
namespace {

constexpr float EPS = 1e-4f;
using State = PlayerPose::State;
using Target = PlayerPose::Target;

// Compares the raise in x and the sideways angle in z; y is not looked at. The sideways value is
// taken as it stands, so callers flip its sign for the right arm themselves.
void expect_arm(const glm::vec3& got, float raise, float inward_left_sign, const char* what) {
    EXPECT_NEAR(got.x, raise, EPS) << what;
    EXPECT_NEAR(got.z, inward_left_sign, EPS) << what;
}

TEST(PlayerPose, ArmsMirrorTheInwardAngle) {
    EXPECT_EQ(PlayerPose::arm(0, 1.0f, 0.3f), glm::vec3(1.0f, 0.0f, 0.3f));
    // Side 1 negates the inward angle, so one positive number turns both arms towards the middle.
    EXPECT_EQ(PlayerPose::arm(1, 1.0f, 0.3f), glm::vec3(1.0f, 0.0f, -0.3f));
    Target rest = PlayerPose::target(State{});
    // At rest the inward angle is -0.15 for both arms, meaning slightly outward; mirroring turns
    // it into +0.15 on the right.
    expect_arm(rest.arms[0], 0.0f, -0.15f, "rest left");
    expect_arm(rest.arms[1], 0.0f, 0.15f, "rest right");
    EXPECT_EQ(rest.crouch, 0.0f);
}

// One input state and the angles expected from it. The left side alone is compared, through index
// 0 of the arms and hips.
struct StanceCase {
    const char* name;
    State state;
    float left_raise;
    float hips;
    float lean;
};

// Starts from a default State so that a case names just the fields it changes. The parameter is a
// plain function pointer, which means the lambdas passed here cannot capture anything.
State with(void (*edit)(State&)) {
    State s;
    edit(s);
    return s;
}

class PlayerStance : public ::testing::TestWithParam<StanceCase> {};

TEST_P(PlayerStance, FirstMatchingStanceWins) {
    const StanceCase& c = GetParam();
    Target t = PlayerPose::target(c.state);
    EXPECT_NEAR(t.arms[0].x, c.left_raise, EPS);
    EXPECT_NEAR(t.hips[0], c.hips, EPS);
    EXPECT_NEAR(t.lean, c.lean, EPS);
}

// Several cases set two competing flags and expect the numbers of the winner: a benched diver
// sits, a diver off the floor dives, and a bump-ready player with block_pose raises the arms to
// 0.9, not to the block's 2.3. Jump charge works differently. It bends the legs in proportion,
// with hips at 0.95 for a full charge and 0.475 for half, and swings the arms back unless the
// block stance holds them up.
INSTANTIATE_TEST_SUITE_P(
    Chain, PlayerStance,
    ::testing::Values(StanceCase{"bench_beats_dive", with([](State& s) {
                                     s.benched = true;
                                     s.diving = true;
                                 }),
                                 0.75f, 1.5f, -0.05f},
                      StanceCase{"dive_beats_air", with([](State& s) {
                                     s.diving = true;
                                     s.grounded = false;
                                     s.dive_idle = false;
                                 }),
                                 3.0f, -0.15f, 1.35f},
                      StanceCase{"air_block_rising", with([](State& s) {
                                     s.grounded = false;
                                     s.block_pose = true;
                                     s.vertical_speed = 2.0f;
                                 }),
                                 3.1f, 0.15f, 0.0f},
                      StanceCase{"air", with([](State& s) {
                                     // serve_lock is set as well, yet the airborne arms at 2.2 are
                                     // expected: being off the floor is decided before the serve
                                     // stance.
                                     s.grounded = false;
                                     s.serve_lock = true;
                                 }),
                                 2.2f, 0.55f, -0.15f},
                      StanceCase{"serve_full_charge", with([](State& s) {
                                     s.serve_lock = true;
                                     s.charge = 1.0f;
                                 }),
                                 2.55f, 0.3f, -0.2f},
                      StanceCase{"ready_bump", with([](State& s) {
                                     s.ready_pose = PlayerPose::BUMP;
                                     s.block_pose = true;
                                 }),
                                 0.9f, 0.85f, 0.35f},
                      StanceCase{"block_stance", with([](State& s) { s.block_pose = true; }), 2.3f, 0.2f,
                                 0.0f},
                      StanceCase{"jump_charge_keeps_block_arms", with([](State& s) {
                                     s.block_pose = true;
                                     s.jump_charge = 1.0f;
                                 }),
                                 2.3f, 0.95f, 0.3f},
                      StanceCase{"jump_charge_arms_back", with([](State& s) { s.jump_charge = 0.5f; }),
                                 -0.35f, 0.475f, 0.15f}),
    [](const auto& info) { return std::string(info.param.name); });

// The same State is carried through the whole test and gains one condition at a time, so each
// block depends on the ones before it. That shows which overlay has the last word on a joint.
TEST(PlayerPose, OverlaysApplyInOrderAndReplaceOnlyTheirParts) {
    State s;
    s.ready_pose = PlayerPose::SET;
    // A full timer gives the landing at its deepest, before it fades.
    s.landing_timer = PlayerPose::LAND_TIME;
    Target landing = PlayerPose::target(s);
    EXPECT_NEAR(landing.hips[0], 0.6f, EPS);
    EXPECT_NEAR(landing.knees[1], -1.2f, EPS);
    EXPECT_NEAR(landing.crouch, 0.15f, EPS) << "max of the set crouch 0.06 and the landing 0.15";
    EXPECT_NEAR(landing.arms[0].x, 2.8f, EPS) << "landing leaves the arms";

    s.stunned = true;
    Target stunned = PlayerPose::target(s);
    EXPECT_NEAR(stunned.hips[0], 1.4f, EPS) << "stun comes after landing";
    EXPECT_NEAR(stunned.crouch, 0.5f, EPS);

    s.hit_anim = PlayerPose::BUMP;
    s.hit_elapsed = 0.0f;
    Target bump = PlayerPose::target(s);
    EXPECT_NEAR(bump.arms[0].x, 1.25f, EPS) << "the hit animation overrides the stun";
    EXPECT_NEAR(bump.hips[0], 0.85f, EPS);
    EXPECT_NEAR(bump.head, 0.15f, EPS) << "bump names no head angle: the stun's stays";

    // The stun and the bump are still set here, so sadness has to wait for the hit animation to
    // end.
    s.sad = true;
    Target still_bump = PlayerPose::target(s);
    EXPECT_NEAR(still_bump.arms[0].x, 1.25f, EPS) << "no sad pose during a hit animation";
    // With the hit gone, sadness replaces the stun's head angle of 0.15 with -0.4, while the stun
    // still sets the legs.
    s.hit_anim = PlayerPose::NONE;
    Target sad = PlayerPose::target(s);
    EXPECT_NEAR(sad.head, -0.4f, EPS);
    EXPECT_NEAR(sad.lean, 0.35f, EPS);
    EXPECT_NEAR(sad.hips[0], 1.4f, EPS) << "sad names no legs";
}

// The right arm has an expected value in all cases, since every kind listed moves it. The left arm
// and the crouch may be left to the stance.
struct HitCase {
    const char* name;
    int kind;
    float elapsed;
    bool grounded;
    float right_raise;
    float left_raise;  // NAN: the stance's arm stays
    float crouch;      // NAN: the stance's crouch stays
};

class PlayerHitAnim : public ::testing::TestWithParam<HitCase> {};

TEST_P(PlayerHitAnim, ReplacesOnlyItsJoints) {
    const HitCase& c = GetParam();
    State s;
    s.ready_pose = PlayerPose::SET;  // arms 2.8, crouch 0.06
    s.grounded = c.grounded;
    s.hit_anim = c.kind;
    s.hit_elapsed = c.elapsed;
    // Off the floor the ready pose is dropped, so the animation is laid over the plain airborne
    // stance.
    if (!c.grounded) s.ready_pose = PlayerPose::NONE;
    // The same state without its hit animation gives the values that untouched joints must keep.
    // The copy is made after the last edit to s; taken earlier, it could describe another stance.
    Target base_state = PlayerPose::target([&] {
        State b = s;
        b.hit_anim = PlayerPose::NONE;
        return b;
    }());
    Target t = PlayerPose::target(s);
    EXPECT_NEAR(t.arms[1].x, c.right_raise, 1e-3f);
    // NAN is near nothing, not even itself, so it has to be swapped for the stance's value before
    // comparing.
    EXPECT_NEAR(t.arms[0].x, std::isnan(c.left_raise) ? base_state.arms[0].x : c.left_raise, 1e-3f);
    EXPECT_NEAR(t.crouch, std::isnan(c.crouch) ? base_state.crouch : c.crouch, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PlayerHitAnim,
    ::testing::Values(HitCase{"spike_wind_up", PlayerPose::SPIKE, 0.05f, false, 2.8f, 0.4f, NAN},
                      HitCase{"spike_swung", PlayerPose::SPIKE, 0.3f, false, 0.6f, 0.4f, NAN},
                      HitCase{"serve_start", PlayerPose::SERVE, 0.0f, true, 3.7f, 2.4f, NAN},
                      HitCase{"tip_start_keeps_left", PlayerPose::TIP, 0.0f, true, 3.05f, NAN, NAN},
                      HitCase{"set_on_floor", PlayerPose::SET, 0.0f, true, 2.8f, 2.8f, 0.12f},
                      HitCase{"set_in_air_keeps_crouch", PlayerPose::SET, 0.0f, false, 2.8f, 2.8f, NAN},
                      HitCase{"bump_end", PlayerPose::BUMP, 0.35f, true, 1.25f, 1.25f, 0.0f},
                      HitCase{"block_peak", PlayerPose::BLOCK, 0.35f * 0.3f, true, 2.2f, 2.2f, NAN}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlayerPose, DurationsByKind) {
    EXPECT_FLOAT_EQ(PlayerPose::anim_duration(PlayerPose::SPIKE), 0.38f);
    EXPECT_FLOAT_EQ(PlayerPose::anim_duration(PlayerPose::SET), 0.4f);
    EXPECT_FLOAT_EQ(PlayerPose::anim_duration(PlayerPose::NONE), 0.0f);
    // The kind is a plain number, so an unknown one can be passed in; it must give zero length,
    // just as NONE does.
    EXPECT_FLOAT_EQ(PlayerPose::anim_duration(42), 0.0f);
}

}  // namespace
}  // namespace tarku
