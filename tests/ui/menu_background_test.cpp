// The menu's demo rally, headless and seeded: the first contact, the endless
// rally, the receiver's walk, the still extras, the looks and the orbit.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

#include "engine/core/scene_tree.hpp"
#include "engine/scene/camera_3d.hpp"
#include "src/ball/ball.hpp"
#include "src/game/match/court.hpp"
#include "src/player/player.hpp"
#include "src/ui/menu_background.hpp"

namespace tarku {
namespace {

// Runs the menu background as the only scene of a tree, with no display, and checks the rally
// through the ball, the bodies and the camera. A test calls build with a seed and then step: the
// rally advances on physics ticks, while the camera's orbit advances on frame time. The seed
// settles the random draws, so a run can be repeated. Distances between bodies are measured on the
// ground plane, leaving height out.
float flat_distance(const glm::vec3& a, const glm::vec3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

class MenuBackgroundTest : public ::testing::Test {
protected:
    // The court is set through a static call and outlives the scene, so every test leaves court 1
    // behind for the next.
    void TearDown() override { Court::setup(1); }

    // Each call replaces the tree and destroys the earlier one with its background, so anything
    // needed from a previous build must be copied first. The zero-length frame builds the scene
    // without moving time on.
    MenuBackground* build(uint64_t seed, float start_angle = MenuBackground::DEFAULT_START_ANGLE) {
        _tree = std::make_unique<engine::SceneTree>();
        auto background = std::make_unique<MenuBackground>();
        background->seed = seed;
        background->start_angle = start_angle;
        _tree->change_scene(std::move(background));
        _tree->frame(0.0);
        auto* built = dynamic_cast<MenuBackground*>(_tree->current_scene());
        EXPECT_NE(built, nullptr);
        return built;
    }

    // Runs physics ticks only and no frames, so the camera's orbit isn't advanced by frame time
    // here.
    void step(int ticks) {
        for (int i = 0; i < ticks; ++i) _tree->physics_step();
    }

    std::unique_ptr<engine::SceneTree> _tree;
};

TEST_F(MenuBackgroundTest, FirstContactComesAtTickThirtyFromTheHeldBall) {
    std::set<float> start_heights;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        MenuBackground* bg = build(seed);
        Player* server = bg->rally_body(0);
        const glm::vec3 held = server->position() + glm::vec3(0.0f, MenuBackground::HIT_HEIGHTS[0], 0.0f);
        EXPECT_TRUE(bg->ball()->is_held());
        EXPECT_NEAR(bg->ball()->position().y, held.y, 1e-4f);
        // Stops one tick short of the contact, when the ball must still be held; the single step
        // after it must launch it. Together they pin the contact to that exact tick.
        step(MenuBackground::FIRST_CONTACT_TICK - 1);
        ASSERT_FALSE(bg->ball()->is_flying()) << "seed " << seed;
        step(1);
        ASSERT_TRUE(bg->ball()->is_flying()) << "seed " << seed;
        const auto& flight = *bg->ball()->trajectory();
        EXPECT_EQ(flight.start_tick, MenuBackground::FIRST_CONTACT_TICK);
        EXPECT_NEAR(flight.origin.x, server->position().x, 1e-4f);
        EXPECT_NEAR(flight.origin.z, server->position().z, 1e-4f);
        const float height = flight.origin.y - server->position().y;
        // Either contact height: the high kind starts from 2.0 m although the ball was held at 0.95 m.
        const bool known = std::abs(height - MenuBackground::HIT_HEIGHTS[0]) < 1e-4f ||
                           std::abs(height - MenuBackground::HIT_HEIGHTS[1]) < 1e-4f;
        EXPECT_TRUE(known) << height;
        // Rounded to whole centimetres, so float noise can't turn one contact height into two
        // entries of the set.
        start_heights.insert(std::round(height * 100.0f) / 100.0f);
        EXPECT_GT(flight.velocity.x, 0.0f) << "the first ball goes to team 1's side";
        EXPECT_EQ(bg->receiver_index(), 1);
    }
    EXPECT_EQ(start_heights.size(), 2u) << "twelve seeds draw both kinds";
}

TEST_F(MenuBackgroundTest, RallyAlternatesSidesAndTheBallNeverLands) {
    MenuBackground* bg = build(20260101);
    int landings = 0;
    bg->ball()->landed.connect([&](glm::vec3) { ++landings; });
    int contacts = 0;
    // A flight is told apart by its start tick. -1 matches no real tick, so the first flight
    // counts as a contact too.
    int64_t last_start = -1;
    // Zero is neither side, so the first contact passes the check for a change of side.
    float last_side = 0.0f;
    for (int t = 0; t < 20000; ++t) {
        step(1);
        ASSERT_NE(bg->ball()->state(), Ball::State::DEAD) << "tick " << bg->tick();
        const auto& flight = bg->ball()->trajectory();
        if (!flight || flight->start_tick == last_start) continue;
        last_start = flight->start_tick;
        ++contacts;
        float side = bg->receive_point().x > 0.0f ? 1.0f : -1.0f;
        EXPECT_NE(side, last_side) << "contact " << contacts;
        last_side = side;
        float x = std::abs(bg->receive_point().x);
        EXPECT_GE(x, MenuBackground::TARGET_X_MIN - 1e-4f);
        EXPECT_LE(x, MenuBackground::TARGET_X_MAX + 1e-4f);
        EXPECT_LE(std::abs(bg->receive_point().z), MenuBackground::TARGET_Z_MAX + 1e-4f);
    }
    EXPECT_EQ(landings, 0);
    // Guards against an empty pass: a rally that stalled would also have no landings. 20000 ticks
    // with over 100 contacts means fewer than 200 ticks per contact on average.
    EXPECT_GT(contacts, 100);
}

TEST_F(MenuBackgroundTest, ReceiverStopsAtTheReceivePoint) {
    MenuBackground* bg = build(77);
    int stopped_flights = 0;
    int64_t flight_start = -1;
    bool reached = false;
    for (int t = 0; t < 3000; ++t) {
        step(1);
        const auto& flight = bg->ball()->trajectory();
        if (!flight) continue;
        // A new flight brings a new receiver and a new point, so the arrival flag is cleared and
        // the checks start again on the next tick.
        if (flight->start_tick != flight_start) {
            flight_start = flight->start_tick;
            reached = false;
            continue;
        }
        Player* receiver = bg->rally_body(bg->receiver_index());
        float gap = flat_distance(receiver->position(), bg->receive_point());
        if (gap <= MenuBackground::STOP_DISTANCE) {
            // Counts a flight once, on the first tick its receiver is within the stop distance.
            if (!reached) ++stopped_flights;
            reached = true;
        }
        // Once there it stays there (the steering is zero within the stop distance).
        if (reached) { EXPECT_LE(gap, MenuBackground::STOP_DISTANCE + 0.05f) << "tick " << bg->tick(); }
        if (reached) { EXPECT_FALSE(receiver->cpu_sprint); }
    }
    // Makes sure the checks after arrival really ran, since they are skipped for a receiver that
    // is still on its way.
    EXPECT_GT(stopped_flights, 5);
}

TEST_F(MenuBackgroundTest, ExtrasNeverMoveAndTeamsShareTheirLook) {
    MenuBackground* bg = build(5);
    const glm::vec3 extra0 = bg->extra_body(0)->position();
    const glm::vec3 extra1 = bg->extra_body(1)->position();
    // The extras stand at mirrored corners: extra 0 at negative x and positive z, extra 1 at the
    // opposite signs.
    EXPECT_NEAR(extra0.x, -MenuBackground::EXTRA_X, 1e-4f);
    EXPECT_NEAR(extra0.z, MenuBackground::EXTRA_Z, 1e-4f);
    EXPECT_NEAR(extra1.x, MenuBackground::EXTRA_X, 1e-4f);
    EXPECT_NEAR(extra1.z, -MenuBackground::EXTRA_Z, 1e-4f);
    step(900);
    // Only the ground plane is compared, so a small change in height doesn't count as moving.
    EXPECT_LT(flat_distance(bg->extra_body(0)->position(), extra0), 1e-3f);
    EXPECT_LT(flat_distance(bg->extra_body(1)->position(), extra1), 1e-3f);
    for (int team = 0; team < 2; ++team) {
        EXPECT_EQ(bg->rally_body(team)->look, bg->extra_body(team)->look);
        EXPECT_EQ(bg->rally_body(team)->team, team);
        EXPECT_TRUE(bg->rally_body(team)->cpu);
        EXPECT_EQ(bg->rally_body(team)->color, MenuBackground::TEAM_COLORS[size_t(team)]);
    }
    EXPECT_NE(bg->rally_body(0)->look, bg->rally_body(1)->look);
}

TEST_F(MenuBackgroundTest, TwoBuildsPlayDifferentRalliesInTheSameLooks) {
    MenuBackground* first = build(1001);
    // The looks are copied here because the second build destroys these bodies.
    auto looks = std::make_pair(first->rally_body(0)->look, first->rally_body(1)->look);
    // The receive point is read only after the first contact, when the seed's draw for the first
    // ball has been made.
    step(MenuBackground::FIRST_CONTACT_TICK);
    glm::vec3 first_target = first->receive_point();
    MenuBackground* second = build(2002);
    EXPECT_EQ(second->rally_body(0)->look, looks.first);
    EXPECT_EQ(second->rally_body(1)->look, looks.second);
    step(MenuBackground::FIRST_CONTACT_TICK);
    EXPECT_GT(glm::length(second->receive_point() - first_target), 1e-3f);
}

TEST_F(MenuBackgroundTest, CameraStartsOnItsOrbitAndTurnsOnFrameTime) {
    for (float angle : {0.6f, 2.4f}) {
        MenuBackground* bg = build(3, angle);
        // The angle is measured from the z axis on a circle of radius 17 at height 6.5. For 0.6
        // that gives x of about 9.6 and z of about 14.0.
        const glm::vec3 expected(17.0f * std::sin(angle), 6.5f, 17.0f * std::cos(angle));
        EXPECT_LT(glm::length(bg->camera()->position() - expected), 1e-3f) << angle;
        EXPECT_TRUE(bg->camera()->current());
        EXPECT_FLOAT_EQ(bg->camera()->fov(), 50.0f);
        _tree->frame(1.0 / 60.0);
        _tree->frame(1.0 / 60.0);
        // The orbit turns 0.05 radians per second, so two frames of 1/60 s add about 0.0017 to the
        // start angle.
        EXPECT_NEAR(bg->orbit_angle(), angle + 0.05f * 2.0f / 60.0f, 1e-5f);
        EXPECT_LT(glm::length(bg->camera()->position() - MenuBackground::orbit_point(bg->orbit_angle())), 1e-3f);
    }
}

}  // namespace
}  // namespace tarku
