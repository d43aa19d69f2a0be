/*
 * Moves a capsule body against static boxes and checks where it stops, what it stands on and which
 * contact flags it reports. The fixture builds the small world, and step() advances it as a game
 * loop would: gravity first, then move_and_slide(), which updates position, velocity and flags
 * together. Since step() reads the floor flag left by the move before, most tests place the body,
 * run one step to settle it, and then give it a speed. Speeds toward an obstacle are set again
 * before each step, because contact takes them away.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/physics/character_body_3d.hpp"
#include "engine/physics/static_box.hpp"

namespace engine {
namespace {

// At 60 steps a second gravity takes 22 / 60 = 0.37 m/s off the upward speed in each airborne
// step.
constexpr float STEP = 1.0f / 60.0f;
constexpr float GRAVITY = 22.0f;
constexpr uint32_t WORLD_LAYER = 1;
constexpr uint32_t BODY_LAYER = 2;
constexpr float NET_HALF_WIDTH = 5.0f;
// The capsule stops when its surface meets the wall face: half the wall's
// 0.1 m plus the 0.35 m radius from the net plane.
constexpr float STOP_X = 0.05f + 0.35f;

// A floor 42 x 37 with its top at y = 0 and a 0.1 m net wall across it at
// x = 0, both on layer 1, and a body of the players' shape on layer 2.
class BodyOnCourt : public ::testing::Test {
protected:
    void SetUp() override {
        auto* floor = root.make_child<StaticBox>("Floor", glm::vec3(42.0f, 1.0f, 37.0f));
        // The box is centred on its position, so half of its 1 m thickness goes below y = 0.
        floor->set_position(glm::vec3(0.0f, -0.5f, 0.0f));
        floor->set_collision_layer(WORLD_LAYER);
        // The length is 2 * 5.07 = 10.14 m, so the wall ends at z = -5.07 and z = 5.07. Centred at
        // y = 2, it reaches from the floor to 4 m.
        wall = root.make_child<StaticBox>("NetWall", glm::vec3(0.1f, 4.0f, 2.0f * (NET_HALF_WIDTH + 0.07f)));
        wall->set_position(glm::vec3(0.0f, 2.0f, 0.0f));
        wall->set_collision_layer(WORLD_LAYER);
        body = root.make_child<CharacterBody3D>("Body");
        // The capsule's centre sits half its 1.7 m height above the node, so position().y is the
        // height of the feet and 0 means standing on the floor.
        body->set_capsule(0.35f, 1.7f, glm::vec3(0.0f, 0.85f, 0.0f));
        body->set_collision_layer(BODY_LAYER);
        body->set_collision_mask(WORLD_LAYER);
    }

    // One body step as the player runs it: gravity only while airborne.
    void step(float delta = STEP) {
        // The flag comes from the previous move. A speed given to a standing body is therefore
        // used in full for one step before gravity starts to reduce it.
        if (!body->is_on_floor()) body->velocity.y -= GRAVITY * delta;
        body->move_and_slide(delta);
    }

    // `wall` and `body` point at nodes made under this root; the tests change them but don't
    // delete them.
    Node3D root{"World"};
    StaticBox* wall = nullptr;
    CharacterBody3D* body = nullptr;
};

TEST_F(BodyOnCourt, StandingStillStaysOnTheFloorEveryStep) {
    body->set_position(glm::vec3(-3.0f, 0.0f, 1.0f));
    for (int i = 0; i < 120; ++i) {
        step();
        // ASSERT ends the test at the first step that loses the floor, so the message names the
        // step where the flicker began.
        ASSERT_TRUE(body->is_on_floor()) << "step " << i;
        EXPECT_FALSE(body->is_on_wall());
        EXPECT_NEAR(body->position().y, 0.0f, 1e-4f);
    }
    EXPECT_EQ(body->floor_normal(), glm::vec3(0.0f, 1.0f, 0.0f));
}

TEST_F(BodyOnCourt, AJumpLeavesTheFloorAndLandsBackOnIt) {
    body->set_position(glm::vec3(-3.0f, 0.0f, 0.0f));
    step();
    // The takeoff step has no gravity yet and lifts the body 7.5 / 60 = 0.125 m, enough to clear
    // the floor flag.
    body->velocity.y = 7.5f;
    step();
    EXPECT_FALSE(body->is_on_floor());
    float peak = 0.0f;
    // Starts at 1 because the takeoff step has already run. The limit of 200 ends the loop if the
    // body never lands.
    int steps = 1;
    while (!body->is_on_floor() && steps < 200) {
        step();
        peak = std::max(peak, body->position().y);
        ++steps;
    }
    ASSERT_TRUE(body->is_on_floor());
    // v^2 / 2g = 1.28 m (a step-sized bit more as the steps run), about 2v/g = 0.68 s in the air.
    EXPECT_NEAR(peak, 1.28f, 0.1f);
    // Summed step by step, the height is still 0.11 m after 41 steps and would pass below 0 in the
    // 42nd, so a count of 42 is normal and lies inside the tolerance.
    EXPECT_NEAR(steps, 41, 2);
    EXPECT_NEAR(body->position().y, 0.0f, 1e-4f);
    // Landing must clear the fall speed; otherwise it would still be there when the body next
    // leaves the floor.
    EXPECT_FLOAT_EQ(body->velocity.y, 0.0f);
}

struct Approach {
    const char* name;
    float speed;    // toward the net, m/s
    float hop;      // upward speed at the start (a dive's hop)
    float start_x;  // negative: team 0's side
};

class NetWallStops : public BodyOnCourt, public ::testing::WithParamInterface<Approach> {};

TEST_P(NetWallStops, AtTheWallOnItsOwnSide) {
    const Approach& a = GetParam();
    // Multiplying by `side` folds both halves of the court into one check: for a start at -3, side
    // is -1 and side * x is 3, the distance to the net plane. Crossing the plane turns it
    // negative.
    float side = a.start_x < 0.0f ? -1.0f : 1.0f;
    body->set_position(glm::vec3(a.start_x, 0.0f, 0.5f));
    step();
    // A hop of 3.2 m/s peaks near 3.2^2 / 44 = 0.23 m, far below the wall's 4 m top, so no case
    // can go over it.
    body->velocity.y = a.hop;
    for (int i = 0; i < 120; ++i) {
        body->velocity.x = -side * a.speed;
        step();
        // Never nearer the net plane than the capsule's radius off the wall face.
        ASSERT_GE(side * body->position().x, STOP_X - 1e-4f) << "into or through the wall at step " << i;
        // The slowest case covers 0.075 m a step and needs about 35 steps for its 2.6 m, so 120
        // leave plenty of room.
        if (std::fabs(body->position().x) <= STOP_X + 1e-3f) break;
    }
    // One more push from the resting place makes sure that the flags, normal and speed checked
    // below belong to a move the wall blocked.
    body->velocity.x = -side * a.speed;
    step();
    EXPECT_NEAR(body->position().x, side * STOP_X, 1e-4f);
    EXPECT_TRUE(body->is_on_wall());
    // The normal points away from the wall, toward the side the body came from.
    EXPECT_EQ(body->wall_normal(), glm::vec3(side, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(body->velocity.x, 0.0f);
}

// 60 m/s covers 1 m a step, more than the wall and the capsule together.
INSTANTIATE_TEST_SUITE_P(
    Speeds, NetWallStops,
    ::testing::Values(Approach{"walk_team0", 4.5f, 0.0f, -3.0f}, Approach{"run_team0", 7.0f, 0.0f, -3.0f},
                      Approach{"run_team1", 7.0f, 0.0f, 3.0f}, Approach{"dive_team0", 7.5f, 3.2f, -1.5f},
                      Approach{"dive_team1", 7.5f, 3.2f, 1.5f}, Approach{"far_too_fast", 60.0f, 0.0f, -3.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BodyOnCourt, SlidingAlongTheWallKeepsTheParallelMotion) {
    // Starts in contact with the wall, so the 7 m/s toward it is blocked from the first step on.
    body->set_position(glm::vec3(-STOP_X, 0.0f, -2.0f));
    step();
    for (int i = 0; i < 60; ++i) {
        // The vertical speed is carried over so that the loop replaces the horizontal part alone.
        body->velocity = glm::vec3(7.0f, body->velocity.y, 3.0f);
        step();
        ASSERT_NEAR(body->velocity.z, 3.0f, 1e-5f);
        ASSERT_TRUE(body->is_on_floor());
    }
    EXPECT_NEAR(body->position().x, -STOP_X, 1e-4f);
    // 60 steps at 3 m/s are 3 m, from z = -2 to z = 1: contact must not slow the motion along the
    // wall.
    EXPECT_NEAR(body->position().z, 1.0f, 1e-3f);
}

TEST_F(BodyOnCourt, PassesAroundTheEndOfTheWall) {
    // Beyond the post the wall ends: a body can reach the other side there.
    body->set_position(glm::vec3(-1.0f, 0.0f, NET_HALF_WIDTH + 0.07f + 0.36f));
    // The body stands at z = 5.43, so its capsule begins at 5.08, 1 cm past the wall's end at
    // 5.07. The 30 steps below cover 2.25 m and take it from x = -1 to about 1.25.
    step();
    for (int i = 0; i < 30; ++i) {
        body->velocity.x = 4.5f;
        step();
    }
    EXPECT_GT(body->position().x, 1.0f);
}

// Layers are bits: a box blocks the body when box_layer & body_mask is not 0. 4 & (4 | 8) is 4 and
// stops it, 4 & 1 is 0 and lets it through.
struct LayerCase {
    const char* name;
    uint32_t box_layer;
    uint32_t body_mask;
    bool stops;
};

class LayerMask : public BodyOnCourt, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(LayerMask, DecidesWhetherTheWallStopsTheBody) {
    wall->set_collision_layer(GetParam().box_layer);
    body->set_collision_mask(GetParam().body_mask | WORLD_LAYER);  // the floor stays under it
    body->set_position(glm::vec3(-1.0f, 0.0f, 0.0f));
    // 40 steps of 0.075 m are 3 m, enough to end near x = 2 when nothing is in the way.
    for (int i = 0; i < 40; ++i) {
        body->velocity.x = 4.5f;
        step();
    }
    if (GetParam().stops)
        EXPECT_NEAR(body->position().x, -STOP_X, 1e-4f);
    else
        EXPECT_GT(body->position().x, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Layers, LayerMask,
                         ::testing::Values(LayerCase{"same_layer", 1, 1, true},
                                           LayerCase{"mask_of_several", 4, 4 | 8, true},
                                           LayerCase{"other_layer", 4, 1, false},
                                           LayerCase{"body_layer_is_not_the_mask", 2, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BodyOnCourt, DisabledAndOtherWorldBoxesAreIgnored) {
    wall->set_disabled(true);
    Node3D elsewhere("OtherWorld");
    // This box stands exactly where the body will walk, but under another root, so it must not
    // take part in the body's queries.
    auto* foreign = elsewhere.make_child<StaticBox>("Wall", glm::vec3(0.1f, 4.0f, 20.0f));
    foreign->set_position(glm::vec3(0.0f, 2.0f, 0.0f));
    body->set_position(glm::vec3(-1.0f, 0.0f, 0.0f));
    for (int i = 0; i < 40; ++i) {
        body->velocity.x = 4.5f;
        step();
    }
    EXPECT_GT(body->position().x, 1.0f);
}

TEST_F(BodyOnCourt, BoxesFollowTheirParentsTransform) {
    // A venue built under a moved and scaled root collides where it is drawn.
    Node3D moved("Moved");
    auto* group = moved.make_child<Node3D>("Group");
    group->set_position(glm::vec3(10.0f, 0.0f, 0.0f));
    group->set_scale(glm::vec3(2.0f));
    auto* floor = group->make_child<StaticBox>("Floor", glm::vec3(10.0f, 0.5f, 10.0f));
    floor->set_position(glm::vec3(0.0f, -0.25f, 0.0f));
    auto* mover = moved.make_child<CharacterBody3D>("Body");
    mover->set_capsule(0.35f, 1.7f, glm::vec3(0.0f, 0.85f, 0.0f));
    // Scaled by 2 the box measures 20 x 1 x 20 around x = 10, so it spans x from 0 to 20 and z
    // from -10 to 10, with its top at 0. Without the scale it would end at x = 15 and z = 5, and
    // the body would fall past it.
    mover->set_position(glm::vec3(19.0f, 2.0f, 9.0f));  // over the scaled box's far corner
    for (int i = 0; i < 120 && !mover->is_on_floor(); ++i) {
        // step() drives the fixture's own body, so this one gets its gravity here.
        mover->velocity.y -= GRAVITY * STEP;
        mover->move_and_slide(STEP);
    }
    EXPECT_TRUE(mover->is_on_floor());
    EXPECT_NEAR(mover->position().y, 0.0f, 1e-4f);
}

struct Drop {
    const char* name;
    float height;
    bool stays_on_floor;
};

class WalkingOffALedge : public BodyOnCourt, public ::testing::WithParamInterface<Drop> {};

TEST_P(WalkingOffALedge, FollowsSmallDropsAndFallsFromHighOnes) {
    auto* platform = root.make_child<StaticBox>("Platform", glm::vec3(4.0f, GetParam().height, 4.0f));
    // Centred at half its height, the platform stands on the floor and spans x from -10 to -6. It
    // keeps its default collision layer, which has to be one the body's mask contains.
    platform->set_position(glm::vec3(-8.0f, GetParam().height * 0.5f, 0.0f));
    body->set_position(glm::vec3(-8.0f, GetParam().height, 0.0f));
    step();
    ASSERT_TRUE(body->is_on_floor());
    // Walk off the platform's +x edge, at -6, at walking speed.
    bool left_floor = false;
    // 60 steps cover 4.5 m, from x = -8 to -3.5: past the edge, with time to land, and still short
    // of the net wall.
    for (int i = 0; i < 60; ++i) {
        body->velocity.x = 4.5f;
        step();
        // Remembers a single airborne step, since even the body that falls is back on the floor
        // when the loop ends.
        left_floor = left_floor || !body->is_on_floor();
    }
    EXPECT_EQ(left_floor, !GetParam().stays_on_floor);
    EXPECT_TRUE(body->is_on_floor());
    EXPECT_NEAR(body->position().y, 0.0f, 1e-4f);
}

// The height up to which a body is kept on the ground lies somewhere between 0.05 m and 0.5 m;
// these cases pin down no more than that.
INSTANTIATE_TEST_SUITE_P(Heights, WalkingOffALedge,
                         ::testing::Values(Drop{"seam", 0.01f, true}, Drop{"step", 0.05f, true},
                                           Drop{"stand_row", 0.5f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BodyOnCourt, AJumpUnderALowRoofStopsAtTheCeiling) {
    auto* roof = root.make_child<StaticBox>("Roof", glm::vec3(4.0f, 0.2f, 4.0f));
    roof->set_position(glm::vec3(-8.0f, 2.1f, 0.0f));  // underside at 2.0
    body->set_position(glm::vec3(-8.0f, 0.0f, 0.0f));
    step();
    // The head starts at 1.7, 0.3 m under the roof. The first steps rise 0.125, 0.119 and 0.113 m,
    // so contact comes in the third.
    body->velocity.y = 7.5f;
    bool hit = false;
    // Stops at the first contact, so the position below is measured against the roof before the
    // body falls away.
    for (int i = 0; i < 60 && !hit; ++i) {
        step();
        hit = body->is_on_ceiling();
    }
    ASSERT_TRUE(hit);
    EXPECT_NEAR(body->position().y + 1.7f, 2.0f, 1e-4f);
    EXPECT_LE(body->velocity.y, 0.0f);
}

TEST_F(BodyOnCourt, ANonFiniteVelocityIsDroppedAndTheBodyStays) {
    body->set_position(glm::vec3(-3.0f, 0.0f, 0.0f));
    step();
    // One bad component drops the whole velocity: the finite 1 m/s along z must not move the body
    // either.
    body->velocity = glm::vec3(std::numeric_limits<float>::quiet_NaN(), 0.0f, 1.0f);
    body->move_and_slide(STEP);
    EXPECT_EQ(body->position(), glm::vec3(-3.0f, 0.0f, 0.0f));
    // NaN equals nothing, not even itself, so this also fails if a NaN is left in the velocity.
    EXPECT_EQ(body->velocity, glm::vec3(0.0f));
    body->velocity = glm::vec3(std::numeric_limits<float>::infinity(), 0.0f, 0.0f);
    body->move_and_slide(STEP);
    EXPECT_EQ(body->position(), glm::vec3(-3.0f, 0.0f, 0.0f));
    // A dropped move must leave the body grounded, or gravity would start to pull on a standing
    // body.
    EXPECT_TRUE(body->is_on_floor());
}

}  // namespace
}  // namespace engine
