// Touches, the shot table, the timed spike, tips and blocks, on puppet bodies
// that stay where the test puts them.
#include <cmath>

#include <gtest/gtest.h>

#include "src/ball/ball_trajectory.hpp"
#include "tests/game/match/game_test_util.hpp"

namespace tarku {
namespace {

using testing::MatchMachine;
using Json = nlohmann::ordered_json;

// Puts one situation on the court without running the tick loop: a test places bodies, arms
// presses, launches the ball and then calls the game's touch or block step directly. The outcome
// is read from the arguments of the last "launch" event, where index 0 is the player, 1 the
// animation, 2 the starting point, 5 the label and 7 the spike timing.
struct TouchFixture {
    MatchMachine m{{.team_size = 2}};
    // Bound to the game owned by `m`, so `m` has to stay declared first.
    Game& g = *m.game;
    std::vector<std::string> names;
    Json last_launch;

    TouchFixture() {
        m.puppets();
        // Everybody far away from the play unless a test moves him.
        for (Player* p : g.players) p->set_position({Court::side_sign(p->team) * 8.0f, 0.0f, -4.0f});
        // Replaces the tap set by MatchMachine, so from here on events go to `names` and no longer
        // to `m.events`.
        g.event_tap = [this](std::string_view name, const Json& args) {
            names.emplace_back(name);
            if (name == "launch") last_launch = args;
        };
        // Leaves room for presses dated before the contact, such as the one 40 ticks earlier in
        // the timed spike test.
        g.tick = 1000;
    }
    // A ball hanging (at the tick of the call) at `at`, slowly falling.
    void ball_at(const glm::vec3& at, int touching_team, int touches) {
        // The launch is stamped with the current tick, so a test that changes the tick must do it
        // before this call. It also clears the serve flag.
        m.rally(at, {0.0f, 0.0f, 0.0f}, touching_team, touches);
        g.ball->advance(g.tick);
    }
    void arm(Player* p, bool on_floor = true) {
        p->remote_on_floor = on_floor;
        p->trigger_action();
    }
    // Empty as long as nothing was launched, which is how the tests recognise that no touch or
    // block happened.
    std::string label() const { return last_launch.is_array() ? last_launch[5].get<std::string>() : ""; }
    int anim() const { return last_launch.is_array() ? last_launch[1].get<int>() : -1; }
};

// The ball is 0.3 from player 2 and only 0.2 from player 3, so the id decides and not the
// distance. Player 3 keeps his press because he did not touch.
TEST(GameTouch, TwoInReachTheLowerIdTouches) {
    TouchFixture f;
    Player* a = f.g.players[2];
    Player* b = f.g.players[3];
    a->set_position({3.0f, 0.0f, 0.0f});
    b->set_position({3.0f, 0.0f, 0.5f});
    f.arm(a);
    f.arm(b);
    a->cpu = b->cpu = true;
    f.ball_at({3.0f, 1.0f, 0.3f}, 0, 1);
    f.g._try_hits();
    EXPECT_EQ(f.g.rules.last_toucher_id, 2);
    EXPECT_TRUE(b->has_buffered_action());
    EXPECT_EQ(f.label(), "Manchete!");
}

// Same ball and same press for both; only the `cpu` flag differs. The ball is still closing in at
// 3 m/s, so the human holds his press for a better contact while the CPU plays it at once.
TEST(GameTouch, AHumanWaitsForACloserBallACpuDoesNot) {
    for (bool cpu : {false, true}) {
        TouchFixture f;
        Player* p = f.g.players[2];
        p->cpu = cpu;
        p->set_position({3.0f, 0.0f, 0.0f});
        f.arm(p);
        // Coming straight at him along x, 1.1 m away now.
        f.m.rally({4.1f, 1.0f, 0.0f}, {-3.0f, 0.0f, 0.0f}, 0, 1);
        f.g.ball->advance(f.g.tick);
        f.g._try_hits();
        EXPECT_EQ(f.g.rules.last_toucher_id == 2, cpu) << cpu;
    }
}

// From the floor, a third touch is labelled "Passou!" at either height, and the height only picks
// the animation: SET at 2.0, BUMP at 0.8. In the air the second and third touches both spike,
// unless a tip is armed.
TEST(GameTouch, ShotTableRows) {
    struct Case {
        const char* what;
        int touches_before;
        bool on_floor;
        float ball_height;  // above his feet
        bool tip;
        const char* label;
        Player::Anim anim;
    };
    const Case cases[] = {
        {"pass", 0, true, 1.0f, false, "Manchete!", Player::Anim::BUMP},
        {"set", 1, true, 1.6f, false, "Levantamento!", Player::Anim::SET},
        {"third touch from the floor", 2, true, 2.0f, false, "Passou!", Player::Anim::SET},
        {"third low touch", 2, true, 0.8f, false, "Passou!", Player::Anim::BUMP},
        {"spike", 1, false, 2.0f, false, "Cortada!", Player::Anim::SPIKE},
        {"third touch spike", 2, false, 2.0f, false, "Cortada!", Player::Anim::SPIKE},
        {"tip", 1, false, 2.0f, true, "Deixadinha!", Player::Anim::TIP},
    };
    for (const Case& c : cases) {
        TouchFixture f;
        Player* p = f.g.players[2];  // team 1, s = +1
        p->cpu = true;
        p->aim_target = {-5.0f, 0.0f, 0.0f};
        p->tip_armed = c.tip;
        p->set_position({3.0f, 0.0f, 0.0f});
        f.arm(p, c.on_floor);
        // With no touches before, the ball comes from team 0 after one touch, so this is team 1's
        // first. Otherwise team 1 already has the ball with that many touches. The half metre
        // between ball and player keeps "Perfeito!" out of the exact labels.
        f.ball_at({3.5f, c.ball_height, 0.0f}, c.touches_before > 0 ? 1 : 0, c.touches_before > 0 ? c.touches_before : 1);
        f.g._try_hits();
        EXPECT_EQ(f.label(), c.label) << c.what;
        EXPECT_EQ(f.anim(), int(c.anim)) << c.what;
    }
}

TEST(GameTouch, AFourthTouchIsAFaultThatKillsTheBallFirst) {
    TouchFixture f;
    Player* p = f.g.players[2];
    p->cpu = true;
    p->set_position({3.0f, 0.0f, 0.0f});
    f.arm(p);
    // The teammate touched last, so the fault comes from the count of four and not from one player
    // touching twice.
    f.g.rules.last_toucher_id = 3;
    f.ball_at({3.3f, 1.0f, 0.0f}, 1, 3);
    f.g._try_hits();
    EXPECT_EQ(f.g.phase, Game::POINT_PAUSE);
    EXPECT_EQ(f.g.rules.score, (std::array<int, 2>{1, 0}));
    EXPECT_EQ(f.g.point_text(), "4 TOQUES");
    ASSERT_FALSE(f.names.empty());
    // The kill must be the first event sent, ahead of whatever the point itself sends.
    EXPECT_EQ(f.names.front(), "kill_ball");
    EXPECT_FALSE(f.g.ball->is_flying());
}

TEST(GameTouch, PerfectContactAddsToTheLabel) {
    for (float dz : {0.2f, 0.3f}) {
        TouchFixture f;
        Player* p = f.g.players[2];
        p->cpu = true;
        p->set_position({3.0f, 0.0f, 0.0f});
        f.arm(p);
        f.ball_at({3.0f, 1.0f, dz}, 0, 1);
        f.g._try_hits();
        EXPECT_EQ(f.label(), dz < 0.24f ? "Manchete! Perfeito!" : "Manchete!") << dz;
    }
}

TEST(GameTouch, ServeReceiveRules) {
    struct Case {
        const char* what;
        int id;
        bool on_floor;
        glm::vec3 ball;
        bool touches;
    };
    const Case cases[] = {
        {"receiver on the floor", 2, true, {3.3f, 1.0f, 0.0f}, true},
        {"serving team", 1, true, {-3.3f, 1.0f, 0.0f}, false},
        {"receiver in the air", 2, false, {3.3f, 1.0f, 0.0f}, false},
    };
    for (const Case& c : cases) {
        TouchFixture f;
        Player* p = f.g.players[size_t(c.id)];
        p->cpu = true;
        p->set_position({c.ball.x > 0 ? 3.0f : -3.0f, 0.0f, 0.0f});
        f.arm(p, c.on_floor);
        f.ball_at(c.ball, 0, 1);
        f.g.rules.serving_team = 0;
        // Has to follow ball_at(), which sets up an ordinary rally and clears this flag.
        f.g._serve_in_flight = true;
        f.g._try_hits();
        EXPECT_EQ(f.g.rules.last_toucher_id == c.id, c.touches) << c.what;
    }
    TouchFixture f;
    f.g.rules.serving_team = 0;
    Player* p = f.g.players[2];
    // A refusal takes both height and nearness to the net: 2.5 high is refused at x = 1 but
    // allowed at 3.5, and at x = 1 a height of 2.1 is allowed.
    EXPECT_FALSE(f.g._can_receive_serve(p, {1.0f, 2.5f, 0.0f}));  // above the net top near it
    EXPECT_TRUE(f.g._can_receive_serve(p, {3.5f, 2.5f, 0.0f}));   // beyond the attack line
    EXPECT_TRUE(f.g._can_receive_serve(p, {1.0f, 2.1f, 0.0f}));
}

// The timing is the press tick minus the contact tick, so a press 3 ticks early gives -3. Presses
// up to 15 ticks early are reported and one at 16 is not; of the cases here only 3 earns
// "Cravada!". The arming press, 40 ticks early, is too old to count, so a single press gives
// NO_TIMING.
TEST(GameTouch, TimedSpikeWindows) {
    struct Case {
        int press_before;  // ticks before the contact, -1 for a single press
        const char* label;
        int timing;
    };
    for (const Case c : {Case{3, "Cravada!", -3}, Case{7, "Cortada!", -7}, Case{15, "Cortada!", -15},
                         Case{16, "Cortada!", Game::NO_TIMING}, Case{-1, "Cortada!", Game::NO_TIMING}}) {
        TouchFixture f;
        Player* p = f.g.players[2];
        p->cpu = false;
        p->aimed = true;
        p->aim_target = {-5.0f, 0.0f, 0.0f};
        p->set_position({3.0f, 0.0f, 0.0f});
        f.g.tick = 1000 - 40;
        f.arm(p, false);  // the press that armed the spike
        if (c.press_before >= 0) {
            f.g.tick = 1000 - c.press_before;
            p->trigger_action();
        }
        f.g.tick = 1000;
        p->trigger_action();  // still buffered; keeps the log as it is
        // The press just above is only there to keep the action buffered at the contact. Left in
        // the log, it would be read as a press with timing 0.
        f.g._presses[p->player_id].pop_back();
        f.ball_at({3.0f, 2.0f, 0.0f}, 0, 1);
        f.g._try_hits();
        // Both labels are eight characters long, so this cuts off any "Perfeito!" added after
        // them.
        EXPECT_EQ(f.label().substr(0, 8), std::string(c.label)) << c.press_before;
        EXPECT_EQ(f.last_launch[7].get<int>(), c.timing) << c.press_before;
    }
}

TEST(GameTouch, TipsLandInsideTheOpponentsCourt) {
    TouchFixture f;
    const float L = Court::scale().x;
    for (Player* p : {f.g.players[0], f.g.players[2]}) {
        const float s = Court::side_sign(p->team);
        // The aims are the middle of the net, a point far beyond the opponents' court and one on
        // the tipper's own side, the last two also far out sideways. Each must be pulled back
        // inside the bounds.
        for (glm::vec3 aim : {glm::vec3(0.0f), glm::vec3(-s * 40.0f, 0, 30.0f), glm::vec3(s * 5.0f, 0, -30.0f)}) {
            p->cpu = true;
            p->aimed = true;
            p->aim_target = aim;
            for (int i = 0; i < 20; ++i) {
                const glm::vec3 t = f.g._tip_target(p, 2.0f);
                // Multiplying by -s turns x into depth past the net for either team; 1e-4 absorbs
                // float rounding.
                EXPECT_GE(-s * t.x, 0.6f * L - 1e-4f);
                EXPECT_LE(-s * t.x, 3.0f * L + 1e-4f);
                EXPECT_LE(std::abs(t.z), Court::half_width() - 0.3f + 1e-4f);
            }
        }
    }
}

TEST(GameTouch, BlocksStuffOrSoftenAndNeedTheirConditions) {
    struct Case {
        const char* what;
        float dz;
        bool in_air;
        int touching_team;
        bool serve;
        const char* label;
    };
    const Case cases[] = {
        {"stuff", 0.2f, true, 0, false, "Bloqueio!"},
        {"soft", 0.6f, true, 0, false, "Amorteceu!"},
        {"on the floor", 0.2f, false, 0, false, ""},
        {"own team's ball", 0.2f, true, 1, false, ""},
        {"a serve", 0.2f, true, 0, true, ""},
        {"too wide", 0.9f, true, 0, false, ""},
    };
    for (const Case& c : cases) {
        TouchFixture f;
        Player* p = f.g.players[2];  // team 1
        p->set_position({0.5f, 0.3f, 0.0f});
        p->remote_on_floor = !c.in_air;
        // The attack comes from team 0's side toward +x.
        f.m.rally({-0.3f, 2.6f, c.dz}, {6.0f, -1.0f, 0.0f}, c.touching_team, 2);
        // At 6 m/s and sixty ticks a second, three ticks cover about 0.3 m, which brings the ball
        // from x = -0.3 to the net.
        f.g.ball->advance(f.g.tick + 3);
        f.g._serve_in_flight = c.serve;
        f.g._try_blocks();
        EXPECT_EQ(f.label(), c.label) << c.what;
        // Without a block there was no launch, so there are no arguments to read below.
        if (std::string(c.label).empty()) continue;
        EXPECT_EQ(f.g.rules.touching_team, 1) << c.what;
        // A block gives the ball to the blocker's team but does not count as one of its touches.
        EXPECT_EQ(f.g.rules.touches, 0) << c.what;
        const float from_x = f.last_launch[2][0].get<float>();
        // A stuffed ball starts again on the attackers' side of the net, a softened one on the
        // blocker's own side.
        EXPECT_FLOAT_EQ(from_x, std::string(c.label) == "Bloqueio!" ? -0.3f : 0.3f) << c.what;
        EXPECT_EQ(f.g.stats.players[2].blocks, 1);
    }
}

TEST(GameTouch, NetBounceIsALaunchWithoutAPlayer) {
    TouchFixture f;
    f.m.rally({-3.0f, 1.6f, 0.0f}, {8.0f, 1.0f, 0.0f}, 0, 1);
    // rally() does not set this, and the bounce must leave it at team 0, since the net is not a
    // player.
    f.g.last_touch_team = 0;
    // The net is 3 m away at 8 m/s, about 23 ticks, well within the limit of 60.
    ASSERT_TRUE(f.m.run_until([&] { return !f.names.empty(); }, 60));
    EXPECT_EQ(f.names.front(), "launch");
    EXPECT_EQ(f.last_launch[0], -1);
    EXPECT_EQ(f.label(), "Rede!");
    EXPECT_EQ(f.g.last_touch_team, 0);
    ASSERT_TRUE(f.m.run_until([&] { return f.g.phase == Game::POINT_PAUSE; }, 200));
    EXPECT_EQ(f.g.point_text(), "NA REDE");
    EXPECT_EQ(f.g.rules.score, (std::array<int, 2>{0, 1}));
}

}  // namespace
}  // namespace tarku
