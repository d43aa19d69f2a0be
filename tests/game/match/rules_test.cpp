/*
 * Drives the match rules by direct calls alone, with no scene, ball or clock, and checks both what
 * each call returns and the public fields it leaves behind. The first half works on points, sets
 * and the match, the second on touches, blocks and landings. Points either go through award_point
 * one by one or are written straight into the score when only the last one matters. Touch
 * sequences build on the state left by the calls before them, so their order is part of each test.
 */
#include "src/game/match/rules.hpp"

#include <gtest/gtest.h>

namespace tarku {
namespace {

// GoogleTest builds a new fixture for every test, so flags such as timed or allow_double_touch set
// in one never reach the next.
class RulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        rules.set_length(Rules::LONG);
        rules.reset_match();
    }
    // Plays points for one team until its score reaches `points` or a set ends on the way.
    Rules::Result score_to(int team, int points) {
        // The team indexes the score directly, so it must be 0 or 1. Winning a set puts the score
        // back to 0-0, so without the early return the loop would play on into the next set: in
        // the 12-point length, score_to(0, 12) stops on the twelfth point with SET.
        while (rules.score[static_cast<size_t>(team)] < points) {
            Rules::Result result = rules.award_point(team);
            if (result != Rules::POINT) return result;
        }
        // Reached only when the score stands at the target with no set ended; a score already
        // there awards no point.
        return Rules::POINT;
    }
    // Brings the set to a:b without either side winning on the way.
    void set_score(int a, int b) { rules.score = {a, b}; }
    Rules rules;
};

TEST_F(RulesTest, SetLengthTakesTheTableAndClampsTheIndex) {
    const struct {
        int length;
        int points;
        int tiebreak;
    } cases[] = {{0, 12, 8}, {1, 15, 10}, {2, 25, 15}, {-3, 12, 8}, {7, 25, 15}};
    // Out-of-range lengths take the nearest end of the table: -3 gives the 12 and 8 of length 0,
    // and 7 gives the 25 and 15 of length 2.
    for (const auto& c : cases) {
        rules.set_length(c.length);
        EXPECT_EQ(rules.points_per_set, c.points) << "length " << c.length;
        EXPECT_EQ(rules.tiebreak_points, c.tiebreak) << "length " << c.length;
    }
}

TEST_F(RulesTest, LengthInfoDescribesTheClampedLength) {
    EXPECT_EQ(Rules::length_info(0), "Melhor de 3 sets de 12 pontos (tie-break de 8)");
    EXPECT_EQ(Rules::length_info(1), "Melhor de 3 sets de 15 pontos (tie-break de 10)");
    EXPECT_EQ(Rules::length_info(7), "Melhor de 3 sets de 25 pontos (tie-break de 15)");
    EXPECT_EQ(Rules::LENGTHS[1].name, "Médio");
}

TEST_F(RulesTest, ASetNeedsTheTargetAndATwoPointLeadWithNoCap) {
    const struct {
        int a, b;  // score before team 0 wins a point
        Rules::Result result;
    } cases[] = {
        {23, 24, Rules::POINT},  // 24-24
        {24, 24, Rules::POINT},  // 25-24
        {25, 24, Rules::SET},    // 26-24
        {29, 28, Rules::SET},    // 30-28
        {24, 10, Rules::SET},    // 25-10
        {40, 40, Rules::POINT},  // 41-40
    };
    for (const auto& c : cases) {
        // Clears the sets won by earlier rows; otherwise the second row that wins a set would
        // return MATCH instead of SET.
        rules.reset_match();
        set_score(c.a, c.b);
        EXPECT_EQ(rules.award_point(0), c.result) << c.a << "-" << c.b;
    }
}

TEST_F(RulesTest, WinningASetClearsTheScoresAndTheWinnerServes) {
    set_score(10, 24);
    // Starts with the other side serving, so the check for team 1 below proves that the serve
    // moved.
    rules.serving_team = 0;
    EXPECT_EQ(rules.award_point(1), Rules::SET);
    EXPECT_EQ(rules.score, (std::array<int, 2>{0, 0}));
    EXPECT_EQ(rules.sets, (std::array<int, 2>{0, 1}));
    EXPECT_EQ(rules.serving_team, 1);
    EXPECT_FALSE(rules.match_over);
}

TEST_F(RulesTest, TheDecidingSetIsPlayedToTheTiebreakTarget) {
    const struct {
        int length;
        int tiebreak;
    } cases[] = {{Rules::SHORT, 8}, {Rules::MEDIUM, 10}, {Rules::LONG, 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        rules.set_length(c.length);
        rules.reset_match();
        EXPECT_FALSE(rules.is_deciding_set());
        // The other side stays at zero, so the last point meets both the target and the two-point
        // lead. One set each then makes the third the deciding one.
        EXPECT_EQ(score_to(0, rules.points_per_set), Rules::SET);
        EXPECT_EQ(score_to(1, rules.points_per_set), Rules::SET);
        ASSERT_TRUE(rules.is_deciding_set());
        // Stops one point short: 7-0 in the short length, where the eighth point then wins the
        // match.
        EXPECT_EQ(score_to(0, c.tiebreak - 1), Rules::POINT);
        EXPECT_EQ(rules.award_point(0), Rules::MATCH);
        EXPECT_TRUE(rules.match_over);
        EXPECT_EQ(rules.sets, (std::array<int, 2>{2, 1}));
        EXPECT_EQ(rules.score, (std::array<int, 2>{0, 0}));
    }
}

TEST_F(RulesTest, ASecondSetWonInARowEndsTheMatch) {
    rules.set_length(Rules::SHORT);
    EXPECT_EQ(score_to(0, 12), Rules::SET);
    EXPECT_FALSE(rules.is_deciding_set());
    EXPECT_EQ(score_to(0, 12), Rules::MATCH);
    EXPECT_TRUE(rules.match_over);
    EXPECT_EQ(rules.sets, (std::array<int, 2>{2, 0}));
    rules.reset_match();
    EXPECT_FALSE(rules.match_over);
    EXPECT_EQ(rules.sets, (std::array<int, 2>{0, 0}));
}

TEST_F(RulesTest, TimedMatchesOnlyAddPoints) {
    rules.timed = true;
    // Forty unanswered points would pass the 25-point target in a set match; here they must
    // neither end a set nor clear the score.
    for (int i = 0; i < 40; ++i) EXPECT_EQ(rules.award_point(0), Rules::POINT);
    EXPECT_EQ(rules.award_point(1, 2), Rules::POINT);
    EXPECT_EQ(rules.score, (std::array<int, 2>{40, 2}));
    EXPECT_EQ(rules.sets, (std::array<int, 2>{0, 0}));
    EXPECT_EQ(rules.serving_team, 1);
}

TEST_F(RulesTest, AnUnknownTeamScoresNothing) {
    // The result is POINT even though nothing was scored, so a caller can't tell a refused team by
    // it; the score and the server show it.
    EXPECT_EQ(rules.award_point(-1), Rules::POINT);
    EXPECT_EQ(rules.award_point(2), Rules::POINT);
    EXPECT_EQ(rules.score, (std::array<int, 2>{0, 0}));
    EXPECT_EQ(rules.serving_team, 0);
}

// A rally as a list of (team, player) touches, with the fault each one gives.
struct TouchStep {
    int team;
    int player;
    const char* fault;
};

// Starts no rally itself, so touches carry on from the current state, which the block tests rely
// on. A mismatch is reported with its touch number, counted from 1, and the rest still run.
void play(Rules& rules, std::initializer_list<TouchStep> steps) {
    int n = 0;
    for (const TouchStep& s : steps)
        EXPECT_EQ(rules.register_touch(s.team, s.player), s.fault) << "touch " << ++n;
}

TEST_F(RulesTest, TouchCountingAndFaults) {
    // Team 0 uses all three touches, then the ball crosses and the count restarts at 1 for team 1.
    play(rules, {{0, 1, ""}, {0, 2, ""}, {0, 1, ""}, {1, 5, ""}});
    EXPECT_EQ(rules.touches, 1);
    EXPECT_EQ(rules.touching_team, 1);
    EXPECT_EQ(rules.last_toucher_id, 5);

    rules.start_rally();
    play(rules, {{0, 1, ""}, {0, 2, ""}, {0, 1, ""}, {0, 2, "4 toques"}});

    rules.start_rally();
    play(rules, {{1, 4, ""}, {1, 4, "dois toques"}});
    EXPECT_EQ(rules.touches, 1);  // a refused touch changes nothing
    EXPECT_EQ(rules.last_toucher_id, 4);
}

TEST_F(RulesTest, ATeamOfOneMayTouchTwiceButNotFourTimes) {
    rules.allow_double_touch = true;
    play(rules, {{0, 0, ""}, {0, 0, ""}, {0, 0, ""}, {0, 0, "4 toques"}});
}

TEST_F(RulesTest, ABlockLeavesTheBlockersThreeTouchesAndTheBlockerMayPlayOn) {
    play(rules, {{0, 1, ""}, {0, 2, ""}});
    // The argument is the blocking team. The last toucher becomes -1, which matches none of the
    // players here, so either blocker may touch next, and the block itself uses up none of the
    // three touches.
    rules.register_block(1);
    EXPECT_EQ(rules.touches, 0);
    EXPECT_EQ(rules.last_toucher_id, -1);
    play(rules, {{1, 5, ""}, {1, 6, ""}, {1, 5, ""}, {1, 6, "4 toques"}});
}

TEST_F(RulesTest, ABlockBackToTheBlockersOwnSideStartsTheirCountAgain) {
    // Player 5 touches on both sides of the block: without the restart, the next touch would be a
    // double and the last one a fourth.
    play(rules, {{1, 5, ""}});
    rules.register_block(1);
    play(rules, {{1, 5, ""}, {1, 6, ""}, {1, 5, ""}});
}

TEST_F(RulesTest, ResolveLanding) {
    const struct {
        int touching_team;
        float x;
        bool in_court;
        int winner;
    } cases[] = {
        {0, 3.0f, true, 0},     // in on team 1's half
        {0, -3.0f, true, 1},    // in on team 0's half
        {1, 0.0f, true, 0},     // on the net plane: team 0
        {0, 12.0f, false, 1},   // out after team 0's touch
        {1, -12.0f, false, 0},  // out after team 1's touch
        {-1, 12.0f, false, 0},  // out, untouched: decided by its half
        {-1, -12.0f, false, 1},
    };
    for (const auto& c : cases) {
        // Only the last touching team is set, as the landing needs no rally. In court, the half
        // decides whoever touched last; out of court, the toucher loses, and with -1 the half
        // decides again, so x = 12 goes to team 0.
        rules.touching_team = c.touching_team;
        EXPECT_EQ(rules.resolve_landing({c.x, 0.22f, 0.0f}, c.in_court), c.winner)
            << "touching " << c.touching_team << " x " << c.x << " in " << c.in_court;
    }
}

}  // namespace
}  // namespace tarku
