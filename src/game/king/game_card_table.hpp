#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "src/game/king/cards/card_game.hpp"

namespace tarku {

class Game;

// The match controller as the King of the Court cards see it: its active
// effects, who is on court, the players' names and numbers, and the actions
// the cards ask of it. A thin view made on the spot wherever a card needs
// the match; it holds nothing of its own.
class GameCardTable : public CardGame {
public:
    explicit GameCardTable(Game& game) : _game(game) {}

    const std::vector<std::shared_ptr<CardEffect>>& card_effects() const override;
    std::vector<int> card_on_court(int team) const override;
    bool card_is_on_court(int pid) const override;
    std::string card_player_name(int pid) const override;
    std::optional<int> card_player_number(int pid) const override;

    void steal_point(int team) override;
    void draw_extra_cards(int team, int count) override;
    void card_send_off(int pid) override;
    void card_bring_back(int pid) override;

private:
    Game& _game;
};

}  // namespace tarku
