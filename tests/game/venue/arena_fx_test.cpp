// The venue show's state machine, driven frame by frame with an injected
// display flag and a generator reseeded after setup, so the cosmetic draws
// are fixed. The gym show stands in for every venue: it fills the hooks with
// four cheerleader spots and four corners.

#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/resource/environment.hpp"
#include "src/game/match/court.hpp"
#include "src/game/venue/arena_fx.hpp"
#include "src/game/venue/beach_fx.hpp"
#include "src/game/venue/crowd.hpp"
#include "src/game/venue/gym_fx.hpp"

namespace tarku {
namespace {

constexpr double FRAME = 1.0 / 60.0;
const engine::Color AMBIENT(0.6f, 0.62f, 0.7f);

std::vector<SpectatorSeat> few_seats() {
    return {{{-5.0f, 1.0f, -10.0f}, 3.14159f}, {{5.0f, 1.0f, -10.0f}, 3.14159f}, {{0.0f, 1.0f, 10.0f}, 0.0f}};
}

class Show : public ::testing::Test {
protected:
    void SetUp() override { Court::setup(6); }
    void TearDown() override { Court::setup(1); }

    GymFx& make(bool display) {
        show = root.make_child<GymFx>(display);
        env = std::make_shared<engine::Environment>();
        env->set_ambient_color(AMBIENT);
        show->show_seed = 1234;
        show->setup(few_seats(), env, glm::vec3(21.0f, 16.0f, 18.5f), glm::vec2(4.0f, 3.0f), 15.0f);
        return *show;
    }

    void run(double seconds) {
        int frames = int(std::lround(seconds / FRAME));
        for (int i = 0; i < frames; ++i) show->process(FRAME);
    }

    engine::Node3D root{"Arena"};
    GymFx* show = nullptr;
    std::shared_ptr<engine::Environment> env;
};

TEST_F(Show, HeadlessBuildsOnlyTheCrowdAndStaysInert) {
    GymFx& fx = make(false);
    ASSERT_NE(fx.crowd(), nullptr);
    EXPECT_FALSE(fx.crowd()->layers().empty());
    EXPECT_FALSE(fx.crowd()->processing());
    EXPECT_FALSE(fx.processing());
    EXPECT_TRUE(fx.dancers().empty());
    EXPECT_TRUE(fx.cannons().empty());
    EXPECT_EQ(fx.confetti_mesh(), nullptr);
    EXPECT_EQ(fx.sparks_mesh(), nullptr);
    fx.point(0, true);
    fx.intro(8.0f);
    run(1.0);
    EXPECT_EQ(fx.cheer_timer(0), 0.0f);
    EXPECT_EQ(fx.time(), 0.0f);
    EXPECT_FALSE(fx.both());
    EXPECT_EQ(env->ambient_color(), AMBIENT);  // no tint
    EXPECT_EQ(fx.intro_shots().size(), 4u);
}

TEST_F(Show, WithADisplayBuildsCheerleadersCannonsAndEmptyPools) {
    GymFx& fx = make(true);
    ASSERT_EQ(fx.dancers().size(), 4u);
    EXPECT_EQ(fx.cannons().size(), 4u);
    ASSERT_NE(fx.confetti_mesh(), nullptr);
    EXPECT_EQ(fx.confetti_mesh()->instance_count(), ArenaFx::CONFETTI_MAX);
    EXPECT_EQ(fx.sparks_mesh()->instance_count(), ArenaFx::SPARKS_MAX);
    EXPECT_EQ(fx.confetti_mesh()->visible_count(), 0);
    EXPECT_EQ(fx.sparks_mesh()->visible_count(), 0);
    // Cheerleaders face the net from their own end; a 6-a-side court puts them 0.6 m before the end stands.
    for (const auto& d : fx.dancers()) {
        EXPECT_NEAR(std::abs(d.root->position().x), 14.4f, 1e-4f);
        EXPECT_NEAR(d.root->rotation().y, Court::side_sign(d.team) * 3.14159265f * 0.5f, 1e-4f);
        EXPECT_NE(d.rig.shoulders[0], nullptr);
    }
}

TEST_F(Show, APointReplacesTheOtherTeamsCelebrationAtOnce) {
    GymFx& fx = make(true);
    fx.point(0, false);
    run(1.0);
    EXPECT_NEAR(fx.cheer_timer(0), 2.5f, 1e-3f);
    EXPECT_FLOAT_EQ(fx.cheer_amount(0), 1.0f);
    fx.point(1, true);
    EXPECT_EQ(fx.cheer_timer(0), 0.0f);
    EXPECT_EQ(fx.cheer_amount(0), 0.0f);  // no fade
    EXPECT_EQ(fx.cheer_timer(1), ArenaFx::CHEER_TIME_BIG);
    EXPECT_EQ(fx.cheer_team(), 1);
    EXPECT_TRUE(fx.cheer_big());
    // The cheer amount fades over the timer's last 0.8 s.
    run(6.0 - 0.4);
    EXPECT_NEAR(fx.cheer_amount(1), 0.5f, 0.03f);
    run(0.5);
    EXPECT_EQ(fx.cheer_amount(1), 0.0f);
}

struct Burst {
    const char* name;
    bool intro;
    bool big;
    int confetti;
    bool sparks;
};

class ShowBursts : public Show, public ::testing::WithParamInterface<Burst> {};

TEST_P(ShowBursts, FireTheirConfettiAndSparks) {
    const Burst& b = GetParam();
    GymFx& fx = make(true);
    if (b.intro)
        fx.intro(8.0f);
    else
        fx.point(1, b.big);
    EXPECT_EQ(fx.confetti_live(), b.confetti);
    EXPECT_FLOAT_EQ(fx.sparks_time(), b.sparks ? ArenaFx::SPARKS_TIME : 0.0f);
    run(0.5);
    if (b.sparks) {
        // 90 emissions a second from every corner.
        EXPECT_NEAR(fx.sparks_live(), 4 * 45, 8);
        EXPECT_EQ(fx.sparks_mesh()->visible_count(), ArenaFx::SPARKS_MAX);
    } else {
        EXPECT_EQ(fx.sparks_live(), 0);
    }
    EXPECT_EQ(fx.confetti_mesh()->visible_count(), ArenaFx::CONFETTI_MAX);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ShowBursts,
                         ::testing::Values(Burst{"point", false, false, 260, false},
                                           Burst{"big_point", false, true, 520, true},
                                           Burst{"intro", true, false, 520, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Show, ConfettiOverwritesTheOldestSlotsAndEveryPieceEnds) {
    GymFx& fx = make(true);
    fx.intro(8.0f);
    EXPECT_EQ(fx.confetti_next(), 520);
    fx.point(0, true);
    EXPECT_EQ(fx.confetti_live(), ArenaFx::CONFETTI_MAX);
    EXPECT_EQ(fx.confetti_next(), (520 + 520) % ArenaFx::CONFETTI_MAX);
    run(9.0);  // the longest life is 8 s
    EXPECT_EQ(fx.confetti_live(), 0);
    EXPECT_EQ(fx.sparks_live(), 0);
    EXPECT_EQ(fx.confetti_mesh()->visible_count(), 0);
    EXPECT_EQ(fx.sparks_mesh()->visible_count(), 0);
    // A piece that ended is hidden at zero scale.
    EXPECT_EQ(fx.confetti_mesh()->instance_transform(3).basis, glm::mat3(0.0f));
}

TEST_F(Show, LandedConfettiLiesOnTheFloor) {
    GymFx& fx = make(true);
    fx.point(0, false);
    int landed = 0;
    for (int frame = 0; frame < 300; ++frame) {
        fx.process(FRAME);
        for (int i = 0; i < ArenaFx::CONFETTI_MAX; ++i) {
            const engine::Transform3D x = fx.confetti_mesh()->instance_transform(i);
            if (x.basis == glm::mat3(0.0f)) continue;  // a slot not in use
            // A falling piece may dip below the floor for the one frame before it lands.
            ASSERT_GE(x.origin.y, -0.05f);
            if (frame == 299 && x.origin.y == 0.02f) {
                ++landed;
                EXPECT_NEAR(std::abs(glm::normalize(x.basis[2]).y), 1.0f, 1e-3f) << "lies face up";
            }
        }
    }
    EXPECT_GT(landed, 0);
}

TEST_F(Show, HypeFollowsTheRallyAtItsLimitedSpeed) {
    GymFx& fx = make(true);
    EXPECT_FLOAT_EQ(fx.hype(), ArenaFx::HYPE_IDLE);
    fx.rally = true;
    run(0.6);
    EXPECT_NEAR(fx.hype(), 0.2f + 1.2f * 0.6f, 1e-3f);
    run(0.1);
    EXPECT_FLOAT_EQ(fx.hype(), 1.0f);
    fx.rally = false;
    run(0.7);
    EXPECT_FLOAT_EQ(fx.hype(), ArenaFx::HYPE_IDLE);
    EXPECT_FLOAT_EQ(fx.crowd()->hype, ArenaFx::HYPE_IDLE);
}

TEST_F(Show, OlasRunOnlyWhileNobodyCheersAndRestartAfterAPoint) {
    GymFx& fx = make(true);
    // The first wait is 14 to 24 s.
    run(13.9);
    EXPECT_LT(fx.ola_t(), 0.0f);
    double waited = 13.9;
    while (fx.ola_t() < 0.0f && waited < 25.0) {
        fx.process(FRAME);
        waited += FRAME;
    }
    ASSERT_GE(fx.ola_t(), 0.0f);
    EXPECT_LE(waited, 24.1);
    run(1.0);
    EXPECT_NEAR(fx.crowd()->ola_amp, 1.0f, 1e-3f);
    fx.point(0, false);
    EXPECT_LT(fx.ola_t(), 0.0f);
    fx.process(FRAME);
    EXPECT_EQ(fx.crowd()->ola_amp, 0.0f);
    // No ola while the cheer lasts; the spent wait starts one the first quiet frame.
    for (;;) {
        fx.process(FRAME);
        if (fx.cheer_amount(0) == 0.0f) break;
        ASSERT_LT(fx.ola_t(), 0.0f);
    }
    EXPECT_GE(fx.ola_t(), 0.0f);
    // A full ola lasts 10 s and then waits 35 to 60 s.
    run(10.1);
    EXPECT_LT(fx.ola_t(), 0.0f);
    EXPECT_GE(fx.ola_wait(), 34.9f);
    EXPECT_LE(fx.ola_wait(), 60.0f);
}

TEST_F(Show, DemoScoresItsFirstPointAfterFourSeconds) {
    GymFx& fx = make(true);
    fx.demo = true;
    run(3.95);
    EXPECT_EQ(fx.cheer_timer(0) + fx.cheer_timer(1), 0.0f);
    run(0.1);
    EXPECT_GT(fx.cheer_timer(0) + fx.cheer_timer(1), 3.0f);
    EXPECT_GE(fx.demo_wait(), 6.8f);
    EXPECT_LE(fx.demo_wait(), 11.0f);
}

TEST_F(Show, APointTintsTheAmbientLightForOneAndAHalfSeconds) {
    GymFx& fx = make(true);
    fx.point(1, false);
    fx.process(FRAME);
    engine::Color full = AMBIENT.lerp(ArenaFx::TEAM_COLORS[1], 0.4f);
    EXPECT_NEAR(env->ambient_color().r, full.r, 0.01f);
    EXPECT_NEAR(env->ambient_color().b, full.b, 0.01f);
    run(1.5);
    EXPECT_NEAR(env->ambient_color().r, AMBIENT.r, 1e-3f);
    fx.intro(8.0f);
    run(0.2);
    EXPECT_EQ(env->ambient_color(), AMBIENT);
}

// The arms of the dance, measured on the figure's own pivots.
TEST_F(Show, DancersKickAtCountSevenAndStraightenTheirLegsWhenCheering) {
    GymFx& fx = make(true);
    // Count 7 starts at 7 / 2.2 s; the kick peaks half a beat later.
    run(7.0 / 2.2 + 0.5 / 2.2);
    const auto& d = fx.dancers()[0];
    EXPECT_GT(d.rig.hips[1]->rotation().x, 1.2f);
    EXPECT_NEAR(d.rig.hips[0]->rotation().x, 0.0f, 1e-3f);
    fx.point(d.team, false);
    run(0.5);
    EXPECT_NEAR(d.rig.hips[1]->rotation().x, 0.0f, 1e-3f);
    EXPECT_NEAR(d.rig.head->rotation().x, 0.25f, 1e-3f);
    EXPECT_GT(d.rig.shoulders[0]->rotation().x, 2.3f);  // arms up
    // The other team droops: arms hang and the head goes down.
    const auto& other = fx.dancers()[2];
    ASSERT_NE(other.team, d.team);
    EXPECT_NEAR(other.rig.shoulders[0]->rotation().x, -0.1f, 0.05f);
    EXPECT_LT(other.rig.head->rotation().x, -0.3f);
}

TEST_F(Show, SpinningCheerleadersTurnOnceAndFaceTheBall) {
    GymFx& fx = make(true);
    fx.point(0, false);
    const auto& d = fx.dancers()[0];
    EXPECT_FLOAT_EQ(d.spin, 1.0f);
    fx.process(FRAME);
    EXPECT_GT(d.visual->rotation().y, 6.0f);  // starts near a full turn
    run(0.7);
    EXPECT_EQ(d.spin, 0.0f);
    EXPECT_EQ(d.visual->rotation().y, 0.0f);
    // Never more than 0.7 rad away from facing the net.
    fx.ball_pos = glm::vec3(-14.4f, 1.0f, 30.0f);
    run(5.0);
    float facing = Court::side_sign(d.team) * 3.14159265f * 0.5f;
    EXPECT_NEAR(std::abs(d.root->rotation().y - facing), 0.7f, 0.01f);
}

TEST_F(Show, BeachHooksGiveSpotsBesideTheCourtCorners) {
    Court::setup(2, Court::BEACH);
    auto* beach = root.make_child<BeachFx>(true);
    beach->setup(std::make_shared<engine::Environment>());
    ASSERT_EQ(beach->dancers().size(), 4u);
    EXPECT_NEAR(beach->dancers()[0].root->position().x, -(6.5f + 1.6f), 1e-4f);
    EXPECT_NEAR(beach->dancers()[0].root->position().z, -(3.5f + 1.2f), 1e-4f);
    ASSERT_EQ(beach->cannons().size(), 4u);
    EXPECT_EQ(beach->intro_shots().size(), 4u);
}

}  // namespace
}  // namespace tarku
