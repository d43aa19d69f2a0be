#pragma once

#include <string>

#include "src/game/king/cards/card_effect.hpp"

namespace tarku {

// Card "congelado": a rival player on court runs slower for a while.
class Congelado : public CardEffect {
public:
    static constexpr double SLOW = 0.55;

    void setup(CardGame& game, engine::Rng& rng) override;
    bool can_apply(const CardGame& game) const override;
    double speed_multiplier(int pid) const override;
    HighlightMarking highlight(const CardGame& game) const override;
};

}  // namespace tarku
