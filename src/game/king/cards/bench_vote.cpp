/*
 * Collects at most one vote per voter and draws the player to go from the leaders. cast filters
 * what enters the map, and pick relies on that: the top count then belongs to a candidate, so
 * there is a leader to draw.
 */
#include "src/game/king/cards/bench_vote.hpp"

#include <algorithm>

#include "src/game/king/king_mode.hpp"

namespace tarku {

namespace {

bool listed(const std::vector<int>& ids, int id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

bool BenchVote::cast(int voter, int choice) {
    if (!is_open() || !listed(voters, voter) || !listed(candidates, choice)) return false;
    votes[voter] = choice;
    return true;
}

// Also true when there are no voters at all.
bool BenchVote::all_voted() const {
    return std::all_of(voters.begin(), voters.end(), [&](int voter) { return votes.count(voter) > 0; });
}

int BenchVote::pick(engine::Rng& rng) const {
    if (candidates.empty()) return -1;
    std::map<int, int> counts;
    for (const auto& [voter, choice] : votes) counts[choice] += 1;
    // Stays 0 without votes, which makes every candidate a leader. Counts of 2, 2 and 1 leave the
    // first two to the draw.
    int best = 0;
    for (const auto& [choice, count] : counts) best = std::max(best, count);
    std::vector<int> leaders;
    for (int candidate : candidates)
        if (best == 0 || (counts.count(candidate) && counts[candidate] == best)) leaders.push_back(candidate);
    return leaders[size_t(rng.randi_range(0, int64_t(leaders.size()) - 1))];
}

std::string BenchVote::status() const {
    if (voters.empty()) return {};
    return "Votaram " + std::to_string(votes.size()) + " de " + std::to_string(voters.size());
}

int BenchVote::seconds_left(int64_t ticks_left) {
    if (ticks_left <= 0) return 0;
    constexpr int64_t PER_SECOND = KingMode::TICKS_PER_SECOND;
    // One tick left gives 1, exactly one second also gives 1, and a tick more gives 2.
    return int((ticks_left + PER_SECOND - 1) / PER_SECOND);
}

}  // namespace tarku
