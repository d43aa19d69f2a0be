// The on-court guides over a real headless match screen: what shows when,
// where it stands, and the trail strip's vertices.
#include "src/game/presentation/play_guides.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "engine/resource/mesh.hpp"
#include "engine/resource/multi_mesh.hpp"
#include "engine/scene/mesh_instance_3d.hpp"
#include "engine/scene/multi_mesh_instance_3d.hpp"
#include "src/ball/ball_trajectory.hpp"
#include "src/game/match/feel.hpp"
#include "tests/game/presentation/presentation_fixture.hpp"

namespace tarku {
namespace {

// Adds the guides, a current camera and the rally phase to the match screen, which is the state in
// which the guides can show. Each test then changes only the conditions it is about.
class PlayGuidesTest : public presentation_test::MatchScreen {
protected:
    void SetUp() override {
        MatchScreen::SetUp();
        // Guides the game already made are used as they are. Otherwise a new set is handed to the
        // game, which owns it from then on; the raw pointer is good until TearDown removes the
        // game.
        if (game->_guides) {
            guides = game->_guides;
        } else {
            auto made = std::make_unique<PlayGuides>();
            made->game = game;
            guides = game->add_child(std::move(made));
        }
        // The trail is not drawn without a current camera, so every test here starts with one.
        camera_at(glm::vec3(-12.0f, 6.0f, 6.0f), glm::vec3(0.0f, 1.0f, 0.0f));
        game->phase = Game::RALLY;
    }
    PlayGuides* guides = nullptr;
};

TEST_F(PlayGuidesTest, MarkerShowsOnlyInARallyWhileTheBallFliesAndIsNotHidden) {
    fly(glm::vec3(-3.0f, 3.0f, 1.0f), glm::vec3(-1.0f, 3.0f, 0.5f));
    guides->update(1.0 / 60.0);
    ASSERT_TRUE(guides->marker()->visible());
    EXPECT_TRUE(guides->marker_ink()->visible());
    // Only x and z follow the landing point. The height is the fixed MARKER_Y, whatever y the
    // trajectory reports.
    const glm::vec3 landing = game->ball->trajectory()->landing_point();
    EXPECT_FLOAT_EQ(guides->marker()->position().x, landing.x);
    EXPECT_FLOAT_EQ(guides->marker()->position().z, landing.z);
    EXPECT_FLOAT_EQ(guides->marker()->position().y, Feel::MARKER_Y);

    // From here one condition is broken at a time and the previous one is restored first, so each
    // hidden marker has a single cause: the hidden flag, then the phase, then a dead ball.
    guides->hidden = true;
    guides->update(1.0 / 60.0);
    EXPECT_FALSE(guides->marker()->visible());
    EXPECT_FALSE(guides->marker_ink()->visible());
    guides->hidden = false;
    game->phase = Game::POINT_PAUSE;
    guides->update(1.0 / 60.0);
    EXPECT_FALSE(guides->marker()->visible());
    game->phase = Game::RALLY;
    game->ball->kill();
    guides->update(1.0 / 60.0);
    EXPECT_FALSE(guides->marker()->visible());
}

TEST_F(PlayGuidesTest, MarkerShrinksAsTheBallComesDownAndPulses) {
    fly(glm::vec3(-3.0f, 3.0f, 0.0f), glm::vec3(0.0f, 12.0f, 0.0f));  // long flight: clamped at the top
    guides->update(0.0);
    // The clock is read after update(), so the pulse worked out here uses the same time as the
    // scale being checked.
    const double clock = guides->clock();
    const float pulse = 1.0f + float(std::sin(clock * Feel::MARKER_PULSE_SPEED)) * Feel::MARKER_PULSE;
    EXPECT_NEAR(guides->marker()->scale().x, Feel::MARKER_SCALE_MAX * pulse * Feel::k(), 1e-4f);
    fly(glm::vec3(-3.0f, 0.5f, 0.0f), glm::vec3(0.0f, 0.0f, 0.0f));  // about to land: near the bottom
    guides->update(0.1);
    // The base size grows with the time left in the air: the minimum plus time_to_land() times the
    // rate, held between the two limits. The pulse and the court factor are multiplied on
    // afterwards, so the final scale may pass the upper limit slightly.
    const float expected_base =
        std::clamp(Feel::MARKER_SCALE_MIN + game->ball->time_to_land() * Feel::MARKER_SCALE_PER_SECOND,
                   Feel::MARKER_SCALE_MIN, Feel::MARKER_SCALE_MAX);
    const float pulse2 = 1.0f + float(std::sin(guides->clock() * Feel::MARKER_PULSE_SPEED)) * Feel::MARKER_PULSE;
    EXPECT_NEAR(guides->marker()->scale().x, expected_base * pulse2 * Feel::k(), 1e-4f);
    // Makes sure the short drop really is a small-marker case; the line above would hold for a
    // base of any size.
    EXPECT_LT(expected_base, 0.8f);
}

TEST_F(PlayGuidesTest, InkCopyIsDrawnBeforeTheColourAndIsLarger) {
    const auto ink = guides->marker_ink()->mesh()->surface_material(0);
    const auto colour = guides->marker()->mesh()->surface_material(0);
    // The lower priority is drawn first, so the colour lands on top of the ink. The ink must not
    // write depth either, or it could hide the colour copy lying on almost the same plane.
    EXPECT_LT(ink->render_priority(), colour->render_priority());
    EXPECT_FALSE(ink->depth_write());
    EXPECT_TRUE(ink->transparent());
    EXPECT_FLOAT_EQ(ink->albedo().a, 0.6f);
    const engine::Aabb a = guides->marker_ink()->mesh()->aabb();
    const engine::Aabb b = guides->marker()->mesh()->aabb();
    // The ink is 0.1 wider in total, which leaves a rim of 0.05 on each side when both are
    // centred.
    EXPECT_NEAR(a.size.x - b.size.x, 0.1f, 1e-4f);
}

TEST_F(PlayGuidesTest, AimCrossForALocalHumanInRallyTossOrHisOwnServe) {
    struct Case {
        Game::Phase phase;
        bool he_serves;
        bool cpu;
        bool shown;
    };
    // Rally and toss show the cross whoever serves, and the serving phase shows it only for the
    // local player's own serve. A point pause hides it even from the server, and a CPU-driven
    // local player hides it even in a rally.
    const Case cases[] = {
        {Game::RALLY, false, false, true},  {Game::TOSS, false, false, true},
        {Game::SERVING, true, false, true}, {Game::SERVING, false, false, false},
        {Game::POINT_PAUSE, true, false, false}, {Game::RALLY, false, true, false},
    };
    game->_aim_point = glm::vec3(2.0f, 0.0f, -1.0f);
    for (const Case& c : cases) {
        game->phase = c.phase;
        game->_server = c.he_serves ? game->local_player : game->players[1];
        game->local_player->cpu = c.cpu;
        guides->update(0.5);
        EXPECT_EQ(guides->aim_cross()->visible(), c.shown) << int(c.phase) << c.he_serves << c.cpu;
    }
    game->local_player->cpu = false;
    game->phase = Game::RALLY;
    // The loop above has already turned the cross, so only the difference over this half second is
    // compared.
    const float before = guides->aim_cross()->rotation().y;
    guides->update(0.5);
    EXPECT_NEAR(guides->aim_cross()->rotation().y - before, Feel::AIM_SPIN * 0.5f, 1e-4f);
    // The cross sits 0.01 above the marker's height, so the two never share a plane and flicker
    // where they overlap.
    EXPECT_EQ(guides->aim_cross()->position(), glm::vec3(2.0f, Feel::MARKER_Y + 0.01f, -1.0f));
    EXPECT_FLOAT_EQ(guides->aim_cross()->scale().x, Feel::k());
}

TEST_F(PlayGuidesTest, PreviewDotsRunFromTheLaunchToTheLanding) {
    Player* p = game->local_player;
    // These lines set up a legal attack from the floor: the player is grounded, his team has had
    // two touches, and the last toucher is an id that is not his. The ball is then put within his
    // reach.
    p->set_position(glm::vec3(-3.0f, 0.0f, 0.0f));
    set_grounded(p, true);
    game->rules.touching_team = 0;
    game->rules.touches = 2;
    game->rules.last_toucher_id = -1;
    fly(glm::vec3(-3.0f, 2.0f, 0.5f), glm::vec3(0.0f, 1.0f, 0.0f));
    guides->update(1.0 / 60.0);
    ASSERT_TRUE(guides->preview()->visible());
    // The same launch is asked for again and flown separately, so the dots are compared with a
    // path worked out outside the guides.
    const auto launch = game->attack_preview();
    const BallTrajectory flight(launch[0], launch[1]);
    const auto& dots = guides->preview()->multimesh();
    ASSERT_EQ(dots->instance_count(), Feel::PREVIEW_DOTS);
    EXPECT_EQ(dots->instance_transform(0).origin, launch[0]);
    // The first dot stands on the launch and the last on the landing, so PREVIEW_DOTS dots span
    // PREVIEW_DOTS - 1 gaps.
    const glm::vec3 last = dots->instance_transform(Feel::PREVIEW_DOTS - 1).origin;
    EXPECT_NEAR(glm::distance(last, flight.landing_point()), 0.0f, 1e-3f);
    EXPECT_NEAR(dots->instance_transform(5).basis[0][0], Feel::k(), 1e-5f);

    game->rules.touches = 1;  // no attack from the floor on a first touch
    guides->update(1.0 / 60.0);
    EXPECT_FALSE(guides->preview()->visible());
}

TEST_F(PlayGuidesTest, TrailTapersFromTheTailToTheBallAndGlowsAfterASpike) {
    fly(glm::vec3(-3.0f, 3.0f, 0.0f), glm::vec3(4.0f, 2.0f, 0.0f));
    guides->fire = 1.0f;
    for (int i = 0; i < 2; ++i) {
        // The tick goes up before the ball advances, so each update() sees a new position. Two
        // updates give two positions, one short of what a strip needs.
        game->ball->advance(++game->tick);
        guides->update(1.0 / 60.0);
        EXPECT_FALSE(guides->trail()->visible()) << "fewer than 3 positions";
    }
    for (int i = 0; i < 30; ++i) {
        game->ball->advance(++game->tick);
        guides->update(1.0 / 60.0);
    }
    ASSERT_TRUE(guides->trail()->visible());
    // After 32 updates the history is full and stays at TRAIL_POINTS; older positions are dropped.
    ASSERT_EQ(int(guides->trail_points().size()), Feel::TRAIL_POINTS);
    const engine::Mesh::Surface* strip = guides->trail()->mesh()->surface(0);
    ASSERT_NE(strip, nullptr);
    // Every trail point gives two vertices, one for each edge, from the tail to the ball. Indices
    // 0 and 1 are therefore the tail, and 2n - 2 and 2n - 1 the head.
    const size_t n = size_t(Feel::TRAIL_POINTS);
    ASSERT_EQ(strip->positions.size(), 2 * n);
    // The tail is a point at no opacity; the head is full width at TRAIL_ALPHA, on the ball.
    EXPECT_EQ(strip->positions[0], strip->positions[1]);
    EXPECT_FLOAT_EQ(strip->colors[0].w, 0.0f);
    const float width = glm::distance(strip->positions[2 * n - 2], strip->positions[2 * n - 1]);
    EXPECT_NEAR(width, 2.0f * 0.9f * BallTrajectory::RADIUS, 1e-4f);
    EXPECT_FLOAT_EQ(strip->colors[2 * n - 1].w, Feel::TRAIL_ALPHA);
    const glm::vec3 mid = (strip->positions[2 * n - 2] + strip->positions[2 * n - 1]) * 0.5f;
    EXPECT_NEAR(glm::distance(mid, game->ball->global_position()), 0.0f, 1e-4f);
    const engine::Color hot = PlayGuides::FIRE_COLOR;
    EXPECT_NEAR(strip->colors[2 * n - 1].x, hot.r, 1e-5f);
    EXPECT_NEAR(strip->colors[2 * n - 1].z, hot.b, 1e-5f);
    // Each gap between neighbouring points is a quad of two triangles: 4 points would give 8
    // vertices and 6 triangles.
    EXPECT_EQ(strip->triangle_count(), int(2 * (n - 1)));

    // With no fire the strip goes back to white on the next update; the colour is rebuilt each
    // time, not kept from the spike.
    guides->fire = 0.0f;
    guides->update(1.0 / 60.0);
    EXPECT_FLOAT_EQ(guides->trail()->mesh()->surface(0)->colors.back().z, 1.0f);  // white

    // Holding the ball empties the history, so the next flight does not start with a streak from
    // the old position.
    game->ball->hold(glm::vec3(-5.0f, 1.5f, 0.0f));
    guides->update(1.0 / 60.0);
    EXPECT_TRUE(guides->trail_points().empty());
    EXPECT_FALSE(guides->trail()->visible());
}

TEST_F(PlayGuidesTest, TrailNeedsACamera) {
    // Guides in a world of their own, without any camera.
    engine::SceneTree bare;
    auto* lone = bare.root()->make_child<PlayGuides>();
    lone->game = game;
    fly(glm::vec3(-3.0f, 3.0f, 0.0f), glm::vec3(4.0f, 2.0f, 0.0f));
    for (int i = 0; i < 5; ++i) {
        game->ball->advance(++game->tick);
        lone->update(1.0 / 60.0);
    }
    // Five positions are more than the three a strip needs, so the missing camera is the only
    // reason left for the trail to stay hidden. Positions are collected all the same.
    EXPECT_EQ(lone->trail_points().size(), 5u);
    EXPECT_FALSE(lone->trail()->visible());
}

}  // namespace
}  // namespace tarku
