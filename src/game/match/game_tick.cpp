// The tick loop and the phase machine of the match controller.
#include <cmath>

#include "src/ball/ball.hpp"
#include "src/game/chaos/chaos_play.hpp"
#include "src/game/cpu/cpu_brain.hpp"
#include "src/game/match/court.hpp"
#include "src/game/match/game.hpp"
#include "src/game/match/match_sync.hpp"
#include "src/net/net.hpp"
#include "src/settings/settings.hpp"

namespace tarku {

// Advances the match in fixed ticks and decides, phase by phase, what each tick does. The
// authority runs _game_tick, where players and brains are updated before _phase_step moves the
// ball, tests contacts or opens the next phase. An online client runs _client_tick instead, which
// moves or holds the ball but takes no decisions about the phase. Between points control goes
// through _between_rallies, which starts whatever the mode has due or ends in _start_serve. The
// tick counter is the shared clock for delays and flights.
void Game::_fixed_step(double time_scale) {
    _bench_camera();
    if (online && !authority) {
        _client_tick();
        return;
    }
    // Slow motion lowers the number of ticks run, not their length, so the ball and the players
    // slow down together.
    const int due = _ticks_due(_tick_acc, _time_effects() ? time_scale : 1.0);
    for (int i = 0; i < due; ++i) _game_tick();
}

// The fraction left over stays in the accumulator for the next step. With 0.35 a step, the third
// step reaches 1.05, yields one tick and carries 0.05.
int Game::_ticks_due(double& accumulator, double add) {
    // In double: 0.35 a step must give exactly 20 ticks in 60 steps, never 19.
    accumulator += add;
    int due = 0;
    while (accumulator >= 1.0) {
        accumulator -= 1.0;
        ++due;
    }
    return due;
}

void Game::_game_tick() {
    // Raised first, so everything below works with the same new tick.
    ++tick;
    _king_clock();
    _update_leaving();
    _apply_card_mods();
    _auto_spike_jump();
    for (Player* p : players)
        if (p->grounded()) p->air_touched = false;
    // Brains run ahead of _phase_step, so an action they press can lead to a hit in this very
    // tick.
    for (const auto& brain : _cpus)
        if (!off_court(brain->player)) brain->update(*this);
    _update_ready_poses();
    _update_serve_view();
    _phase_step();
    if (chaos) chaos->server_tick();
    // Comes last, once the tick's movement, contacts and phase changes are done.
    if (sync) sync->server_tick(tick);
}

void Game::_client_tick() {
    // The synchroniser's pre-tick advances and aligns the tick; without one the
    // client counts on its own.
    if (sync)
        sync->client_pre_tick();
    else
        ++tick;
    _king_clock();
    _update_leaving();
    _apply_card_mods();
    _auto_spike_jump();
    _update_ready_poses();
    _update_serve_view();
    if (phase == SERVING && _server) {
        _hold_ball_at_server();
    } else if ((phase == RALLY || phase == TOSS) && ball) {
        ball->advance(tick);
    }
    if (sync) sync->client_post_tick();
}

void Game::_hold_ball_at_server() {
    if (ball && _server) ball->hold(_serve_hand());
}

void Game::_phase_step() {
    switch (phase) {
        case WAITING:
            // Waiting ends when all remote players have loaded or the time limit passes, so one
            // slow peer cannot hold up the match for good.
            if (tick >= _wait_until || _everyone_loaded()) _between_rallies();
            break;
        case SERVING:
            _hold_ball_at_server();
            // The intro holds the serve and everything that waits for it:
            // a card round or an entry opens once the picture is the match.
            if (_intro != nullptr) break;
            // Time running out takes precedence over other due events, but it is ignored during a
            // golden point or a shootout, which are not ended by the clock here.
            if (king && _king_time_is_up() && !king->golden_point && !king->shootout) {
                _king_time_up();
            } else if (king && _king_something_due()) {
                _between_rallies();
            } else if (_server && tick >= _serve_ready_at && _server->has_buffered_action()) {
                _serve();
            }
            break;
        case RALLY:
            ball->advance(tick);
            // The phase and flight are read again after each call because moving the ball, chaos
            // or a block can end the rally or stop the ball within this tick.
            if (chaos && phase == RALLY && ball->is_flying()) chaos->after_ball_advance();
            if (phase == RALLY && ball->is_flying()) {
                _try_blocks();
                if (phase == RALLY && ball->is_flying()) _try_hits();
            }
            break;
        case TOSS:
            ball->advance(tick);
            if (phase == TOSS && ball->is_flying()) _try_serve_hit();
            break;
        case POINT_PAUSE:
            // Counts game ticks at 60 a second, so a pause of 1.0 takes 60 ticks and lasts longer
            // in slow motion.
            _pause_left -= 1.0 / 60.0;
            if (_pause_left <= 0.0) {
                // A finished match wins over whatever the mode had planned next.
                if (rules.match_over) {
                    _end_match();
                } else if (_king_next == KingMode::HALFTIME) {
                    _start_halftime();
                } else if (_king_next == KingMode::SHOOTOUT) {
                    _start_shootout();
                } else if (king && king->shootout) {
                    _duel_serve();
                } else {
                    if (_king_next == KingMode::GOLDEN_POINT) _announce("PONTO DE OURO");
                    _between_rallies();
                }
                // Cleared after the branch has run, so a value set inside one of those calls would
                // be lost.
                _king_next = KingMode::CONTINUE;
            }
            break;
        case HALFTIME:
            _halftime_tick();
            break;
        case ENTRY:
            _entry_tick();
            break;
        case CARDS:
            _cards_tick();
            break;
        case MATCH_OVER:
            if (online) {
                if (tick >= _lobby_at) finish();
            } else {
                _restart_offline();
            }
            break;
    }
}

void Game::_end_match() {
    phase = MATCH_OVER;
    if (online) {
        _lobby_at = tick + BACK_TO_LOBBY_TICKS;
        _message(_message_text + "\nVoltando ao lobby...");
    } else {
        _message("Fim de jogo!\nAperte a ação para jogar de novo");
    }
    _update_hud();
    _send_stats(true);
}

void Game::_restart_offline() {
    for (Player* p : players) {
        if (!p->has_buffered_action()) continue;
        // Using up the press keeps it from also triggering the first serve of the new match.
        p->consume_action();
        _reset_match();
        _reset_stats();
        _start_serve();
        _play_intro();
        return;
    }
}

// The order sets the priority: expired effects go first, then entries, then players still walking
// on, then cards. A branch that returns leaves the rest for a later call, and the serve starts
// once nothing is left to wait for.
void Game::_between_rallies() {
    if (king) {
        if (king->golden_minute_due()) _start_golden_minute();
        _expire_effects();
        if (king->entry_due()) {
            _start_entry();
            return;
        }
        if (!_entering.empty()) {
            _wait_entering();
            return;
        }
        if (king->cards_due()) {
            _start_cards();
            return;
        }
    }
    _start_serve();
}

void Game::_start_serve() {
    if (!authority) return;
    const std::vector<Player*> candidates = team_players(rules.serving_team);
    // A card file could empty a team; then nothing changes and the step
    // between rallies runs again next tick.
    if (candidates.empty()) {
        phase = WAITING;
        _wait_until = tick;
        return;
    }
    rules.start_rally();
    const int count = int(candidates.size());
    // The double modulo keeps the index in range for negative values too. With two players, -1
    // becomes (-1 + 2) % 2 = 1 and 3 becomes 1.
    const int index = ((_server_index[size_t(rules.serving_team)] % count) + count) % count;
    Player* server = candidates[size_t(index)];
    // The new number goes to the local serve and the event alike, so both refer to the same spawn.
    ++spawn_seq;
    _serve_ready_at = tick + SERVE_DELAY_TICKS;
    _ev_start_serve(server->player_id, spawn_seq);
    _send_event("start_serve", Json::array({server->player_id, spawn_seq}));
    _update_hud();
}

std::string Game::_serve_message(const Player* p) const {
    const std::string team_name(TEAM_NAMES[size_t(p->team)]);
    if (p == local_player)
        return online ? "Seu saque: aperte a ação" : "Saque do " + team_name + ": aperte a ação";
    if (online) return "Saque de " + _player_name(p) + " (" + team_name + ")";
    if (p->cpu) return "Saque do " + team_name;
    return "Saque do " + team_name + ": aperte a ação";
}

// Puts everyone in place for a serve, whether called by the authority or from a full state. The
// general reset of all bodies runs first, and the server's own position and lock are then set on
// top of it. An invalid id leaves SERVING with no server and no message.
void Game::_ev_start_serve(int server_id, int seq) {
    phase = SERVING;
    _presses.clear();
    // The jump of every body to its home must not blend with older positions.
    if (sync && !authority) sync->clear_snapshots();
    if (chaos) chaos->on_start_serve();
    _net_touched = false;
    rules.start_rally();
    stats.start_rally();
    _mark_toucher(-1);
    spawn_seq = seq;
    _end_toss();
    for (size_t i = 0; i < players.size(); ++i) {
        Player* p = players[i];
        if (i < _homes.size() && !p->benched()) p->set_position(_homes[i]);
        p->velocity = glm::vec3(0.0f);
        p->serve_lock = false;
        p->walk_to = Player::no_target();
        p->cancel_dive();
    }
    // Departing players are benched at the rally break, after the loop has reset them with the
    // others.
    for (Player* p : _leaving) p->set_benched(true);
    _leaving.clear();
    _server = (server_id >= 0 && size_t(server_id) < players.size()) ? players[size_t(server_id)] : nullptr;
    if (_server == nullptr) return;
    const size_t sid = size_t(server_id);
    const float z = sid < _homes.size() ? _homes[sid].z : _server->position().z;
    // Places the server 0.8 behind the end line of his side, keeping the sideways position of his
    // home.
    _server->set_position({Court::side_sign(_server->team) * (Court::half_length() + 0.8f), 0.0f, z});
    _server->serve_lock = true;
    // Has to follow the move, because the ball is held at the server's hand.
    _hold_ball_at_server();
    _ev_message(_serve_message(_server));
}

bool Game::_everyone_loaded() const {
    Net* net = Net::of(this);
    if (net == nullptr) return true;
    const auto& loaded = net->match_loaded();
    for (const Player* p : players) {
        // CPU and local players have nothing to load over the network and are not waited for.
        if (!p->remote || p->peer_id == 0) continue;
        if (loaded.find(p->peer_id) == loaded.end()) return false;
    }
    return true;
}

void Game::_play_intro() {
    // The intro plays only offline, on a display, with its setting on, once
    // it exists; until then the serve waits only its usual delay.
    if (online || !_display || _intro) return;
    Settings* settings = Settings::of(this);
    if (settings && !settings->show_intro) return;
    _open_intro();
}

void Game::_end_intro() {
    _intro = nullptr;
    if (local_player && !_pause_open()) local_player->frozen = false;
    // The delay starts afresh, since the one set by _start_serve was running while the intro
    // played.
    _serve_ready_at = tick + SERVE_DELAY_TICKS;
}

void Game::_reset_match() {
    rules.reset_match();
    // A lone player has no team mate to pass to, so consecutive touches must be legal.
    rules.allow_double_touch = team_size == 1;
    _king_next = KingMode::CONTINUE;
    _leaving.clear();
    _close_cards();
    if (king) {
        // The mode is reset before its line-up is built, so the line-up starts from the fresh
        // state.
        king->reset();
        if (!players.empty()) _lineup(false);
    }
}

}  // namespace tarku
