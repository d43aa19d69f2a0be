/*
 * Gives one random teammate on court a speed factor of 1.25 and a spike speed of 17 while active.
 */
#include "src/game/king/cards/estrela.hpp"

namespace tarku {

void Estrela::setup(CardGame& game, engine::Rng& rng) {
    target_pid = _random_on_court(game, team, rng);
}

bool Estrela::can_apply(const CardGame& game) const {
    return target_pid >= 0 && CardEffect::can_apply(game);
}

double Estrela::speed_multiplier(int pid) const {
    return active && pid == target_pid ? FAST : 1.0;
}

double Estrela::spike_speed(int pid) const {
    // 0.0 is the neutral answer here, where speed_multiplier() uses 1.0.
    return active && pid == target_pid ? SPIKE : 0.0;
}

HighlightMarking Estrela::highlight(const CardGame& game) const {
    if (target_pid < 0 || !game.card_is_on_court(target_pid)) return {};
    return _marked(HighlightMarking::PARTICLES_FEET);
}

}  // namespace tarku
