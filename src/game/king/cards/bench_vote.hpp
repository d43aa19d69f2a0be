#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/rng.hpp"
#include "src/game/king/cards/card_effect.hpp"

namespace tarku {

// The bench vote of a card that sends a player off: the rival team's human
// players pick which of their on-court players goes. Only the deciding
// machine holds one; a vote is open while `effect` is set.
class BenchVote {
public:
    CardEffectPtr effect;
    int team = -1;                // the team that votes and loses a player
    std::vector<int> candidates;  // its on-court player ids, in id order
    std::vector<int> voters;      // its roster players not driven by the CPU
    std::map<int, int> votes;     // voter id -> candidate id
    int64_t until = 0;            // match tick at which the vote closes

    bool is_open() const { return effect != nullptr; }
    // Records a vote; false (and nothing changes) unless the vote is open,
    // the voter may vote and the choice is a candidate. A later vote of the
    // same voter replaces the earlier one.
    bool cast(int voter, int choice);
    bool all_voted() const;
    // The chosen player: the most voted candidates (every candidate when
    // nobody voted), one of them drawn when they tie.
    int pick(engine::Rng& rng) const;
    // "Votaram %d de %d", empty without voters.
    std::string status() const;
    // Whole seconds left, rounded up.
    static int seconds_left(int64_t ticks_left);
};

}  // namespace tarku
