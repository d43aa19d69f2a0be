/*
 * Passes the owner's team, the one that gains, to steal_point().
 */
#include "src/game/king/cards/roubo.hpp"

namespace tarku {

void Roubo::setup(CardGame&, engine::Rng&) {
    target_team = 1 - team;
}

void Roubo::apply(CardGame& game) {
    game.steal_point(team);
}

}  // namespace tarku
