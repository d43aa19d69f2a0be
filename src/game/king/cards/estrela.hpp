#pragma once

#include <string>

#include "src/game/king/cards/card_effect.hpp"

namespace tarku {

// Card "estrela": a teammate on court runs faster and spikes harder for a while.
class Estrela : public CardEffect {
public:
    static constexpr double FAST = 1.25;
    static constexpr double SPIKE = 17.0;

    void setup(CardGame& game, engine::Rng& rng) override;
    bool can_apply(const CardGame& game) const override;
    double speed_multiplier(int pid) const override;
    double spike_speed(int pid) const override;
    HighlightMarking highlight(const CardGame& game) const override;
};

}  // namespace tarku
