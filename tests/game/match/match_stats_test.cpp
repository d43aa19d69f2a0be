/*
 * Exercises the per-player volleyball statistics by feeding touches into a MatchStats and checking
 * who is credited or blamed when the rally ends. The fixture gives each test six empty rows, and
 * its rally helper runs the call order start_rally, touch, end_rally. Some tests skip the helper
 * and call touch directly or write rows by hand, to isolate assists, ranking, reset and the JSON
 * round trip.
 */
#include "src/game/match/match_stats.hpp"

#include <gtest/gtest.h>

namespace tarku {
namespace {

using K = MatchStats::Kind;
using Outcome = MatchStats::Outcome;

// Players 0-2 on team 0, 3-5 on team 1.
int team_of(int pid) {
    return pid < 3 ? 0 : 1;
}

// One scripted rally and the result expected from it. In landing, nullopt stands for a rally that
// ended with no landing spot, and fault_by is -1 when nobody committed a fault.
struct RallyCase {
    const char* name;
    std::vector<std::pair<int, K>> touches;  // (pid, kind)
    int winner;
    std::optional<glm::vec3> landing;
    int fault_by;
    Outcome outcome;
};

class MatchStatsTest : public ::testing::Test {
protected:
    void SetUp() override { stats.reset(6); }
    // Starting the rally first keeps touches of an earlier case out of this one; the "empty log"
    // case depends on that. Rows are not reset here, so several calls in one test add up.
    Outcome rally(const RallyCase& c) {
        stats.start_rally();
        for (auto [pid, kind] : c.touches) stats.touch(pid, team_of(pid), kind);
        return stats.end_rally(c.winner, c.landing, c.fault_by);
    }
    MatchStats stats;
};

// The sign of x picks the side: negative is team 0's half, positive is team 1's. At 4 the ball is
// in, at 10 it is past the end of that half.
const glm::vec3 IN_TEAM_0{-4.0f, 0.22f, 0.0f};
const glm::vec3 IN_TEAM_1{4.0f, 0.22f, 0.0f};
const glm::vec3 LONG_BEYOND_TEAM_0{-10.0f, 0.22f, 0.0f};
const glm::vec3 LONG_BEYOND_TEAM_1{10.0f, 0.22f, 0.0f};

TEST_F(MatchStatsTest, EndRallyAttributesPointsAndErrors) {
    // An outcome reads as scorer, kind of the scoring touch, then the player charged with an
    // error, with -1 for nobody. A single dig after a spike leaves the point with the spiker,
    // while a bump and a set after a serve turn it into an error of the last toucher, player 4.
    const RallyCase cases[] = {
        {"spike lands in",
         {{0, K::SERVE}, {3, K::OTHER}, {4, K::OTHER}, {5, K::ATTACK}, {1, K::OTHER}, {2, K::ATTACK}},
         0,
         IN_TEAM_1,
         -1,
         {2, K::ATTACK, -1}},
        {"spike dug and dropped",
         {{3, K::SERVE}, {1, K::OTHER}, {2, K::ATTACK}, {4, K::OTHER}},
         0,
         IN_TEAM_1,
         -1,
         {2, K::ATTACK, -1}},
        {"bump and set dropped",
         {{0, K::SERVE}, {3, K::OTHER}, {4, K::OTHER}},
         0,
         IN_TEAM_1,
         -1,
         {-1, K::OTHER, 4}},
        {"spike long",
         {{3, K::SERVE}, {0, K::OTHER}, {1, K::OTHER}, {2, K::ATTACK}},
         1,
         LONG_BEYOND_TEAM_1,
         -1,
         {-1, K::OTHER, 2}},
        {"stuff block",
         {{3, K::SERVE}, {0, K::OTHER}, {1, K::ATTACK}, {4, K::BLOCK}},
         1,
         IN_TEAM_0,
         -1,
         {4, K::BLOCK, -1}},
        {"block goes out",
         {{3, K::SERVE}, {0, K::OTHER}, {1, K::ATTACK}, {4, K::BLOCK}},
         0,
         LONG_BEYOND_TEAM_0,
         -1,
         {-1, K::OTHER, 4}},
        {"ace", {{0, K::SERVE}}, 0, IN_TEAM_1, -1, {0, K::SERVE, -1}},
        {"serve long", {{0, K::SERVE}}, 1, LONG_BEYOND_TEAM_1, -1, {-1, K::OTHER, 0}},
        {"double touch",
         {{0, K::SERVE}, {3, K::OTHER}, {3, K::OTHER}},
         0,
         std::nullopt,
         3,
         {-1, K::OTHER, 3}},
        {"fault without a landing", {{0, K::SERVE}}, 1, std::nullopt, 0, {-1, K::OTHER, 0}},
        {"no landing, scorer judged by touches",
         {{0, K::SERVE}, {3, K::OTHER}},
         0,
         std::nullopt,
         -1,
         {0, K::SERVE, -1}},
        {"winners never touched",
         {{3, K::SERVE}, {4, K::OTHER}, {5, K::OTHER}},
         0,
         IN_TEAM_1,
         -1,
         {-1, K::OTHER, 5}},
        {"empty log", {}, 0, IN_TEAM_1, -1, {-1, K::OTHER, -1}},
    };
    for (const RallyCase& c : cases) {
        // All cases share one EXPECT line, so the name is what tells a failing case apart.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rally(c), c.outcome);
    }
}

TEST_F(MatchStatsTest, RowsCountPointsKillsAcesBlocksErrorsAndTouches) {
    // A kill by 2, a stuff block by 4, an ace by 0, and 2 hitting long.
    rally({"",
           {{0, K::SERVE}, {3, K::OTHER}, {4, K::OTHER}, {5, K::ATTACK}, {1, K::OTHER}, {2, K::ATTACK}},
           0,
           IN_TEAM_1,
           -1,
           {}});
    rally({"",
           {{0, K::SERVE},
            {3, K::OTHER},
            {5, K::OTHER},
            {4, K::ATTACK},
            {1, K::OTHER},
            {2, K::ATTACK},
            {4, K::BLOCK}},
           1,
           IN_TEAM_0,
           -1,
           {}});
    rally({"", {{0, K::SERVE}}, 0, IN_TEAM_1, -1, {}});
    rally({"",
           {{0, K::SERVE}, {3, K::OTHER}, {5, K::OTHER}, {4, K::ATTACK}, {1, K::OTHER}, {2, K::ATTACK}},
           1,
           LONG_BEYOND_TEAM_1,
           -1,
           {}});

    const MatchStats::Row& server = stats.players[0];
    // Row values run points, kills, blocks, aces, errors, touches. Player 0 serves in all four
    // rallies, hence 4 touches, but only the untouched serve gives a point and an ace.
    EXPECT_EQ(server, (MatchStats::Row{1, 0, 0, 1, 0, 4}));
    const MatchStats::Row& spiker = stats.players[2];
    // Three attacks make 3 touches: one kill, one hit long that counts as the error, and one
    // stuffed by player 4, which adds no error here.
    EXPECT_EQ(spiker, (MatchStats::Row{1, 1, 0, 0, 1, 3}));
    const MatchStats::Row& blocker = stats.players[4];
    EXPECT_EQ(blocker, (MatchStats::Row{1, 0, 1, 0, 0, 4}));
}

// Ids 17 and -1 have no row among the six, yet 17 can still be named as scorer because the outcome
// comes from the log.
TEST_F(MatchStatsTest, TouchesOfUnknownPlayersAreLoggedButNotCounted) {
    stats.touch(17, 1, K::SERVE);
    stats.touch(-1, 0, K::BLOCK);
    EXPECT_EQ(stats.rally_log().size(), 2u);
    Outcome outcome = stats.end_rally(1, IN_TEAM_0, -1);
    EXPECT_EQ(outcome, (Outcome{17, K::SERVE, -1}));
    for (const MatchStats::Row& row : stats.players) EXPECT_EQ(row, MatchStats::Row{});
}

// An assist is the touch just before the player's own, provided a teammate made it; otherwise the
// answer is -1.
TEST_F(MatchStatsTest, AssistOf) {
    stats.touch(3, 1, K::SERVE);
    stats.touch(0, 0, K::OTHER);
    stats.touch(1, 0, K::OTHER);
    stats.touch(2, 0, K::ATTACK);
    EXPECT_EQ(stats.assist_of(2), 1);
    EXPECT_EQ(stats.assist_of(1), 0);
    EXPECT_EQ(stats.assist_of(0), -1);  // after the other team's serve
    EXPECT_EQ(stats.assist_of(3), -1);  // the serve is the first entry
    EXPECT_EQ(stats.assist_of(5), -1);  // never touched

    stats.start_rally();
    stats.touch(0, 0, K::SERVE);
    stats.touch(3, 1, K::OTHER);
    stats.touch(3, 1, K::OTHER);
    EXPECT_EQ(stats.assist_of(3), -1);  // after his own touch
}

TEST_F(MatchStatsTest, BestPlayerHasMostPointsThenFewestErrorsThenTheLowestId) {
    // With every row at zero there is no best player.
    EXPECT_EQ(stats.best_player(), -1);
    stats.players[1] = {5, 0, 0, 0, 2, 0};
    stats.players[4] = {5, 0, 0, 0, 1, 0};
    EXPECT_EQ(stats.best_player(), 4);
    stats.players[2] = {5, 0, 0, 0, 1, 0};
    EXPECT_EQ(stats.best_player(), 2);
    // Points outrank errors: 6 points with 9 errors beat 5 points with 1.
    stats.players[5] = {6, 0, 0, 0, 9, 0};
    EXPECT_EQ(stats.best_player(), 5);
    stats.players[0] = {0, 0, 0, 0, 0, 0};  // nobody with 0 points is ever best
    EXPECT_EQ(stats.best_player(), 5);
}

TEST_F(MatchStatsTest, ResetClearsRowsAndLog) {
    stats.touch(0, 0, K::SERVE);
    stats.reset(4);
    EXPECT_EQ(stats.players.size(), 4u);
    EXPECT_TRUE(stats.rally_log().empty());
    EXPECT_EQ(stats.players[0], MatchStats::Row{});
}

TEST_F(MatchStatsTest, RowsTravelAsObjectsKeyedByTheFields) {
    stats.players[2] = {3, 1, 2, 0, 4, 9};
    nlohmann::ordered_json rows = stats.players_to_json();
    // The exact string can be compared because ordered_json keeps insertion order instead of
    // sorting the keys.
    EXPECT_EQ(rows[2].dump(), R"({"points":3,"kills":1,"blocks":2,"aces":0,"errors":4,"touches":9})");

    // Never reset, so its rows, including their number, come from the JSON alone.
    MatchStats other;
    ASSERT_EQ(other.set_players_from_json(rows), "");
    EXPECT_EQ(other.players, stats.players);
    EXPECT_EQ(other.players[2].value("errors"), 4);
    EXPECT_EQ(other.players[2].value("nope"), 0);
}

TEST_F(MatchStatsTest, MalformedRowsChangeNothing) {
    // A nonzero mark, so that a row wiped by a rejected input would show.
    stats.players[0].points = 7;
    using J = nlohmann::ordered_json;
    // In order: not an array, an empty row, a missing field, a negative, a fraction, a string, a
    // number too big for 32 bits, and a row that is no object.
    const J bad[] = {
        J::object(),
        J::array({J::object()}),
        J::array({J{{"points", 1}, {"kills", 0}, {"blocks", 0}, {"aces", 0}, {"errors", 0}}}),
        J::array(
            {J{{"points", -1}, {"kills", 0}, {"blocks", 0}, {"aces", 0}, {"errors", 0}, {"touches", 0}}}),
        J::array(
            {J{{"points", 1.5}, {"kills", 0}, {"blocks", 0}, {"aces", 0}, {"errors", 0}, {"touches", 0}}}),
        J::array(
            {J{{"points", "1"}, {"kills", 0}, {"blocks", 0}, {"aces", 0}, {"errors", 0}, {"touches", 0}}}),
        J::array({J{
            {"points", 1LL << 40}, {"kills", 0}, {"blocks", 0}, {"aces", 0}, {"errors", 0}, {"touches", 0}}}),
        J::array({J(3)}),
    };
    for (const J& rows : bad) {
        EXPECT_NE(stats.set_players_from_json(rows), "") << rows.dump();
        // Each bad array holds one row, so a partial load would shrink the six. ASSERT stops
        // before players[0] is read from a list that may be empty.
        ASSERT_EQ(stats.players.size(), 6u);
        EXPECT_EQ(stats.players[0].points, 7);
    }
}

}  // namespace
}  // namespace tarku
