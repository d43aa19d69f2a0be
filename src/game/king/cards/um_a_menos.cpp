/*
 * Benches one rival for as long as the card is applied. setup() names only the team, so
 * needs_vote() holds until target_pid is filled; apply() then sends that player off and remove()
 * brings the same one back.
 */
#include "src/game/king/cards/um_a_menos.hpp"

#include "engine/io/json_util.hpp"

namespace tarku {

void UmAMenos::setup(CardGame&, engine::Rng&) {
    target_team = 1 - team;
}

void UmAMenos::apply(CardGame& game) {
    CardEffect::apply(game);
    if (target_pid >= 0) game.card_send_off(target_pid);
}

void UmAMenos::remove(CardGame& game) {
    CardEffect::remove(game);
    if (target_pid >= 0) game.card_bring_back(target_pid);
}

HighlightMarking UmAMenos::highlight(const CardGame& game) const {
    // The "FORA" line belongs to the bench, so it is absent while he is on court.
    if (target_pid < 0 || game.card_is_on_court(target_pid)) return {};
    HighlightMarking marking;
    marking.line = "FORA " + time_text();
    static const engine::Color FALLBACK = engine::Color::from_rgb24(0xff5a4a);
    marking.line_color =
        engine::Color::from_hex_or(engine::get_string(card, "cor_efeito", LINE_COLOR, 16), FALLBACK);
    return marking;
}

}  // namespace tarku
