/*
 * Slows one rival on court, picked at random in setup, to 0.55 of his speed; everyone else keeps
 * 1.0.
 */
#include "src/game/king/cards/congelado.hpp"

namespace tarku {

void Congelado::setup(CardGame& game, engine::Rng& rng) {
    target_team = 1 - team;
    target_pid = _random_on_court(game, target_team, rng);
}

bool Congelado::can_apply(const CardGame& game) const {
    // A negative target id stands for no player, so the card cannot apply.
    return target_pid >= 0 && CardEffect::can_apply(game);
}

double Congelado::speed_multiplier(int pid) const {
    return active && pid == target_pid ? SLOW : 1.0;
}

HighlightMarking Congelado::highlight(const CardGame& game) const {
    if (target_pid < 0 || !game.card_is_on_court(target_pid)) return {};
    return _marked(HighlightMarking::PARTICLES_FEET);
}

}  // namespace tarku
