#pragma once

#include <string>

#include "src/game/king/cards/card_effect.hpp"

namespace tarku {

// Card "saque_bomba": the owner's next standing serves are bomb serves, a few of them.
class SaqueBomba : public CardEffect {
public:
    static constexpr int USES = 3;
    static constexpr double SPEED = 15.0;

    void setup(CardGame& game, engine::Rng& rng) override;
    bool bomb_serve(int serving_team) const override;
    void used_bomb() override;
    std::string chip_text() const override;
    int uses() const;
};

}  // namespace tarku
