// The tick loop and the phase machine: the accumulator, serve timing, the
// point pause, match end and the offline restart.
#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/input/input.hpp"
#include "tests/game/match/game_test_util.hpp"

namespace tarku {
namespace {

using testing::MatchMachine;
using testing::MatchOptions;

// Sixty steps at 0.35 make 21 on paper, but 0.35 has no exact binary form, so the carried
// remainder ends a hair below 1 and only 20 ticks have come due. The last tick is late, not lost:
// the next call pays it out.
TEST(GameTick, SlowMotionStepsAddUpInDouble) {
    double acc = 0.0;
    int ticks = 0;
    for (int i = 0; i < 60; ++i) ticks += Game::_ticks_due(acc, 0.35);
    EXPECT_EQ(ticks, 20);
    EXPECT_LT(acc, 1.0);
    EXPECT_GT(acc, 0.99);
    EXPECT_EQ(Game::_ticks_due(acc, 0.35), 1);

    // A hit stop straight into slow motion keeps every fraction.
    acc = 0.0;
    ticks = 0;
    // Six steps at 0.06 and forty at 0.35 make 14.36. Ticks handed out plus the remainder must
    // match that sum, so clearing the accumulator when the scale changes would fail here by the
    // dropped 0.36.
    double sum = 0.0;
    for (int i = 0; i < 6; ++i) {
        ticks += Game::_ticks_due(acc, 0.06);
        sum += 0.06;
    }
    for (int i = 0; i < 40; ++i) {
        ticks += Game::_ticks_due(acc, 0.35);
        sum += 0.35;
    }
    EXPECT_NEAR(ticks + acc, sum, 1e-9);
}

// If the scale applied here, ten steps at 0.35 would give only three ticks.
TEST(GameTick, HeadlessRunsOneTickPerStepWhateverTheScale) {
    MatchMachine m;
    m.tree.set_time_scale(0.35);
    m.steps(10);
    EXPECT_EQ(m.game->tick, 10);
    m.tree.set_time_scale(1.0);
}

TEST(GameTick, FirstServeWaitsThirtyTicksAndAnEarlyPressStillServes) {
    MatchMachine m;
    Game& g = *m.game;
    ASSERT_EQ(g.phase, Game::SERVING);
    ASSERT_EQ(g.server(), g.local_player);
    EXPECT_EQ(g.serve_ready_tick(), 30);
    EXPECT_EQ(g.message(), "Saque do Azul: aperte a ação");
    // The press comes 25 ticks before the serve is allowed, so it has to outlast the wait. Tick 29
    // must still be SERVING and tick 30 must serve, which pins the delay from both sides.
    m.steps(5);
    g.local_player->trigger_action();
    m.steps(24);
    EXPECT_EQ(g.tick, 29);
    EXPECT_EQ(g.phase, Game::SERVING);
    m.steps(1);
    EXPECT_EQ(g.tick, 30);
    EXPECT_EQ(g.phase, Game::RALLY);
    EXPECT_TRUE(g.serve_in_flight());
    EXPECT_EQ(g.last_touch_team, 0);
}

// A tap of the action key that is up again before the next step, at a frame
// rate above the steps' and at ten frames a second: the local server serves.
TEST(GameTick, AQuickTapOfTheActionKeyServes) {
    const std::vector<std::vector<double>> frame_patterns{{0.3, 0.8}, {6.1}};  // in steps
    for (const auto& frames : frame_patterns) {
        SCOPED_TRACE(frames.size());
        MatchMachine m;
        Game& g = *m.game;
        engine::Input& input = engine::Input::get();
        // Both patterns use the same Input object, so a key left down by one pass would reach the
        // next.
        input.release_all();
        input.follow_steps(m.tree);
        // Lets the serve delay run out first, so that only the handling of the tap decides whether
        // he serves.
        m.steps(int(g.serve_ready_tick()) + 1);
        ASSERT_EQ(g.phase, Game::SERVING);
        ASSERT_EQ(g.server(), g.local_player);
        input.parse_event(engine::InputEvent::key(SDL_SCANCODE_F, true));
        input.parse_event(engine::InputEvent::key(SDL_SCANCODE_F, false));
        // With {0.3, 0.8} the first frame is too short for a step, and the key is already up when
        // the second brings the total to 1.1. With {6.1} the whole tap comes before a frame that
        // spans several steps.
        for (double length : frames) {
            m.tree.frame(length * engine::SceneTree::STEP);
            input.end_frame();
        }
        EXPECT_TRUE(m.run_until([&] { return g.serve_in_flight(); }, 10)) << "the tap was lost";
        input.release_all();
    }
}

TEST(GameTick, ServerStandsBehindHisEndLineWithTheBallInHand) {
    MatchMachine m({.team_size = 3});
    Game& g = *m.game;
    Player* s = g.server();
    ASSERT_NE(s, nullptr);
    // Team 0 plays on the negative x side, hence the minus sign; he stands 0.8 beyond the end
    // line.
    EXPECT_NEAR(s->position().x, -(Court::half_length() + 0.8f), 1e-4);
    EXPECT_NEAR(s->position().z, g._homes[0].z, 1e-4);
    EXPECT_TRUE(s->serve_lock);
    m.steps(1);
    EXPECT_TRUE(g.ball->is_held());
    EXPECT_NEAR(glm::distance(g.ball->position(), s->hand_position()), 0.0f, 0.06f);
}

TEST(GameTick, PointPauseEndsOnThe109thTick) {
    MatchMachine m;
    Game& g = *m.game;
    m.puppets();
    g._end_rally(1, "bola no chão");
    ASSERT_EQ(g.phase, Game::POINT_PAUSE);
    int ticks = 0;
    // The cap of 200 turns a pause that never ends into a failed count instead of a hanging test.
    while (g.phase == Game::POINT_PAUSE && ticks < 200) {
        m.steps(1);
        ++ticks;
    }
    EXPECT_EQ(ticks, 109);
    EXPECT_EQ(g.phase, Game::SERVING);
    EXPECT_EQ(g.server()->team, 1);
}

TEST(GameTick, AnEmptyServingTeamStartsNoServe) {
    MatchMachine m;
    Game& g = *m.game;
    m.puppets();
    for (Player* p : g.team_roster(1)) p->set_benched(true);
    g.rules.serving_team = 1;
    // An unchanged spawn_seq is the sign that no serve was set up.
    const int seq = g.spawn_seq;
    g._start_serve();
    EXPECT_EQ(g.spawn_seq, seq);
    m.steps(3);  // the step between rallies runs again, without a modulo by zero
    EXPECT_EQ(g.spawn_seq, seq);
}

TEST(GameTick, MatchOverThenAPressRestartsKeepingTheRotation) {
    MatchMachine m;
    Game& g = *m.game;
    m.puppets();
    g._server_index = {3, 1};
    g.rules.sets = {1, 0};
    // One point short of the set, with one set already won, so the next point for team 0 ends the
    // match.
    g.rules.score = {Rules::LENGTHS[Rules::SHORT].points - 1, 0};
    g.rules.serving_team = 0;
    g._end_rally(0, "bola no chão");
    EXPECT_TRUE(g.rules.match_over);
    // The rules know at once that the match is over, but the phase only changes after the same 109
    // ticks of point pause.
    m.steps(109);
    ASSERT_EQ(g.phase, Game::MATCH_OVER);
    EXPECT_EQ(g.message(), "Fim de jogo!\nAperte a ação para jogar de novo");
    m.steps(20);
    EXPECT_EQ(g.phase, Game::MATCH_OVER);  // nobody pressed
    g.players[2]->trigger_action();
    m.steps(1);
    EXPECT_EQ(g.phase, Game::SERVING);
    EXPECT_EQ(g.rules.score, (std::array<int, 2>{0, 0}));
    EXPECT_EQ(g.rules.sets, (std::array<int, 2>{0, 0}));
    EXPECT_EQ(g.rules.serving_team, 0);
    EXPECT_EQ(g.server_index(), (std::array<int, 2>{3, 1}));
    EXPECT_EQ(g.stats.players[0].points, 0);
    // The restart uses the press up, so it does not linger into the new match.
    EXPECT_FALSE(g.players[2]->has_buffered_action());
}

}  // namespace
}  // namespace tarku
