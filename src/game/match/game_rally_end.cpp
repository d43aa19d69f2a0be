// How a rally ends, who gets the point, what everybody is told, and the end
// of the match with its reports.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "engine/app/app.hpp"
#include "src/ball/ball.hpp"
#include "src/game/chaos/chaos_play.hpp"
#include "src/game/match/court.hpp"
#include "src/game/match/game.hpp"
#include "src/game/match/match_sync.hpp"
#include "src/game/venue/arena_fx.hpp"
#include "src/shop/client/passe.hpp"
#include "src/shop/client/shop.hpp"

namespace tarku {

namespace {

std::string upper_ascii(std::string text) {
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The clamp keeps an odd team number inside the name table: -1 reads the name of team 0.
std::string team_name(int team) { return std::string(Game::TEAM_NAMES[size_t(std::clamp(team, 0, 1))]); }

}  // namespace

// Only the deciding machine ends rallies. A ball that falls during the toss is the server's fault:
// with a server of team 0 the point goes to 1 - 0 = 1, and no landing spot is passed on.
void Game::_on_ball_landed(const glm::vec3& pos) {
    if (!authority) return;
    if (phase == TOSS) {
        const int server_team = _server ? _server->team : rules.serving_team;
        _end_rally(1 - server_team, "errou o saque viagem", nullptr, _server ? _server->player_id : -1);
        return;
    }
    if (phase != RALLY) return;
    const bool in = Court::is_inside(pos, BallTrajectory::RADIUS);
    // In chaos mode a ball that lands inside may bounce on a trampoline; the rally then goes on
    // and no point is given.
    if (chaos && in && chaos->trampoline(pos)) return;
    _end_rally(rules.resolve_landing(pos, in), in ? "bola no chão" : "bola fora", &pos);
}

void Game::_on_ball_hit_net(const glm::vec3& /*pos*/) {
    if (!authority) return;
    // Remembered for _point_text, which names the net when the losing side touched the ball last.
    _net_touched = true;
    // A copy: the relaunch replaces the ball's flight while these values are read.
    const std::shared_ptr<const BallTrajectory> flight = ball->trajectory();
    if (!flight) return;
    // Relaunches the flight with its own origin, velocity and start tick and no player, so the
    // contact is announced to everybody without counting as a touch.
    _launch(nullptr, Player::Anim::NONE, flight->origin, flight->velocity, flight->start_tick, "Rede!", 0.0f,
            NO_TIMING, flight->gravity, flight->curve);
}

void Game::_end_rally(int winner, const std::string& reason, const glm::vec3* landing, int fault_by) {
    // Leaving RALLY and TOSS first means that a second landing is ignored by _on_ball_landed and
    // the point is given once.
    phase = POINT_PAUSE;
    _end_toss();
    _pause_left = POINT_PAUSE_SECONDS;
    const std::optional<glm::vec3> landed = landing ? std::optional<glm::vec3>(*landing) : std::nullopt;
    // A shoot-out serve counts in the statistics, but changes neither the rules' score nor the
    // serving order; _end_duel_serve decides what follows.
    if (king && king->shootout) {
        stats.end_rally(winner, landed, fault_by);
        _end_duel_serve(winner);
        return;
    }
    // Must run before award_point, which may hand the serve over. When team 0 served and team 1
    // won, team 1 moves on to its next server.
    if (winner != rules.serving_team) ++_server_index[size_t(std::clamp(winner, 0, 1))];
    // The statistics name the scorer first, because _points_for needs him to work out what the
    // rally is worth.
    const MatchStats::Outcome who = stats.end_rally(winner, landed, fault_by);
    const int points = _points_for(winner, who.scorer);
    Rules::Result result = rules.award_point(winner, points);
    if (king) {
        // Asked after award_point, so the king's rules judge the score with this rally included.
        // They can end the match even when the set rules would go on.
        _king_next = king->end_of_rally(rules.score);
        if (_king_next == KingMode::MATCH_OVER) {
            rules.match_over = true;
            result = Rules::MATCH;
        }
    }
    std::string message;
    // Zero points is a real outcome here: the rally is over and has a winner, but the loser's
    // shield cancelled the score.
    if (points == 0)
        message = "O escudo do " + team_name(1 - winner) + " segurou: o ponto não contou (" + reason + ")";
    else if (points > 1)
        message = "Ponto x" + std::to_string(points) + " do " + team_name(winner) + " (" + reason + ")";
    else
        message = "Ponto do " + team_name(winner) + " (" + reason + ")";
    if (chaos) chaos->on_rally_end(winner, who);
    // An id of -1 or beyond the list gives no player, and the message then leaves out the personal
    // line.
    const Player* scorer = (who.scorer >= 0 && size_t(who.scorer) < players.size()) ? players[size_t(who.scorer)]
                                                                                      : nullptr;
    const Player* erring = (who.error_by >= 0 && size_t(who.error_by) < players.size())
                               ? players[size_t(who.error_by)]
                               : nullptr;
    if (scorer) {
        if (who.kind == MatchStats::SERVE)
            message += "\nAce de " + _player_name(scorer) + "!";
        else if (who.kind == MatchStats::BLOCK)
            message += "\nBloqueio de " + _player_name(scorer) + "!";
        else
            message += "\nPonto de " + _player_name(scorer);
    } else if (erring) {
        message += "\nErro de " + _player_name(erring);
    }
    _send_stats(false);
    if (result == Rules::SET) message += "\nSet para o " + team_name(winner) + "!";
    // A timed match goes to the side ahead, whoever won its last rally.
    const int match_winner = king ? (rules.score[0] > rules.score[1] ? 0 : 1) : winner;
    if (result == Rules::MATCH) message += "\n" + team_name(match_winner) + " venceu a partida!";
    message += _king_outcome_text();
    const bool big = result == Rules::SET || result == Rules::MATCH || _king_next != KingMode::CONTINUE;
    // Without a known scorer the kind is -1, so neither the ace nor the block text can be picked.
    std::string text = _point_text(winner, reason, landing, scorer ? int(who.kind) : -1);
    // A multiplied point has the first claim on the big text, then a shield note, then the
    // ordinary reason.
    if (points > 1)
        text = "PONTO x" + std::to_string(points) + "!";
    else if (!_shield_note.empty())
        text = _shield_note;
    _point(big, text, winner);
    if (points > 1 && scorer) {
        _ev_plus(who.scorer, points);
        _send_event("plus", Json::array({who.scorer, points}));
    }
    _message(message);
    _update_hud();
}

// The first match wins, from the most specific to the plain "PONTO!". The reason strings are
// compared literally, so they must stay equal to those passed to _end_rally.
std::string Game::_point_text(int winner, const std::string& reason, const glm::vec3* landing,
                              int scorer_kind) const {
    if (scorer_kind == MatchStats::SERVE) return "ACE!";
    if (scorer_kind == MatchStats::BLOCK) return "BLOQUEIO!";
    if (reason == "bola fora") return "FORA!";
    if (reason == Rules::FAULT_FOUR_TOUCHES || reason == Rules::FAULT_DOUBLE_TOUCH) return upper_ascii(reason);
    if (reason == "errou o saque viagem") return "ERROU O SAQUE";
    const int loser = 1 - winner;
    const bool loser_last = last_touch_team == loser;
    if (landing && _net_touched && loser_last) return "NA REDE";
    // A ball the loser meant to send over but dropped on his own half: the side sign makes his own
    // half positive.
    if (landing && _last_touch_over && loser_last && landing->x * Court::side_sign(loser) > 0.0f)
        return "NO PRÓPRIO CAMPO";
    return "PONTO!";
}

// Shows the point here and sends the same values to the peers. _message and _kill_ball pair a
// local _ev_ call with an event in the same way.
void Game::_point(bool big, const std::string& text, int winner) {
    _ev_point(big, text, winner);
    _send_event("point", Json::array({big, text, winner}));
}

void Game::_ev_point(bool big, const std::string& text, int winner) {
    _last_point_text = text;
    _point_sound(big);
    _popup(text, true);
    // Keeps the longer of the two times, so a point does not cut short slow motion that is already
    // running.
    _slow_t = std::max(_slow_t, double(Feel::SLOW_TIME));
    if (_arena_fx) _arena_fx->point(winner, big);
    for (Player* p : players) p->set_mood(p->team == winner ? Player::Mood::HAPPY : Player::Mood::SAD);
}

void Game::_message(const std::string& text) {
    _ev_message(text);
    _send_event("message", Json::array({text}));
}

void Game::_ev_message(const std::string& text) {
    _message_text = text;
    _show_message(text);
}

void Game::_kill_ball() {
    _ev_kill_ball();
    _send_event("kill_ball");
}

void Game::_ev_kill_ball() {
    if (ball) ball->kill();
}

void Game::_send_stats(bool final_rows) {
    const Json rows = stats.players_to_json();
    _ev_stats(rows, final_rows);
    _send_event("stats", Json::array({rows, final_rows}));
}

// The final flag opens the panel after the rows are in, so it shows the finished numbers.
void Game::_ev_stats(const Json& rows, bool final_rows) {
    // The host's own rows are already these; a malformed list from the host changes nothing.
    if (!authority) stats.set_players_from_json(rows);
    if (final_rows) _show_stats_panel();
}

// At most one player keeps the mark; an id that fits nobody, such as -1, clears it from all.
void Game::_mark_toucher(int pid) {
    for (Player* p : players) p->mark_toucher(p->player_id == pid);
}

void Game::_reset_stats() {
    stats.reset(int(players.size()));
    // Lets the next match be reported again, since _show_stats_panel reports only while this is
    // false.
    _match_reported = false;
    if (chaos) chaos->reset();
    _hide_stats_panel();
}

void Game::_show_stats_panel(const std::string& title) {
    const bool king_result = king != nullptr;
    // A king match is decided by points and the others by sets, so both the panel and the win test
    // read the matching pair.
    const std::array<int, 2> result = king_result ? rules.score : rules.sets;
    // Reports once per match, and only for a panel without a title: the flag is set first, so
    // opening the panel again does not report a second time.
    if (title.empty() && local_player && !_match_reported && _display) {
        _match_reported = true;
        const int mine = local_player->team;
        const bool won = result[size_t(mine)] > result[size_t(1 - mine)];
        if (Shop* shop = Shop::of(this)) shop->report_match(won);
        if (Passe* passe = Passe::of(this)) {
            const size_t id = size_t(local_player->player_id);
            // A player without a statistics row sends an empty object instead of reading past the
            // end of the list.
            const Json row = id < stats.players.size() ? stats.players[id].to_json() : Json::object();
            passe->report_match(won, game_mode, online, row);
        }
    }
    _open_stats_panel(title, result);
}

// Does nothing on a machine that does not decide, so the shared helpers can be called anywhere.
// The tap sees each event first, offline too.
void Game::_send_event(std::string_view event, const Json& args) {
    if (!authority) return;
    if (event_tap) event_tap(event, args);
    // The in-match synchroniser carries events to the peers; offline there is none.
    if (sync) sync->broadcast(event, args);
}

void Game::_send_event_to(int peer, std::string_view event, const Json& args) {
    // Only the synchroniser reaches one peer; offline there is none.
    if (sync && authority) sync->send_to(peer, event, args);
}

}  // namespace tarku
