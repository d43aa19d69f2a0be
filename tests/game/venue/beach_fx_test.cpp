// The beach's dressing built with an injected display flag (no GL needed)
// and driven frame by frame: its own stands and seats, the props, the beach
// balls the crowd keeps up, the waving people and the hooks that place the
// cheerleaders, the cannons and the intro.

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/resource/environment.hpp"
#include "src/game/match/court.hpp"
#include "src/game/venue/beach_fx.hpp"
#include "src/game/venue/crowd.hpp"
#include "src/player/look.hpp"
#include "tests/game/venue/venue_test_util.hpp"

namespace tarku {
namespace {

constexpr double FRAME = 1.0 / 60.0;

// Court is global state shared by the tests in this program. SetUp makes it the 2-a-side beach
// before a show is built, since the show takes its distances from it, and TearDown goes back to
// setup(1) for whatever runs next.
class BeachDressing : public ::testing::Test {
protected:
    void SetUp() override { Court::setup(2, Court::BEACH); }
    void TearDown() override { Court::setup(1); }

    BeachFx& make(bool display) {
        show = root.make_child<BeachFx>(display);
        // The show's setup picks up show_seed, so it has to be set first.
        show->show_seed = 4321;
        show->setup(std::make_shared<engine::Environment>());
        return *show;
    }

    void run(double seconds) {
        int frames = int(std::lround(seconds / FRAME));
        for (int i = 0; i < frames; ++i) show->process(FRAME);
    }

    engine::Node3D root{"Arena"};
    BeachFx* show = nullptr;
};

TEST_F(BeachDressing, HeadlessBuildsOnlyTheStandsAndTheCrowd) {
    BeachFx& fx = make(false);
    ASSERT_NE(fx.crowd(), nullptr);
    int stands = 0;
    for (const auto& child : fx.children()) {
        // The crowd is a child too. The cast gives both sides of the comparison the same type, and
        // whatever is left must be a stand row.
        if (child.get() == static_cast<engine::Node*>(fx.crowd())) continue;
        EXPECT_EQ(child->name(), "Stand");
        ++stands;
    }
    EXPECT_EQ(stands, 2 * BeachFx::STAND_ROWS);
    EXPECT_TRUE(fx.palms().empty());
    EXPECT_TRUE(fx.gulls().empty());
    EXPECT_TRUE(fx.balls().empty());
    EXPECT_TRUE(fx.people().empty());
    EXPECT_EQ(fx.sea(), nullptr);
    EXPECT_FALSE(fx.seats().empty());
    EXPECT_EQ(fx.intro_shots().size(), 4u);
}

struct StandCase {
    int team_size;
    float stand_x;
    int places_per_row;
};

// Neither build sets show_seed, and one has a display while the other has not, yet their seats
// must be identical: the seating may not depend on the display flag.
TEST_F(BeachDressing, StandsHaveTheirPlaceCountsAndTheSameSeatsEveryBuild) {
    for (const StandCase& c : {StandCase{2, 9.5f, 30}, StandCase{3, 10.5f, 33}}) {
        Court::setup(c.team_size, Court::BEACH);
        engine::Node3D a("A"), b("B");
        auto* first = a.make_child<BeachFx>(false);
        first->setup(std::make_shared<engine::Environment>());
        auto* second = b.make_child<BeachFx>(true);
        second->setup(std::make_shared<engine::Environment>());
        EXPECT_FLOAT_EQ(first->stand_x(), c.stand_x);
        EXPECT_FLOAT_EQ(first->stand_z(), Court::half_width() + 3.2f);
        EXPECT_FLOAT_EQ(first->shore(), -(Court::half_width() + 13.0f));
        const auto& seats = first->seats();
        // Two stands of four rows give 8 x 30 = 240 places for 2 a side. With a share of 0.8, give
        // or take 0.07, between 176 and 208 of them hold a seat.
        int places = 8 * c.places_per_row;
        EXPECT_NEAR(double(seats.size()) / places, 0.8, 0.07) << c.team_size;
        ASSERT_EQ(seats.size(), second->seats().size());
        for (size_t i = 0; i < seats.size(); ++i) {
            EXPECT_EQ(seats[i].pos, second->seats()[i].pos);
            EXPECT_EQ(seats[i].yaw, second->seats()[i].yaw);
            // On top of a row, facing the court.
            float depth = (std::abs(seats[i].pos.z) - first->stand_z()) / 0.9f;
            // Rows are 0.9 m deep and rise 0.45 m each. A seat 1.35 m behind the front edge has
            // depth 1.5, which rounds down to row 1, so it sits at 2 x 0.45 = 0.9 m.
            EXPECT_NEAR(seats[i].pos.y, (std::floor(depth) + 1.0f) * 0.45f, 1e-4f);
            EXPECT_EQ(seats[i].yaw, seats[i].pos.z > 0.0f ? 0.0f : 3.14159265f);
            EXPECT_LE(std::abs(seats[i].pos.x), c.stand_x - 0.3f + 1e-4f);
        }
    }
}

TEST_F(BeachDressing, WithADisplayDressesTheSandAroundTheStands) {
    BeachFx& fx = make(true);
    ASSERT_EQ(fx.palms().size(), 10u);
    for (const auto& palm : fx.palms()) EXPECT_EQ(palm.leaves.size(), 8u);
    EXPECT_EQ(fx.gulls().size(), 6u);
    EXPECT_EQ(fx.balls().size(), 5u);
    EXPECT_EQ(fx.people().size(), 6u);  // five sunbathers and the lifeguard
    EXPECT_EQ(fx.flags().size(), 4u);
    ASSERT_NE(fx.sea(), nullptr);
    // The sheet is 220 m deep, so its centre lies 110 m behind its near edge. With half the court
    // width at 3.5 m the shore is at z = -16.5, the near edge at -10.5 and the centre at -120.5.
    EXPECT_EQ(fx.sea()->position(), glm::vec3(0.0f, 0.015f, fx.shore() + 6.0f - 110.0f));
    // The sea reaches from 6 m landward of the shore line out to sea.
    engine::Aabb sea = venue_test::world_bounds(*fx.sea());
    EXPECT_NEAR(sea.end().z, fx.shore() + 6.0f, 1e-3f);
    EXPECT_NEAR(sea.size.x, 400.0f, 1e-3f);
    for (const auto* flag : fx.flags()) {
        glm::vec3 p = flag->position();
        EXPECT_FLOAT_EQ(p.y, 4.65f);
        // Beside its pole on the side of the centre line.
        EXPECT_NEAR(std::abs(p.x), fx.stand_x() - 1.0f - 0.6f, 1e-4f);
        // 3.6 m is the depth of four 0.9 m rows, so the flag hangs 0.3 m behind the back row: 6.7
        // + 3.6 + 0.3 = 10.6 for 2 a side.
        EXPECT_NEAR(std::abs(p.z), fx.stand_z() + 3.6f + 0.3f, 1e-4f);
    }
    for (const auto& person : fx.people()) ASSERT_NE(person.rig.shoulders[1], nullptr);
}

// Where the show's moving things are after a few seconds with a point scored.
std::vector<glm::vec3> beach_life_after_a_point(std::optional<uint64_t> seed) {
    engine::Node3D root{"Arena"};
    auto* fx = root.make_child<BeachFx>(true);
    fx->show_seed = seed;
    fx->setup(std::make_shared<engine::Environment>());
    fx->point(1, true);
    for (int i = 0; i < 180; ++i) fx->process(FRAME);
    // The last entry is no place: it packs the live confetti count and the ola wait into x and y,
    // so those values are compared along with the positions of the gulls and balls.
    std::vector<glm::vec3> where;
    for (const auto& gull : fx->gulls()) where.push_back(gull.node->position());
    for (const auto& ball : fx->balls()) where.push_back(ball.node->position());
    where.push_back(glm::vec3(float(fx->confetti_live()), fx->ola_wait(), 0.0f));
    return where;
}

// A picture test must see the same beach every run: the seed fixes it all.
TEST_F(BeachDressing, TheShowSeedGivesTheSameBeachLifeEveryBuild) {
    const std::vector<glm::vec3> first = beach_life_after_a_point(4321);
    EXPECT_EQ(beach_life_after_a_point(4321), first);
    // Guards against a seed that is ignored, which would pass the comparison above.
    EXPECT_NE(beach_life_after_a_point(4322), first);
}

TEST_F(BeachDressing, SunbathersAndTheLifeguardLookTheSameOnEveryMachine) {
    // The shirt colour asked for by sunbather index: index 2 wears 6, unless the look has a
    // phrase, when PHRASE_SHIRT is expected instead.
    const int tops[5] = {4, 0, 6, 9, 2};
    for (int i = 0; i < 5; ++i) {
        nlohmann::ordered_json look = BeachFx::sunbather_look(i);
        EXPECT_EQ(look, BeachFx::sunbather_look(i));
        // A phrase shirt stays white whatever colour is asked for.
        int top = Look::has_phrase(look) ? Look::PHRASE_SHIRT : tops[i];
        EXPECT_EQ(look["topColor"], top) << i;
        // Only the shirt differs from the seeded look.
        nlohmann::ordered_json plain = Look::random(100 + i);
        plain["topColor"] = tops[i];
        EXPECT_EQ(look["hairStyle"], plain["hairStyle"]);
        EXPECT_EQ(look["skin"], plain["skin"]);
    }
    nlohmann::ordered_json guard = BeachFx::lifeguard_look();
    EXPECT_EQ(guard["outfit"], "salvavidas");
    EXPECT_EQ(guard, BeachFx::lifeguard_look());
}

struct HookCase {
    int team_size;
    float hl;
    float hw;
};

TEST_F(BeachDressing, CheerleadersStandOutsideTheCornersAndCannonsFurtherOut) {
    for (const HookCase& c : {HookCase{2, 6.5f, 3.5f}, HookCase{3, 7.5f, 3.75f}}) {
        Court::setup(c.team_size, Court::BEACH);
        engine::Node3D arena("Arena");
        auto* fx = arena.make_child<BeachFx>(true);
        fx->setup(std::make_shared<engine::Environment>());
        ASSERT_EQ(fx->dancers().size(), 4u);
        // Signs of x and z per index, shared by cheerleaders and cannons; the first two belong to
        // team 0. Index 1 for 2 a side puts the cheerleader at (-8.1, 4.7) and the cannon at
        // (-8.7, 5.7).
        const float sides[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
        for (size_t i = 0; i < 4; ++i) {
            glm::vec3 p = fx->dancers()[i].root->position();
            EXPECT_NEAR(p.x, sides[i][0] * (c.hl + 1.6f), 1e-4f);
            EXPECT_NEAR(p.z, sides[i][1] * (c.hw + 1.2f), 1e-4f);
            EXPECT_EQ(fx->dancers()[i].team, i < 2 ? 0 : 1);
            glm::vec3 cannon = fx->cannons()[i]->position();
            EXPECT_NEAR(cannon.x, sides[i][0] * (c.hl + 2.2f), 1e-4f);
            EXPECT_NEAR(cannon.z, sides[i][1] * (c.hw + 2.2f), 1e-4f);
        }
        std::vector<IntroShot> shots = fx->intro_shots();
        float total = 0.0f;
        for (const IntroShot& s : shots) total += s.len;
        EXPECT_NEAR(total, 8.2f, 1e-5f);
        EXPECT_EQ(shots[1].from, glm::vec3(-c.hl - 1.0f, 1.5f, -c.hw - 1.4f));
        EXPECT_FALSE(shots[3].to.has_value());
    }
}

// One bounce of a beach ball: where it was and how hard it went back up.
struct Bounce {
    // Its sign picks the half of the stand: x >= 0 is team 1's half, the one that is boosted while
    // team 1 cheers.
    float x;
    float vy;
    bool team1_cheering;
};

TEST_F(BeachDressing, BeachBallsBounceOffTheCrowdAndStayOverTheirStand) {
    BeachFx& fx = make(true);
    const float near = fx.stand_z() + 0.4f;
    const float far = fx.stand_z() + 3.6f - 0.4f;
    std::vector<float> sides;
    for (const auto& ball : fx.balls()) sides.push_back(ball.side);
    EXPECT_EQ(sides, (std::vector<float>{-1, 1, -1, 1, -1}));
    std::vector<float> last_vy(fx.balls().size(), 0.0f);
    std::vector<Bounce> bounces;
    // Runs 40 s of frames. Points fall on frames 600, 900, 1200 and 1500; a cheer lasts 3.5 s and
    // they are 5 s apart, so bounces in the gaps between cheers count as plain.
    for (int frame = 0; frame < 60 * 40; ++frame) {
        // Team 1 cheers through the middle 20 s.
        if (frame >= 600 && frame < 1800 && frame % 300 == 0) fx.point(1, false);
        fx.process(FRAME);
        for (size_t i = 0; i < fx.balls().size(); ++i) {
            const BeachFx::BeachBall& ball = fx.balls()[i];
            glm::vec3 p = ball.node->position();
            // Multiplying by side folds both stands onto positive z, so one pair of limits serves
            // both.
            float depth = p.z * ball.side;
            ASSERT_GE(depth, near - 1e-4f) << "ball " << i;
            ASSERT_LE(depth, far + 1e-4f) << "ball " << i;
            // Turned back half a metre before either end (at most one frame's travel past it).
            ASSERT_LE(std::abs(p.x), fx.stand_x() - 0.5f + 2.0f * float(FRAME) + 1e-4f) << "ball " << i;
            // A bounce shows as the vertical speed turning from falling or zero to rising between
            // two frames. On that same frame the ball must sit at head height.
            if (ball.vel.y > 0.0f && last_vy[i] <= 0.0f) {
                bounces.push_back({p.x, ball.vel.y, fx.cheer_timer(1) > 0.0f});
                EXPECT_NEAR(p.y, fx.head_height(std::abs(p.z)), 1e-4f);
            }
            last_vy[i] = ball.vel.y;
        }
    }
    int boosted = 0, plain = 0;
    for (const Bounce& b : bounces) {
        bool boost = b.team1_cheering && b.x >= 0.0f;
        // A boosted bounce leaves at 3.25 to 4.5, a plain one at 2.6 to 3.6. A speed of 3.0 with
        // the boost, or 4.0 without it, therefore fails.
        float lo = boost ? 2.6f * 1.25f : 2.6f;
        float hi = boost ? 3.6f * 1.25f : 3.6f;
        EXPECT_GE(b.vy, lo - 1e-4f) << "x " << b.x;
        EXPECT_LE(b.vy, hi + 1e-4f) << "x " << b.x;
        (boost ? boosted : plain) += 1;
    }
    // Without enough bounces of both kinds the range checks above would prove little.
    EXPECT_GT(boosted, 5);
    EXPECT_GT(plain, 20);
}

TEST_F(BeachDressing, HeadHeightIsTheRowBelowPlusAHead) {
    BeachFx& fx = make(false);
    // The expected row is the distance past stand_z divided by 0.9, rounded down and held between
    // 0 and 3, and its top is (row + 1) x 0.45. For 3.5 m that is 3.9, so row 3 and 1.8 m, plus
    // 1.15 for the head.
    const float z0 = fx.stand_z();
    EXPECT_FLOAT_EQ(fx.head_height(z0 - 1.0f), 0.45f + 1.15f);  // before the front row
    EXPECT_FLOAT_EQ(fx.head_height(z0 + 0.5f), 0.45f + 1.15f);
    EXPECT_FLOAT_EQ(fx.head_height(z0 + 1.0f), 0.9f + 1.15f);
    EXPECT_FLOAT_EQ(fx.head_height(z0 + 3.5f), 1.8f + 1.15f);
    EXPECT_FLOAT_EQ(fx.head_height(z0 + 9.0f), 1.8f + 1.15f);  // behind the back row
}

TEST_F(BeachDressing, PeopleWaveTheirRightArmWhileAnyoneCheers) {
    BeachFx& fx = make(true);
    std::vector<glm::vec3> left_arms;
    for (const auto& person : fx.people()) left_arms.push_back(person.rig.shoulders[0]->rotation());
    run(1.0);
    for (const auto& person : fx.people()) {
        EXPECT_NEAR(person.rig.shoulders[1]->rotation().x, 0.2f, 0.01f);
    }
    fx.point(0, false);
    run(0.6);
    for (const auto& person : fx.people()) {
        float raise = person.rig.shoulders[1]->rotation().x;
        EXPECT_GT(raise, 1.9f);
        EXPECT_LT(raise, 3.05f);
    }
    // Lowered once both cheer amounts are 0; the left arm never moves.
    run(3.5 + 0.5);
    // By now 4.6 s have passed since the point and the cheer lasted 3.5 s, which leaves the arms
    // about a second to come down.
    ASSERT_EQ(std::max(fx.cheer_amount(0), fx.cheer_amount(1)), 0.0f);
    for (size_t i = 0; i < fx.people().size(); ++i) {
        EXPECT_NEAR(fx.people()[i].rig.shoulders[1]->rotation().x, 0.2f, 0.05f);
        EXPECT_EQ(fx.people()[i].rig.shoulders[0]->rotation(), left_arms[i]);
    }
    // The intro makes them wave for its whole length.
    fx.intro(8.2f);
    run(8.0);
    for (const auto& person : fx.people()) EXPECT_GT(person.rig.shoulders[1]->rotation().x, 1.9f);
}

TEST_F(BeachDressing, PalmsSwayAndGullsCircleAtTheirHeight) {
    BeachFx& fx = make(true);
    std::vector<glm::vec3> start;
    for (const auto& gull : fx.gulls()) start.push_back(gull.node->position());
    run(2.0);
    for (const auto& palm : fx.palms()) {
        glm::vec3 r = palm.crown->rotation();
        EXPECT_LE(std::abs(r.x), 0.06f + 1e-5f);
        EXPECT_LE(std::abs(r.y), 0.1f + 1e-5f);
        EXPECT_FLOAT_EQ(r.z, -0.42f);
        for (const auto& leaf : palm.leaves) EXPECT_NEAR(leaf.pivot->rotation().z, leaf.base, 0.07f + 1e-5f);
    }
    for (size_t i = 0; i < fx.gulls().size(); ++i) {
        const BeachFx::Gull& gull = fx.gulls()[i];
        glm::vec3 p = gull.node->position();
        // The distance is measured in x and z only, because the height moves on its own, by up to
        // 0.6 m either way.
        EXPECT_NEAR(glm::distance(glm::vec2(p.x, p.z), glm::vec2(gull.center.x, gull.center.z)), gull.radius,
                    1e-3f);
        EXPECT_NEAR(p.y, gull.height, 0.6f + 1e-4f);
        EXPECT_GE(gull.height, 6.5f);
        EXPECT_LE(gull.height, 10.0f);
        EXPECT_EQ(gull.speed > 0.0f, i % 2 == 0);
        EXPECT_GT(glm::distance(p, start[i]), 0.5f);
        // Flying beak first along its circle.
        glm::vec3 forward = -glm::normalize(gull.node->basis()[2]);
        // The derivative of (cos a, sin a) is (-sin a, cos a), reversed for negative speed. At
        // angle 0 a gull with positive speed sits on the +x side of its centre and flies towards
        // +z.
        glm::vec3 travel =
            glm::vec3(-std::sin(gull.angle), 0.0f, std::cos(gull.angle)) * (gull.speed > 0.0f ? 1.0f : -1.0f);
        EXPECT_GT(glm::dot(forward, travel), 0.99f);
        // Banked: the wing on the inside of the circle is higher.
        glm::vec3 inside = glm::normalize(glm::vec3(gull.center.x - p.x, 0.0f, gull.center.z - p.z));
        glm::vec3 right = glm::normalize(gull.node->basis()[0]);
        // If the right wing points inward, its own y tells the height; otherwise the left wing
        // does, whose y is the opposite. The limit of 0.25 is a bank of about 14.5 degrees.
        float inside_wing_up = glm::dot(right, inside) > 0.0f ? right.y : -right.y;
        EXPECT_GT(inside_wing_up, 0.25f);
    }
}

}  // namespace
}  // namespace tarku
