// The King of the Court card round as every machine shows it: the handlers
// of the round's events (the card overlay, the vote box, the freeze of the
// local player), their checked dispatch on clients, and the per-frame chips,
// player marks and raised-net bands of the active cards.
#include <algorithm>
#include <array>
#include <map>

#include "engine/input/input.hpp"
#include "src/ball/ball.hpp"
#include "src/game/king/card_highlight.hpp"
#include "src/game/king/card_show.hpp"
#include "src/game/king/card_view.hpp"
#include "src/game/king/cards/card_marks.hpp"
#include "src/game/king/cards/king_cards.hpp"
#include "src/game/king/game_card_table.hpp"
#include "src/game/match/game.hpp"
#include "src/game/match/match_sync.hpp"
#include "src/game/presentation/hud.hpp"
#include "src/game/venue/net_band.hpp"

namespace tarku {

namespace {

using Json = Game::Json;

// Both ends are included: 3600 passes and 3601 is refused.
constexpr int64_t MAX_SECONDS = 3600;
// Counted in bytes, not letters, so an accented letter in UTF-8 uses up two or more of the 400.
constexpr size_t MAX_TEXT = 400;

// A number written as 1.0 is refused, since it isn't stored as an integer. With allow_none, -1
// stands for no team, which only "card_target" accepts.
bool team_index(const Json& value, bool allow_none) {
    if (!value.is_number_integer()) return false;
    const int64_t team = value.get<int64_t>();
    return team == 0 || team == 1 || (allow_none && team == -1);
}

// The comparison is made in 64 bits, before callers narrow the value to int. Otherwise 4294967296
// could turn into 0 and pass as the first player.
bool player_id(const Json& value, const Game& game) {
    return value.is_number_integer() && value.get<int64_t>() >= 0 &&
           value.get<int64_t>() < int64_t(game.players.size());
}

// Ids are appended as they pass, so after a false result `out` may hold the first few and must be
// dropped. The length cap stops a list longer than the player list, but repeated ids pass: with
// four players [0, 0] is accepted and five ids are not.
bool player_ids(const Json& value, const Game& game, std::vector<int>& out) {
    if (!value.is_array() || value.size() > game.players.size()) return false;
    for (const Json& id : value) {
        if (!player_id(id, game)) return false;
        out.push_back(id.get<int>());
    }
    return true;
}

bool seconds(const Json& value) {
    return value.is_number_integer() && value.get<int64_t>() >= 0 && value.get<int64_t>() <= MAX_SECONDS;
}

bool short_text(const Json& value) {
    return value.is_string() && value.get_ref<const std::string&>().size() <= MAX_TEXT;
}

// The two card sync arrays of a "cards" event, each empty or a card this machine knows.
bool card_arrays(const Json& value, int player_count) {
    if (!value.is_array() || value.size() != 2) return false;
    for (const Json& array : value) {
        if (!array.is_array()) return false;
        // An empty array means the team has no card, which _ev_cards turns into a null view.
        if (array.empty()) continue;
        // The effect is built only to prove that the array can be read, then dropped; _ev_cards
        // builds its own.
        CardEffectPtr effect = KingCards::effect_from_array(array);
        if (!effect) return false;
        if (effect->target_pid >= player_count) return false;
    }
    return true;
}

// Each name here needs a branch in _card_event. A name without one would be registered, yet every
// message under it would be refused; a branch whose name is missing here would not be registered
// by _register_card_events.
constexpr std::array<std::string_view, 6> CARD_EVENTS{"cards",       "vote_open", "vote_update",
                                                      "card_target", "card_text", "cards_fly"};

}  // namespace

// --- the round's events ------------------------------------------------------------------------

void Game::_ev_cards(const Json& arrays) {
    // The previous overlay goes first, so a second "cards" event can't leave two on the screen.
    _free_card_show();
    for (int team = 0; team < 2; ++team) {
        // The authority shares the live effect objects instead of rebuilding them, so a target
        // written through _cards_view also reaches _cards. Clients hold their own objects built
        // from the arrays.
        if (authority) {
            _cards_view[size_t(team)] = _cards[size_t(team)];
            continue;
        }
        // Anything but a pair counts as two empty arrays, which clears both views.
        const Json& array = arrays.is_array() && arrays.size() == 2 ? arrays[size_t(team)] : Json::array();
        _cards_view[size_t(team)] = array.empty() ? nullptr : KingCards::effect_from_array(array);
    }
    _make_card_show();
    // The handle is still empty on a headless machine, but the views above are filled there too,
    // because _ev_card_target needs them.
    if (CardShow* show = _card_show.get())
        show->show_cards({_card_view(_cards_view[0].get()), _card_view(_cards_view[1].get())});
    // The freeze lasts until _ev_cards_fly lifts it.
    if (local_player) local_player->frozen = true;
}

void Game::_ev_vote_open(int team, const std::vector<int>& candidates, const std::vector<int>& voters,
                         int secs) {
    CardShow* show = _card_show.get();
    if (!show || team < 0 || team > 1) return;
    std::vector<std::string> names;
    // Names stay parallel to the candidates, one for each id. A negative id becomes a huge size_t
    // and so falls into the null case as well.
    for (int pid : candidates)
        names.push_back(_player_name(size_t(pid) < players.size() ? players[size_t(pid)] : nullptr));
    const bool interactive =
        local_player && std::find(voters.begin(), voters.end(), local_player->player_id) != voters.end();
    show->show_vote(std::string(TEAM_NAMES[size_t(team)]), TEAM_COLORS[size_t(team)], names, candidates,
                    interactive, secs);
    // Only a voter gets the mouse pointer back, to click a candidate. _ev_card_target captures it
    // again when the vote ends.
    if (interactive && _display) engine::Input::get().set_mouse_captured(false);
}

void Game::_ev_vote_update(int secs, const std::string& status) {
    if (CardShow* show = _card_show.get()) show->update_vote(secs, status);
}

void Game::_ev_card_target(int team, int pid) {
    // Mouse and vote box are handled before the team check, so a team of -1 still ends the vote
    // without touching a card.
    if (local_player && _display) engine::Input::get().set_mouse_captured(true);
    CardShow* show = _card_show.get();
    if (show) show->close_vote();
    if (team < 0 || team > 1) return;
    const CardEffectPtr& shown = _cards_view[size_t(team)];
    if (!shown) return;
    // The target is stored before the overlay is checked, so a machine without one keeps the same
    // card state. The view below is made afterwards and so reads the new target.
    shown->target_pid = pid;
    if (!show) return;
    const CardView view = _card_view(shown.get());
    show->set_text(team, view.desc, view.player);
}

void Game::_ev_card_text(int team, const std::string& text) {
    _flash(text);
    if (CardShow* show = _card_show.get()) show->set_text(team, text, "");
}

void Game::_ev_cards_fly() {
    // The animation has to start before the reset, which drops this object's only way to reach the
    // overlay.
    if (CardShow* show = _card_show.get()) show->fly_away();
    // The overlay frees itself once its cards are gone.
    _card_show.reset();
    // With the pause menu open the player stays frozen; the listener that open_pause connected
    // releases him when the menu closes.
    if (local_player && !_pause_open()) local_player->frozen = false;
}

// Each branch checks the argument count before it indexes, and every argument before it calls the
// handler. A false result therefore means that no handler ran and nothing changed.
bool Game::_card_event(std::string_view name, const Json& a) {
    if (!a.is_array()) return false;
    if (name == "cards") {
        if (a.size() != 1 || !card_arrays(a[0], int(players.size()))) return false;
        _ev_cards(a[0]);
        return true;
    }
    if (name == "vote_open") {
        std::vector<int> candidates, voters;
        if (a.size() != 4 || !team_index(a[0], false) || !player_ids(a[1], *this, candidates) ||
            !player_ids(a[2], *this, voters) || !seconds(a[3]))
            return false;
        _ev_vote_open(a[0].get<int>(), candidates, voters, a[3].get<int>());
        return true;
    }
    if (name == "vote_update") {
        if (a.size() != 2 || !seconds(a[0]) || !short_text(a[1])) return false;
        _ev_vote_update(a[0].get<int>(), a[1].get<std::string>());
        return true;
    }
    if (name == "card_target") {
        // The player id must be valid even when the team is -1 and the id goes unused.
        if (a.size() != 2 || !team_index(a[0], true) || !player_id(a[1], *this)) return false;
        _ev_card_target(a[0].get<int>(), a[1].get<int>());
        return true;
    }
    if (name == "card_text") {
        if (a.size() != 2 || !team_index(a[0], false) || !short_text(a[1])) return false;
        _ev_card_text(a[0].get<int>(), a[1].get<std::string>());
        return true;
    }
    if (name == "cards_fly") {
        if (!a.empty()) return false;
        _ev_cards_fly();
        return true;
    }
    return false;
}

void Game::_register_card_events() {
    if (!sync) return;
    for (std::string_view event : CARD_EVENTS) {
        const std::string name(event);
        // The lambda keeps its own copy of the name, because it outlives this loop.
        sync->add_event(name, [name](Game& game, const Json& args) { return game._card_event(name, args); });
    }
}

// --- the overlay -------------------------------------------------------------------------------

void Game::_make_card_show() {
    if (force_headless) return;
    auto show = std::make_unique<CardShow>();
    // The overlay only reports what was pressed. The choice goes out as a request, and the card
    // changes when _ev_card_target runs.
    show->voted.connect(this, [this](int pid) { request_vote(pid); });
    show->skip_pressed.connect(this, [this] { request_skip(); });
    _card_show = add_child(std::move(show));
}

void Game::_free_card_show() {
    // The pointer is copied before the reset, since the handle can't give it back afterwards.
    CardShow* show = _card_show.get();
    _card_show.reset();
    if (show) show->queue_free();
}

CardView Game::_card_view(const CardEffect* effect) {
    // A null effect gives a default view, which lets _ev_cards pass both teams without checking
    // for a missing card.
    if (!effect) return CardView{};
    GameCardTable table(*this);
    return CardMarks::view(*effect, table);
}

// --- chips, marks and bands, every frame ------------------------------------------------------

void Game::_update_chips() {
    if (!king || !hud) return;
    GameCardTable table(*this);
    for (int team = 0; team < 2; ++team) {
        // The list is rebuilt each time and handed over even when empty, so a card that has ended
        // takes its chip with it.
        std::vector<Hud::Chip> chips;
        for (const CardMarks::Chip& chip : CardMarks::chips(king->effects, table, team))
            chips.push_back({chip.text, chip.color});
        hud->set_chips(team, chips);
    }
}

void Game::_update_highlights() {
    if (!king) return;
    GameCardTable table(*this);
    const std::map<int, HighlightMarking> marks = CardMarks::highlights(king->effects, table);
    static const engine::Color WHITE = engine::Color::from_rgb24(0xffffff);
    for (Player* p : players) {
        // The marker node is looked up by name under the player, so no pointer to it has to be
        // kept when players change.
        auto* node = dynamic_cast<CardHighlight*>(p->find_child(CardHighlight::NODE_NAME, false));
        const auto mark = marks.find(p->player_id);
        if (mark == marks.end()) {
            if (node) p->remove_child(node);
            p->set_tag_highlight("", WHITE.with_alpha(0.0f));
            continue;
        }
        if (!node) {
            auto made = std::make_unique<CardHighlight>();
            // The name must be set, or the next frame's lookup would miss this node and add
            // another.
            made->set_name(std::string(CardHighlight::NODE_NAME));
            node = p->add_child(std::move(made));
        }
        node->show_marking(mark->second);
        const HighlightMarking& marking = mark->second;
        // No icon means an empty tag in fully transparent white; an icon without a colour of its
        // own is drawn in plain white.
        if (marking.icon.empty())
            p->set_tag_highlight("", WHITE.with_alpha(0.0f));
        else
            p->set_tag_highlight(marking.icon, marking.color.value_or(WHITE));
    }
}

void Game::_update_net_bands() {
    if (!king || !ball) return;
    for (int team = 0; team < 2; ++team) {
        // A reference to the stored slot, so the assignments below update _net_bands itself. The
        // slot must be nulled on removal, or the next raise would find a stale pointer and build
        // no band.
        NetBand*& band = _net_bands[size_t(team)];
        const float extra = ball->net_extra[size_t(team)];
        if (extra <= 0.0f) {
            if (band) remove_child(band);
            band = nullptr;
        } else if (!band) {
            band = add_child(std::make_unique<NetBand>(team, extra, TEAM_COLORS[size_t(team)]));
        }
    }
}

}  // namespace tarku
