/*
 * Drives player bodies through fixed physics steps on a small court and checks how they move,
 * jump, dive, buffer presses and show their bars and tags. A shared fixture builds the floor, the
 * net wall and the parent node for the bodies. A typical test writes input first, either as a
 * named action through the Input singleton or as cpu_ fields on the body, then runs steps and
 * reads the body's public state. Input and the Court dimensions are process-wide, so the fixture
 * sets them up for each test and lets go of held actions at both ends. Table-driven suites derive
 * from the same fixture, and each row gets a court of its own.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include "engine/core/node.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/static_box.hpp"
#include "engine/scene/label_3d.hpp"
#include "src/game/input/input_setup.hpp"
#include "src/game/match/court.hpp"
#include "src/game/match/feel.hpp"
#include "src/player/charge_bar.hpp"
#include "src/player/glow_ring.hpp"
#include "src/player/player.hpp"
#include "src/player/timing_bar.hpp"

namespace tarku {
namespace {

constexpr float EPS = 1e-3f;

// A headless court: a floor with its top at y = 0 and the 0.1 m net wall at
// x = 0, both on layer 1, under a controller node that the bodies hang from.
class PlayerOnCourt : public ::testing::Test {
protected:
    // Input is a singleton that outlives the fixture, so actions held by an earlier test are let
    // go before this one starts. follow_steps ties it to this test's own tree, which is new for
    // each test. Court::setup comes first because the bounds tests read their limits from Court.
    void SetUp() override {
        Court::setup(6);
        InputSetup::setup(InputSetup::default_binds(), false);
        engine::Input::get().release_all();
        engine::Input::get().follow_steps(tree);
        auto* floor = tree.root()->make_child<engine::StaticBox>("Floor", glm::vec3(60.0f, 1.0f, 40.0f));
        // A box is placed by its centre: 1 m of height around y = -0.5 puts the top at 0. In the
        // same way the 4 m wall centred at y = 2 stands from 0 to 4.
        floor->set_position(glm::vec3(0.0f, -0.5f, 0.0f));
        auto* wall = tree.root()->make_child<engine::StaticBox>("NetWall", glm::vec3(0.1f, 4.0f, 12.0f));
        wall->set_position(glm::vec3(0.0f, 2.0f, 0.0f));
        controller = tree.root()->make_child<engine::Node>("Game");
    }
    void TearDown() override { engine::Input::get().release_all(); }

    // The flags are written before the body joins the tree, so they hold from its first moment
    // there. The controller takes ownership and the returned pointer is a plain borrow, good until
    // the body is removed or the tree goes. With build_character off there is no character to
    // build; tests that need one make their body by hand.
    Player* add_body(int team, const glm::vec3& at, bool cpu = false) {
        auto body = std::make_unique<Player>();
        body->team = team;
        body->cpu = cpu;
        body->build_character = false;
        body->set_position(at);
        return controller->add_child(std::move(body));
    }
    // A body standing on the floor, settled by a few steps.
    Player* standing_body(int team = 0, const glm::vec3& at = glm::vec3(-4.0f, 0.0f, 0.0f),
                          bool cpu = false) {
        Player* p = add_body(team, at, cpu);
        step(3);
        return p;
    }
    // Closes an input frame after each physics step, so one call of step() is one step of both
    // clocks. Input must be written before the call: the first step is the one that meets a new
    // press.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            tree.physics_step();
            engine::Input::get().end_frame();
        }
    }
    static void press(const std::string& action) { engine::Input::get().action_press(action); }
    static void release(const std::string& action) { engine::Input::get().action_release(action); }

    engine::SceneTree tree;
    // Owned by the tree. Tests that make several bodies in a loop remove each from here before the
    // next pass.
    engine::Node* controller = nullptr;
};

// --- jumping ------------------------------------------------------------------

struct JumpCase {
    // Becomes the last part of the test's name, so it must be unique in its table and use letters,
    // digits and underscores, as gtest requires. The other case structs follow the same rule.
    const char* name;
    int hold_steps;
    float time_scale;
    float jump_mul;
    // Expected upward speed in the step right after the release, with both multipliers applied.
    float take_off;
};

class PlayerJump : public PlayerOnCourt, public ::testing::WithParamInterface<JumpCase> {};

// The charge grows by 1/30 for each held step and stops at 1. Take-off speed is 7.5 + 1.7 *
// charge, then times time_scale and jump_mul. A hold of 15 steps gives 7.5 + 0.85 = 8.35.
TEST_P(PlayerJump, TakesOffOnReleaseWithTheChargeOfTheHold) {
    const JumpCase& c = GetParam();
    Player* p = standing_body();
    p->time_scale = c.time_scale;
    p->jump_mul = c.jump_mul;
    press("p1_jump");
    step(c.hold_steps);
    EXPECT_TRUE(p->grounded()) << "the jump leaves on release, not while held";
    release("p1_jump");
    step();
    // Read in the step of the take-off itself. Later steps would mix gravity into the speed and
    // the exact comparison would no longer hold.
    EXPECT_NEAR(p->velocity.y, c.take_off, EPS);
    EXPECT_FALSE(p->grounded());
    EXPECT_EQ(p->jump_charge, 0.0f);
}

// 9.2 is the full charge, 7.5 + 1.7. The 50-step row shows the cap, and that reaching it does not
// launch the body. In the slow-motion row 30 held steps still fill the charge: time_scale lowers
// the take-off to 9.2 * 0.45 = 4.14 but does not stretch the hold.
INSTANTIATE_TEST_SUITE_P(Holds, PlayerJump,
                         ::testing::Values(JumpCase{"tap", 1, 1.0f, 1.0f, 7.5f + 1.7f / 30.0f},
                                           JumpCase{"half", 15, 1.0f, 1.0f, 7.5f + 1.7f * 0.5f},
                                           JumpCase{"full", 30, 1.0f, 1.0f, 9.2f},
                                           JumpCase{"over_full", 50, 1.0f, 1.0f, 9.2f},
                                           JumpCase{"tossing_slow_motion", 30, 0.45f, 1.0f, 9.2f * 0.45f},
                                           JumpCase{"jump_modifier", 30, 1.0f, 1.5f, 9.2f * 1.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerOnCourt, JumpHeldThroughLandingDoesNothingUntilPressedAgain) {
    // Starts 1 m up, so the press comes while the body is falling. The key is then held through
    // the landing, and 40 steps are enough to reach the floor.
    Player* p = add_body(0, glm::vec3(-4.0f, 1.0f, 0.0f));
    press("p1_jump");
    step(40);
    ASSERT_TRUE(p->grounded());
    EXPECT_EQ(p->jump_charge, 0.0f);
    release("p1_jump");
    step();
    EXPECT_TRUE(p->grounded()) << "a hold begun in the air must not jump on release";
    press("p1_jump");
    // One held step on the floor is already a valid charge, worth 7.5 + 1.7 / 30, about 7.56,
    // which clears the bound of 7.0 below.
    step();
    release("p1_jump");
    step();
    EXPECT_FALSE(p->grounded());
    EXPECT_GT(p->velocity.y, 7.0f);
}

TEST_F(PlayerOnCourt, ChargingAJumpSlowsTheBody) {
    Player* p = standing_body();
    press("p1_jump");
    press("p1_right");
    // Long past a full charge, so the speed has settled at its reduced limit and is no longer a
    // point on the way up to it. The slowdown therefore lasts as long as the key is held.
    step(60);
    EXPECT_GT(p->jump_charge, 0.0f);
    EXPECT_NEAR(p->velocity.x, Player::WALK_SPEED * Player::CHARGE_MOVE_FACTOR, 0.01f);
}

TEST_F(PlayerOnCourt, TakeOffAndLandingSignalsFireOncePerJump) {
    Player* p = standing_body();
    int jumps = 0;
    std::vector<glm::vec3> landings;
    // Connected after standing_body has settled the body, so just the jump below is counted. Both
    // slots capture locals by reference, so the tree must not step again once this test body has
    // returned.
    p->jumped.connect([&] { ++jumps; });
    p->touched_down.connect([&](glm::vec3 feet) { landings.push_back(feet); });
    p->cpu = true;
    p->cpu_jump = true;
    step(120);
    EXPECT_EQ(jumps, 1);
    ASSERT_EQ(landings.size(), 1u);
    EXPECT_NEAR(landings[0].y, 0.0f, 0.01f);
    EXPECT_EQ(p->cpu_jump, false) << "the one-shot is cleared after the step";
}

TEST_F(PlayerOnCourt, OneShotWrittenInTheAirDoesNotCarryOver) {
    Player* p = add_body(0, glm::vec3(-4.0f, 1.0f, 0.0f), true);
    // The body is 1 m above the floor, where it cannot jump. The flag must be gone after one step
    // even though it had no effect, or it would fire at the landing.
    p->cpu_jump = true;
    step();
    EXPECT_FALSE(p->cpu_jump);
    step(60);
    EXPECT_TRUE(p->grounded());
    EXPECT_NEAR(p->velocity.y, 0.0f, EPS);
}

// --- diving -------------------------------------------------------------------

struct DiveCase {
    const char* name;
    int team;
    // Null means the stick is left alone, which lets the hint or the facing decide.
    const char* stick;  // action held, or none
    glm::vec3 hint_offset;
    glm::vec3 expected;
};

class PlayerDive : public PlayerOnCourt, public ::testing::WithParamInterface<DiveCase> {};

// The direction has three sources in order: the stick, then the hint point, then the way the body
// faces. Direction and speed are both set in the very step that takes the press.
TEST_P(PlayerDive, GoesAlongStickElseHintElseFacing) {
    const DiveCase& c = GetParam();
    Player* p = standing_body(c.team, glm::vec3(c.team == 0 ? -4.0f : 4.0f, 0.0f, 0.0f));
    // dive_hint is a point in the world, so the row's offset is added to where the body stands.
    p->dive_hint = p->position() + c.hint_offset;
    if (c.stick) press(c.stick);
    press("p1_dive");
    step();
    EXPECT_TRUE(p->diving);
    glm::vec3 d = p->dive_direction();
    EXPECT_NEAR(d.x, c.expected.x, EPS);
    EXPECT_NEAR(d.z, c.expected.z, EPS);
    EXPECT_NEAR(p->velocity.x, c.expected.x * Player::DIVE_SPEED, 0.01f);
}

// The stick row has a hint along +x and still dives along +z. The hint (0, 2, -3) loses its height
// and becomes (0, 0, -1). A hint 0.05 m away is too near to give a direction, so the body dives
// the way it faces: +x for team 0 and -x for team 1, both toward the net.
INSTANTIATE_TEST_SUITE_P(
    Directions, PlayerDive,
    ::testing::Values(
        DiveCase{"stick", 0, "p1_down", glm::vec3(3.0f, 0.0f, 0.0f), glm::vec3(0, 0, 1)},
        DiveCase{"hint", 0, nullptr, glm::vec3(0.0f, 2.0f, -3.0f), glm::vec3(0, 0, -1)},
        DiveCase{"hint_too_close_team0", 0, nullptr, glm::vec3(0.05f, 0.0f, 0.0f), glm::vec3(1, 0, 0)},
        DiveCase{"hint_too_close_team1", 1, nullptr, glm::vec3(0.0f, 0.0f, 0.05f), glm::vec3(-1, 0, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerOnCourt, DiveRunsThroughAirSlideAndGetUp) {
    Player* p = standing_body();
    p->dive_hint = p->position() + glm::vec3(0, 0, 5);
    press("p1_dive");
    step();
    release("p1_dive");
    // Taken after the step that starts the dive, so the distance checked below leaves out that
    // first step.
    glm::vec3 start = p->position();
    int air = 0, slide = 0, getup = 0;
    for (int i = 0; i < 120; ++i) {
        // Each phase test yields a bool that adds 0 or 1, so the sums are phase lengths in steps.
        // They are read before step(), which makes the first sample the state left by the step
        // that began the dive.
        air += p->dive_in_air();
        slide += p->is_sliding();
        getup += p->is_getting_up();
        step();
    }
    EXPECT_NEAR(air, 18, 3);    // about 0.29 s
    EXPECT_NEAR(slide, 21, 3);  // about 0.34 s
    // The get-up must match its constant to the step, while the air and slide phases are allowed
    // three steps either way.
    EXPECT_EQ(getup, Player::DIVE_GETUP_TICKS);
    EXPECT_FALSE(p->diving);
    // Expected travel is the sum of the two moving phases, 2.2 + 1.28 = 3.48 m along z.
    EXPECT_NEAR(p->position().z - start.z, 2.2f + 1.28f, 0.35f);
}

struct BlockedDiveCase {
    const char* name;
    bool in_air;
    bool charging_jump;
    bool serve_lock;
    bool tossing;
    // True just for the row that is in the air with neither serve_lock nor tossing set.
    bool expect_tip;
};

class PlayerDiveBlocked : public PlayerOnCourt, public ::testing::WithParamInterface<BlockedDiveCase> {};

// A dive press that cannot become a dive has two outcomes. In the air, with the body free, it arms
// a tip and counts as one buffered action press; in the other rows it leaves no trace at all. The
// hint is well out of the too-near range, so a missing dive cannot be blamed on it.
TEST_P(PlayerDiveBlocked, NoDiveAndOnlyAnAirborneFreeBodyArmsATip) {
    const BlockedDiveCase& c = GetParam();
    Player* p = standing_body();
    if (c.charging_jump) {
        press("p1_jump");
        step(3);
    }
    if (c.in_air) {
        // Upward speed and a 0.5 m lift together take the body clear of the floor. The step after
        // them lets it find out that it is no longer grounded before the dive key goes down.
        p->velocity.y = 5.0f;
        p->set_position(p->position() + glm::vec3(0, 0.5f, 0));
        step();
    }
    p->serve_lock = c.serve_lock;
    p->tossing = c.tossing;
    p->dive_hint = p->position() + glm::vec3(0, 0, 3);
    press("p1_dive");
    step();
    EXPECT_FALSE(p->diving);
    EXPECT_EQ(p->tip_armed, c.expect_tip);
    EXPECT_EQ(p->has_buffered_action(), c.expect_tip);
    EXPECT_EQ(p->action_presses, c.expect_tip ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerDiveBlocked,
                         ::testing::Values(BlockedDiveCase{"in_air", true, false, false, false, true},
                                           BlockedDiveCase{"charging_jump", false, true, false, false, false},
                                           BlockedDiveCase{"serving", false, false, true, false, false},
                                           BlockedDiveCase{"tossing_in_air", true, false, false, true, false},
                                           BlockedDiveCase{"serving_in_air", true, false, true, false,
                                                           false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerOnCourt, TipIsClearedOnTheFloor) {
    Player* p = standing_body();
    // Setting the speed directly takes the body off the floor without the jump key. The next step
    // must run before the press, since a grounded body would dive and not arm a tip.
    p->velocity.y = 6.0f;
    step();
    press("p1_dive");
    step();
    ASSERT_TRUE(p->tip_armed);
    release("p1_dive");
    step(90);
    EXPECT_TRUE(p->grounded());
    EXPECT_FALSE(p->tip_armed);
}

// --- the stick and the modifiers ---------------------------------------------------

TEST_F(PlayerOnCourt, InvertFlipsCpuWalkAndDive) {
    Player* p = standing_body(0, glm::vec3(-4.0f, 0.0f, 0.0f), true);
    p->invert = true;
    // The second component of cpu_aim is world z. The input asks for +z, so a negative speed below
    // shows the flip.
    p->cpu_aim = glm::vec2(0.0f, 1.0f);
    step(30);
    EXPECT_LT(p->velocity.z, -4.0f);
    // The aim from above still stands, so the dive reads the same flipped stick and goes to -z.
    p->cpu_dive = true;
    step();
    EXPECT_NEAR(p->dive_direction().z, -1.0f, EPS);
}

// With a camera-relative stick, "up" is toward the net for either team. Team 0 stands at x = -4
// and its side_sign is -1, so its aim is +1 along x; team 1 gets -1.
TEST_F(PlayerOnCourt, CameraRelativeStickPointsUpTowardTheNet) {
    for (int team : {0, 1}) {
        Player* p = standing_body(team, glm::vec3(team == 0 ? -4.0f : 4.0f, 0.0f, 3.0f));
        p->camera_relative = true;
        press("p1_up");
        // get_aim reads the input as it is now, so no step is needed between press and release.
        glm::vec2 aim = p->get_aim();
        release("p1_up");
        EXPECT_NEAR(aim.x, -Court::side_sign(team), EPS) << "team " << team;
        EXPECT_NEAR(aim.y, 0.0f, EPS);
        controller->remove_child(p);
    }
}

// Each flag is a state in which the body would not obey its stick. The walk has to work in spite
// of it.
struct WalkToCase {
    const char* name;
    bool frozen;
    int stun;
    bool serve_lock;
};

class PlayerWalkTo : public PlayerOnCourt, public ::testing::WithParamInterface<WalkToCase> {};

// The target is 4 m away in x and 3 m in z, so 5 m in all. The body should go faster than a walk,
// come to rest near the target and drop the target by itself.
TEST_P(PlayerWalkTo, RunsToTheTargetAndStopsNearIt) {
    const WalkToCase& c = GetParam();
    Player* p = standing_body();
    p->frozen = c.frozen;
    // The 1000 ticks of the stunned row outlast the 140 steps of this test, so the stun is still
    // running when the body arrives.
    p->stun_ticks = c.stun;
    p->serve_lock = c.serve_lock;
    p->walk_to = glm::vec3(-8.0f, 0.0f, 3.0f);
    step(20);
    EXPECT_GT(glm::length(glm::vec2(p->velocity.x, p->velocity.z)), Player::WALK_SPEED + 0.5f);
    step(120);
    EXPECT_FALSE(p->has_walk_target());
    glm::vec3 at = p->position();
    // Adding 8 subtracts the target's x of -8. Height is left out, and 0.15 m is allowed for where
    // the body ends up beyond the arrival radius.
    EXPECT_LE(glm::length(glm::vec2(at.x + 8.0f, at.z - 3.0f)), Player::WALK_TO_ARRIVAL + 0.15f);
}

INSTANTIATE_TEST_SUITE_P(Drivers, PlayerWalkTo,
                         ::testing::Values(WalkToCase{"free", false, 0, false},
                                           WalkToCase{"frozen", true, 0, false},
                                           WalkToCase{"stunned", false, 1000, false},
                                           WalkToCase{"serve_lock", false, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerOnCourt, SlipTakesAboutEightTimesLongerToReachSpeed) {
    // Counts the steps from rest to 90 % of walking speed. The limit of 1000 ends the loop if the
    // speed is never reached, and removing the body gives the second run the same empty court.
    auto steps_to_speed = [&](bool slip) {
        Player* p = standing_body(0, glm::vec3(-8.0f, 0.0f, -4.0f), true);
        p->slip = slip;
        p->cpu_aim = glm::vec2(0.0f, 1.0f);
        int n = 0;
        while (p->velocity.z < 0.9f * Player::WALK_SPEED && n < 1000) {
            step();
            ++n;
        }
        controller->remove_child(p);
        return n;
    };
    int dry = steps_to_speed(false);
    int wet = steps_to_speed(true);
    // With the acceleration multiplied by SLIP_ACCEL, the time to a given speed grows by its
    // inverse. Both counts are whole steps, hence the wide tolerance.
    EXPECT_NEAR(float(wet) / float(dry), 1.0f / Player::SLIP_ACCEL, 1.5f);
}

// The body's inputs are spent even when they have no effect: cpu_action is cleared by the step, so
// it cannot act once the stun is over.
TEST_F(PlayerOnCourt, StunnedOrFrozenBodyIgnoresStickJumpAndPress) {
    for (bool frozen : {true, false}) {
        Player* p = standing_body(0, glm::vec3(-4.0f, 0.0f, 0.0f), true);
        p->frozen = frozen;
        p->stun_ticks = frozen ? 0 : 5;
        p->cpu_aim = glm::vec2(1.0f, 0.0f);
        p->cpu_jump = true;
        p->cpu_action = true;
        step();
        EXPECT_NEAR(p->velocity.x, 0.0f, EPS);
        EXPECT_TRUE(p->grounded());
        EXPECT_FALSE(p->has_buffered_action());
        EXPECT_FALSE(p->cpu_action);
        if (!frozen) {
            // A stun runs down by one per step, here from 5 to 4.
            EXPECT_EQ(p->stun_ticks, 4);
        }
        controller->remove_child(p);
    }
}

// --- the action buffer ---------------------------------------------------------------

TEST_F(PlayerOnCourt, PressLifetimes) {
    // The same press lives longer for a human than for a CPU body. The first step takes both
    // presses. The CPU's is still there after ACTION_WINDOW_TICKS steps in all and gone one step
    // later; the human's does the same at ACTION_PENDING_TICKS.
    Player* human = standing_body();
    Player* cpu = standing_body(1, glm::vec3(4.0f, 0.0f, 0.0f), true);
    press("p1_action");
    cpu->cpu_action = true;
    // A CPU does not hold a key, so its charge is given outright and taken over with the press.
    cpu->cpu_charge = 0.7f;
    step();
    release("p1_action");
    EXPECT_EQ(human->action_presses, 1);
    EXPECT_EQ(cpu->action_presses, 1);
    EXPECT_FLOAT_EQ(cpu->action_charge, 0.7f);
    step(Player::ACTION_WINDOW_TICKS - 1);
    EXPECT_TRUE(cpu->has_buffered_action());
    step();
    EXPECT_FALSE(cpu->has_buffered_action());
    // The CPU checks used ACTION_WINDOW_TICKS + 1 steps, and this brings the total to exactly
    // ACTION_PENDING_TICKS.
    step(Player::ACTION_PENDING_TICKS - Player::ACTION_WINDOW_TICKS - 1);
    EXPECT_TRUE(human->has_buffered_action());
    step();
    EXPECT_FALSE(human->has_buffered_action());
}

// A held key keeps its one press alive and charges it. The step that takes the press counts as the
// first: after HOLD_ARM_TICKS steps the hold is still armed, and one more both disarms it and
// drops the press, without counting a second one.
TEST_F(PlayerOnCourt, HoldKeepsPressPendingUpToStep75AndChargesTheTouch) {
    Player* p = standing_body();
    press("p1_action");
    step(Player::RALLY_CHARGE_TICKS);
    EXPECT_FLOAT_EQ(p->action_charge, 1.0f);
    step(Player::HOLD_ARM_TICKS - Player::RALLY_CHARGE_TICKS);
    EXPECT_TRUE(p->action_armed);
    EXPECT_TRUE(p->has_buffered_action());
    step(1);
    EXPECT_FALSE(p->action_armed);
    EXPECT_FALSE(p->has_buffered_action()) << "75 steps after the press nothing is pending";
    EXPECT_EQ(p->action_presses, 1);
}

TEST_F(PlayerOnCourt, ConsumedPressIsDisarmedUntilRelease) {
    Player* p = standing_body();
    press("p1_action");
    step(5);
    ASSERT_TRUE(p->has_buffered_action());
    // The key is still down here. Consuming the press disarms the hold, or the held key would
    // bring the press straight back on the next step.
    p->consume_action();
    float charge_at_consume = p->action_charge;
    step(20);
    EXPECT_FALSE(p->has_buffered_action());
    EXPECT_FALSE(p->action_armed);
    EXPECT_EQ(p->holding_charge(), 0.0f);
    EXPECT_FLOAT_EQ(p->action_charge, charge_at_consume) << "a disarmed hold does not charge";
    release("p1_action");
    // The body must pass one step with the key up. This is what arms it again, so the next press
    // counts as a new one.
    step();
    press("p1_action");
    step();
    EXPECT_TRUE(p->has_buffered_action());
    EXPECT_EQ(p->action_presses, 2);
}

// Under serve_lock the order is reversed: holding only builds the charge, and the release makes
// the press. This charge is measured against ACTION_CHARGE_TICKS, so a third of those steps gives
// about 1/3.
TEST_F(PlayerOnCourt, ServeFiresOnReleaseWithTheChargeOfTheHold) {
    Player* p = standing_body();
    p->serve_lock = true;
    press("p1_action");
    step(Player::ACTION_CHARGE_TICKS / 3);
    EXPECT_FALSE(p->has_buffered_action());
    EXPECT_FALSE(p->action_armed);
    EXPECT_NEAR(p->holding_charge(), 1.0f / 3.0f, 0.01f);
    // Unlike in a rally, consuming during a serve hold does not lose the charge; the release below
    // still delivers about 1/3.
    p->consume_action();
    EXPECT_GT(p->holding_charge(), 0.0f) << "the server's disarmed hold still shows";
    release("p1_action");
    step();
    EXPECT_TRUE(p->has_buffered_action());
    EXPECT_NEAR(p->action_charge, 1.0f / 3.0f, 0.01f);
}

// A key tapped so quickly that it is up again before the next fixed step, at a
// frame rate above the steps' (the tap's frame runs none) and far below it
// (one frame runs six): the body still gets one press.
struct TapCase {
    const char* name;
    int scancode;
    bool serving;
    // A length of 0.3 is 0.3 of a fixed step. A frame runs a step only when enough of this time
    // has added up.
    std::vector<double> frames;  // in steps of real time, after the tap
};

class PlayerTap : public PlayerOnCourt, public ::testing::WithParamInterface<TapCase> {};

TEST_P(PlayerTap, ATapBetweenTwoStepsIsOnePress) {
    const TapCase& c = GetParam();
    Player* p = standing_body();
    p->serve_lock = c.serving;
    p->dive_hint = p->position() + glm::vec3(0, 0, 3);
    engine::Input& input = engine::Input::get();
    // Raw key events go through the binds made in SetUp, unlike press(), which names the action
    // itself. Down and up both arrive before a frame has run.
    input.parse_event(engine::InputEvent::key(c.scancode, true));
    input.parse_event(engine::InputEvent::key(c.scancode, false));
    for (double length : c.frames) {
        tree.frame(length * engine::SceneTree::STEP);
        // With short frames this ends an input frame in which no step ran. The tap has to survive
        // it and reach the first step that does run.
        input.end_frame();
    }
    step(3);
    switch (c.scancode) {
        case SDL_SCANCODE_SPACE:
            EXPECT_FALSE(p->grounded()) << "the tap jumps";
            break;
        case SDL_SCANCODE_E:
            EXPECT_TRUE(p->diving);
            break;
        // Touch and serve share this key. A serve makes its press on the release, so both kinds of
        // row end with one buffered press.
        default:
            EXPECT_EQ(p->action_presses, 1);
            EXPECT_TRUE(p->has_buffered_action());
            break;
    }
}

// 0.3 is too short for a step, and 0.3 + 0.8 = 1.1 then runs exactly one. In the same way 6.1 runs
// six, with the extra 0.1 keeping rounding from leaving it at five.
const std::vector<double> NO_STEP_THEN_ONE{0.3, 0.8};
const std::vector<double> SIX_STEPS{6.1};

INSTANTIATE_TEST_SUITE_P(
    Keys, PlayerTap,
    ::testing::Values(TapCase{"jump_fast_frames", SDL_SCANCODE_SPACE, false, NO_STEP_THEN_ONE},
                      TapCase{"jump_slow_frames", SDL_SCANCODE_SPACE, false, SIX_STEPS},
                      TapCase{"touch_fast_frames", SDL_SCANCODE_F, false, NO_STEP_THEN_ONE},
                      TapCase{"touch_slow_frames", SDL_SCANCODE_F, false, SIX_STEPS},
                      TapCase{"serve_fast_frames", SDL_SCANCODE_F, true, NO_STEP_THEN_ONE},
                      TapCase{"serve_slow_frames", SDL_SCANCODE_F, true, SIX_STEPS},
                      TapCase{"dive_fast_frames", SDL_SCANCODE_E, false, NO_STEP_THEN_ONE},
                      TapCase{"dive_slow_frames", SDL_SCANCODE_E, false, SIX_STEPS}),
    [](const auto& info) { return std::string(info.param.name); });

// The press and the release both fall inside the freeze. After the thaw there is neither a held
// key nor a remembered press, so the count stays at zero.
TEST_F(PlayerOnCourt, PressDuringFreezeIsLost) {
    Player* p = standing_body();
    p->frozen = true;
    press("p1_action");
    step(3);
    release("p1_action");
    step();
    p->frozen = false;
    step();
    EXPECT_EQ(p->action_presses, 0);
    EXPECT_FALSE(p->has_buffered_action());
}

// No step runs here, so each call must take effect at once. After a consume, repeated "held"
// updates are ignored until one reports the key as up.
TEST_F(PlayerOnCourt, RemoteHoldStopsKeepingPressAfterConsumeUntilReleased) {
    Player* p = standing_body();
    p->remote = true;
    p->set_remote_action(true, 0.4f);
    EXPECT_TRUE(p->has_buffered_action());
    p->consume_action();
    p->set_remote_action(true, 0.5f);
    EXPECT_FALSE(p->has_buffered_action());
    // A direct trigger does not depend on the hold: it sets a full-length press although the
    // remote key has not been released.
    p->trigger_action();
    EXPECT_EQ(p->buffered_ticks(), Player::ACTION_PENDING_TICKS);
    p->consume_action();
    p->set_remote_action(false, 0.0f);
    p->set_remote_action(true, 2.0f);
    EXPECT_TRUE(p->has_buffered_action());
    // The incoming charge of 2.0 is capped at 1.
    EXPECT_FLOAT_EQ(p->action_charge, 1.0f);
}

// An extension keeps the larger of the remaining and the given ticks: 50 replaces the shorter
// default, and a later 5 leaves 50 alone. With nothing pending it does not create a press.
TEST_F(PlayerOnCourt, ExtendActionOnlyLengthensAPendingPress) {
    Player* p = standing_body();
    p->extend_action(30);
    EXPECT_FALSE(p->has_buffered_action());
    p->trigger_action();
    p->extend_action(50);
    EXPECT_EQ(p->buffered_ticks(), 50);
    p->extend_action(5);
    EXPECT_EQ(p->buffered_ticks(), 50);
}

// The controller steps before its bodies: a CPU press written in tick N is
// seen pending from tick N + 1.
class FakeController : public engine::Node {
public:
    using engine::Node::Node;
    // Borrowed from the child list; until it is set, physics_process does nothing and tick stays
    // at 0.
    Player* body = nullptr;
    int tick = 0;
    int write_at = 3;
    std::vector<bool> seen;
    void physics_process(double) override {
        if (!body) return;
        // Sampled before the write below, so entry N is what the controller could act on at the
        // start of tick N.
        seen.push_back(body->has_buffered_action());
        if (tick == write_at) body->cpu_action = true;
        ++tick;
    }
};

TEST_F(PlayerOnCourt, CpuPressWrittenInTickNIsResolvableFromTickNPlusOne) {
    auto* game = tree.root()->make_child<FakeController>("Controller");
    auto body = std::make_unique<Player>();
    body->cpu = true;
    body->build_character = false;
    game->body = game->add_child(std::move(body));
    game->body->set_position(glm::vec3(-4.0f, 0.0f, 0.0f));
    step(6);
    // The write falls in tick 3, after that tick's sample, so entry 3 is still false. The body
    // takes the press later in the same tick, and entries 4 and 5 show it.
    std::vector<bool> expected{false, false, false, false, true, true};
    EXPECT_EQ(game->seen, expected);
}

// --- remote bodies, sides and bounds --------------------------------------------------------------

TEST_F(PlayerOnCourt, RemoteBodyNeverMovesByItself) {
    // Placed in the air with a speed, where a local body would fall and drift. Position and
    // velocity are compared exactly, because a remote body's steps must not touch them.
    Player* p = add_body(1, glm::vec3(3.0f, 1.2f, 2.0f));
    p->remote = true;
    p->remote_on_floor = false;
    p->velocity = glm::vec3(3.0f, -2.0f, 1.0f);
    p->trigger_action();
    p->stun_ticks = 4;
    step(60);
    EXPECT_EQ(p->position(), glm::vec3(3.0f, 1.2f, 2.0f));
    EXPECT_EQ(p->velocity, glm::vec3(3.0f, -2.0f, 1.0f));
    EXPECT_FALSE(p->has_buffered_action()) << "its timers still count down";
    EXPECT_EQ(p->stun_ticks, 0);
    // The direction here is the velocity without its height: (3, 0, 1) divided by the square root
    // of 10 gives an x of about 0.949.
    EXPECT_NEAR(p->dive_direction().x, glm::normalize(glm::vec3(3, 0, 1)).x, EPS);
}

// Team 0 owns x <= 0 and team 1 owns x >= 0. The two bodies share one spot, which is harmless
// because no step runs to push them apart.
TEST_F(PlayerOnCourt, NetPlaneCountsAsOwnSideForBothTeams) {
    struct Row {
        float x;
        bool team0, team1;
    };
    for (Row r : {Row{0.0f, true, true}, Row{-0.01f, true, false}, Row{0.01f, false, true}}) {
        Player* a = add_body(0, glm::vec3(r.x, 0.0f, 0.0f));
        Player* b = add_body(1, glm::vec3(r.x, 0.0f, 0.0f));
        EXPECT_EQ(a->on_own_side(), r.team0) << r.x;
        EXPECT_EQ(b->on_own_side(), r.team1) << r.x;
        controller->remove_child(a);
        controller->remove_child(b);
    }
}

TEST_F(PlayerOnCourt, NetWallStopsABodyRunningAtIt) {
    Player* p = standing_body(0, glm::vec3(-2.0f, 0.0f, 0.0f), true);
    p->cpu_aim = glm::vec2(1.0f, 0.0f);
    p->cpu_sprint = true;
    step(90);
    // The near face of the wall is at x = -0.05, so the capsule's centre has to stop more than one
    // radius short of 0, even at a sprint.
    EXPECT_LT(p->position().x, -Player::CAPSULE_RADIUS);
    EXPECT_TRUE(p->on_own_side());
}

// The limits lie outside the court, 4 m beyond its half length and 3 m beyond its half width. A
// placement far out is pulled back to exactly these values by enforce_bounds, while walking
// outward is held by the steps themselves.
TEST_F(PlayerOnCourt, BoundsClampMovesAndPlacements) {
    Player* p = standing_body(0, glm::vec3(-4.0f, 0.0f, 0.0f), true);
    p->set_position(glm::vec3(-40.0f, 0.0f, 30.0f));
    p->enforce_bounds();
    EXPECT_FLOAT_EQ(p->position().x, -(Court::half_length() + 4.0f));
    EXPECT_FLOAT_EQ(p->position().z, Court::half_width() + 3.0f);
    p->cpu_aim = glm::vec2(0.0f, 1.0f);
    step(30);
    EXPECT_LE(p->position().z, Court::half_width() + 3.0f);
}

TEST_F(PlayerOnCourt, BenchedBodyIsGroundedAndNeverReportsATakeOff) {
    // A bench spot may be above the floor: at y = 0.8 the body neither falls nor moves, yet it
    // counts as grounded. It stands at z = 6, so facing the line z = 0 means looking along -z.
    Player* p = add_body(0, glm::vec3(-4.0f, 0.8f, 6.0f), true);
    p->set_benched(true);
    int jumps = 0;
    p->jumped.connect([&] { ++jumps; });
    p->cpu_action = true;
    p->cpu_jump = true;
    step(30);
    EXPECT_TRUE(p->grounded());
    EXPECT_EQ(jumps, 0);
    EXPECT_EQ(p->position(), glm::vec3(-4.0f, 0.8f, 6.0f));
    // Orders to a benched body are thrown away, so they do not wait for its return to play.
    EXPECT_FALSE(p->cpu_action);
    EXPECT_NEAR(p->facing().z, -1.0f, EPS) << "a benched body faces the line z = 0";
}

// auto_jump reports whether it jumped and sets the plain uncharged speed at once, before a step
// has run. After a refusal the body is unchanged and may be asked again.
TEST_F(PlayerOnCourt, AutoJumpOnlyWhenFreeOnTheFloor) {
    Player* p = standing_body();
    p->serve_lock = true;
    EXPECT_FALSE(p->auto_jump());
    p->serve_lock = false;
    EXPECT_TRUE(p->auto_jump());
    EXPECT_FLOAT_EQ(p->velocity.y, Player::JUMP_VELOCITY);
    step();
    EXPECT_FALSE(p->auto_jump()) << "not in the air";
}

TEST_F(PlayerOnCourt, FacingTurnsTowardTheBallAndNetAtStart) {
    Player* p = standing_body(1, glm::vec3(4.0f, 0.0f, 0.0f));
    EXPECT_NEAR(p->facing().x, -1.0f, EPS);
    p->look_ball = true;
    // Straight along +z from the body and 3 m up. The turn is gradual, so it is given 60 steps,
    // and the height does not tilt the facing.
    p->look_target = glm::vec3(4.0f, 3.0f, 5.0f);
    step(60);
    EXPECT_NEAR(p->facing().z, 1.0f, EPS);
    // atan2(0, -1) is pi, so facing +z is half a turn and a yaw of 0 looks along -z.
    EXPECT_NEAR(p->yaw(), std::atan2(0.0f, -1.0f), 0.01f);
}

TEST_F(PlayerOnCourt, BuildsItsCharacterAndKeepsItsTurnOnALookChange) {
    auto body = std::make_unique<Player>();
    body->team = 1;
    Player* p = controller->add_child(std::move(body));
    ASSERT_TRUE(p->has_character());
    step(5);
    // Saved because a new look rebuilds the visual, and the new one must take over the turn. The
    // node is fetched again through visual() afterwards, since a pointer from before the change
    // might no longer hold.
    float yaw = p->visual()->rotation().y;
    auto look = p->look;
    look["number"] = 23;
    p->set_look(look);
    ASSERT_TRUE(p->has_character());
    EXPECT_FLOAT_EQ(p->visual()->rotation().y, yaw);
    EXPECT_EQ(p->look["number"], 23);
    int visuals = 0;
    // Counts by name to show that the former visual has left the child list and does not stand
    // beside the new one.
    for (const auto& child : p->children()) visuals += child->name() == "Visual";
    EXPECT_EQ(visuals, 1);
}

struct CelebrationCase {
    const char* name;
    // Puts the body into the state under test just before the mood is set. It is a plain function
    // pointer, so the lambdas in the table cannot capture anything.
    void (*block)(Player&);
    bool celebrates;
};

class PlayerCelebration : public PlayerOnCourt, public ::testing::WithParamInterface<CelebrationCase> {};

// Whether a celebration starts is decided when the mood comes. The mood itself stays HAPPY in
// either case; just the animation is given up.
TEST_P(PlayerCelebration, DroppedForThePointWhenItCannotCelebrateAndNeverResumed) {
    const CelebrationCase& c = GetParam();
    auto body = std::make_unique<Player>();
    body->set_position(glm::vec3(-4.0f, 0.0f, 0.0f));
    body->cpu = true;
    Player* p = controller->add_child(std::move(body));
    step(3);
    c.block(*p);
    p->set_mood(Player::Mood::HAPPY);
    step();
    EXPECT_EQ(p->is_celebrating(), c.celebrates);
    // Takes the obstacle away on purpose. In the 90 steps that follow the body is free again, and
    // a celebration that was merely postponed would show up.
    p->ready_pose = Player::Anim::NONE;
    step(90);
    EXPECT_TRUE(p->grounded());
    if (!c.celebrates) {
        EXPECT_FALSE(p->is_celebrating()) << "a dropped celebration does not come back";
    }
    EXPECT_EQ(p->mood(), Player::Mood::HAPPY);
}

INSTANTIATE_TEST_SUITE_P(
    States, PlayerCelebration,
    ::testing::Values(
        CelebrationCase{"free", [](Player&) {}, true},
        CelebrationCase{"airborne", [](Player& p) { p.velocity.y = 6.0f; }, false},
        CelebrationCase{"ready_stance", [](Player& p) { p.ready_pose = Player::Anim::SET; }, false},
        CelebrationCase{"hit_animation", [](Player& p) { p.play_hit_anim(Player::Anim::BUMP); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The bar is shown while there is a charge to show. One step short of full it is 29/30 wide and
// still in the normal colour; the 30th step changes both. The jump on release uses up the charge,
// and that hides the bar.
TEST_F(PlayerOnCourt, ChargeBarTurnsOrangeExactlyAtFullAndHidesAtZero) {
    auto body = std::make_unique<Player>();
    body->build_character = false;
    body->show_charge = true;
    body->set_position(glm::vec3(-4.0f, 0.0f, 0.0f));
    Player* p = controller->add_child(std::move(body));
    step(3);
    ChargeBar* bar = p->charge_bar();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->visible());
    press("p1_jump");
    step(Player::JUMP_CHARGE_TICKS - 1);
    EXPECT_TRUE(bar->visible());
    EXPECT_EQ(bar->fill_color(), ChargeBar::FILL_COLOR);
    EXPECT_NEAR(bar->fill_width(), ChargeBar::FILL_MAX_WIDTH * 29.0f / 30.0f, EPS);
    step();
    EXPECT_EQ(bar->fill_color(), ChargeBar::FULL_COLOR);
    EXPECT_NEAR(bar->fill_width(), ChargeBar::FILL_MAX_WIDTH, EPS);
    release("p1_jump");
    step();
    EXPECT_FALSE(bar->visible());
}

TEST(ChargeBarMesh, FillGrowsFromAFixedLeftEdge) {
    for (float width : {0.1f, 0.5f, 0.84f}) {
        // The quad is built around a given centre. Moving that centre by half the width keeps the
        // left edge at FILL_LEFT, so the bar grows to the right only.
        auto mesh = ChargeBar::overlay_quad(width, 0.08f, ChargeBar::FILL_LEFT + width / 2.0f);
        // Start values far outside the quad, so the first vertex replaces both.
        float left = 10.0f, right = -10.0f;
        for (const glm::vec3& v : mesh->surfaces()[0].positions) {
            left = std::min(left, v.x);
            right = std::max(right, v.x);
        }
        EXPECT_NEAR(left, ChargeBar::FILL_LEFT, EPS) << width;
        EXPECT_NEAR(right - left, width, EPS) << width;
    }
}

struct TimingCase {
    int offset;
    float marker;
    engine::Color colour;
};

TEST_F(PlayerOnCourt, TimingMarkerSitsByOffsetInTheGradeColour) {
    // The marker moves 0.03 per tick of offset and stops at 0.45 on either side: -7 gives -0.21,
    // and 40 would give 1.2 but is held at 0.45. An offset of 7 still earns the good colour and 8
    // does not; the late colour is used for early presses too.
    for (TimingCase c :
         {TimingCase{0, 0.0f, Feel::TIMED_GOOD_COLOR}, TimingCase{-7, -0.21f, Feel::TIMED_GOOD_COLOR},
          TimingCase{8, 0.24f, Feel::TIMED_LATE_COLOR}, TimingCase{-40, -0.45f, Feel::TIMED_LATE_COLOR},
          TimingCase{40, 0.45f, Feel::TIMED_LATE_COLOR}}) {
        EXPECT_NEAR(TimingBar::marker_x(c.offset), c.marker, EPS) << c.offset;
        EXPECT_EQ(TimingBar::grade_color(c.offset), c.colour) << c.offset;
    }
}

TEST_F(PlayerOnCourt, TimingBarFadesOnGameTimeAndASecondReplacesTheFirst) {
    Player* p = standing_body();
    p->show_timing(-3);
    TimingBar* first = p->timing_bar();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name(), "TimingBar");
    p->show_timing(5);
    TimingBar* second = p->timing_bar();
    EXPECT_NE(first, second);
    // The old bar may be read here because no frame has run since it was replaced. The pointer
    // must not be used after the loops below.
    EXPECT_FALSE(first->visible()) << "the old bar goes at once";
    // At half speed 60 frames of 1/60 s are one real second but 0.5 s of game time, which is the
    // clock the bar follows.
    tree.set_time_scale(0.5);
    for (int i = 0; i < 60; ++i) tree.frame(1.0 / 60.0);  // 0.5 s of game time
    ASSERT_NE(p->timing_bar(), nullptr);
    EXPECT_FLOAT_EQ(p->timing_bar()->alpha(), 1.0f);
    for (int i = 0; i < 60; ++i) tree.frame(1.0 / 60.0);  // 1.0 s
    ASSERT_NE(p->timing_bar(), nullptr);
    // The bar is opaque until 0.77 s and then fades over 0.33 s. At 1.0 s that leaves 1 - 0.23 /
    // 0.33, about 0.30, and it is gone at 1.10 s.
    EXPECT_NEAR(p->timing_bar()->alpha(), 1.0f - (1.0f - 0.77f) / 0.33f, 0.05f);
    for (int i = 0; i < 30; ++i) tree.frame(1.0 / 60.0);  // 1.25 s
    EXPECT_EQ(p->timing_bar(), nullptr);
    int bars = 0;
    for (const auto& child : p->children()) bars += child->name() == "TimingBar";
    EXPECT_EQ(bars, 0);
}

TEST_F(PlayerOnCourt, GlowRingGrowsRisesAndGoesOnRealTime) {
    Player* p = standing_body();
    p->play_glow();
    auto* ring = dynamic_cast<GlowRing*>(p->find_child("GlowRing", false));
    ASSERT_NE(ring, nullptr);
    EXPECT_NEAR(ring->scale().x, GlowRing::START_SCALE, EPS);
    EXPECT_NEAR(ring->position().y, GlowRing::START_Y, EPS);
    // The 12 frames below are 0.2 s of real time but just 0.02 s of game time, so growth this
    // large shows that the ring runs on the real clock.
    tree.set_time_scale(0.1);  // a hit stop does not hold it
    for (int i = 0; i < 12; ++i) tree.frame(1.0 / 60.0);
    // Confirms that the ring is still a child before the old pointer is read again. After the last
    // loop, 32 frames or about 0.53 s in, it has removed itself.
    ASSERT_EQ(p->find_child("GlowRing", false), ring);
    EXPECT_GT(ring->scale().x, GlowRing::START_SCALE + 0.5f);
    EXPECT_NEAR(ring->scale().y, GlowRing::FLAT, EPS);
    EXPECT_GT(ring->position().y, GlowRing::START_Y);
    for (int i = 0; i < 20; ++i) tree.frame(1.0 / 60.0);
    EXPECT_EQ(p->find_child("GlowRing", false), nullptr);
}

// A repeated call must find the marker already there and not stack a second one on top.
TEST_F(PlayerOnCourt, MarkerIsAddedOnce) {
    Player* p = standing_body();
    p->add_marker();
    p->add_marker();
    int markers = 0;
    for (const auto& child : p->children()) markers += child->name() == "Marker";
    EXPECT_EQ(markers, 1);
    EXPECT_NEAR(static_cast<engine::Node3D*>(p->find_child("Marker", false))->position().y,
                Player::MARKER_HEIGHT, EPS);
}

// --- the nametag ---------------------------------------------------------------------

struct TagCase {
    const char* name;
    bool own;
    bool toucher;
    const char* prefix;
    // NO_TAG_COLOR stands for no highlight; the tag then falls back to its own or plain colour.
    engine::Color card;
    bool benched;
    bool visible;
    const char* text;
    engine::Color colour;
    int size;
};

class PlayerNametag : public PlayerOnCourt, public ::testing::WithParamInterface<TagCase> {};

// The colour is chosen in the order toucher, card, own tag, white. The size follows toucher, own,
// plain, and a card does not change it. A prefix is joined to the name with a space, "x" and "Ana"
// giving "x Ana", and an empty prefix adds none. Benching hides the tag unless it is the player's
// own.
TEST_P(PlayerNametag, PaintsSizeColourTextAndVisibility) {
    const TagCase& c = GetParam();
    Player* p = add_body(0, glm::vec3(-4.0f, 0.0f, 0.0f), true);
    p->set_nametag("Ana", c.own);
    p->set_tag_highlight(c.prefix, c.card);
    p->mark_toucher(c.toucher);
    p->set_benched(c.benched);
    engine::Label3D* tag = p->nametag();
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->name(), "Nametag");
    EXPECT_EQ(tag->visible(), c.visible);
    EXPECT_EQ(tag->text(), c.text);
    EXPECT_EQ(tag->modulate(), c.colour);
    EXPECT_EQ(tag->font_size(), c.size);
    EXPECT_TRUE(tag->billboard() && tag->no_depth_test() && tag->fixed_size());
    EXPECT_NEAR(tag->position().y, Player::NAMETAG_HEIGHT, EPS);
}

const engine::Color WHITE{1.0f, 1.0f, 1.0f};
const engine::Color CARD{0.2f, 0.9f, 0.4f};

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerNametag,
    ::testing::Values(TagCase{"plain", false, false, "", Player::NO_TAG_COLOR, false, true, "Ana", WHITE,
                              Player::TAG_SIZE},
                      TagCase{"own", true, false, "", Player::NO_TAG_COLOR, false, true, "Ana",
                              Player::OWN_TAG_COLOR, Player::OWN_TAG_SIZE},
                      TagCase{"card_beats_own", true, false, "\u2605", CARD, false, true, "\u2605 Ana", CARD,
                              Player::OWN_TAG_SIZE},
                      TagCase{"toucher_beats_card", true, true, "x", CARD, false, true, "x Ana",
                              Player::TOUCH_TAG_COLOR, Player::TOUCH_TAG_SIZE},
                      TagCase{"benched_cpu_hidden", false, false, "", Player::NO_TAG_COLOR, true, false,
                              "Ana", WHITE, Player::TAG_SIZE},
                      TagCase{"benched_own_shown", true, false, "", Player::NO_TAG_COLOR, true, true, "Ana",
                              Player::OWN_TAG_COLOR, Player::OWN_TAG_SIZE}),
    [](const auto& info) { return std::string(info.param.name); });

// The label is built once and then repainted, so a pointer to it stays good through renames and
// bench changes. Leaving the bench brings the tag back without setting the name again.
TEST_F(PlayerOnCourt, NametagFollowsBenchChangesAndIsBuiltOnce) {
    Player* p = add_body(0, glm::vec3(-4.0f, 0.0f, 0.0f), true);
    p->set_nametag("Bia", false);
    engine::Label3D* first = p->nametag();
    p->set_nametag("Bia 2", false);
    EXPECT_EQ(p->nametag(), first);
    EXPECT_EQ(first->text(), "Bia 2");
    p->set_benched(true);
    EXPECT_FALSE(first->visible());
    p->set_benched(false);
    EXPECT_TRUE(first->visible());
}

}  // namespace
}  // namespace tarku
