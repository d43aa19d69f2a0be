// Building the match screen: homes, venue choice, the King's forced size,
// who drives which body, shown names and the check of an online match record.
#include <cmath>

#include <gtest/gtest.h>

#include "tests/game/match/game_test_util.hpp"

namespace tarku {
namespace {

using testing::MatchMachine;
using testing::MatchOptions;
using Json = nlohmann::ordered_json;

TEST(GameRoster, HomesOfAFourAsideGymMirrorOnlyX) {
    MatchMachine m({.team_size = 4});
    Game& g = *m.game;
    ASSERT_EQ(g.players.size(), 8u);
    // Expected homes of team 0 by slot: two near the net, then two at the back. Team 1 keeps the
    // same z and flips the sign of x, so its slot 0 stands at (2.2222, -2.4444). The tolerance of
    // 1e-3 covers the rounding to four decimals.
    const float xs[] = {-2.2222f, -2.2222f, -6.6667f, -6.6667f};
    const float zs[] = {-2.4444f, 2.4444f, -2.4444f, 2.4444f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(g._homes[size_t(i)].x, xs[i], 1e-3) << i;
        EXPECT_NEAR(g._homes[size_t(i)].z, zs[i], 1e-3) << i;
        EXPECT_NEAR(g._homes[size_t(i + 4)].x, -xs[i], 1e-3) << i;
        EXPECT_NEAR(g._homes[size_t(i + 4)].z, zs[i], 1e-3) << i;
    }
    for (Player* p : g.players) EXPECT_EQ(p->team, p->player_id < 4 ? 0 : 1);
}

TEST(GameRoster, EveryTeamSizeHasOneHomePerSlotOnItsOwnSide) {
    for (int size = 1; size <= 6; ++size) {
        // Court holds its size as static state, so it must be set up for this team size before its
        // limits are compared with the homes.
        Court::setup(size, Court::GYM);
        for (int team = 0; team < 2; ++team)
            for (int slot = 0; slot < size; ++slot) {
                glm::vec3 h = Game::home_of(team, slot, size);
                // The product is positive just when the home lies on the team's own half; a home
                // exactly on the net line would give 0 and fail.
                EXPECT_GT(h.x * Court::side_sign(team), 0.0f) << size << " " << team << " " << slot;
                EXPECT_LT(std::abs(h.x), Court::half_length());
                EXPECT_LT(std::abs(h.z), Court::half_width());
            }
    }
    // Puts the shared court back to one a side so the six-a-side setup does not leak into later
    // tests.
    Court::setup(1);
}

TEST(GameRoster, TheBeachOnlyForTwoOrThree) {
    struct Case {
        int size;
        int asked;
        int played;
    };
    // Four a side asks for the beach and gets the gym, while two and three keep it. The last row
    // shows that two a side is not moved to the beach unasked.
    for (const Case c : {Case{2, Court::BEACH, Court::BEACH}, Case{3, Court::BEACH, Court::BEACH},
                         Case{4, Court::BEACH, Court::GYM}, Case{2, Court::GYM, Court::GYM}}) {
        MatchMachine m({.team_size = c.size, .arena = c.asked});
        EXPECT_EQ(m.game->arena, c.played) << c.size;
        // The static court must agree with the match, since limits and homes are read from it.
        EXPECT_EQ(Court::arena(), c.played) << c.size;
    }
}

TEST(GameRoster, KingMinutesForceTheModeItsSizeAndTheGym) {
    // Both the size of 2 and the beach are asked for on purpose, to show that king_minutes
    // overrides them.
    MatchMachine m({.team_size = 2, .arena = Court::BEACH, .king_minutes = 3});
    Game& g = *m.game;
    EXPECT_EQ(g.game_mode, Game::KING);
    // Must stop the test on null, because the next checks read the King's config. The size is
    // compared with that config rather than a fixed number, so tuning it does not break the test.
    ASSERT_NE(g.king, nullptr);
    EXPECT_EQ(g.team_size, g.king->config.team_size);
    EXPECT_EQ(g.arena, Court::GYM);
    EXPECT_EQ(g.players.size(), size_t(2 * g.team_size));
    EXPECT_TRUE(g.rules.timed);
}

TEST(GameRoster, OfflineRolesAndNames) {
    MatchMachine m({.team_size = 3});
    Game& g = *m.game;
    ASSERT_EQ(g.local_player, g.players[0]);
    EXPECT_FALSE(g.players[0]->cpu);
    EXPECT_TRUE(g.players[0]->aimed);
    EXPECT_EQ(g.players[0]->input_prefix, "p1_");
    // Slot 1 gets the second input prefix although a CPU drives it here, so a prefix does not tell
    // that a human is playing.
    EXPECT_EQ(g.players[1]->input_prefix, "p2_");
    EXPECT_EQ(g._player_name(g.players[0]), "Ana");
    // Every body but the first is a CPU run on this machine, which is why remote stays false. The
    // names run from CPU 2 to CPU 6, and five controllers serve the five bodies.
    for (int id = 1; id < 6; ++id) {
        EXPECT_TRUE(g.players[size_t(id)]->cpu);
        EXPECT_FALSE(g.players[size_t(id)]->remote);
        EXPECT_EQ(g._player_name(g.players[size_t(id)]), "CPU " + std::to_string(id + 1));
    }
    EXPECT_EQ(g._cpus.size(), 5u);
    EXPECT_EQ(g.team_players(1).size(), 3u);
    EXPECT_EQ(g.team_roster(0).front(), g.players[0]);
}

TEST(GameRoster, OneAsideNamesAndTheSecondHuman) {
    MatchMachine cpu({.team_size = 1});
    // With a single opponent the number is dropped from the name. One a side also needs the double
    // touch, as there is no teammate to play the next ball.
    EXPECT_EQ(cpu.game->_player_name(cpu.game->players[1]), "CPU");
    EXPECT_TRUE(cpu.game->rules.allow_double_touch);

    MatchMachine all_cpu({.team_size = 2, .cpu_vs_cpu = true});
    // Even with no human playing, local_player still points at player 0; the cpu flag is what
    // tells the cases apart.
    EXPECT_EQ(all_cpu.game->local_player, all_cpu.game->players[0]);
    EXPECT_TRUE(all_cpu.game->players[0]->cpu);
    EXPECT_EQ(all_cpu.game->_cpus.size(), 4u);
}

TEST(GameRoster, EmptyNameIsJogador) {
    MatchMachine m({.team_size = 2});
    // The name is changed after the match was built, so this also shows that it is read from net
    // at the time of the call. Blanks alone count as empty.
    m.net->player_name = "   ";
    EXPECT_EQ(m.game->_player_name(m.game->players[0]), "Jogador");
}

// The smallest record that passes: two a side needs four slots, the first two on team 0. Slot 0
// has peer 1 and the CPU slots have peer 0. The optional keys are left out so the test can add
// them.
Json good_record() {
    Json roster = Json::array();
    for (int i = 0; i < 4; ++i)
        roster.push_back({{"peer", i == 0 ? 1 : 0}, {"name", i == 0 ? "Ana" : "CPU"}, {"team", i < 2 ? 0 : 1}});
    return {{"team_size", 2}, {"difficulty", 1}, {"roster", roster}};
}

TEST(GameRoster, MatchRecordCheck) {
    // An empty string means the record is accepted; any other text is a refusal.
    EXPECT_EQ(Game::check_match_record(good_record()), "");
    Json with_all = good_record();
    with_all["arena"] = 1;
    with_all["game_mode"] = 2;
    with_all["king_minutes"] = 30;
    with_all["roster"][0]["look"] = Json::object();
    EXPECT_EQ(Game::check_match_record(with_all), "");

    struct Bad {
        const char* what;
        std::function<void(Json&)> spoil;
    };
    // Each row spoils one thing in a good record, so a refusal can be traced to that rule. The
    // rows cover missing keys, wrong types and values just past a limit, such as 31 minutes where
    // 30 passed above. A size of 1 is refused here although an offline match allows it.
    const std::vector<Bad> bad = {
        {"not a record", [](Json& r) { r = Json::array(); }},
        {"size missing", [](Json& r) { r.erase("team_size"); }},
        {"size 7", [](Json& r) { r["team_size"] = 7; }},
        {"size 1", [](Json& r) { r["team_size"] = 1; }},
        {"size text", [](Json& r) { r["team_size"] = "2"; }},
        {"difficulty 3", [](Json& r) { r["difficulty"] = 3; }},
        {"mode -1", [](Json& r) { r["game_mode"] = -1; }},
        {"minutes 31", [](Json& r) { r["king_minutes"] = 31; }},
        {"minutes real", [](Json& r) { r["king_minutes"] = 2.5; }},
        {"short roster", [](Json& r) { r["roster"].erase(3); }},
        {"roster not a list", [](Json& r) { r["roster"] = Json::object(); }},
        {"slot not a record", [](Json& r) { r["roster"][1] = 5; }},
        {"peer text", [](Json& r) { r["roster"][1]["peer"] = "1"; }},
        {"team 2", [](Json& r) { r["roster"][1]["team"] = 2; }},
        {"name number", [](Json& r) { r["roster"][1]["name"] = 3; }},
        {"look list", [](Json& r) { r["roster"][1]["look"] = Json::array(); }},
    };
    for (const Bad& b : bad) {
        // A new copy each time keeps one row's damage out of the next. The wording of the refusal
        // is left open; just that there is one is checked.
        Json r = good_record();
        b.spoil(r);
        EXPECT_NE(Game::check_match_record(r), "") << b.what;
    }
}

}  // namespace
}  // namespace tarku
