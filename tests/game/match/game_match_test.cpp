// A whole seeded match of CPU players, headless, checked against the rules.
#include <algorithm>
#include <map>
#include <numeric>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "tests/game/match/game_test_util.hpp"

namespace tarku {
namespace {

using testing::MatchMachine;

// One court for the seeded match. The team size also becomes the test's name, so it has to differ
// between cases.
struct MatchCase {
    const char* what;
    int team_size;
    int arena;
};

class GameMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(GameMatch, ASeededCpuMatchPlaysToItsEnd) {
    const MatchCase c = GetParam();
    // CPUs play both sides and the seed is fixed, so the random choices repeat from run to run.
    // The short length keeps the match within the step limit below.
    MatchMachine m({.team_size = c.team_size, .arena = c.arena, .match_length = Rules::SHORT, .cpu_vs_cpu = true,
                    .seed = 99});
    Game& g = *m.game;
    int points = 0;
    int sets_seen = 0;
    std::vector<int> scores_before;
    std::map<std::string, int> reasons_seen;
    std::map<std::string, int> labels_seen;
    // Counts points, reasons and shot labels from the events as the match emits them, to compare
    // with the totals in the final statistics.
    g.event_tap = [&](std::string_view name, const nlohmann::ordered_json& args) {
        if (name == "point") ++points;
        if (name == "message" && !args[0].get<std::string>().empty()) {
            const std::string text = args[0].get<std::string>();
            const size_t open = text.find('('), close = text.find(')');
            // Takes the text between the parentheses: "Ponto do Azul (bola fora)" counts under
            // "bola fora". A message without both of them, such as the serve call, is skipped.
            if (open != std::string::npos && close != std::string::npos)
                ++reasons_seen[text.substr(open + 1, close - open - 1)];
        }
        if (name == "launch") ++labels_seen[args[5].get<std::string>()];
    };
    // At most 90,000 steps, so a match that stalls fails here with its score instead of running
    // on.
    const bool over = m.run_until([&] { return g.phase == Game::MATCH_OVER; }, 60 * 60 * 25);
    ASSERT_TRUE(over) << "score " << g.rules.score[0] << "-" << g.rules.score[1] << " sets " << g.rules.sets[0]
                      << "-" << g.rules.sets[1] << " tick " << g.tick;
    (void)sets_seen;
    // Two sets win the match. If neither side had two, the index would fall to team 1 and the next
    // check would fail.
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
        // Aces and kills are kinds of points, so together they cannot exceed the row's points;
        // points won in other ways make up the rest.
        EXPECT_LE(row.aces + row.kills, row.points);
    }
    // Every rally is either somebody's point or somebody's error.
    EXPECT_EQ(scored + errors, points);
    EXPECT_GE(touches, points);
    // The winner needs the full set length in each of two sets unless the tiebreak is played, so
    // fewer than 2 * points rallies cannot end a match.
    EXPECT_GT(points, 2 * Rules::LENGTHS[Rules::SHORT].points - 1);

    // CPUs never break the touch rule: no team chases after its third touch,
    // and the last toucher is never the chaser.
    int ended = 0;
    for (const auto& [reason, count] : reasons_seen) {
        EXPECT_TRUE(reason == "bola no chão" || reason == "bola fora") << reason << " x" << count;
        ended += count;
    }
    // Each point must have announced exactly one of the two accepted reasons; a point without one,
    // or one announced twice, breaks the sum.
    EXPECT_EQ(ended, points);
    // Every flight is one of the controller's shots, and the rallies are real
    // ones: passes, sets and attacks all happen.
    const std::set<std::string> shots{"", "Saque forte!", "Saque bomba!", "Saque viagem!", "Peixinho!",
                                      "Deixadinha!", "Cortada!", "Cravada!", "Passou!", "Levantamento!",
                                      "Manchete!", "Bloqueio!", "Amorteceu!", "Rede!"};
    const std::string perfect = " Perfeito!";
    std::map<std::string, int> shots_seen;
    for (const auto& [label, count] : labels_seen) {
        std::string shot = label;
        // "Manchete! Perfeito!" is counted as "Manchete!", so a perfectly timed shot needs no
        // entry of its own in the set.
        if (shot.size() > perfect.size() && shot.ends_with(perfect)) shot.resize(shot.size() - perfect.size());
        EXPECT_TRUE(shots.contains(shot)) << label;
        shots_seen[shot] += count;
    }
    // operator[] adds a missing shot with a count of 0, so a shot that never happened fails the
    // comparison.
    for (const char* needed : {"Manchete!", "Levantamento!", "Cortada!"}) EXPECT_GT(shots_seen[needed], 0) << needed;
}

INSTANTIATE_TEST_SUITE_P(Sizes, GameMatch,
                         ::testing::Values(MatchCase{"six a side in the gym", 6, Court::GYM},
                                           MatchCase{"one a side", 1, Court::GYM},
                                           MatchCase{"three a side on the beach", 3, Court::BEACH}),
                         [](const ::testing::TestParamInfo<MatchCase>& info) {
                             // Gives names such as "6_a_side". A second case with the same team
                             // size would repeat a name, which GoogleTest rejects.
                             return std::to_string(info.param.team_size) + "_a_side";
                         });

}  // namespace
}  // namespace tarku
