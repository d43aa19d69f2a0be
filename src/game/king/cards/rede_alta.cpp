/*
 * Makes the rival the target team and raises the net for its attacks alone.
 */
#include "src/game/king/cards/rede_alta.hpp"

namespace tarku {

void RedeAlta::setup(CardGame&, engine::Rng&) {
    target_team = 1 - team;
}

double RedeAlta::net_bonus(int attacking_team) const {
    return active && attacking_team == target_team ? BONUS : 0.0;
}

}  // namespace tarku
