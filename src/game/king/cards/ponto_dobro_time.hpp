#pragma once

#include <string>

#include "src/game/king/cards/card_effect.hpp"

namespace tarku {

// Card "ponto_dobro_time": every point of the owner counts double for a while.
class PontoDobroTime : public CardEffect {
public:
    static constexpr int MULTIPLIER = 2;

    int point_multiplier(int scoring_team, int scorer) const override;
};

}  // namespace tarku
