#pragma once

#include <string>

#include "src/game/king/cards/card_effect.hpp"

namespace tarku {

// Card "dupla_cartada": the owner draws two more cards at once.
class DuplaCartada : public CardEffect {
public:
    static constexpr int EXTRA_CARDS = 2;

    bool instant() const override { return true; }
    void apply(CardGame& game) override;
    std::string chip_text() const override { return {}; }
};

}  // namespace tarku
