// Serves, the toss and the shared shot maths.
#include <cmath>

#include <gtest/gtest.h>

#include "src/ball/ball_trajectory.hpp"
#include "tests/game/match/game_test_util.hpp"

namespace tarku {
namespace {

using testing::MatchMachine;
using Json = nlohmann::ordered_json;

// The offline local player serves first; as a puppet he presses when told.
struct ServeFixture {
    // Must be declared before g, because members are initialised in this order and g refers to the
    // game inside it.
    MatchMachine m{{.team_size = 2}};
    // Arguments of the latest launch event. The tests read index 1 as the animation, 5 as the
    // label and 7 as the timing. It stays null until a ball has been launched.
    Json last_launch;
    Game& g = *m.game;
    Player* server = nullptr;

    // Runs the serve delay to its end, so a test can press at once. The tap is set before those
    // steps and captures this, so the fixture must not be copied or moved.
    ServeFixture() {
        m.puppets();
        server = g.server();
        g.event_tap = [this](std::string_view name, const Json& args) {
            if (name == "launch") last_launch = args;
        };
        server->aim_target = {6.0f, 0.0f, 1.0f};
        m.steps(Game::SERVE_DELAY_TICKS);
    }
    void press(float charge) {
        // The charge must be in place before the trigger, and the step lets the game act on the
        // press. With jump_serve set, the first press tosses the ball and a second one strikes it.
        server->action_charge = charge;
        server->trigger_action();
        m.steps(1);
    }
    // The question mark keeps "no launch yet" apart from a launch whose label is empty.
    std::string label() const { return last_launch.is_array() ? last_launch[5].get<std::string>() : "?"; }
};

TEST(GameServe, StrongServeLabelFromThreeQuartersPower) {
    struct Case {
        float power;
        const char* label;
    };
    // The limit is inclusive: 0.75 earns the label and 0.74 does not. A serve without any charge
    // is still a valid serve and starts the rally.
    for (const Case c : {Case{0.75f, "Saque forte!"}, Case{0.74f, ""}, Case{1.0f, "Saque forte!"}, Case{0.0f, ""}}) {
        ServeFixture f;
        f.press(c.power);
        ASSERT_EQ(f.g.phase, Game::RALLY) << c.power;
        EXPECT_EQ(f.label(), c.label) << c.power;
        EXPECT_EQ(f.last_launch[1], int(Player::Anim::SERVE));
        EXPECT_TRUE(f.g.serve_in_flight());
        // The serve counts as the serving team's touch in both the rules and the statistics.
        EXPECT_EQ(f.g.rules.touching_team, 0);
        EXPECT_EQ(f.g.stats.players[0].touches, 1);
    }
}

TEST(GameServe, JumpServeTossesAndRisesInSlowTime) {
    struct Case {
        float charge;
        float height;
        float rise;
    };
    // Charge sets the height of the toss, from 2.2 m at none to 4.5 m at full.
    for (const Case c : {Case{0.0f, 2.2f, 1.345f}, Case{1.0f, 4.5f, 1.925f}}) {
        ServeFixture f;
        f.server->jump_serve = true;
        f.press(c.charge);
        ASSERT_EQ(f.g.phase, Game::TOSS);
        EXPECT_TRUE(f.server->tossing);
        EXPECT_FLOAT_EQ(f.server->time_scale, Game::TOSS_SLOW);
        const auto& flight = f.g.ball->trajectory();
        // Without a flight the reads below would be invalid, so the test stops here.
        ASSERT_TRUE(flight);
        EXPECT_NEAR(flight->gravity, 2.43f, 1e-4);
        // Time to the top is v / g, and the height gained is v * t / 2. For 2.2 m under a gravity
        // of 2.43 the ball leaves at about 3.27 m/s, rises for 1.345 s and gains 3.27 * 1.345 / 2
        // = 2.2 m.
        const float rise = flight->velocity.y / flight->gravity;
        EXPECT_NEAR(rise, c.rise, 0.01f) << c.charge;
        EXPECT_NEAR(flight->velocity.y * rise / 2.0f, c.height, 1e-3) << c.charge;
    }
}

TEST(GameServe, AnUnstruckTossLosesTheServe) {
    ServeFixture f;
    f.server->jump_serve = true;
    f.press(0.0f);
    // Nobody presses again, so the ball falls. The run stops at the first phase after TOSS, which
    // must be the point pause: a missed toss never passes through RALLY.
    ASSERT_TRUE(f.m.run_until([&] { return f.g.phase != Game::TOSS; }, 400));
    EXPECT_EQ(f.g.phase, Game::POINT_PAUSE);
    EXPECT_EQ(f.g.rules.score, (std::array<int, 2>{0, 1}));
    EXPECT_EQ(f.g.point_text(), "ERROU O SAQUE");
    EXPECT_EQ(f.g.message(), "Ponto do Vermelho (errou o saque viagem)\nErro de Ana");
    // The flag must be cleared when the toss is lost as well as when it is struck.
    EXPECT_FALSE(f.server->tossing);
}

TEST(GameServe, AStruckTossIsAJumpServeOnlyInTheAir) {
    struct Case {
        const char* what;
        bool in_air;
        float contact;  // ball height above the feet when struck, on its way down
        int anim;
        const char* label;
        bool timed;
    };
    const Case cases[] = {
        {"from the floor", false, 2.2f, int(Player::Anim::SERVE), "", false},
        {"in the air", true, 2.2f, int(Player::Anim::SPIKE), "Saque viagem!", true},
    };
    for (const Case& c : cases) {
        ServeFixture f;
        f.server->jump_serve = true;
        f.press(0.5f);
        ASSERT_EQ(f.g.phase, Game::TOSS) << c.what;
        if (c.in_air) {
            // A puppet does not jump by itself, so both the floor flag and the height are set by
            // hand.
            f.server->remote_on_floor = false;
            f.server->set_position(f.server->position() + glm::vec3(0.0f, 0.9f, 0.0f));
        }
        // Taken after the lift, so the contact height is measured from where the feet are now and
        // both rows strike at the same reach.
        const float feet = f.server->position().y;
        // The height alone is not enough: the ball also passes this level on its way up, so its
        // speed must be downwards too.
        const auto falling_to_contact = [&] {
            const auto& flight = f.g.ball->trajectory();
            const float now = flight->time_at_tick(f.g.tick);
            return flight->velocity_at_time(now).y < 0.0f && f.g.ball->position().y - feet <= c.contact;
        };
        ASSERT_TRUE(f.m.run_until(falling_to_contact, 400)) << c.what;
        // Guards against a ball that ended its toss first, in which case the press below would not
        // be a strike.
        ASSERT_EQ(f.g.phase, Game::TOSS) << c.what;
        f.press(0.5f);
        ASSERT_EQ(f.g.phase, Game::RALLY) << c.what;
        EXPECT_EQ(f.last_launch[1], c.anim) << c.what;
        EXPECT_EQ(f.label(), c.label) << c.what;
        // A serve struck from the floor carries NO_TIMING, while the jump serve carries a real
        // timing value.
        EXPECT_EQ(f.last_launch[7] != Game::NO_TIMING, c.timed) << c.what;
        EXPECT_TRUE(f.g.serve_in_flight()) << c.what;
        EXPECT_FALSE(f.server->tossing) << c.what;
    }
}

TEST(GameServe, JumpServeTimingAgainstTheIdealHeight) {
    ServeFixture f;
    f.server->jump_serve = true;
    // Full charge gives the highest toss, so the ball passes the ideal contact height, which the
    // check on t_ideal confirms.
    f.press(1.0f);
    const auto flight = f.g.ball->trajectory();
    const float ideal = f.server->position().y + Feel::TIMED_SERVE_HEIGHT * Feel::K_V;
    const float t_ideal = flight->time_to_height(ideal);
    ASSERT_GT(t_ideal, 0.0f);
    // An offset of n normal-speed ticks is n / 0.45 ticks of the slowed toss.
    for (int n : {-8, -4, -3, 0, 3, 7}) {
        // For n = 3 this is 3 / 0.45, about 6.7 toss ticks after the ideal moment. The game tick
        // is moved directly instead of stepping, so the same flight can be sampled at several
        // moments.
        f.g.tick = flight->start_tick + int64_t(std::lround((t_ideal + n / 60.0f / Game::TOSS_SLOW) * 60.0f));
        const int timing = f.g._serve_timing(f.server, flight->position_at_time(flight->time_at_tick(f.g.tick)));
        // Negative is early and positive is late. One tick of slack is allowed because the moment
        // was rounded to a whole tick.
        EXPECT_NEAR(timing, n, 1) << n;
    }
    // The PERFECT window includes -3 and ends before -4.
    EXPECT_EQ(Feel::timing_grade(-3), Feel::PERFECT);
    EXPECT_EQ(Feel::timing_grade(-4), Feel::GOOD);
    EXPECT_EQ(Feel::timing_grade(-8), Feel::OFF);

    // A toss that never gets that high grades OFF from either side.
    f.g.ball->launch({-9.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, f.g.tick, Game::TOSS_GRAVITY);
    // With no ideal moment to measure from, the height of the contact decides the sign: a ball at
    // 1.0 m counts as late and one at 5.0 m as early.
    EXPECT_EQ(f.g._serve_timing(f.server, {-9.0f, 1.0f, 0.0f}), 16);
    EXPECT_EQ(f.g._serve_timing(f.server, {-9.0f, 5.0f, 0.0f}), -16);
}

TEST(GameServe, AimedTargetsStayInsideTheirLimits) {
    MatchMachine m({.team_size = 2});
    Game& g = *m.game;
    Player* human = g.players[0];  // team 0, s = -1
    // Also on team 0, so the two players differ in who drives them and not in their side.
    Player* cpu = g.players[1];
    // Aims may go up to 2 m past the lines, so a player can still hit the ball out.
    const float far_x = Court::half_length() + 2.0f;
    const float far_z = Court::half_width() + 2.0f;
    struct Case {
        Player* p;
        glm::vec3 aim;
        bool opponent;
        glm::vec3 want;
    };
    // The flag tells whether the ball is meant for the other half. When it is, an aim too close to
    // the net is pushed to 1.0 m beyond it, so 0.2 becomes 1.0. The height comes out as 0.22
    // whatever the aim says.
    const Case cases[] = {
        {human, {5.0f, 0.0f, 1.0f}, true, {5.0f, 0.22f, 1.0f}},
        {human, {40.0f, 0.0f, -30.0f}, true, {far_x, 0.22f, -far_z}},
        {human, {0.2f, 0.0f, 0.0f}, true, {1.0f, 0.22f, 0.0f}},
        // A human aiming at his own half serves there, at least 0.3 m from the net.
        {human, {-0.1f, 0.0f, 0.0f}, true, {-0.3f, 0.22f, 0.0f}},
        {human, {-4.0f, 0.0f, 2.0f}, true, {-4.0f, 0.22f, 2.0f}},
        // A CPU never does.
        {cpu, {-4.0f, 0.0f, 2.0f}, true, {1.0f, 0.22f, 2.0f}},
        // A pass stays on his own side.
        {human, {3.0f, 0.0f, 0.0f}, false, {-1.0f, 0.22f, 0.0f}},
        {human, {-30.0f, 0.0f, 0.0f}, false, {-far_x, 0.22f, 0.0f}},
    };
    for (const Case& c : cases) {
        c.p->aim_target = c.aim;
        const glm::vec3 t = g._aimed_target(c.p, c.opponent);
        EXPECT_NEAR(t.x, c.want.x, 1e-4) << c.aim.x;
        EXPECT_NEAR(t.y, c.want.y, 1e-4);
        EXPECT_NEAR(t.z, c.want.z, 1e-4) << c.aim.z;
    }
}

TEST(GameServe, RandomOffsetsDrawNothingForNoError) {
    MatchMachine m;
    Game& g = *m.game;
    // An exact shot must leave the generator untouched, or it would shift every random number
    // drawn after it.
    const uint64_t before = g.rng().state();
    EXPECT_EQ(g._random_offset(0.0f), glm::vec3(0.0f));
    EXPECT_EQ(g.rng().state(), before);
    for (int i = 0; i < 50; ++i) {
        const glm::vec3 o = g._random_offset(1.5f);
        EXPECT_EQ(o.y, 0.0f);
        // The offset stays within a circle. Drawing x and z separately up to 1.5 could reach about
        // 2.12 in a corner and fail here. The small slack is for float rounding.
        EXPECT_LE(std::hypot(o.x, o.z), 1.5f + 1e-5f);
    }
}

TEST(GameServe, ArcOverTheNetRaisesTheApexUpToNine) {
    MatchMachine m;
    Game& g = *m.game;
    const glm::vec3 target(5.0f, 0.22f, 0.0f);
    // From far back a low arc clears once raised.
    const glm::vec3 from(-9.0f, 1.5f, 0.0f);
    // The last argument is the apex to start from; the solver may raise it until the ball passes
    // the net with 0.4 m to spare.
    const glm::vec3 v = g._arc_over_net(from, target, 2.0f);
    EXPECT_GE(BallTrajectory::height_at_net(from, v), Court::NET_HEIGHT + 0.4f);
    // Low, right at the net, aiming deep: no apex clears it; the solver stops
    // once it passes 9.0 and the ball may clip the net.
    const glm::vec3 close(-0.3f, 0.3f, 0.0f);
    const glm::vec3 capped = g._arc_over_net(close, {9.0f, 0.22f, 0.0f}, 2.0f);
    EXPECT_LT(BallTrajectory::height_at_net(close, capped), Court::NET_HEIGHT + 0.4f);
    // Recovers the apex from the launch speed as start height plus v² / (2g), since the solver
    // returns just the velocity.
    const float apex = close.y + capped.y * capped.y / (2.0f * BallTrajectory::GRAVITY);
    EXPECT_GE(apex, 9.0f - 1e-3f);
    // The apex may overshoot 9.0 by up to 0.3, because the raising ends after the limit is passed
    // and not exactly on it.
    EXPECT_LE(apex, 9.0f + 0.3f + 1e-3f);
}

}  // namespace
}  // namespace tarku
