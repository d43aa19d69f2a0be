// The King of the Court card round on the deciding machine: the draw, the
// reveal, the application of the cards, the bench votes one after another,
// the skip and the flight that hands play back.
#include <algorithm>
#include <cmath>

#include "engine/io/json_util.hpp"
#include "src/game/king/card_show.hpp"
#include "src/game/king/cards/bench_vote.hpp"
#include "src/game/king/cards/king_cards.hpp"
#include "src/game/king/game_card_table.hpp"
#include "src/game/match/game.hpp"
#include "src/game/match/match_sync.hpp"

namespace tarku {

namespace {

constexpr size_t MAX_NAME = 80;

Game::Json sync_array(const CardEffectPtr& effect) {
    return effect ? effect->to_array() : Game::Json::array();
}

}  // namespace

// Deals one card per team and opens the card phase. Without the mode play goes straight to the
// serve, and if neither team gets a card the round is skipped through _between_rallies.
void Game::_start_cards() {
    if (!king) {
        _start_serve();
        return;
    }
    king->cards_drawn = true;
    GameCardTable table(*this);
    _cards = {KingCards::draw(table, 0, king->rng), KingCards::draw(table, 1, king->rng)};
    if (force_cards.size() == 2) {
        for (int team = 0; team < 2; ++team)
            _cards[size_t(team)] = KingCards::make(table, team, force_cards[size_t(team)], king->rng);
    }
    if (!_cards[0] && !_cards[1]) {
        _between_rallies();
        return;
    }
    phase = CARDS;
    _kill_ball();
    _cards_from = tick;
    // A negative _cards_end means the end is not fixed yet; _cards_tick sets it once no vote is
    // open or waiting.
    _cards_end = -1;
    _cards_flying = false;
    _vote.reset();
    // Puts the last vote well in the past, so that a round without votes is timed by the reading
    // time alone.
    _last_vote_at = -1000;
    _vote_queue.clear();
    // Queued in team order, so team 0's vote comes before team 1's.
    for (const CardEffectPtr& card : _cards)
        if (card && card->needs_vote()) _vote_queue.push_back(card);
    const Json arrays = Json::array({sync_array(_cards[0]), sync_array(_cards[1])});
    _ev_cards(arrays);
    // The pair is wrapped once more, so the event carries a single argument holding both teams'
    // cards.
    _send_event("cards", Json::array({arrays}));
    _message("");
    _update_hud();
}

// Runs the round tick by tick: reveal, votes one at a time, a closing wait, then the flight. It
// must run on every tick, because the reveal below is tested with equality and would be missed if
// its tick were skipped.
void Game::_cards_tick() {
    if (!king) return;
    if (_cards_flying) {
        // During the flight _cards_end holds the tick at which the flight began, not a deadline.
        if (tick - _cards_end >= CARDS_FLY_TICKS) {
            _close_cards();
            _announce("JOGO!");
            _between_rallies();
        }
        return;
    }
    const int64_t t = tick - _cards_from;
    if (t == CARDS_REVEAL_TICKS) {
        for (const CardEffectPtr& card : _cards)
            if (card && !card->needs_vote()) _apply_card(card);
    }
    // Follows the reveal in the same tick, so vote cards queued by a card just applied are seen
    // before the end is fixed.
    if (t >= CARDS_REVEAL_TICKS && _cards_end < 0) {
        if (_vote) {
            const int64_t left = _vote_ticks_left();
            if (left <= 0)
                _close_vote();
            else if (left % KingMode::TICKS_PER_SECOND == 0)
                _vote_changed();
        } else if (!_vote_queue.empty()) {
            CardEffectPtr next = _vote_queue.front();
            _vote_queue.erase(_vote_queue.begin());
            _open_vote(next);
        } else {
            // Whichever is later wins, so a late vote result still stays up for its full time
            // after the reading time is over.
            _cards_end = std::max(_cards_from + CARDS_READ_TICKS, _last_vote_at + VOTE_RESULT_TICKS);
        }
    }
    if (CardShow* show = _card_show.get()) show->set_skippable(_can_skip() && local_player != nullptr);
    if (_cards_end >= 0 && tick >= _cards_end) {
        _cards_flying = true;
        // Overwritten with the current tick so that the flight is measured from its real start,
        // even if the end lay earlier.
        _cards_end = tick;
        _ev_cards_fly();
        _send_event("cards_fly");
    }
}

bool Game::_can_skip() const {
    // A skip has to wait until the cards are revealed and no vote is open or queued, otherwise
    // effects would be lost.
    return authority && phase == CARDS && !_cards_flying && !_vote && _vote_queue.empty() &&
           tick - _cards_from >= CARDS_REVEAL_TICKS;
}

void Game::request_skip() {
    // Only moves the end to now; the flight itself starts in _cards_tick, whose test accepts an
    // end already passed.
    if (_can_skip()) _cards_end = tick;
}

// --- the bench vote ---------------------------------------------------------------------------

void Game::_open_vote(const CardEffectPtr& effect) {
    if (!king || !effect) return;
    GameCardTable table(*this);
    // Checked when the vote opens, not when the card was queued, since cards applied meanwhile may
    // have changed the court. A card that no longer applies is dropped, and the next tick takes
    // the following one.
    if (!effect->can_apply(table)) {
        _flash(engine::get_string(effect->card, "nome", effect->id(), MAX_NAME) + ": não vale agora");
        return;
    }
    auto vote = std::make_shared<BenchVote>();
    vote->effect = effect;
    vote->team = effect->target_team;
    vote->candidates = table.card_on_court(vote->team);
    // Only human players of the team vote. With none, the vote runs for the fixed VOTE_CPU_TICKS
    // instead of the configured seconds.
    for (const Player* p : team_roster(vote->team))
        if (!p->cpu) vote->voters.push_back(p->player_id);
    std::sort(vote->voters.begin(), vote->voters.end());
    const int64_t length = vote->voters.empty()
                               ? int64_t(VOTE_CPU_TICKS)
                               : int64_t(std::lround(king->config.vote_seconds * KingMode::TICKS_PER_SECOND));
    vote->until = tick + length;
    _vote = vote;
    const int seconds = BenchVote::seconds_left(length);
    _ev_vote_open(vote->team, vote->candidates, vote->voters, seconds);
    _send_event("vote_open", Json::array({vote->team, vote->candidates, vote->voters, seconds}));
}

int64_t Game::_vote_ticks_left() const {
    return _vote ? std::max<int64_t>(0, _vote->until - tick) : 0;
}

void Game::cast_vote(int voter_id, int choice_id) {
    // A rejected vote changes nothing and sends no update.
    if (!_vote || !_vote->cast(voter_id, choice_id)) return;
    if (_vote->all_voted())
        _close_vote();
    else
        _vote_changed();
}

void Game::request_vote(int choice) {
    // The deciding machine casts the vote directly; a client sends it through the synchroniser.
    if (!local_player) return;
    if (authority)
        cast_vote(local_player->player_id, choice);
    else if (sync)
        sync->send_vote(choice);
}

void Game::_vote_changed() {
    if (!_vote) return;
    const int seconds = BenchVote::seconds_left(_vote_ticks_left());
    const std::string status = _vote->status();
    _ev_vote_update(seconds, status);
    _send_event("vote_update", Json::array({seconds, status}));
}

void Game::_close_vote() {
    if (!_vote || !king) return;
    // This copy keeps the vote alive after _vote is reset, which happens before the effect is
    // applied so that no vote counts as open by then.
    const std::shared_ptr<BenchVote> vote = _vote;
    const int target = vote->pick(king->rng);
    _vote.reset();
    // Recorded even when no target is found, so the closing wait counts from here either way.
    _last_vote_at = tick;
    CardEffectPtr effect = vote->effect;
    if (target < 0) return;
    effect->target_pid = target;
    _apply_card(effect);
    // Compares pointers, not card names: a dealt card reports its team, while an extra card from
    // draw_extra_cards is not in _cards and reports -1 along with a message naming the player.
    const auto own = std::find(_cards.begin(), _cards.end(), effect);
    if (own != _cards.end()) {
        _ev_card_target(effect->team, target);
        _send_event("card_target", Json::array({effect->team, target}));
        return;
    }
    _ev_card_target(-1, target);
    _send_event("card_target", Json::array({-1, target}));
    const Player* p = size_t(target) < players.size() ? players[size_t(target)] : nullptr;
    _message(_player_name(p) + " vai para o banco");
}

void Game::_close_cards() {
    _free_card_show();
    _cards_flying = false;
    _vote.reset();
    _vote_queue.clear();
    // The local player stays frozen while the intro or the pause menu is open.
    const bool hold = _intro != nullptr || _pause_open();
    if (local_player && !hold) local_player->frozen = false;
}

}  // namespace tarku
