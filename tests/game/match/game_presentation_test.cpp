// The match controller's per-frame presentation on a real headless match
// screen: time effects, the aim point, the attack preview, ready and block
// poses, the command hints, dust colours and what the boards are sent.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/input.hpp"
#include "engine/input/input_event.hpp"
#include "engine/scene/label_3d.hpp"
#include "engine/ui/label.hpp"
#include "src/ball/ball_trajectory.hpp"
#include "src/game/match/feel.hpp"
#include "src/game/presentation/chase_camera.hpp"
#include "src/game/presentation/hud.hpp"
#include "src/game/presentation/particles.hpp"
#include "src/game/presentation/stats_panel.hpp"
#include "src/game/venue/scoreboard.hpp"
#include "src/ui/pause_menu.hpp"
#include "tests/game/presentation/presentation_fixture.hpp"
#include <SDL2/SDL_scancode.h>

namespace tarku {
namespace {

using presentation_test::MatchScreen;

class PresentationTest : public MatchScreen {};

// --- time effects -------------------------------------------------------------------------------

TEST_F(PresentationTest, HitStopThenSlowMotionOnlyOfflineWithADisplay) {
    struct Case {
        const char* name;
        bool online;
        bool display;
        // The scale expected after each of four updates of 0.05 s.
        std::vector<double> scales;
    };
    const Case cases[] = {
        {"offline with a display", false, true, {0.06, 0.06, 0.35, 0.35}},
        {"online", true, true, {1.0, 1.0, 1.0, 1.0}},
        {"headless", false, false, {1.0, 1.0, 1.0, 1.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->online = c.online;
        game->_display = c.display;
        // _display and force_headless are set as a pair, so that both agree on whether there is a
        // screen.
        game->force_headless = !c.display;
        game->_hit_stop = Feel::HIT_STOP_TIME;
        game->_slow_t = Feel::SLOW_TIME;
        for (double expected : c.scales) {
            // With both timers set, the hit stop goes first: 0.09 falls to 0.04 and then to -0.01,
            // two updates at 0.06. Then the slow motion falls from 0.7 to 0.65 and 0.60, two
            // updates at 0.35.
            game->_update_time_scale(0.05);
            EXPECT_NEAR(tree.time_scale(), expected, 1e-6);
        }
        // The slow motion waited for the hit stop, then ran two frames, in every case.
        EXPECT_NEAR(game->_hit_stop, 0.09 - 0.10, 1e-6);
        EXPECT_NEAR(game->_slow_t, 0.7 - 0.10, 1e-6);
        game->_hit_stop = game->_slow_t = 0.0;
        // With both timers at zero the next update must return the scale to normal; nothing else
        // here resets it.
        game->_update_time_scale(0.05);
        EXPECT_DOUBLE_EQ(tree.time_scale(), 1.0);
    }
    game->online = false;
}

TEST_F(PresentationTest, PauseMenuKeepsTheScaleAtOneWhileTheTimersRun) {
    game->_display = true;
    game->force_headless = false;
    if (!game->_pause_menu) game->_pause_menu = game->make_child<PauseMenu>();
    game->_pause_menu->open();
    ASSERT_TRUE(game->_pause_menu->is_open());
    game->_hit_stop = Feel::HIT_STOP_TIME;
    // The menu overrides the scale but not the countdown: the hit stop still falls from 0.09 to
    // 0.04.
    game->_update_time_scale(0.05);
    EXPECT_DOUBLE_EQ(tree.time_scale(), 1.0);
    EXPECT_NEAR(game->_hit_stop, 0.04, 1e-6);
    game->_pause_menu->close();
    // What was left of the hit stop, 0.04, is above zero, so its scale applies again as soon as
    // the menu is closed.
    game->_update_time_scale(0.01);
    EXPECT_NEAR(tree.time_scale(), Feel::HIT_STOP_SCALE, 1e-6);
}

TEST_F(PresentationTest, LeavingTheScreenRestoresTheTimeScale) {
    tree.set_time_scale(0.35);
    // The scale belongs to the tree and outlives the match, so a screen left in slow motion would
    // slow the next one. Holding the returned pointer keeps the game alive for the check.
    std::unique_ptr<engine::Node> gone = tree.root()->remove_child(game);
    EXPECT_DOUBLE_EQ(tree.time_scale(), 1.0);
    // Hands ownership back to the tree and refreshes the fixture's pointer, so the teardown finds
    // the match where it expects it.
    game = static_cast<Game*>(tree.root()->add_child(std::move(gone)));
}

// --- aim point --------------------------------------------------------------------------------

TEST_F(PresentationTest, AimPointFollowsTheCursorRayOntoTheFloorClamped) {
    game->_display = true;
    game->force_headless = false;
    // Places the cursor on the camera's view axis: the ray then meets the floor at the target
    // given to camera_at, which is the expected aim point.
    game->_cursor = glm::vec2(640.0f, 360.0f);

    camera_at(glm::vec3(0.0f, 12.0f, 12.0f), glm::vec3(1.0f, 0.0f, -1.0f));
    game->_update_aim_point();
    EXPECT_NEAR(game->_aim_point.x, 1.0f, 1e-3f);
    EXPECT_NEAR(game->_aim_point.z, -1.0f, 1e-3f);
    EXPECT_EQ(game->_aim_point.y, 0.0f);

    // Far down the court: clamped 3 m beyond the end line.
    camera_at(glm::vec3(0.0f, 4.0f, 0.0f), glm::vec3(60.0f, 0.0f, 0.0f));
    game->_update_aim_point();
    // The limit follows the court in play. With a half length of 9 m, a target at 60 stops at 12.
    EXPECT_FLOAT_EQ(game->_aim_point.x, Court::half_length() + 3.0f);
    camera_at(glm::vec3(0.0f, 4.0f, 0.0f), glm::vec3(0.0f, 0.0f, -60.0f));
    game->_update_aim_point();
    EXPECT_FLOAT_EQ(game->_aim_point.z, -(Court::half_width() + 3.0f));
    // The last valid point, which the two rays below must leave alone.
    const glm::vec3 kept = game->_aim_point;

    // Level and upward rays keep the last point.
    camera_at(glm::vec3(0.0f, 2.0f, 0.0f), glm::vec3(10.0f, 2.0f, 0.0f));
    game->_update_aim_point();
    EXPECT_EQ(game->_aim_point, kept);
    camera_at(glm::vec3(0.0f, 2.0f, 0.0f), glm::vec3(10.0f, 5.0f, 0.0f));
    game->_update_aim_point();
    EXPECT_EQ(game->_aim_point, kept);
}

TEST_F(PresentationTest, AimPointStaysPutWithoutADisplay) {
    game->_display = false;
    camera_at(glm::vec3(0.0f, 12.0f, 12.0f), glm::vec3(1.0f, 0.0f, -1.0f));
    game->_cursor = glm::vec2(640.0f, 360.0f);
    game->_update_aim_point();
    // The point the match starts with: this camera and cursor would give (1, 0, -1) if there were
    // a display.
    EXPECT_EQ(game->_aim_point, glm::vec3(4.5f, 0.0f, 0.0f));
}

// --- attack preview ---------------------------------------------------------------------------

class AttackPreviewTest : public MatchScreen {
protected:
    // Builds a situation in which the local player may attack: a rally, his own half, the ball
    // within reach and one touch left for his team. Each test then changes the part it is about.
    void SetUp() override {
        MatchScreen::SetUp();
        p = game->local_player;
        p->set_position(glm::vec3(-3.0f, 0.0f, 0.0f));
        set_grounded(p, true);
        game->phase = Game::RALLY;
        game->_serve_in_flight = false;
        game->rules.touching_team = 0;
        game->rules.touches = 2;
        // -1 stands for no player, so the double-touch rule cannot apply to him.
        game->rules.last_toucher_id = -1;
        fly(glm::vec3(-3.0f, 2.0f, 0.5f), glm::vec3(0.0f, 1.0f, 0.0f));
    }
    // A preview is a pair, the start position and then the velocity. Flying it to the floor tells
    // the side: positive x is the other team's half.
    static float landing_x(const std::vector<glm::vec3>& launch) {
        return BallTrajectory(launch[0], launch[1]).landing_point().x;
    }
    Player* p = nullptr;
};

TEST_F(AttackPreviewTest, ThirdTouchOnTheFloorArcsOverTheNet) {
    const std::vector<glm::vec3> launch = game->attack_preview();
    // An empty result means no attack, so the size has to be asserted before the elements are
    // read.
    ASSERT_EQ(launch.size(), 2u);
    EXPECT_EQ(launch[0], game->ball->position());
    EXPECT_GT(landing_x(launch), 0.0f);
}

TEST_F(AttackPreviewTest, InTheAirUnderAHighBallItIsASpikeOrATip) {
    set_grounded(p, false);
    // With one touch used, a player on the floor gets no preview, so the launches below come from
    // his being in the air and not from the third-touch rule.
    game->rules.touches = 1;
    const std::vector<glm::vec3> spike = game->attack_preview();
    ASSERT_EQ(spike.size(), 2u);
    EXPECT_GT(landing_x(spike), 0.0f);
    // The tip flag alone turns the spike into a tip; the ball and the player stay where they were.
    p->tip_armed = true;
    const std::vector<glm::vec3> tip = game->attack_preview();
    ASSERT_EQ(tip.size(), 2u);
    EXPECT_GT(landing_x(tip), 0.0f);
    // A tip is soft: slower across than the spike.
    EXPECT_LT(std::abs(tip[1].x), std::abs(spike[1].x));
}

TEST_F(AttackPreviewTest, EmptyWheneverHeCouldNotAttack) {
    struct Case {
        const char* name;
        // Breaks one condition of the situation built by SetUp, so an empty preview can be put
        // down to that condition.
        std::function<void(Game&, Player&)> setup;
    };
    const Case cases[] = {
        {"not in a rally", [](Game& g, Player&) { g.phase = Game::POINT_PAUSE; }},
        {"ball not flying", [](Game& g, Player&) { g.ball->kill(); }},
        {"standing in the other half", [](Game& g, Player& pl) { pl.set_position(glm::vec3(0.5f, 0.0f, 0.0f)); }},
        {"diving", [](Game&, Player& pl) { pl.diving = true; }},
        {"ball over the other half",
         [this](Game&, Player&) { fly(glm::vec3(0.5f, 2.0f, 0.0f), glm::vec3(-1.0f, 1.0f, 0.0f)); }},
        {"serve in flight", [](Game& g, Player&) { g._serve_in_flight = true; }},
        {"three touches already", [](Game& g, Player&) { g.rules.touches = 3; }},
        {"he touched last, no double touch",
         [](Game& g, Player& pl) {
             // Both lines are needed: having touched last rules him out when double touches are
             // not allowed.
             g.rules.last_toucher_id = pl.player_id;
             g.rules.allow_double_touch = false;
         }},
        {"ball out of range",
         [](Game&, Player& pl) {
             // The ball is at z = 0.5 and the same x, so he stands 0.1 m past the preview range,
             // which grows with the court through k.
             pl.set_position(glm::vec3(-3.0f, 0.0f, 0.5f + Feel::PREVIEW_RANGE * Feel::k() + 0.1f));
         }},
        {"first touch on the floor", [](Game& g, Player&) { g.rules.touches = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a fresh match. GoogleTest has already run SetUp once and will run TearDown
        // once more at the end, so this order keeps the calls paired.
        TearDown();
        SetUp();
        // p is read after SetUp, which points it at the new match's player; the old one went with
        // the teardown.
        c.setup(*game, *p);
        EXPECT_TRUE(game->attack_preview().empty());
    }
}

// --- ready and block poses ------------------------------------------------------------------------

TEST_F(PresentationTest, ReadyPoseOnlyForABallComingDownInHisHalfNearHim) {
    Player* p = game->local_player;
    struct Case {
        const char* name;
        glm::vec3 from;
        glm::vec3 velocity;
        int touching_team;
        // Read together with touching_team: three touches by his own team leave him none, while
        // three by the other team make the ball his to take.
        int touches;
        Player::Anim expected;
    };
    const Case cases[] = {
        {"high and near", {-3.0f, 2.5f, 0.0f}, {0.0f, 0.5f, 0.0f}, -1, 0, Player::Anim::SET},
        {"low and near", {-3.0f, 1.0f, 0.0f}, {0.0f, 0.5f, 0.0f}, -1, 0, Player::Anim::BUMP},
        {"far", {-3.0f, 2.5f, 3.0f}, {0.0f, 0.5f, 0.0f}, -1, 0, Player::Anim::NONE},
        {"passes near but lands across", {-3.0f, 2.5f, 0.0f}, {8.0f, 2.0f, 0.0f}, -1, 0, Player::Anim::NONE},
        {"his team used its touches", {-3.0f, 2.5f, 0.0f}, {0.0f, 0.5f, 0.0f}, 0, 3, Player::Anim::NONE},
        {"the other team's third touch is his to take", {-3.0f, 2.5f, 0.0f}, {0.0f, 0.5f, 0.0f}, 1, 3,
         Player::Anim::SET},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pose depends on how near the ball is, so he returns to the same spot for each row.
        p->set_position(glm::vec3(-3.0f, 0.0f, 0.0f));
        game->phase = Game::RALLY;
        game->rules.touching_team = c.touching_team;
        game->rules.touches = c.touches;
        fly(c.from, c.velocity);
        // With the ball over him, 2.5 m up calls for the set pose and 1 m for the bump. The
        // landing point counts too: at 8 m/s along the court the ball passes him and comes down
        // beyond the net.
        game->_update_ready_poses();
        EXPECT_EQ(p->ready_pose, c.expected);
    }
    // The last row leaves the set pose on, so this shows that leaving the rally clears it and does
    // not just keep it from starting.
    game->phase = Game::POINT_PAUSE;
    game->_update_ready_poses();
    EXPECT_EQ(p->ready_pose, Player::Anim::NONE);
}

TEST_F(PresentationTest, BlockPoseNearTheNetAgainstTheOtherTeamsPossession) {
    Player* p = game->local_player;
    // 0.8 m from the net is close enough to block; the last step moves him back to 1.5 m, which is
    // not.
    p->set_position(glm::vec3(-0.8f, 0.0f, 0.0f));
    game->phase = Game::RALLY;
    fly(glm::vec3(2.0f, 3.0f, 0.0f), glm::vec3(-1.0f, 1.0f, 0.0f));
    game->_serve_in_flight = false;
    // The ball has to belong to the other team. His own team's possession (0) and a ball nobody
    // has touched (-1) both drop the pose below.
    game->rules.touching_team = 1;
    game->_update_ready_poses();
    EXPECT_TRUE(p->block_pose);
    game->rules.touching_team = 0;
    game->_update_ready_poses();
    EXPECT_FALSE(p->block_pose);
    game->rules.touching_team = -1;
    game->_update_ready_poses();
    EXPECT_FALSE(p->block_pose);
    game->rules.touching_team = 1;
    // Possession is back with the other team, so the serve flag alone is what rules the pose out
    // here: a serve is not for blocking.
    game->_serve_in_flight = true;
    game->_update_ready_poses();
    EXPECT_FALSE(p->block_pose);
    // Clears the serve flag again, so that the distance is the one condition left unmet.
    game->_serve_in_flight = false;
    p->set_position(glm::vec3(-1.5f, 0.0f, 0.0f));
    game->_update_ready_poses();
    EXPECT_FALSE(p->block_pose);
}

// --- command hints ------------------------------------------------------------------------------

TEST_F(PresentationTest, CommandHintTemplateFollowsTheSituation) {
    struct Case {
        const char* name;
        std::function<void(Game&, Player&)> setup;
        // The template keeps action names such as <p1_action>, so these rows do not depend on the
        // keys bound to them.
        std::string expected;
    };
    // The shared start of the rally rows: the player on the floor in his half, the ball 2.5 m up
    // right over him and the other team the last to touch. It gives the set hint unless a row
    // changes something.
    auto rally = [this](Game& g, Player& p) {
        p.set_position(glm::vec3(-3.0f, 0.0f, 0.0f));
        set_grounded(&p, true);
        g.phase = Game::RALLY;
        g._serve_in_flight = false;
        g.rules.touching_team = 1;
        g.rules.touches = 1;
        fly(glm::vec3(-3.0f, 2.5f, 0.0f), glm::vec3(0.0f, 0.5f, 0.0f));
        // The hint reads the stored pose, so a row that moves the ball afterwards has to update
        // the poses again or it would be judged by the old flight.
        g._update_ready_poses();
    };
    const Case cases[] = {
        {"benched", [](Game&, Player& p) { p.set_benched(true); },
         "Você está no banco: entra quando chegar a sua vez"},
        {"another serves",
         [](Game& g, Player&) {
             g.phase = Game::SERVING;
             // Another player serves, so the local player has nothing to press and the line stays
             // empty.
             g._server = g.players[1];
         },
         ""},
        {"standing serve",
         [](Game& g, Player& p) {
             g.phase = Game::SERVING;
             g._server = &p;
             p.jump_serve = false;
         },
         "{<p1_action>}: sacar  ·  {Segure}: saque mais forte  ·  {<serve_type>}: saque viagem"},
        {"jump serve chosen",
         [](Game& g, Player& p) {
             g.phase = Game::SERVING;
             g._server = &p;
             p.jump_serve = true;
         },
         "Saque viagem: {Segure}: altura da bola, solte para jogar  ·  {<serve_type>}: saque normal"},
        {"toss on the floor",
         [this](Game& g, Player& p) {
             g.phase = Game::TOSS;
             g._server = &p;
             // -1 means that the swing is still to come. The row further down uses -2 for a swing
             // already spent, after which no hint is left to give.
             g._swing_tick = -1;
             set_grounded(&p, true);
         },
         "{Segure <p1_jump>}: pular  ·  depois {segure <p1_action>} e solte na bola"},
        {"toss in the air",
         [this](Game& g, Player& p) {
             g.phase = Game::TOSS;
             g._server = &p;
             g._swing_tick = -1;
             // The same toss with the player off the floor: the advice moves from the jump to the
             // swing.
             set_grounded(&p, false);
         },
         "{Segure <p1_action>}: força  ·  solte quando a bola chegar na mão (timed: no tempo certo sai cravado)"},
        {"toss with the swing spent",
         [](Game& g, Player& p) {
             g.phase = Game::TOSS;
             g._server = &p;
             g._swing_tick = -2;
         },
         ""},
        {"point pause", [](Game& g, Player&) { g.phase = Game::POINT_PAUSE; }, ""},
        {"set ready", rally, "{<p1_action>}: levantamento ({segure}: mais alto)  ·  {<p1_jump>}: pular para cortar"},
        {"set ready on the third touch",
         [rally](Game& g, Player& p) {
             rally(g, p);
             // Two touches by his own team make his the third, so setting for a teammate is no
             // longer offered, only sending the ball over.
             g.rules.touching_team = 0;
             g.rules.touches = 2;
         },
         "{<p1_action>}: passar a bola  ·  {<p1_jump>}: pular e cortar"},
        {"bump ready",
         [rally, this](Game& g, Player& p) {
             rally(g, p);
             // Brings the ball down to 1 m, which changes the ready pose from set to bump and the
             // hint with it.
             fly(glm::vec3(-3.0f, 1.0f, 0.0f), glm::vec3(0.0f, 0.5f, 0.0f));
             g._update_ready_poses();
         },
         "{<p1_action>}: manchete ({segure}: mais alta)"},
        {"own serve in flight",
         [rally](Game& g, Player& p) {
             rally(g, p);
             g._serve_in_flight = true;
             // Team 0 is his own: nobody on the serving side should play its serve, even though
             // the ball is over him.
             g.rules.serving_team = 0;
         },
         ""},
        {"in the other half",
         [rally](Game& g, Player& p) {
             rally(g, p);
             // Moved after the poses were updated, so the set pose is still stored. The warning
             // about the wrong half has to win over it.
             p.set_position(glm::vec3(1.0f, 0.0f, 0.0f));
         },
         "Do lado de lá você não toca na bola"},
        {"block pose on the floor",
         [rally](Game& g, Player& p) {
             rally(g, p);
             // The set pose from rally is still on, so the block hint has to be chosen before the
             // pass hints.
             p.block_pose = true;
         },
         "{<p1_jump>}: pular para bloquear"},
        {"block pose in the air",
         [rally, this](Game& g, Player& p) {
             rally(g, p);
             p.block_pose = true;
             // In the air with the block pose there is nothing more to press. Without that pose
             // the same jump would show the spike hint.
             set_grounded(&p, false);
         },
         ""},
        {"lands across the net",
         [rally, this](Game& g, Player& p) {
             rally(g, p);
             // The ball now falls beyond the net, so it is not his to play although it starts
             // right over him.
             fly(glm::vec3(-3.0f, 2.5f, 0.0f), glm::vec3(8.0f, 3.0f, 0.0f));
             g._update_ready_poses();
         },
         ""},
        {"in the air",
         [rally, this](Game& g, Player& p) {
             rally(g, p);
             set_grounded(&p, false);
         },
         "{<p1_action>}: cortada  ·  {<p1_dive>}: deixadinha"},
        {"in the air, tip armed",
         [rally, this](Game& g, Player& p) {
             rally(g, p);
             set_grounded(&p, false);
             // An armed tip changes the advice: the dive key has done its part and the action key
             // plays the ball.
             p.tip_armed = true;
         },
         "Deixadinha armada: {<p1_action>} na bola"},
        {"in the air, far from the ball",
         [rally, this](Game& g, Player& p) {
             rally(g, p);
             set_grounded(&p, false);
             // 3.5 m to the side of the ball, too far to hit it, so the spike hint must not appear
             // just because he is in the air.
             p.set_position(glm::vec3(-3.0f, 0.0f, 3.5f));
         },
         ""},
        {"alone and far from the landing",
         [rally, this](Game& g, Player& p) {
             rally(g, p);
             // Straight up and down at (-6, 2): the landing point is about 3.6 m from him, far
             // enough for the sprint and dive hint.
             fly(glm::vec3(-6.0f, 4.0f, 2.0f), glm::vec3(0.0f, 4.0f, 0.0f));
             g._update_ready_poses();
         },
         "{<p1_sprint>}: correr  ·  {<p1_dive>}: peixinho"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.setup(*game, *game->local_player);
        EXPECT_EQ(game->_command_hint_template(), c.expected);
    }
}

TEST_F(PresentationTest, NoHintWithoutALocalPlayer) {
    game->phase = Game::SERVING;
    game->_server = game->local_player;
    // Makes sure there is a hint to lose, so the empty texts below come from the missing player.
    ASSERT_FALSE(game->_command_hint_template().empty());
    game->local_player = nullptr;
    EXPECT_EQ(game->_command_hint_template(), "");
    EXPECT_EQ(game->_command_hint(), "");
}

// --- bursts and boards ------------------------------------------------------------------------

TEST_F(PresentationTest, LandingDustIsGreyInTheGymAndSandOnTheBeach) {
    auto* pool = game->make_child<Particles>("TestParticles");
    // The match's own pool is switched off without a display, so a new one takes its place to
    // receive the bursts.
    game->_particles = pool;
    // Solves got = from + (1 - from) * share for each channel and accepts the colour if the shares
    // agree. A base of 0.6 that became 0.7 gives 0.1 / 0.4 = 0.25, the largest share allowed.
    auto mixed_from = [](const engine::Color& c, const engine::Color& base) {
        // Each particle is its colour moved toward white by up to a quarter:
        // the same share on every channel that can still rise.
        const float from[3] = {base.r, base.g, base.b};
        const float got[3] = {c.r, c.g, c.b};
        float share = -1.0f;
        for (int i = 0; i < 3; ++i) {
            // A channel already at full cannot rise, and its share would divide by almost zero.
            if (from[i] > 0.99f) continue;
            const float s = (got[i] - from[i]) / (1.0f - from[i]);
            // The small tolerances cover float rounding. A negative share held over from the start
            // means that no channel has been measured yet.
            if (s < -1e-4f || s > 0.2501f || (share >= 0.0f && std::abs(s - share) > 1e-3f)) return false;
            // Clamped at zero because a share rounded to just below it would look like the "none
            // yet" value and skip the comparison with the next channel.
            share = std::max(s, 0.0f);
        }
        return true;
    };
    struct Case {
        int arena;
        const Feel::FxPreset* fx;
        // The two dust presets take the colour of the floor; the spike burst keeps its own.
        engine::Color expected;
    };
    const Case cases[] = {
        {Court::GYM, &Feel::FX_LAND, Feel::GYM_DUST},
        {Court::GYM, &Feel::FX_STEP, Feel::GYM_DUST},
        {Court::BEACH, &Feel::FX_LAND, engine::Color::from_rgb24(0xd9c38f)},
        {Court::GYM, &Feel::FX_SPIKE, engine::Color::from_rgb24(0xff8a2a)},
    };
    for (const Case& c : cases) {
        // The dust follows the match's own arena field, so no new court setup is needed between
        // rows.
        game->arena = c.arena;
        const int first = pool->next_slot();
        game->_burst(glm::vec3(0.0f, 0.05f, 0.0f), *c.fx);
        // The slots form a ring, so the difference may wrap: from slot MAX - 2, a burst of 5 ends
        // at slot 3, and 3 - (MAX - 2) + MAX = 5.
        EXPECT_EQ((pool->next_slot() - first + Particles::MAX) % Particles::MAX, c.fx->count);
        EXPECT_TRUE(mixed_from(pool->slot(first).color, c.expected)) << c.arena;
    }
}

TEST_F(PresentationTest, BallImpactBurstsSandAtFloorHeight) {
    auto* pool = game->make_child<Particles>("TestParticles");
    game->_particles = pool;
    game->_on_ball_impact(glm::vec3(2.0f, 0.22f, -1.0f));
    // The pool is new and starts at slot 0, so the next free slot equals the number of particles
    // sent.
    EXPECT_EQ(pool->next_slot(), Feel::FX_LAND.count);
    // x and z are kept, while the height becomes 0.05 so that the puff starts at the floor and not
    // at the ball's 0.22.
    EXPECT_EQ(pool->slot(0).pos, glm::vec3(2.0f, 0.05f, -1.0f));
}

TEST_F(PresentationTest, ScoreRefreshReachesBothBoards) {
    auto* a = game->make_child<Scoreboard>("BoardA");
    auto* b = game->make_child<Scoreboard>("BoardB");
    game->_scoreboards = {a, b};
    game->rules.score = {7, 12};
    game->rules.sets = {1, 0};
    game->rules.serving_team = 1;
    game->_update_score();
    for (Scoreboard* board : {a, b}) {
        // Points are padded to two digits, so 7 reads "07".
        EXPECT_EQ(board->points_label(0)->text(), "07");
        EXPECT_EQ(board->points_label(1)->text(), "12");
        // The set being played is the sets already won plus one: 1 + 0 + 1 = 2.
        EXPECT_EQ(board->set_label()->text(), "SET 2");
        // Team 1 serves, and its side of the board is positive x.
        EXPECT_GT(board->serve_dot()->position().x, 0.0f);
    }
}

// --- shakes -------------------------------------------------------------------------------------------

TEST_F(PresentationTest, ShakesReachOnlyTheChaseCameraFullForTheLocalHitter) {
    game->_make_chase_camera();
    ChaseCamera* cam = game->_chase_cam;
    ASSERT_NE(cam, nullptr);
    // Not the match's local player, so a hit of his shakes the camera at half strength: 0.35 * 0.5
    // = 0.175.
    Player other;
    struct Case {
        const char* name;
        bool chase;
        std::function<void(Game&)> shake;
        float expected;
    };
    const Case cases[] = {
        {"local hitter", true, [](Game& g) { g._shake(g.local_player, 0.35f); }, 0.35f},
        {"another hitter", true, [&other](Game& g) { g._shake(&other, 0.35f); }, 0.175f},
        {"landing", true, [](Game& g) { g._shake_camera(Feel::SHAKE_LAND); }, Feel::SHAKE_LAND},
        {"TV view", false, [](Game& g) { g._shake(g.local_player, 0.35f); }, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A shake left from the row before would blur the level measured after the next one, so
        // the test asserts a still camera first.
        cam->step(10.0f);  // any earlier shake dies away
        ASSERT_EQ(cam->shake_level(), 0.0f);
        // Set before the shake because the view decides whether the camera takes it at all: in the
        // TV view the level stays at zero.
        game->chase_view = c.chase;
        c.shake(*game);
        EXPECT_FLOAT_EQ(cam->shake_level(), c.expected);
    }
}

// --- statistics card ---------------------------------------------------------------------------------

// Every label text under `node`, depth first.
void collect_texts(const engine::Node* node, std::vector<std::string>& out) {
    for (const auto& child : node->children()) {
        // Collects labels of the engine's UI type and still descends into each child, since a
        // label may sit several containers deep.
        if (auto* label = dynamic_cast<const engine::Label*>(child.get())) out.push_back(label->text());
        collect_texts(child.get(), out);
    }
}

TEST_F(PresentationTest, PassReplyWithoutACardChangesNothing) {
    // The reply may come when no card is up. It has to be dropped, not open a card or touch a null
    // panel.
    game->_on_pass_xp(Game::Json{{"xp", 100}});
    EXPECT_EQ(game->_stats_panel, nullptr);
    EXPECT_FALSE(game->_stats_panel_shown());
}

TEST_F(PresentationTest, StatisticsCardNamesEveryPlayerAndTakesThePassReply) {
    game->stats.players[0] = MatchStats::Row{3, 2, 0, 1, 1, 5};
    // With no title given, the card announces the winner from the score and puts his sets first:
    // {1, 2} reads "Vermelho venceu  2 x 1".
    game->_open_stats_panel("", {1, 2});
    ASSERT_NE(game->_stats_panel, nullptr);
    EXPECT_TRUE(game->_stats_panel_shown());
    std::vector<std::string> texts;
    collect_texts(game->_stats_panel->card(), texts);
    // Compares whole label texts, so the spaces and the star have to match exactly.
    auto shows = [&texts](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
    EXPECT_TRUE(shows("Vermelho venceu  2 x 1"));
    EXPECT_TRUE(shows(game->_player_name(game->local_player) + " (você)  ★"));
    EXPECT_TRUE(shows("CPU"));

    // The pass reply lands on the card that is up.
    game->_on_pass_xp(Game::Json{{"ganhou_xp", 100}, {"xp", 500}});
    EXPECT_NE(game->_stats_panel->pass_box(), nullptr);

    // A second card replaces the first in the same panel; hiding it frees the overlay again.
    StatsPanel* panel = game->_stats_panel;
    game->_open_stats_panel("Intervalo  ·  Azul 5 x 3 Vermelho", {5, 3});
    EXPECT_EQ(game->_stats_panel, panel);
    // The pass box belonged to the replaced card. Leaving it would show the old reply under the
    // new result.
    EXPECT_EQ(game->_stats_panel->pass_box(), nullptr);
    game->_hide_stats_panel();
    EXPECT_FALSE(game->_stats_panel_shown());
}

// --- the match keys and the pause -------------------------------------------------------------------

class MatchKeysTest : public MatchScreen {
protected:
    // A key pressed and let go, handed to the match input handler the way the interface passes it on.
    void tap(int scancode) {
        for (bool down : {true, false}) {
            // The input state is updated before the handler runs, in case it reads held keys, and
            // the release leaves nothing pressed for the next tap.
            const engine::InputEvent event = engine::InputEvent::key(scancode, down);
            engine::Input::get().parse_event(event);
            game->_on_input_event(event);
        }
    }
};

TEST_F(MatchKeysTest, ModeKeyCyclesTheSizeAndRestartsOfflineOnly) {
    game->rules.score = {5, 3};
    // The cycle wraps from six to two and does not pass through one a side.
    const int expected[] = {2, 3, 4, 5, 6, 2};
    for (int size : expected) {
        tap(SDL_SCANCODE_M);
        EXPECT_EQ(game->team_size, size);
        // Both sides are rebuilt, so pointers to players taken before the tap must not be used
        // after it.
        EXPECT_EQ(int(game->players.size()), 2 * size);
        // The first tap has to clear the 5-3 set above; a score carried over would belong to teams
        // that no longer exist.
        EXPECT_EQ(game->rules.score, (std::array<int, 2>{0, 0})) << "a fresh match at " << size;
        ASSERT_NE(game->local_player, nullptr);
    }
    game->online = true;
    tap(SDL_SCANCODE_M);
    EXPECT_EQ(game->team_size, 2) << "online the sides keep their size";
    game->online = false;
}

TEST_F(MatchKeysTest, NumberKeysSetTheCpuLevelOfflineOnly) {
    struct Case {
        int scancode;
        bool online;
        int expected;
    };
    // The key's number minus one is the level. The rows depend on their order: the online one
    // expects the 1 left by the row before it.
    const Case cases[] = {
        {SDL_SCANCODE_3, false, 2},
        {SDL_SCANCODE_1, false, 0},
        {SDL_SCANCODE_2, false, 1},
        {SDL_SCANCODE_3, true, 1},
    };
    for (const Case& c : cases) {
        game->online = c.online;
        tap(c.scancode);
        EXPECT_EQ(game->difficulty, c.expected) << c.scancode << (c.online ? " online" : " offline");
    }
    game->online = false;
}

TEST_F(MatchKeysTest, CameraAndServeTypeKeysWorkOnlineToo) {
    game->online = true;
    const bool jump = game->local_player->jump_serve;
    tap(SDL_SCANCODE_Q);
    // Compared with the value read before the tap, so the test holds whichever serve the player
    // starts with.
    EXPECT_NE(game->local_player->jump_serve, jump);
    // Checked before the camera key is pressed, so that the change to false below is known to come
    // from that key.
    EXPECT_TRUE(game->chase_view);
    tap(SDL_SCANCODE_C);
    EXPECT_FALSE(game->chase_view) << "wide view to TV";
    game->online = false;
}

TEST_F(MatchKeysTest, PauseEndsTheTimeEffectsFreezesAndTheBackRequestToggles) {
    if (!game->_pause_menu) game->_pause_menu = game->make_child<PauseMenu>();
    // Puts the match in the middle of a slow motion, with both the tree's scale and the timer set.
    tree.set_time_scale(Feel::SLOW_SCALE);
    game->_slow_t = Feel::SLOW_TIME;
    game->open_pause();
    EXPECT_TRUE(game->_pause_menu->is_open());
    EXPECT_DOUBLE_EQ(tree.time_scale(), 1.0);
    // Opening the pause this way ends the effect for good, unlike opening the menu directly, where
    // a hit stop still has time left afterwards.
    EXPECT_LE(game->_slow_t, 0.0) << "the slow motion does not resume after the pause";
    EXPECT_TRUE(game->local_player->frozen);

    // The same request closes an open menu and opens a closed one. Closing goes with releasing the
    // player, so he must not stay frozen.
    game->_on_back_request();
    EXPECT_FALSE(game->_pause_menu->is_open());
    EXPECT_FALSE(game->local_player->frozen);
    game->_on_back_request();
    EXPECT_TRUE(game->_pause_menu->is_open());
    game->_pause_menu->close();
}

TEST_F(MatchKeysTest, TheOfflinePauseLeavesNoCommandHintUnderIt) {
    ASSERT_NE(game->hud, nullptr);
    if (!game->_pause_menu) game->_pause_menu = game->make_child<PauseMenu>();
    game->phase = Game::SERVING;
    // The local player is about to serve, a state that always gives a hint, so an empty line later
    // can only come from the pause.
    game->_server = game->local_player;
    tree.frame(1.0 / 60.0);
    ASSERT_NE(game->hud->hint_text(), "") << "the serve hint shows before the pause";

    game->open_pause();
    tree.frame(1.0 / 60.0);
    // The tree is paused in this frame, so the hint must be cleared even though the match itself
    // stands still; otherwise it would remain under the menu.
    EXPECT_TRUE(tree.paused());
    EXPECT_EQ(game->hud->hint_text(), "");

    game->_pause_menu->close();
    // Phase and server have not changed, so one running frame is enough to write the serve hint
    // again.
    tree.frame(1.0 / 60.0);
    EXPECT_NE(game->hud->hint_text(), "") << "the hint comes back with the match";
}

}  // namespace
}  // namespace tarku
