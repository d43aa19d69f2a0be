#pragma once

#include <string>

#include "src/game/king/cards/card_effect.hpp"

namespace tarku {

// Card "roubo": one point moves from the rival to the owner.
class Roubo : public CardEffect {
public:
    void setup(CardGame& game, engine::Rng& rng) override;
    bool instant() const override { return true; }
    void apply(CardGame& game) override;
    std::string chip_text() const override { return {}; }
};

}  // namespace tarku
