/*
 * Asks the match for EXTRA_CARDS more cards for the owner's team.
 */
#include "src/game/king/cards/dupla_cartada.hpp"

namespace tarku {

void DuplaCartada::apply(CardGame& game) {
    game.draw_extra_cards(team, EXTRA_CARDS);
}

}  // namespace tarku
