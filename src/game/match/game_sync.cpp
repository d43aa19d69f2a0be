// The match controller's side of the online synchronisation: the state
// record a client takes over, the full state of a late joiner, and the hand
// over of a place between a departed player's CPU brain and his return.
#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/io/json_util.hpp"
#include "engine/net/wire_value.hpp"
#include "src/ball/ball.hpp"
#include "src/game/chaos/chaos_play.hpp"
#include "src/game/cpu/cpu_brain.hpp"
#include "src/game/match/game.hpp"
#include "src/game/match/match_sync.hpp"
#include "src/net/net.hpp"

namespace tarku {

namespace {

using Json = nlohmann::ordered_json;

// Checks received match state before it is applied, builds the same records for sending, and swaps
// a player between remote control and a CPU brain. The record checkers guard _ev_state, which
// overwrites the rules and phase, and _ev_full, which adds the tick, serve, ball flight and
// message around it. _send_full_state packs its values in the order _ev_full takes them.
// _hand_to_cpu and _reclaim_from_cpu undo each other, with the roster linking a peer to its place.
bool int_in(const Json& record, const char* key, int64_t lo, int64_t hi) {
    auto it = record.find(key);
    if (it == record.end() || !it->is_number_integer()) return false;
    const int64_t v = it->get<int64_t>();
    return v >= lo && v <= hi;
}

bool bool_at(const Json& record, const char* key) {
    auto it = record.find(key);
    return it != record.end() && it->is_boolean();
}

// Accepts exactly two integers from 0 to 100000, so _ev_state can read both entries by index
// without checking again.
bool pair_at(const Json& record, const char* key) {
    auto it = record.find(key);
    if (it == record.end() || !it->is_array() || it->size() != 2) return false;
    for (const Json& v : *it)
        if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > 100000) return false;
    return true;
}

// A flight record [origin, velocity, start tick, gravity(, curve)], or empty.
// Every value finite and within the synchroniser's limits.
bool flight_ok(const Json& flight) {
    // Both null and an empty array count as empty here and mean that no ball is in flight.
    if (flight.empty()) return true;
    if (flight.size() != 4 && flight.size() != 5) return false;
    // Written as "within the limit" on purpose: a comparison with NaN is false, so NaN is refused
    // together with infinities and oversized values.
    auto small = [](float v) { return std::fabs(v) <= MatchSync::VALUE_LIMIT; };
    for (size_t i = 0; i < 2; ++i) {
        glm::vec3 v{0.0f};
        if (!engine::WireValue::to_vec3(flight[i], v) || !small(v.x) || !small(v.y) || !small(v.z)) return false;
    }
    if (!flight[2].is_number_integer()) return false;
    const int64_t start = flight[2].get<int64_t>();
    if (start < -MatchSync::TICK_LIMIT || start > MatchSync::TICK_LIMIT) return false;
    // Covers gravity and, when there are five entries, the curve as well.
    for (size_t i = 3; i < flight.size(); ++i)
        if (!engine::WireValue::matches(flight[i], engine::WireType::NUMBER) || !small(flight[i].get<float>()))
            return false;
    return true;
}

}  // namespace

bool Game::_state_record_ok(const Json& record) const {
    // Used as the upper bound for player ids, which makes them valid indices into players. With no
    // players it is -1, and "no player" is then the sole id accepted.
    const int64_t last = int64_t(players.size()) - 1;
    return record.is_object() && int_in(record, "phase", SERVING, CARDS) && pair_at(record, "score") &&
           pair_at(record, "sets") && int_in(record, "serving", 0, 1) && int_in(record, "touching", -1, 1) &&
           int_in(record, "touches", 0, 100000) && int_in(record, "last", -1, last) &&
           bool_at(record, "over") && bool_at(record, "serve_flight") && int_in(record, "server", -1, last) &&
           record.contains("king") && record["king"].is_array();
}

// Returns false before touching the phase or rules if the record is malformed or the mode refuses
// its list. from_array reports a problem as a non-empty text.
bool Game::_ev_state(const Json& record) {
    if (!_state_record_ok(record)) return false;
    const Json& king_list = record["king"];
    // Taken before from_array, which may change king->size; the comparison further down decides
    // whether the line-up has to be rebuilt.
    const int size_before = king ? king->size : team_size;
    // The mode's list is checked whole by the mode before anything changes.
    if (king && !king_list.empty() && !king->from_array(king_list, int(players.size())).empty()) return false;
    phase = Phase(record["phase"].get<int>());
    for (size_t i = 0; i < 2; ++i) {
        rules.score[i] = record["score"][i].get<int>();
        rules.sets[i] = record["sets"][i].get<int>();
    }
    rules.serving_team = record["serving"].get<int>();
    rules.touching_team = record["touching"].get<int>();
    rules.touches = record["touches"].get<int>();
    rules.last_toucher_id = record["last"].get<int>();
    rules.match_over = record["over"].get<bool>();
    _serve_in_flight = record["serve_flight"].get<bool>();
    if (king && !king_list.empty() && king->size != size_before) _apply_lineup(false);
    const int server_id = record["server"].get<int>();
    // A server of -1 leaves the current _server in place rather than clearing it.
    if (server_id >= 0) _server = players[size_t(server_id)];
    if (phase != TOSS) _end_toss();
    _update_score();
    return true;
}

bool Game::_ev_full(int64_t host_tick, const Json& record, int seq, const Json& flight,
                    const std::string& text) {
    if (!_state_record_ok(record) || !flight_ok(flight)) return false;
    // The mode's list is tried on a copy first: a bad one must not leave the serve reset below applied.
    if (king && !record["king"].empty() && !KingMode(*king).from_array(record["king"], int(players.size())).empty())
        return false;
    // The clock moves to the host's tick before the serve or the flight is set up, since both are
    // timed against tick.
    if (sync) sync->snap_tick(host_tick);
    const int record_phase = record["phase"].get<int>();
    const int server_id = record["server"].get<int>();
    // Must run before _ev_state: starting a serve resets the rally, and the record then writes the
    // real touches and flags over that reset.
    if (record_phase == SERVING && server_id >= 0) _ev_start_serve(server_id, seq);
    spawn_seq = seq;
    if (!_ev_state(record)) return false;
    if (!flight.empty() && ball) {
        glm::vec3 origin{0.0f}, velocity{0.0f};
        engine::WireValue::to_vec3(flight[0], origin);
        engine::WireValue::to_vec3(flight[1], velocity);
        const float curve = flight.size() > 4 ? flight[4].get<float>() : 0.0f;
        ball->launch(origin, velocity, flight[2].get<int64_t>(), flight[3].get<float>(), curve);
    }
    // The joiner did not receive the toss event, so the server's slowed state is restored by hand
    // here.
    if (phase == TOSS && _server) {
        _server->tossing = true;
        _server->time_scale = TOSS_SLOW;
    }
    // In SERVING the message has already been written by _ev_start_serve.
    if (phase != SERVING) _ev_message(text);
    return true;
}

void Game::_ev_chaos(const std::string& kind, const Json& args) {
    if (chaos) chaos->handle_event(Json::array({kind, args}));
}

// The array order is the one flight_ok checks and _ev_full reads back. An empty array says that no
// ball is flying.
Game::Json Game::_flight_record() const {
    if (!ball || !ball->is_flying() || !ball->trajectory()) return Json::array();
    const BallTrajectory& f = *ball->trajectory();
    return Json::array({engine::WireValue::from_vec3(f.origin), engine::WireValue::from_vec3(f.velocity),
                        f.start_tick, f.gravity, f.curve});
}

void Game::_make_sync() {
    sync = make_child<MatchSync>(this);
    // Chaos has to exist by now, otherwise its power requests are not connected to the
    // synchroniser.
    if (chaos)
        chaos->power_requested.connect(this, [this] {
            if (sync) sync->request_power();
        });
}

void Game::_send_full_state(int peer) {
    _send_event_to(peer, "full", Json::array({tick, _state(), spawn_seq, _flight_record(), _message_text}));
    _send_event_to(peer, "stats", Json::array({stats.players_to_json(), phase == MATCH_OVER}));
    if (chaos) chaos->send_full(peer);
}

void Game::_reclaim_from_cpu(int peer) {
    if (!authority || peer == 0) return;
    Net* net = Net::of(this);
    if (net) {
        const Json& slots = engine::get_array(engine::get_object(net->lobby(), "match"), "roster");
        // The lobby's roster is taken over only if its length matches, because roster and players
        // are paired by index below.
        if (slots.size() == players.size()) roster = slots;
    }
    for (size_t i = 0; i < players.size() && i < roster.size(); ++i) {
        Player* p = players[i];
        if (!p->cpu || engine::get_int(roster[i], "peer", 0) != peer) continue;
        // The brain goes first, so that it cannot write inputs for a player who is about to be
        // driven by the peer.
        std::erase_if(_cpus, [p](const std::unique_ptr<CpuBrain>& b) { return b->player == p; });
        p->peer_id = peer;
        p->cpu = false;
        p->remote = true;
        // Inputs the brain left behind are cleared, or they could still count as held after the
        // change.
        p->cpu_aim = glm::vec2(0.0f);
        p->cpu_sprint = false;
        p->cpu_jump = false;
        p->cpu_action = false;
    }
}

void Game::_hand_to_cpu(int peer) {
    Player* p = player_of_peer(peer);
    if (p == nullptr || !authority || peer == 0) return;
    // The roster entry is left alone, which lets _reclaim_from_cpu find this place again when the
    // peer returns.
    p->peer_id = 0;
    p->remote = false;
    p->cpu = true;
    // Makes shots use aim_target through _aimed_target instead of the directional aim.
    p->aimed = true;
    p->velocity = glm::vec3(0.0f);
    _add_brain(p);
}

}  // namespace tarku
