// The King of the Court card round and the cards' rules as the match
// controller applies them. Without the mode each one does nothing or answers
// the neutral value.
#include "src/ball/ball.hpp"
#include "src/game/cards/card_effect.hpp"
#include "src/game/game.hpp"

namespace tarku {

void Game::_apply_card_mods() {}

void Game::_king_test_flags() {}

void Game::_start_cards() { _start_serve(); }

void Game::_cards_tick() { _between_rallies(); }

void Game::_close_cards() {
    const bool hold = _intro != nullptr || _pause_open();
    if (local_player && !hold) local_player->frozen = false;
}

float Game::_card_spike_speed(int /*pid*/) const { return 0.0f; }

CardEffect* Game::_bomb_card(int /*team*/) const { return nullptr; }

float Game::net_bonus_for(int team) const {
    if (!king || !ball || team < 0 || team > 1) return 0.0f;
    return ball->net_extra[size_t(team)];
}

Player* Game::king_x2_player(int /*team*/) const { return nullptr; }

void Game::cast_vote(int /*voter_id*/, int /*choice_id*/) {}

}  // namespace tarku
