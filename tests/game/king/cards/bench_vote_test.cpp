/*
 * Checks the tally behind the bench card: who may vote, how repeats and ties are settled, and when
 * voting is complete. The fixture opens a vote by setting its effect, candidates and voters; only
 * pid 6 is in both lists, so a vote can fail on either list alone. The random source comes from
 * the caller, which makes each seed repeatable.
 */
#include "src/game/king/cards/bench_vote.hpp"

#include <set>

#include <gtest/gtest.h>

#include "src/game/king/cards/king_cards.hpp"

namespace tarku {
namespace {

class BenchVoteTest : public ::testing::Test {
protected:
    BenchVote vote;

    void SetUp() override {
        vote.effect = CardEffect::create(KingCards::card("um_a_menos"), 0);
        vote.team = 1;
        vote.candidates = {6, 7, 8};
        vote.voters = {6, 9, 10};
        vote.until = 600;
    }
};

TEST_F(BenchVoteTest, CountsOnlyVotersForCandidates) {
    EXPECT_FALSE(vote.cast(7, 6));  // a CPU player has no vote
    EXPECT_FALSE(vote.cast(6, 9));  // a benched player cannot be picked
    EXPECT_FALSE(vote.cast(1, 6));  // the other team does not vote
    EXPECT_TRUE(vote.cast(6, 7));
    EXPECT_TRUE(vote.cast(9, 8));
    EXPECT_EQ(vote.status(), "Votaram 2 de 3");
    EXPECT_FALSE(vote.all_voted());
    EXPECT_TRUE(vote.cast(10, 8));
    EXPECT_TRUE(vote.all_voted());
    engine::Rng rng(1);
    EXPECT_EQ(vote.pick(rng), 8);
}

TEST_F(BenchVoteTest, RepeatedVoteCountsOnceWithTheLastChoice) {
    vote.cast(6, 7);
    vote.cast(6, 8);
    EXPECT_EQ(vote.status(), "Votaram 1 de 3");
    engine::Rng rng(4);
    EXPECT_EQ(vote.pick(rng), 8);
}

TEST_F(BenchVoteTest, TiesFallAtRandomAmongTheLeaders) {
    vote.cast(6, 6);
    vote.cast(9, 8);
    std::set<int> picked;
    // Sixty seeds give both leaders ample chances to come up, while 7, with no votes, must never
    // appear.
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        engine::Rng rng(seed);
        picked.insert(vote.pick(rng));
    }
    EXPECT_EQ(picked, (std::set<int>{6, 8}));
}

TEST_F(BenchVoteTest, NobodyVotedPicksAnyCandidate) {
    // With no voters the vote counts as complete at once, and all three candidates tie at zero.
    vote.voters.clear();
    EXPECT_EQ(vote.status(), "");
    EXPECT_TRUE(vote.all_voted());
    std::set<int> picked;
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        engine::Rng rng(seed);
        picked.insert(vote.pick(rng));
    }
    EXPECT_EQ(picked, (std::set<int>{6, 7, 8}));
}

TEST_F(BenchVoteTest, ClosedVoteTakesNoVotes) {
    // A vote without an effect is closed, even though its lists are still filled.
    vote.effect = nullptr;
    EXPECT_FALSE(vote.cast(6, 7));
    EXPECT_TRUE(vote.votes.empty());
}

TEST(BenchVoteSeconds, RoundUp) {
    EXPECT_EQ(BenchVote::seconds_left(600), 10);
    // At 60 ticks a second, 90 ticks are 1.5 s and show as 2.
    EXPECT_EQ(BenchVote::seconds_left(90), 2);
    EXPECT_EQ(BenchVote::seconds_left(1), 1);
    EXPECT_EQ(BenchVote::seconds_left(0), 0);
}

}  // namespace
}  // namespace tarku
