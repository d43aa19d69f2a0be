/*
 * Doubles points scored by the owner's team while active, whoever scores.
 */
#include "src/game/king/cards/ponto_dobro_time.hpp"

namespace tarku {

int PontoDobroTime::point_multiplier(int scoring_team, int) const {
    return active && scoring_team == team ? MULTIPLIER : 1;
}

}  // namespace tarku
