// What the match screen builds around the match (scoreboards, effects, HUD,
// pause overlay) and how the match's feedback reaches them.
#include <cmath>

#include <gtest/gtest.h>

#include "src/game/presentation/hud.hpp"
#include "src/game/presentation/particles.hpp"
#include "src/game/presentation/play_guides.hpp"
#include "src/game/presentation/stats_panel.hpp"
#include "src/game/venue/court_builder.hpp"
#include "src/game/venue/scoreboard.hpp"
#include "src/ui/pause_menu.hpp"
#include "tests/game/match/game_test_util.hpp"

namespace tarku {
namespace {

using testing::MatchMachine;
using testing::MatchOptions;

TEST(GameBuild, ScoreboardsFaceTheCourtFromBothEndsOnlyInTheGym) {
    struct Case {
        const char* what;
        MatchOptions options;
        // Follows the court actually built, not the one asked for: four a side on the beach ends
        // up in the gym, so its boards show.
        bool boards_shown;
    };
    const Case cases[] = {
        {"gym 2 a side", {.team_size = 2, .arena = Court::GYM}, true},
        {"beach 2 a side", {.team_size = 2, .arena = Court::BEACH}, false},
        {"beach asked for 4 a side is the gym", {.team_size = 4, .arena = Court::BEACH}, true},
    };
    for (const Case& c : cases) {
        MatchMachine m(c.options);
        Game& g = *m.game;
        for (int i = 0; i < 2; ++i) {
            const Scoreboard* board = g._scoreboards[size_t(i)];
            // The boards exist on the beach as well and are merely hidden there, so code that
            // updates them finds two pointers in both venues.
            ASSERT_NE(board, nullptr) << c.what;
            const float side = Court::side_sign(i);
            EXPECT_FLOAT_EQ(board->position().x, side * CourtBuilder::scoreboard_x()) << c.what;
            EXPECT_FLOAT_EQ(board->position().y, 4.6f) << c.what;
            EXPECT_FLOAT_EQ(board->position().z, 0.0f) << c.what;
            // A quarter turn toward the centre: the board at negative x turns by +pi/2 and the one
            // at positive x by -pi/2.
            EXPECT_NEAR(board->rotation().y, -side * 1.5707963f, 1e-5f) << c.what;
            EXPECT_EQ(board->visible(), c.boards_shown) << c.what;
        }
    }
}

TEST(GameBuild, HeadlessScreenHasItsOverlaysButNoSoundOrParticles) {
    struct Case {
        const char* what;
        MatchOptions options;
        // False for a king match, the one case here whose HUD does not offer the key that changes
        // the team size.
        bool mode_key;
        bool chaos_page;
    };
    const Case cases[] = {
        {"normal", {.team_size = 2}, true, false},
        {"chaos", {.team_size = 2, .game_mode = Game::CHAOS}, true, true},
        {"king", {.team_size = 2, .king_minutes = 2}, false, false},
    };
    for (const Case& c : cases) {
        MatchMachine m(c.options);
        Game& g = *m.game;
        ASSERT_NE(g.hud, nullptr) << c.what;
        EXPECT_FALSE(g.hud->online) << c.what;
        EXPECT_EQ(g.hud->mode_key, c.mode_key) << c.what;
        ASSERT_NE(g._pause_menu, nullptr) << c.what;
        EXPECT_FALSE(g._pause_menu->is_open()) << c.what;
        // The page is a pointer that stays null outside chaos mode, so it has to be checked before
        // use.
        EXPECT_EQ(g._pause_menu->chaos_page() != nullptr, c.chaos_page) << c.what;
        ASSERT_NE(g._guides, nullptr) << c.what;
        EXPECT_EQ(g._guides->game, &g) << c.what;
        ASSERT_NE(g._particles, nullptr) << c.what;
        // The particle pool is built even without a display but starts switched off. A test that
        // wants to count particles has to enable it first.
        EXPECT_FALSE(g._particles->enabled()) << c.what;
        EXPECT_EQ(g._sfx, nullptr) << c.what;
        // The venue stays the first child, behind everything built after it.
        ASSERT_FALSE(g.children().empty());
        EXPECT_EQ(g.children().front().get(), g._arena_root) << c.what;
    }
}

TEST(GameBuild, ClosingThePauseOverlayUnfreezesTheLocalPlayer) {
    MatchMachine m;
    Game& g = *m.game;
    g._pause_menu->open();
    // The menu is opened directly here and not through open_pause, so the test sets the freeze
    // itself. Closing the menu must clear it whoever set it.
    g.local_player->frozen = true;
    g._pause_menu->close();
    EXPECT_FALSE(g.local_player->frozen);
    EXPECT_FALSE(g._pause_menu->is_open());
}

TEST(GameBuild, TheIntroEndFreesTheServeAndThePlayerUnlessPaused) {
    for (const bool paused : {false, true}) {
        MatchMachine m;
        Game& g = *m.game;
        m.steps(3);
        // Puts the match in the state of a running intro: the serve held at the hold tick and the
        // player unable to move. _end_intro has to replace that hold with a deadline counted from
        // the current tick.
        g._serve_ready_at = Game::INTRO_HOLD_TICK;
        g.local_player->frozen = true;
        if (paused) g._pause_menu->open();
        g._end_intro();
        EXPECT_EQ(g.serve_ready_tick(), g.tick + Game::SERVE_DELAY_TICKS) << paused;
        // An open pause menu keeps the player frozen past the end of the intro; closing the menu
        // is what releases him then. The serve deadline is set in both cases.
        EXPECT_EQ(g.local_player->frozen, paused) << paused;
        if (paused) g._pause_menu->close();
    }
}

TEST(GameFeedback, ABodyTouchingDownKicksUpDust) {
    MatchMachine m;
    Game& g = *m.game;
    g._particles->set_enabled(true);
    Player* p = g.players[1];
    const glm::vec3 home = p->position();
    p->set_position(home + glm::vec3(0.0f, 0.6f, 0.0f));
    // Moving the body does not itself change its grounded flag; a later step does. Waiting for the
    // flag to drop first keeps the next wait from passing at once on the old value.
    ASSERT_TRUE(m.run_until([&] { return !p->grounded(); }, 5));
    ASSERT_TRUE(m.run_until([&] { return p->grounded(); }, 60));
    g._particles->step(0.0);
    // A lower bound, because other effects may add particles during the same steps.
    EXPECT_GE(g._particles->alive(), Feel::FX_STEP.count);
}

TEST(GameFeedback, PointsMessagesAndLabelsReachTheHud) {
    MatchMachine m;
    Game& g = *m.game;
    m.puppets();
    EXPECT_EQ(g.hud->message_text(), "Saque do Azul: aperte a ação");

    // A labelled pass flashes its label.
    const glm::vec3 from(-3.0f, 1.0f, 0.0f);
    g._launch(g.players[0], Player::Anim::BUMP, from, {0.0f, 5.0f, 0.0f}, g.tick, "Manchete!", 0.0f);
    EXPECT_EQ(g.hud->flash_text(), "Manchete!");

    // A spike of the local player's team shows the small popup instead of the flash.
    g._launch(g.players[1], Player::Anim::SPIKE, from, {8.0f, -2.0f, 0.0f}, g.tick, "Cortada!", 0.35f);
    EXPECT_EQ(g.hud->popup_text(), "CORTADA!");
    EXPECT_EQ(g.hud->flash_text(), "");

    // A rally's end: the big popup and the composed centre message.
    g.phase = Game::RALLY;
    // Team 1 is made the last to touch, so a ball landing out is its error and the point goes to
    // Azul, team 0.
    g.rules.register_touch(1, 2);
    g.last_touch_team = 1;
    // x = -12 is out on the longest court too, whose half length is 11 m.
    g._on_ball_landed({-12.0f, 0.22f, 0.0f});
    EXPECT_EQ(g.hud->popup_text(), "FORA!");
    EXPECT_EQ(g.hud->message_text(), g.message());
    // rfind with position 0 is a prefix test: more text may follow the reason in the composed
    // message.
    EXPECT_EQ(g.message().rfind("Ponto do Azul (bola fora)", 0), 0u) << g.message();
}

TEST(GameFeedback, TheFinalCardShowsAtTheEndAndHidesOnARestart) {
    MatchMachine m;
    Game& g = *m.game;
    m.puppets();
    // The panel is created when a card is first needed, so before that the pointer is null.
    EXPECT_EQ(g._stats_panel, nullptr);
    g.rules.sets = {1, 1};
    // At one set each the deciding set is on, and team 0 stands one point short of its tiebreak
    // length. The single rally ended below therefore closes the set and the match.
    g.rules.score = {Rules::LENGTHS[Rules::SHORT].tiebreak - 1, 0};
    g.phase = Game::RALLY;
    g._end_rally(0, "bola no chão");
    // The card does not come with the point itself: the pause after the rally has to run out
    // before the phase becomes MATCH_OVER.
    m.steps(109);
    ASSERT_EQ(g.phase, Game::MATCH_OVER);
    ASSERT_NE(g._stats_panel, nullptr);
    EXPECT_TRUE(g._stats_panel->visible());
    // Headless, nothing is reported to the economy.
    EXPECT_FALSE(g.match_reported());

    // Once the match is over, the local player's action starts a new one instead of hitting a
    // ball.
    g.local_player->trigger_action();
    m.steps(1);
    EXPECT_EQ(g.phase, Game::SERVING);
    EXPECT_FALSE(g._stats_panel->visible());
}

TEST(GameFeedback, TheEconomyHearsOfAMatchOnceAndNeverOfAHalftimeCard) {
    MatchMachine m;
    Game& g = *m.game;
    g._display = true;  // as on a machine with a screen
    // A card with its own title is the halftime one and is not reported; the call without a title
    // below is the final card, which is.
    g._show_stats_panel("Intervalo  ·  Azul 3 x 2 Vermelho");
    EXPECT_FALSE(g.match_reported());
    g._show_stats_panel();
    EXPECT_TRUE(g.match_reported());
    EXPECT_TRUE(g._stats_panel->visible());
    // A new match on the same screen reports again.
    g._reset_stats();
    EXPECT_FALSE(g.match_reported());
    EXPECT_FALSE(g._stats_panel->visible());

    // Without a local player (a dedicated host) nothing is reported.
    g.local_player = nullptr;
    g._show_stats_panel();
    EXPECT_FALSE(g.match_reported());
}

}  // namespace
}  // namespace tarku
