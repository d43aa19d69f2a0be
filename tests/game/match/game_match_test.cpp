// A whole seeded match of CPU players, headless, checked against the rules.
#include <algorithm>
#include <numeric>

#include <gtest/gtest.h>

#include "tests/game/match/game_test_util.hpp"

namespace tarku {
namespace {

using testing::MatchMachine;

TEST(GameMatch, ASeededCpuMatchPlaysToItsEnd) {
    MatchMachine m({.team_size = 6, .match_length = Rules::SHORT, .cpu_vs_cpu = true, .seed = 99});
    Game& g = *m.game;
    int points = 0;
    int sets_seen = 0;
    std::vector<int> scores_before;
    g.event_tap = [&](std::string_view name, const nlohmann::ordered_json&) {
        if (name == "point") ++points;
    };
    const bool over = m.run_until([&] { return g.phase == Game::MATCH_OVER; }, 60 * 60 * 25);
    ASSERT_TRUE(over) << "score " << g.rules.score[0] << "-" << g.rules.score[1] << " sets " << g.rules.sets[0]
                      << "-" << g.rules.sets[1] << " tick " << g.tick;
    (void)sets_seen;
    const int winner = g.rules.sets[0] == 2 ? 0 : 1;
    EXPECT_EQ(g.rules.sets[size_t(winner)], 2);
    EXPECT_LT(g.rules.sets[size_t(1 - winner)], 2);
    EXPECT_TRUE(g.rules.match_over);
    EXPECT_NE(g.message().find("Fim de jogo!"), std::string::npos);

    int scored = 0;
    int errors = 0;
    int touches = 0;
    for (const auto& row : g.stats.players) {
        scored += row.points;
        errors += row.errors;
        touches += row.touches;
        EXPECT_LE(row.aces + row.kills, row.points);
    }
    // Every rally is either somebody's point or somebody's error.
    EXPECT_EQ(scored + errors, points);
    EXPECT_GE(touches, points);
    EXPECT_GT(points, 2 * Rules::LENGTHS[Rules::SHORT].points - 1);
}

}  // namespace
}  // namespace tarku
