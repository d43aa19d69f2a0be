/*
 * Doubles the owner's points scored by one random teammate, and pauses its clock while he is off
 * court.
 */
#include "src/game/king/cards/ponto_dobro_jogador.hpp"

#include "engine/io/json_util.hpp"

namespace tarku {

void PontoDobroJogador::setup(CardGame& game, engine::Rng& rng) {
    target_pid = _random_on_court(game, team, rng);
}

bool PontoDobroJogador::can_apply(const CardGame& game) const {
    return target_pid >= 0 && CardEffect::can_apply(game);
}

void PontoDobroJogador::tick(CardGame& game, double dt) {
    // His time is his time on court: a stay on the bench does not use it up.
    if (!waiting(game)) CardEffect::tick(game, dt);
}

int PontoDobroJogador::point_multiplier(int scoring_team, int scorer) const {
    // Without the scorer >= 0 test, an unknown scorer of -1 would match an unset target of -1 and
    // double the point.
    return active && scoring_team == team && scorer >= 0 && scorer == target_pid ? MULTIPLIER : 1;
}

bool PontoDobroJogador::waiting(const CardGame& game) const {
    return target_pid >= 0 && !game.card_is_on_court(target_pid);
}

HighlightMarking PontoDobroJogador::highlight(const CardGame& game) const {
    if (target_pid < 0) return {};
    if (!waiting(game)) return _marked(HighlightMarking::PARTICLES_RISING);
    // Off court he gets only the card's color and icon, with no ring or particles, so the paused
    // card still shows.
    HighlightMarking marking;
    marking.color = color();
    marking.icon = engine::get_string(card, "icone", "", 16);
    return marking;
}

}  // namespace tarku
