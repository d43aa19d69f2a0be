#pragma once

#include <string>

#include "src/game/king/cards/card_effect.hpp"

namespace tarku {

// Card "ponto_dobro_jogador": points of the owner scored by one teammate count double; the time stands still
// while he sits out.
class PontoDobroJogador : public CardEffect {
public:
    static constexpr int MULTIPLIER = 2;

    void setup(CardGame& game, engine::Rng& rng) override;
    bool can_apply(const CardGame& game) const override;
    void tick(CardGame& game, double dt) override;
    int point_multiplier(int scoring_team, int scorer) const override;
    bool waiting(const CardGame& game) const override;
    HighlightMarking highlight(const CardGame& game) const override;
};

}  // namespace tarku
