/*
 * Drives KingMode through its rules without a running match: the tests write its public fields
 * (clock, half, flags, size), call a step and check the result. One second is 60 ticks, so a
 * five-minute half lasts 18000 ticks. Time runs through advance or run_clock, end_of_rally picks
 * what follows a rally, and start_halftime with tick_halftime leads into the second half. Cards
 * enter through apply_card, act in queries such as points_for and speed_factor, and leave in
 * expire_effects. The closing tests send the whole state through to_array and from_array and
 * demand that a refused array leaves the receiver as it was.
 */
#include "src/game/king/king_mode.hpp"

#include <gtest/gtest.h>

#include "src/game/king/cards/king_cards.hpp"
#include "tests/game/king/cards/card_table.hpp"

namespace tarku {
namespace {

using Json = nlohmann::ordered_json;
using testing::CardTable;

// Starts from a default KingConfig instead of KingConfig::load(), so the tick numbers below do not
// move when the loaded record is edited.
KingConfig settings(int team_size = 6, int start_size = 2) {
    KingConfig config;
    config.team_size = team_size;
    config.start_size = start_size;
    return config;
}

CardEffectPtr card_for(std::string_view id, int team) {
    return CardEffect::create(KingCards::card(id), team);
}

TEST(KingModeSetup, MinutesComeFromTheRecordUnlessGiven) {
    KingMode shipped(0);
    EXPECT_EQ(shipped.half_minutes, KingConfig::load().half_minutes);
    KingMode eight(settings(), 8);
    EXPECT_EQ(eight.half_ticks(), 28800);
    // Zero minutes falls back to the config's own value, here five, which gives 5 * 60 * 60 =
    // 18000 ticks.
    KingMode five(settings(), 0);
    EXPECT_EQ(five.half_ticks(), 18000);
    EXPECT_EQ(five.size, 2);
    EXPECT_EQ(five.half, 1);
}

TEST(KingModeClock, ClockTexts) {
    struct Case {
        int ticks;
        const char* text;
    };
    // Remaining time is rounded up to whole seconds. At tick 1 there are 17999 ticks left, 299.98
    // s, which still reads 5:00; 0:00 appears only when no tick is left.
    const Case cases[] = {{0, "5:00"},     {1, "5:00"},     {60, "4:59"},
                          {17941, "0:01"}, {17999, "0:01"}, {18000, "0:00"}};
    KingMode mode(settings(), 5);
    for (const Case& c : cases) {
        mode.ticks = c.ticks;
        EXPECT_EQ(mode.clock_text(), c.text) << c.ticks;
    }
    mode.golden_point = true;
    EXPECT_EQ(mode.clock_text(), "OURO");
    // golden_point is still set here, so this also fixes the order: the shootout text wins over
    // the golden point text.
    mode.shootout = true;
    EXPECT_EQ(mode.clock_text(), "DUELO");
}

TEST(KingModeClock, AdvanceStopsAtTheEndAndDuringPauses) {
    KingMode mode(settings(), 1);
    // A one-minute half has 3600 ticks, so this is one step before the end. The second advance
    // must not push the clock past it.
    mode.ticks = 3599;
    mode.advance();
    EXPECT_EQ(mode.ticks, 3600);
    EXPECT_TRUE(mode.time_up());
    mode.advance();
    EXPECT_EQ(mode.ticks, 3600);

    mode.ticks = 100;
    mode.golden_point = true;
    mode.advance();
    EXPECT_EQ(mode.ticks, 100);
    mode.golden_point = false;
    mode.halftime = true;
    mode.advance();
    EXPECT_EQ(mode.ticks, 100);
}

TEST(KingModeGrowth, DueSizeFollowsTheClock) {
    struct Case {
        int minutes;
        int ticks;
        int due;
    };
    // Growing from 2 to 6 players splits the half into five equal parts, one more than the four
    // entries. For five minutes a part is 18000 / 5 = 3600 ticks, so entries fall due at 3600,
    // 7200, 10800 and 14400; for three minutes the first comes at 10800 / 5 = 2160.
    const Case cases[] = {
        {5, 0, 2},     {5, 3599, 2},  {5, 3600, 3}, {5, 7200, 4}, {5, 10799, 4}, {5, 10800, 5},
        {5, 14400, 6}, {5, 17999, 6}, {3, 2159, 2}, {3, 2160, 3}, {8, 5759, 2},  {8, 5760, 3},
    };
    for (const Case& c : cases) {
        KingMode mode(settings(), c.minutes);
        mode.ticks = c.ticks;
        EXPECT_EQ(mode.due_size(), c.due) << c.minutes << " min, tick " << c.ticks;
    }
}

TEST(KingModeGrowth, EntriesCatchUpOneAtATime) {
    KingMode mode(settings(), 5);
    // Two parts of the half have passed, so four players are due while two are playing. Each
    // add_player call brings in one and returns the new size, and entry_due stays true until the
    // size has caught up.
    mode.ticks = 7200;
    EXPECT_TRUE(mode.entry_due());
    EXPECT_EQ(mode.add_player(), 3);
    EXPECT_TRUE(mode.entry_due());
    EXPECT_EQ(mode.add_player(), 4);
    EXPECT_FALSE(mode.entry_due());
    // At the full team size add_player is a no-op that returns 6, so an extra call cannot overfill
    // the court.
    mode.size = 6;
    EXPECT_EQ(mode.add_player(), 6);

    mode.size = 2;
    mode.golden_point = true;
    EXPECT_FALSE(mode.entry_due());
    mode.golden_point = false;
    mode.shootout = true;
    EXPECT_FALSE(mode.entry_due());

    // A team that starts complete has no entries to spread over the half, and the size must hold
    // at 4 even on the last tick.
    KingMode full(settings(4, 4), 5);
    full.ticks = full.half_ticks();
    EXPECT_EQ(full.due_size(), 4);
    EXPECT_FALSE(full.entry_due());
}

TEST(KingModeGrowth, SecondHalfPlaysAtFullSize) {
    KingMode mode(settings(), 5);
    // The clock still stands at 0, where the first half would ask for two players, so the half
    // alone decides the size here.
    mode.half = 2;
    EXPECT_EQ(mode.due_size(), 6);
}

TEST(KingModeCards, RoundsFallInsideTheirWindows) {
    // The card time is random, so many seeds are tried against inclusive bounds. In the first half
    // the window runs from 2:00 to 3:30 of play (7200 to 12600 ticks), in the second from 1:00 to
    // 3:00.
    for (uint64_t seed = 1; seed <= 200; ++seed) {
        KingMode mode(settings(), 5);
        mode.match_seed = seed;
        mode.reset();
        EXPECT_GE(mode.card_at, 7200);
        EXPECT_LE(mode.card_at, 12600);
        EXPECT_FALSE(mode.cards_drawn);
        mode.start_halftime();
        // Runs the break down to its last tick, on which tick_halftime returns true and the second
        // half begins with its own card_at.
        while (!mode.tick_halftime()) {
        }
        EXPECT_GE(mode.card_at, 3600);
        EXPECT_LE(mode.card_at, 10800);
    }
}

TEST(KingModeCards, TheSeedSetAfterCreationDecidesTheDraws) {
    // The controller sets the seed after creating the mode and resets it, so
    // a mode reset with a seed draws like any other mode with that seed.
    KingMode a(settings(), 5);
    a.match_seed = 99;
    a.reset();
    KingMode b(settings(), 5);
    b.match_seed = 99;
    b.reset();
    EXPECT_EQ(a.card_at, b.card_at);
    // Equal card times could be chance, so the next raw number is compared too: both generators
    // must also stand at the same position. This check itself moves a's generator on, which the
    // reset below has to undo.
    EXPECT_EQ(a.rng.next_u32(), b.rng.next_u32());

    // A rematch replays the same King draws.
    a.reset();
    KingMode c(settings(), 5);
    c.match_seed = 99;
    c.reset();
    EXPECT_EQ(a.card_at, c.card_at);
    EXPECT_EQ(a.rng.next_u32(), c.rng.next_u32());
}

TEST(KingModeCards, DueOnlyWhenPlayIsOpen) {
    KingMode mode(settings(), 5);
    // Set by hand to replace the drawn time. The boundary is inclusive: not due at tick 99, due at
    // 100.
    mode.card_at = 100;
    mode.ticks = 99;
    EXPECT_FALSE(mode.cards_due());
    mode.ticks = 100;
    EXPECT_TRUE(mode.cards_due());
    // Walks the flags through member pointers and clears each one again, so every check shows that
    // a single flag is enough to hold the cards back.
    for (bool KingMode::*flag :
         {&KingMode::cards_drawn, &KingMode::golden_point, &KingMode::shootout, &KingMode::halftime}) {
        mode.*flag = true;
        EXPECT_FALSE(mode.cards_due());
        mode.*flag = false;
    }
    mode.config.cards_enabled = false;
    EXPECT_FALSE(mode.cards_due());
}

TEST(KingModeEnd, GoldenMinuteDueInTheLastMinuteOfTheSecondHalf) {
    KingMode mode(settings(), 5);
    // The last minute of a five-minute half starts at 18000 - 3600 = 14400 ticks.
    mode.ticks = 14400;
    EXPECT_FALSE(mode.golden_minute_due());  // first half
    mode.half = 2;
    mode.ticks = 14399;
    EXPECT_FALSE(mode.golden_minute_due());
    mode.ticks = 14400;
    EXPECT_TRUE(mode.golden_minute_due());
    mode.golden_minute = true;
    EXPECT_FALSE(mode.golden_minute_due());
    mode.golden_minute = false;
    mode.config.golden_minute = false;
    EXPECT_FALSE(mode.golden_minute_due());
}

TEST(KingModeEnd, EndOfRallyOutcomes) {
    struct Case {
        std::string tie_break;
        int half;
        int ticks;
        std::array<int, 2> score;
        KingMode::Outcome outcome;
        bool golden_point;
        bool shootout;
    };
    // Before the end of the half the score does not matter, so even 7 to 7 at tick 17999
    // continues. Once time is up, the first half leads to the break, a lead in the second half
    // ends the match, and only a tie there consults tie_break and sets the matching flag.
    const Case cases[] = {
        {"ponto_de_ouro", 1, 100, {3, 1}, KingMode::CONTINUE, false, false},
        {"ponto_de_ouro", 1, 18000, {3, 1}, KingMode::HALFTIME, false, false},
        {"duelo_de_saques", 2, 18000, {7, 7}, KingMode::SHOOTOUT, false, true},
        {"ponto_de_ouro", 2, 18000, {7, 7}, KingMode::GOLDEN_POINT, true, false},
        {"ponto_de_ouro", 2, 18000, {8, 7}, KingMode::MATCH_OVER, false, false},
        {"duelo_de_saques", 2, 17999, {7, 7}, KingMode::CONTINUE, false, false},
    };
    for (const Case& c : cases) {
        KingConfig config = settings();
        config.tie_break = c.tie_break;
        KingMode mode(config, 5);
        mode.half = c.half;
        mode.ticks = c.ticks;
        EXPECT_EQ(mode.end_of_rally(c.score), c.outcome) << c.tie_break << " " << c.ticks;
        EXPECT_EQ(mode.golden_point, c.golden_point);
        EXPECT_EQ(mode.shootout, c.shootout);
    }
}

TEST(KingModeEnd, GoldenPointEndsTheMatchAndShootoutContinues) {
    KingMode mode(settings(), 5);
    mode.half = 2;
    mode.ticks = 18000;
    ASSERT_EQ(mode.end_of_rally({7, 7}), KingMode::GOLDEN_POINT);
    EXPECT_EQ(mode.end_of_rally({8, 7}), KingMode::MATCH_OVER);
    // With the golden point already running, the rally just played ends the match without another
    // look at the score, so even 8 to 8 is over.
    EXPECT_EQ(mode.end_of_rally({8, 8}), KingMode::MATCH_OVER);
    // golden_point is still true, yet the shootout takes precedence: end_of_rally only continues,
    // and the winner comes from shootout_result.
    mode.shootout = true;
    EXPECT_EQ(mode.end_of_rally({8, 8}), KingMode::CONTINUE);
}

TEST(KingModeShootout, Sequences) {
    struct Case {
        std::vector<bool> serves;  // alternating from team 0
        std::vector<int> results;  // after each serve
    };
    // Each team has three serves, and the duel stops early once the other side can no longer catch
    // up. In the first case the third serve makes it 2 to 0, but team 1 still has two left and
    // could draw level; after its miss on the fourth only one is left, so team 0 wins. From the
    // seventh serve on, a result waits for the end of each pair, so that both teams have served
    // equally often.
    const Case cases[] = {
        // 2 to 0 with one serve left to team 1: decided at the fourth serve.
        {{true, false, true, false}, {-1, -1, -1, 0}},
        // Three each at 1 to 1, then a pair of sudden death.
        {{true, false, false, true, false, false, true, false}, {-1, -1, -1, -1, -1, -1, -1, 0}},
        // Sudden death: equal pairs go on.
        {{true, true, true, true, true, true, false, false, true, false},
         {-1, -1, -1, -1, -1, -1, -1, -1, -1, 0}},
        // Team 1 two up with one serve left to team 0.
        {{false, true, false, true}, {-1, -1, -1, 1}},
        {{true, true, false, false, true, true}, {-1, -1, -1, -1, -1, -1}},
        // Sudden death won by team 1.
        {{true, true, true, true, true, true, false, true}, {-1, -1, -1, -1, -1, -1, -1, 1}},
    };
    for (const Case& c : cases) {
        KingMode mode(settings(), 5);
        mode.shootout = true;
        for (size_t i = 0; i < c.serves.size(); ++i) {
            // The turn is read before the serve is recorded, because shootout_result passes it to
            // the other team.
            EXPECT_EQ(mode.shoot_turn, int(i % 2));
            EXPECT_EQ(mode.shootout_result(c.serves[i]), c.results[i]) << "serve " << i;
        }
    }
}

TEST(KingModeShootout, PeriodTextShowsTheDuelScore) {
    KingMode mode(settings(), 5);
    mode.shootout = true;
    mode.shootout_result(true);
    mode.shootout_result(false);
    mode.shootout_result(true);
    EXPECT_EQ(mode.period_text(), "Duelo de saques 2 x 0");
    EXPECT_EQ(mode.shoot_taken, (std::array<int, 2>{2, 1}));
}

TEST(KingModeShootout, RostersRotateThroughEveryPlayer) {
    KingMode mode(settings(4, 2), 5);
    const std::vector<int> blue{0, 1, 2, 3};
    const std::vector<int> red{4, 5, 6, 7};
    std::vector<int> blue_servers;
    for (int serve = 0; serve < 10; ++serve) {
        const bool blue_turn = mode.shoot_turn == 0;
        // The serving team's roster goes first, and the pair comes back as server, then receiver.
        std::array<int, 2> pair = mode.duel_pair(blue_turn ? blue : red, blue_turn ? red : blue);
        if (blue_turn) blue_servers.push_back(pair[0]);
        if (serve == 1) {
            EXPECT_EQ(pair, (std::array<int, 2>{4, 1}));  // red serves at Blue's second player
        }
        // Recording the serve is what moves the rotation on; duel_pair alone would name the same
        // pair again. Ten serves give Blue five turns, one more than its four players.
        mode.shootout_result(true);
    }
    // The fifth serve of a team of four is taken again by its first player.
    EXPECT_EQ(blue_servers, (std::vector<int>{0, 1, 2, 3, 0}));
}

TEST(KingModeHalftime, CountsDownThenStartsTheSecondHalf) {
    KingMode mode(settings(), 5);
    // Set below the full size so that the jump to 6 at the end of the break can be seen.
    mode.size = 4;
    mode.ticks = 18000;
    mode.cards_drawn = true;
    mode.sent_off = {3};
    mode.start_halftime();
    EXPECT_TRUE(mode.halftime);
    EXPECT_EQ(mode.halftime_left, 600);
    EXPECT_EQ(mode.period_text(), "Intervalo");
    // The break lasts 600 ticks, ten seconds. ASSERT stops at the first early end, since the 600th
    // call below has to be the one that returns true.
    for (int i = 0; i < 599; ++i) ASSERT_FALSE(mode.tick_halftime());
    EXPECT_EQ(mode.halftime_left, 1);
    EXPECT_TRUE(mode.tick_halftime());
    EXPECT_FALSE(mode.halftime);
    EXPECT_EQ(mode.half, 2);
    EXPECT_EQ(mode.ticks, 0);
    EXPECT_EQ(mode.size, 6);
    EXPECT_FALSE(mode.cards_drawn);
    // A sending-off outlasts the break, while the clock and cards_drawn start afresh.
    EXPECT_EQ(mode.sent_off, std::vector<int>{3});
    EXPECT_EQ(mode.period_text(), "2º tempo");
}

// Flags are added without clearing the earlier ones, so each step shows that the newer text
// outranks those already set: half, golden minute, golden point, then the break.
TEST(KingModeTexts, PeriodTextPriorities) {
    KingMode mode(settings(), 5);
    EXPECT_EQ(mode.period_text(), "1º tempo");
    mode.golden_minute = true;
    EXPECT_EQ(mode.period_text(), "Minuto de ouro");
    mode.golden_point = true;
    EXPECT_EQ(mode.period_text(), "Ponto de ouro");
    mode.halftime = true;
    EXPECT_EQ(mode.period_text(), "Intervalo");
}

TEST(KingModeReset, BackToTheFirstHalf) {
    KingMode mode(settings(), 5);
    mode.half = 2;
    mode.ticks = 500;
    mode.size = 6;
    mode.golden_minute = mode.golden_point = mode.shootout = true;
    mode.sent_off = {1};
    mode.effects.push_back(card_for("escudo", 0));
    mode.shoot_scores = {2, 3};
    mode.shoot_turn = 1;
    mode.reset();
    EXPECT_EQ(mode.half, 1);
    EXPECT_EQ(mode.ticks, 0);
    EXPECT_EQ(mode.size, 2);
    EXPECT_FALSE(mode.golden_minute || mode.golden_point || mode.shootout);
    EXPECT_TRUE(mode.sent_off.empty());
    EXPECT_TRUE(mode.effects.empty());
    EXPECT_EQ(mode.shoot_scores, (std::array<int, 2>{0, 0}));
    EXPECT_EQ(mode.shoot_turn, 0);
}

// Puts players 0 to 2 of team 0 and 6 to 8 of team 1 on a stand-alone table, so cards can be
// played on them without a match.
class KingModePoints : public ::testing::Test {
protected:
    CardTable table{{0, 1, 2}, {6, 7, 8}};
    KingMode mode{settings(), 5};
    // Starts with stale text, so a test can see that points_for rewrites it even for a plain
    // point.
    std::string note = "old";

    // Plays a card as far as the mode is concerned: setup, apply_card, then the mode's list is
    // copied to the table so both hold the same effects. The target is written after setup, so it
    // replaces whatever setup chose; -1 keeps that choice. The fixed generator seed makes the
    // choice repeatable.
    CardEffectPtr play(std::string_view id, int team, int target = -1) {
        CardEffectPtr effect = card_for(id, team);
        engine::Rng rng(1);
        effect->setup(table, rng);
        if (target >= 0) effect->target_pid = target;
        mode.apply_card(table, effect);
        table.effects = mode.effects;
        return effect;
    }
};

TEST_F(KingModePoints, PlainPointIsOne) {
    EXPECT_EQ(mode.points_for(0, 1, note), 1);
    EXPECT_EQ(note, "");
}

TEST_F(KingModePoints, ShieldCancelsOneRivalPoint) {
    CardEffectPtr shield = play("escudo", 1);
    EXPECT_EQ(mode.points_for(1, 7, note), 1);  // the owner's own point
    EXPECT_EQ(mode.points_for(0, 1, note), 0);
    EXPECT_EQ(note, "ESCUDO!");
    EXPECT_TRUE(shield->consumed);
    // The spent shield is still in the list here, since only expire_effects removes it, so the
    // consumed flag has to keep it from cancelling a second point.
    EXPECT_EQ(mode.points_for(0, 1, note), 1);
    EXPECT_EQ(note, "");
    EXPECT_EQ(mode.expire_effects(table).size(), 1u);
}

TEST_F(KingModePoints, ShieldDoesNotHoldInTheGoldenPoint) {
    CardEffectPtr shield = play("escudo", 1);
    mode.golden_point = true;
    mode.golden_minute = true;
    // The shield is skipped and stays unspent, and the golden minute still doubles the point.
    EXPECT_EQ(mode.points_for(0, 1, note), 2);
    EXPECT_EQ(note, "ESCUDO NÃO VALE NO PONTO DE OURO");
    EXPECT_FALSE(shield->consumed);
}

TEST_F(KingModePoints, ShieldBeatsTheGoldenMinute) {
    play("escudo", 1);
    mode.golden_minute = true;
    EXPECT_EQ(mode.points_for(0, 1, note), 0);
    // The first point used up the shield, so the next one gets the doubled value.
    EXPECT_EQ(mode.points_for(0, 1, note), 2);
}

TEST_F(KingModePoints, MultipliersTakeTheLargestNotTheSum) {
    play("ponto_dobro_time", 0);
    // Player 1 now has both the team's and his own double. Adding or multiplying them would give
    // more than 2, and the golden minute further down must not raise it either.
    play("ponto_dobro_jogador", 0, 1);
    EXPECT_EQ(mode.points_for(0, 1, note), 2);
    EXPECT_EQ(mode.points_for(0, 2, note), 2);
    EXPECT_EQ(mode.points_for(1, 7, note), 1);
    mode.golden_minute = true;
    EXPECT_EQ(mode.points_for(0, 1, note), 2);
    // A point without a scoring player is passed as -1; it still gets the golden minute, but it
    // can never match a player card.
    EXPECT_EQ(mode.points_for(1, -1, note), 2);
}

TEST_F(KingModePoints, PlayerDoubleOnlyForItsTarget) {
    play("ponto_dobro_jogador", 0, 2);
    EXPECT_EQ(mode.points_for(0, 2, note), 2);
    EXPECT_EQ(mode.points_for(0, 1, note), 1);
    EXPECT_EQ(mode.points_for(0, -1, note), 1);
    EXPECT_EQ(mode.x2_target(table, 0), 2);
    EXPECT_EQ(mode.x2_target(table, 1), -1);
    // Player 2 leaves the court, so x2_target stops naming him although his card is still in the
    // list.
    table.court[0] = {0, 1};
    EXPECT_EQ(mode.x2_target(table, 0), -1);
}

TEST_F(KingModePoints, SpeedFactorsMultiplySlowAndFast) {
    play("congelado", 1, 1);
    play("estrela", 0, 1);
    // Both factors act on player 1, 0.55 * 1.25 = 0.6875, while a player without cards keeps 1.0.
    // For spike_speed, 0.0 stands for no card in force.
    EXPECT_DOUBLE_EQ(mode.speed_factor(1), 0.55 * 1.25);
    EXPECT_DOUBLE_EQ(mode.speed_factor(2), 1.0);
    EXPECT_DOUBLE_EQ(mode.spike_speed(1), 17.0);
    EXPECT_DOUBLE_EQ(mode.spike_speed(2), 0.0);
}

TEST_F(KingModePoints, NetBonusIsTheLargestNotTheSum) {
    play("rede_alta", 0);
    // Added straight to the list because apply_card would merge it with the first one. Only with
    // two entries can the test tell the largest bonus, 0.3, from a sum of 0.6.
    CardEffectPtr second = card_for("rede_alta", 0);
    second->target_team = 1;
    second->remaining = 5.0;
    mode.effects.push_back(second);
    second->apply(table);
    EXPECT_DOUBLE_EQ(mode.net_bonus(1), 0.3);
    EXPECT_DOUBLE_EQ(mode.net_bonus(0), 0.0);
}

TEST_F(KingModePoints, SameCardKeepsTheLongerTime) {
    CardEffectPtr first = play("congelado", 1, 1);
    first->remaining = 4.0;
    // Matches the running effect by card and target, so no second entry is made: the first one
    // takes over the longer time and the new object stays inactive. Other code must therefore keep
    // following the effect in the list, not the one just played.
    CardEffectPtr again = play("congelado", 1, 1);
    EXPECT_EQ(mode.effects.size(), 1u);
    EXPECT_DOUBLE_EQ(first->remaining, again->remaining);
    EXPECT_FALSE(again->active);
    play("congelado", 1, 2);  // another target is another effect
    EXPECT_EQ(mode.effects.size(), 2u);
}

TEST_F(KingModePoints, InstantCardsNeverJoinTheList) {
    // An instant card has done its work once applied, here on the score, so there is nothing left
    // to time or expire.
    play("roubo", 0);
    EXPECT_TRUE(mode.effects.empty());
    EXPECT_EQ(table.score, (std::array<int, 2>{1, 0}));
}

TEST_F(KingModePoints, TimersRunOutAndExpireInOrder) {
    CardEffectPtr frozen = play("congelado", 1, 1);
    CardEffectPtr bomb = play("saque_bomba", 0);
    // Exactly one tick of time, so a single step brings it to zero. The bomb has no timer: its
    // remaining of -1.0 is a marker that tick_effects must not count down.
    frozen->remaining = 1.0 / 60.0;
    mode.tick_effects(table, 1.0 / 60.0);
    EXPECT_DOUBLE_EQ(frozen->remaining, 0.0);
    EXPECT_EQ(bomb->remaining, -1.0);
    // It keeps acting until the step between rallies takes it out.
    EXPECT_DOUBLE_EQ(mode.speed_factor(1), 0.55);
    std::vector<CardEffectPtr> ended = mode.expire_effects(table);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0], frozen);
    EXPECT_FALSE(frozen->active);
    EXPECT_EQ(mode.effects.size(), 1u);
}

TEST_F(KingModePoints, CardTimersRunWithTheClockUntilTheTimeIsUp) {
    CardEffectPtr shield = play("escudo", 0);
    shield->remaining = 1.0;
    // Leaves 30 ticks, half a second, so the shield goes from 1.0 to 0.5. The comparison allows a
    // tiny error because 1/60 has no exact binary form and is subtracted thirty times.
    mode.ticks = mode.half_ticks() - 30;
    for (int i = 0; i < 30; ++i) mode.run_clock(table);
    EXPECT_TRUE(mode.time_up());
    EXPECT_NEAR(shield->remaining, 0.5, 1e-9);
    mode.run_clock(table);  // the last rally of the half runs on the clock that stands
    EXPECT_NEAR(shield->remaining, 0.5, 1e-9);

    mode.ticks = 0;
    // The golden point holds the clock although there is time on it again, and the card timers
    // have to stand still with it.
    mode.golden_point = true;
    mode.run_clock(table);
    EXPECT_EQ(mode.ticks, 0);
    EXPECT_NEAR(shield->remaining, 0.5, 1e-9);
}

TEST_F(KingModePoints, BombCardSpendsItsUses) {
    CardEffectPtr bomb = play("saque_bomba", 0);
    EXPECT_EQ(mode.bomb_card(1), nullptr);
    // Looking the card up does not spend it; only used_bomb does, which is why it can be fetched
    // twice per round. After the third use bomb_card returns null, while the effect stays listed
    // until expire_effects.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(mode.bomb_card(0), bomb);
        mode.bomb_card(0)->used_bomb();
    }
    EXPECT_EQ(mode.bomb_card(0), nullptr);
    EXPECT_EQ(mode.expire_effects(table).size(), 1u);
}

TEST_F(KingModePoints, SentOffPlayerComesBackWhenTheCardEnds) {
    CardEffectPtr card = play("um_a_menos", 0, 7);
    EXPECT_EQ(table.court[1], (std::vector<int>{6, 8}));
    // Running out of time ends the effect properly: expire_effects brings player 7 back into his
    // old place between 6 and 8.
    card->remaining = 0.0;
    mode.expire_effects(table);
    EXPECT_EQ(table.court[1], (std::vector<int>{6, 7, 8}));
    EXPECT_EQ(table.log, (std::vector<std::string>{"off 7", "back 7"}));
}

TEST_F(KingModePoints, ShootoutDropsEffectsWithoutTheirEnd) {
    play("um_a_menos", 0, 7);
    mode.sent_off = {7};
    // Unlike expire_effects, this empties the list without running the effects' end, so the log
    // shows no return for player 7.
    mode.drop_effects();
    EXPECT_TRUE(mode.effects.empty());
    EXPECT_TRUE(mode.sent_off.empty());
    EXPECT_EQ(table.log, (std::vector<std::string>{"off 7"}));
}

class KingModeArray : public ::testing::Test {
protected:
    KingMode host{settings(), 5};

    // Gives the fields values that differ from a new mode's, so an element lost on the way would
    // show up. One bomb is already spent, so that the uses left must travel too: three minus one
    // gives the "2 saques" checked below.
    void SetUp() override {
        host.half = 2;
        host.ticks = 1234;
        host.golden_minute = true;
        host.halftime_left = 0;
        host.size = 6;
        host.card_at = 4000;
        host.cards_drawn = true;
        host.sent_off = {3, 9};
        host.shoot_scores = {1, 2};
        host.shoot_taken = {3, 3};
        host.shoot_turn = 1;
        CardEffectPtr bomb = card_for("saque_bomba", 1);
        CardTable table{{0, 1}, {6, 7}};
        engine::Rng rng(3);
        bomb->setup(table, rng);
        bomb->apply(table);
        bomb->used_bomb();
        host.effects.push_back(bomb);
        CardEffectPtr frozen = card_for("congelado", 0);
        frozen->target_team = 1;
        frozen->target_pid = 7;
        frozen->remaining = 12.5;
        frozen->active = true;
        host.effects.push_back(frozen);
    }
};

TEST_F(KingModeArray, RoundTripReproducesEveryElement) {
    Json array = host.to_array();
    ASSERT_EQ(array.size(), KingMode::STATE_SIZE);
    EXPECT_EQ(array[0], 2);
    EXPECT_EQ(array[9], Json::array({3, 9}));
    EXPECT_EQ(array[13], Json::array({1, 2}));

    // Through the wire form, as a client gets it.
    Json received = Json::from_msgpack(Json::to_msgpack(array));
    // Built with three minutes on purpose: the half length has to come from the array. The 12
    // passed to from_array bounds the player ids, so 0 to 11 are accepted.
    KingMode client(settings(), 3);
    ASSERT_EQ(client.from_array(received, 12), "");
    EXPECT_EQ(client.to_array(), array);
    ASSERT_EQ(client.effects.size(), 2u);
    EXPECT_NE(client.effects[0], host.effects[0]);
    EXPECT_EQ(client.effects[0]->chip_text(), "2 saques");
    EXPECT_TRUE(client.bomb_card(1) != nullptr);
    EXPECT_DOUBLE_EQ(client.speed_factor(7), 0.55);
    EXPECT_EQ(client.half_minutes, 5);
}

TEST_F(KingModeArray, BadArraysChangeNothing) {
    const Json good = host.to_array();
    struct Case {
        const char* what;
        size_t index;
        Json value;
    };
    // Each case spoils one element of an otherwise good array. Several sit just past a limit:
    // 18001 ticks in a half of 18000, size 7 in a team of 6, player 12 when ids end at 11. Types
    // are strict as well, so a 1 is not taken for a flag.
    const Case cases[] = {
        {"half 3", 0, 3},
        {"half as text", 0, "2"},
        {"ticks past the half", 1, 18001},
        {"negative ticks", 1, -1},
        {"size 0", 6, 0},
        {"size above the team", 6, 7},
        {"minutes 0", 5, 0},
        {"player id outside the roster", 9, Json::array({12})},
        {"sent off not a list", 9, 3},
        {"unknown card", 10,
         Json::array({Json::array({"voar", 0, 0, -1, 1.0, false, true, Json::object()})})},
        {"short card array", 10, Json::array({Json::array({"escudo", 0})})},
        {"card target outside the roster", 10,
         Json::array({Json::array({"congelado", 0, 1, 40, 1.0, false, true, Json::object()})})},
        {"turn 2", 15, 2},
        {"scores of three", 13, Json::array({1, 2, 3})},
        {"flag as number", 2, 1},
    };
    for (const Case& c : cases) {
        Json bad = good;
        bad[c.index] = c.value;
        KingMode client(settings(), 3);
        const Json before = client.to_array();
        EXPECT_NE(client.from_array(bad, 12), "") << c.what;
        // The elements before the bad one are valid and differ from the client's, such as half 2
        // against 1. Writing fields while reading would leave them changed, so everything must be
        // checked before anything is stored.
        EXPECT_EQ(client.to_array(), before) << c.what;
    }
    KingMode client(settings(), 3);
    EXPECT_NE(client.from_array(Json::array({1, 2, 3}), 12), "");
    EXPECT_NE(client.from_array(Json::object(), 12), "");
    // One element too many is refused just like too few, so both sides have to agree on
    // STATE_SIZE.
    Json longer = good;
    longer.push_back(0);
    EXPECT_NE(client.from_array(longer, 12), "");
}

}  // namespace
}  // namespace tarku
