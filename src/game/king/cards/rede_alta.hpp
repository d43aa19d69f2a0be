#pragma once

#include <string>

#include "src/game/king/cards/card_effect.hpp"

namespace tarku {

// Card "rede_alta": the net stands higher for the rival's balls for a while.
class RedeAlta : public CardEffect {
public:
    static constexpr double BONUS = 0.3;

    void setup(CardGame& game, engine::Rng& rng) override;
    double net_bonus(int attacking_team) const override;
};

}  // namespace tarku
