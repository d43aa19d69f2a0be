#pragma once

#include <string>

#include "src/game/king/cards/card_effect.hpp"

namespace tarku {

// Card "escudo": cancels the next rival point while its time lasts.
class Escudo : public CardEffect {
public:
    bool is_finished() const override;
    bool cancels_point(int scoring_team) const override;
};

}  // namespace tarku
