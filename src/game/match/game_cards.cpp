// The King of the Court cards as the match controller applies them: the
// per-tick rule queries, the test switch, putting a card into play and the
// two card actions that need the controller. Without the mode each query
// answers the neutral value.
#include <algorithm>
#include <cstdio>

#include "engine/core/command_line.hpp"
#include "engine/io/json_util.hpp"
#include "src/ball/ball.hpp"
#include "src/game/king/card_show.hpp"
#include "src/game/king/cards/card_effect.hpp"
#include "src/game/king/cards/king_cards.hpp"
#include "src/game/king/game_card_table.hpp"
#include "src/game/match/feel.hpp"
#include "src/game/match/game.hpp"

namespace tarku {

namespace {

constexpr size_t MAX_NAME = 80;

// Empty parts are kept: "a,b" gives two parts, "a," gives "a" and an empty one, and an empty text
// gives a single empty part. A missing comma is clamped to the text's size, so the last part sets
// from to size + 1 and ends the loop.
std::vector<std::string> split_commas(const std::string& text) {
    std::vector<std::string> parts;
    size_t from = 0;
    while (from <= text.size()) {
        const size_t comma = std::min(text.find(',', from), text.size());
        parts.push_back(text.substr(from, comma - from));
        from = comma + 1;
    }
    return parts;
}

}  // namespace

// --- rule queries ---------------------------------------------------------------------------

void Game::_apply_card_mods() {
    // Speed factors are set even while there is no ball; the net bonuses live on the ball, so they
    // have to wait for one.
    if (!king) return;
    for (Player* p : players) p->speed_mul = float(king->speed_factor(p->player_id));
    if (!ball) return;
    for (int team = 0; team < 2; ++team) ball->net_extra[size_t(team)] = float(king->net_bonus(team));
}

float Game::_card_spike_speed(int pid) const {
    if (!king) return 0.0f;
    return float(king->spike_speed(pid)) * Feel::k();
}

CardEffect* Game::_bomb_card(int team) const {
    return king ? king->bomb_card(team).get() : nullptr;
}

// Reads the value that _apply_card_mods last stored on the ball instead of asking the king mode
// again, so it is only as fresh as that call. Teams other than 0 and 1 get 0.
float Game::net_bonus_for(int team) const {
    if (!king || !ball || team < 0 || team > 1) return 0.0f;
    return ball->net_extra[size_t(team)];
}

Player* Game::king_x2_player(int team) const {
    if (!king) return nullptr;
    // The table takes a mutable Game, hence the cast in this const query.
    GameCardTable table(const_cast<Game&>(*this));
    const int pid = king->x2_target(table, team);
    // The player id doubles as the index into players; a negative or too large id becomes a null
    // pointer, which callers must expect.
    return pid >= 0 && size_t(pid) < players.size() ? players[size_t(pid)] : nullptr;
}

// --- the test switch ------------------------------------------------------------------------

// Also where a client learns the round's events: the synchroniser exists by now.
void Game::_king_test_flags() {
    if (!king) return;
    // Registration comes before the authority check because clients need the events too; only the
    // deciding machine goes on to read the switch.
    _register_card_events();
    if (!authority) return;
    _read_king_cards_switch(engine::CommandLine::args());
}

void Game::_read_king_cards_switch(const std::vector<std::string>& args) {
    if (!king) return;
    for (const std::string& arg : args) {
        // rfind with position 0 matches only at the start of the argument, so this is a prefix
        // test.
        if (arg.rfind(KING_CARDS_SWITCH, 0) != 0) continue;
        // A later matching argument replaces an earlier one. _start_cards uses the list only if it
        // holds exactly two names, the first for team 0 and the second for team 1.
        force_cards = split_commas(arg.substr(KING_CARDS_SWITCH.size()));
        king->card_at = 0;
    }
}

// --- putting cards into play ----------------------------------------------------------------

void Game::_apply_card(const CardEffectPtr& effect) {
    if (!king || !effect) return;
    GameCardTable table(*this);
    king->apply_card(table, effect);
    _update_hud();
}

void Game::steal_point(int team) {
    if (team < 0 || team > 1) return;
    const int other = 1 - team;
    // The loser's score stops at 0, but the other team still gains its point: at 0-3 a steal by
    // team 1 gives 0-4.
    rules.score[size_t(other)] = std::max(0, rules.score[size_t(other)] - 1);
    rules.score[size_t(team)] += 1;
    _announce("ROUBO!");
    _message("O " + std::string(TEAM_NAMES[size_t(team)]) + " roubou um ponto do " +
             std::string(TEAM_NAMES[size_t(other)]) + "!");
    _update_hud();
}

// Draws up to count further cards for the team, limited to the two rarities below. Cards without a
// vote take effect at once, the others wait in _vote_queue until _cards_tick opens their vote.
void Game::draw_extra_cards(int team, int count) {
    if (!king || team < 0 || team > 1) return;
    GameCardTable table(*this);
    const std::vector<std::string> rarities{std::string(KingCards::COMMON), std::string(KingCards::RARE)};
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        CardEffectPtr extra = KingCards::draw(table, team, king->rng, rarities);
        // A draw may yield no card; it is skipped, so fewer than count cards can result.
        if (!extra) continue;
        names.push_back(engine::get_string(extra->card, "nome", extra->id(), MAX_NAME));
        if (extra->needs_vote())
            _vote_queue.push_back(extra);
        else
            _apply_card(extra);
    }
    if (names.empty()) return;
    std::string text = "Carta dupla: ";
    // Two names A and B read "Carta dupla: A e B".
    for (size_t i = 0; i < names.size(); ++i) text += (i > 0 ? " e " : "") + names[i];
    _flash(text);
    _message(text);
    if (CardShow* show = _card_show.get()) show->set_text(team, text, "");
    _send_event("card_text", Json::array({team, text}));
}

}  // namespace tarku
