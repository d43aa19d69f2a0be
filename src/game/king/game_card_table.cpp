/*
 * Answers the cards' questions by reading the match and passes their actions on to it. Player ids
 * are indexes into game.players, and body_of() turns them into players for the lookups and bench
 * actions.
 */
#include "src/game/king/game_card_table.hpp"

#include <algorithm>

#include "engine/io/json_util.hpp"
#include "src/game/match/game.hpp"

namespace tarku {

namespace {

constexpr int64_t MAX_SHIRT_NUMBER = 999;

Player* body_of(const Game& game, int pid) {
    // The negative test must come first: cast to size_t, -1 would become a huge index.
    if (pid < 0 || size_t(pid) >= game.players.size()) return nullptr;
    return game.players[size_t(pid)];
}

}  // namespace

const std::vector<std::shared_ptr<CardEffect>>& GameCardTable::card_effects() const {
    // The result is a reference, so the empty list for a match without king state must outlive the
    // call.
    static const std::vector<std::shared_ptr<CardEffect>> NONE;
    return _game.king ? _game.king->effects : NONE;
}

std::vector<int> GameCardTable::card_on_court(int team) const {
    std::vector<int> ids;
    for (const Player* p : _game.team_players(team)) ids.push_back(p->player_id);
    // CardGame promises id order, so the order of team_players() must not show through.
    std::sort(ids.begin(), ids.end());
    return ids;
}

bool GameCardTable::card_is_on_court(int pid) const {
    const Player* p = body_of(_game, pid);
    return p != nullptr && !_game.off_court(p);
}

std::string GameCardTable::card_player_name(int pid) const {
    return _game._player_name(body_of(_game, pid));
}

std::optional<int> GameCardTable::card_player_number(int pid) const {
    const Player* p = body_of(_game, pid);
    // A look without a number gives none, which differs from a number of 0.
    if (!p || !p->look.is_object() || !engine::find_member(p->look, "number")) return std::nullopt;
    return int(engine::get_int(p->look, "number", 0, 0, MAX_SHIRT_NUMBER));
}

void GameCardTable::steal_point(int team) {
    _game.steal_point(team);
}

void GameCardTable::draw_extra_cards(int team, int count) {
    _game.draw_extra_cards(team, count);
}

void GameCardTable::card_send_off(int pid) {
    // An id that names nobody is ignored.
    if (Player* p = body_of(_game, pid)) _game.send_off(p);
}

void GameCardTable::card_bring_back(int pid) {
    if (Player* p = body_of(_game, pid)) _game.bring_back(p);
}

}  // namespace tarku
