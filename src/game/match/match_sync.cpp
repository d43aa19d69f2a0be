/*
 * Carries a match between the host and its clients over named remote calls. Clients send their own
 * body and presses each time client_post_tick() runs, and _rpc_input() applies them on the host;
 * the host streams snapshots of the bodies from server_tick() and sends events that dispatch()
 * hands to registered handlers. A client buffers snapshots and uses their ticks to steer its own
 * clock, so client_pre_tick() has to advance that clock before it places the remote bodies. Votes
 * and power requests travel the other way as reliable calls. Each handler first checks its role
 * and that the match is in the tree.
 */
#include "src/game/match/match_sync.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>

#include <glm/common.hpp>
#include <limits>

#include "engine/core/command_line.hpp"
#include "engine/core/log.hpp"
#include "engine/core/rng.hpp"
#include "engine/net/rpc_host.hpp"
#include "engine/net/wire_value.hpp"
#include "src/game/chaos/chaos_play.hpp"
#include "src/game/cpu/cpu_brain.hpp"
#include "src/game/match/game.hpp"
#include "src/net/net.hpp"
#include "src/player/player.hpp"

namespace tarku {

using engine::RpcHost;
using engine::WireType;
using engine::WireValue;

MatchSync::MatchSync(Game* owner) : engine::Node(std::string(NODE_NAME)), game(owner) {
    _add_match_events();
    cpu_player = engine::CommandLine::has(std::string(CPU_PLAYER_SWITCH));
    // If the switch is given more than once, the last one sets the path. An empty path turns the
    // log off.
    for (const std::string& a : engine::CommandLine::args())
        if (a.rfind(SYNC_LOG_SWITCH, 0) == 0) _log_path = a.substr(SYNC_LOG_SWITCH.size());
}

// After exit_tree() this does nothing, because _registered_on is already null. It matters because
// the registered handlers hold `this`.
MatchSync::~MatchSync() {
    _unregister_calls();
}

void MatchSync::enter_tree() {
    _register_calls();
}

void MatchSync::exit_tree() {
    _unregister_calls();
}

Net* MatchSync::_net() const {
    return Net::of(this);
}

bool MatchSync::_is_host() const {
    const Net* net = _net();
    return net && net->is_server();
}

bool MatchSync::_is_client() const {
    const Net* net = _net();
    return net && net->is_client();
}

bool MatchSync::_in_match() const {
    return is_inside_tree() && game && game->is_inside_tree();
}

// --- remote calls ----------------------------------------------------------------------

void MatchSync::_register_calls() {
    Net* net = _net();
    // Entering the tree again with the same service must not register twice. Without a service
    // nothing is recorded, so a later enter_tree() tries again.
    if (net == nullptr || _registered_on == net) return;
    _registered_on = net;
    RpcHost& rpc = net->rpc();
    const std::string target(TARGET);
    auto bind = [this](void (MatchSync::*fn)(int, const Json&)) {
        return [this, fn](int sender, const Json& args) { (this->*fn)(sender, args); };
    };
    using C = RpcHost::Channel;
    using S = RpcHost::Sender;
    // The order is the layout of the input message: client_post_tick() builds the array in it and
    // _rpc_input() reads it by index. A change here needs the same change in both.
    const std::vector<WireType> input{WireType::INT,    WireType::INT,  WireType::VEC3, WireType::VEC3,
                                      WireType::BOOL,   WireType::INT,  WireType::VEC3, WireType::BOOL,
                                      WireType::NUMBER, WireType::BOOL, WireType::BOOL, WireType::BOOL};
    rpc.register_method(target, "_rpc_input", {C::UNRELIABLE, S::ANYONE, false, input},
                        bind(&MatchSync::_rpc_input), this);
    rpc.register_method(target, "_rpc_snapshot",
                        {C::UNRELIABLE, S::HOST_ONLY, false, {WireType::INT, WireType::FLOATS}},
                        bind(&MatchSync::_rpc_snapshot), this);
    rpc.register_method(target, "_rpc_event",
                        {C::RELIABLE, S::HOST_ONLY, false, {WireType::STRING, WireType::ARRAY}},
                        bind(&MatchSync::_rpc_event), this);
    rpc.register_method(target, "_rpc_vote", {C::RELIABLE, S::ANYONE, false, {WireType::INT}},
                        bind(&MatchSync::_rpc_vote), this);
    rpc.register_method(target, "_rpc_power", {C::RELIABLE, S::ANYONE, false, {}},
                        bind(&MatchSync::_rpc_power), this);
}

void MatchSync::_unregister_calls() {
    // _registered_on is compared and never dereferenced, so a stale pointer does no harm here.
    if (_registered_on == nullptr) return;
    // Only while the service still lives: at exit it may already be gone.
    if (Net* net = _net(); net == _registered_on) net->rpc().unregister_target(std::string(TARGET));
    _registered_on = nullptr;
}

// --- events ------------------------------------------------------------------------------

void MatchSync::broadcast(std::string_view event, const Json& args) {
    Net* net = _net();
    if (net == nullptr || !net->is_server()) return;
    // Recorded once per broadcast under peer 0, even when no peer has loaded the match yet;
    // send_to() records the real peer instead.
    _saw(0, event, args);
    const Json call = Json::array({std::string(event), args});
    for (const auto& [peer, loaded] : net->match_loaded())
        if (loaded) net->rpc().call(peer, TARGET, "_rpc_event", call);
}

void MatchSync::_saw(int peer, std::string_view event, const Json& args) {
    if (event_seen) event_seen(peer, event, args);
    if (_log_path.empty()) return;
    // Opened in append mode for each event, so the lines already written survive a later crash and
    // earlier runs are kept.
    std::ofstream log(_log_path, std::ios::app);
    log << Json{{"peer", peer}, {"event", event}, {"args", args}}.dump() << "\n";
}

void MatchSync::send_to(int peer, std::string_view event, const Json& args) {
    Net* net = _net();
    if (net == nullptr || !net->is_server()) return;
    _saw(peer, event, args);
    net->rpc().call(peer, TARGET, "_rpc_event", Json::array({std::string(event), args}));
}

void MatchSync::add_event(const std::string& event, EventHandler handler) {
    // Registering a name again replaces its earlier handler.
    _events[event] = std::move(handler);
}

bool MatchSync::has_event(std::string_view event) const {
    return _events.find(event) != _events.end();
}

bool MatchSync::dispatch(std::string_view event, const Json& args) {
    auto it = _events.find(event);
    if (it == _events.end()) {
        engine::log_warn("sync: evento desconhecido recusado: " + std::string(event));
        return false;
    }
    // A handler returns false to refuse its arguments. The array check comes before the call, so
    // handlers can index into `args` but must check its length and types themselves.
    if (game == nullptr || !args.is_array() || !it->second(*game, args)) {
        engine::log_warn("sync: argumentos inválidos no evento " + std::string(event));
        return false;
    }
    return true;
}

void MatchSync::_rpc_event(int /*sender*/, const Json& args) {
    // The transport already let only the host through.
    if (!_is_client() || !_in_match()) return;
    // The registered types, a string and an array, are what make these two reads valid. The event
    // is recorded after dispatch() accepts it, so refused events do not reach the log.
    const std::string event = args[0].get<std::string>();
    if (dispatch(event, args[1])) _saw(RpcHost::HOST_ID, event, args[1]);
}

// --- client requests -----------------------------------------------------------------------

void MatchSync::send_vote(int choice) {
    Net* net = _net();
    if (net == nullptr || !net->is_client()) return;
    net->rpc().call(RpcHost::HOST_ID, TARGET, "_rpc_vote", Json::array({choice}));
}

void MatchSync::request_power() {
    Net* net = _net();
    if (net == nullptr || !net->is_client()) return;
    net->rpc().call(RpcHost::HOST_ID, TARGET, "_rpc_power");
}

void MatchSync::_rpc_vote(int sender, const Json& args) {
    if (!_is_host() || !_in_match()) return;
    // The voter is whoever sent it, never an id the message names.
    Player* voter = game->player_of_peer(sender);
    if (voter == nullptr) return;
    const int64_t choice = args[0].get<int64_t>();
    // Valid choices run from -1 to the last player index: with 4 players, -1 to 3. The test is
    // done in 64 bits, before the cast to int could cut a large number down to a valid one.
    if (choice < -1 || choice >= int64_t(game->players.size())) return;
    game->cast_vote(voter->player_id, int(choice));
}

void MatchSync::_rpc_power(int sender, const Json& /*args*/) {
    if (!_is_host() || !_in_match() || game->chaos == nullptr) return;
    game->chaos->on_power_request(sender);
}

// --- the host's side of the streams ------------------------------------------------------------

std::vector<float> MatchSync::snapshot_data() const {
    std::vector<float> data;
    if (game == nullptr) return data;
    data.reserve(game->players.size() * FLOATS_PER_BODY);
    for (const Player* p : game->players) {
        const glm::vec3 at = p->position();
        int flags = 0;
        if (p->grounded()) flags |= FLAG_GROUNDED;
        if (p->diving) flags |= FLAG_DIVING;
        data.insert(data.end(), {at.x, at.y, at.z, float(flags)});
    }
    return data;
}

void MatchSync::server_tick(int64_t tick) {
    Net* net = _net();
    // Sends on ticks divisible by SNAPSHOT_EVERY. The payload is built once and shared by all
    // loaded peers.
    if (net == nullptr || !net->is_server() || tick % SNAPSHOT_EVERY != 0) return;
    if (net->match_loaded().empty()) return;
    const std::vector<float> data = snapshot_data();
    const Json call = Json::array({tick, WireValue::from_floats(data)});
    for (const auto& [peer, loaded] : net->match_loaded())
        if (loaded) net->rpc().call(peer, TARGET, "_rpc_snapshot", call);
}

void MatchSync::_rpc_input(int sender, const Json& args) {
    if (!_is_host() || !_in_match()) return;
    Player* p = game->player_of_peer(sender);
    // The host's own body and the CPU bodies never take input.
    if (p == nullptr || !p->remote) return;
    const int64_t seq = args[0].get<int64_t>();
    // Bounded before it is subtracted from the host's tick below, so an extreme value from the
    // message does not enter that sum.
    const int64_t client_tick = std::clamp(args[1].get<int64_t>(), -TICK_LIMIT, TICK_LIMIT);
    const int64_t counter = args[5].get<int64_t>();
    const int presses =
        int(std::clamp<int64_t>(counter, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    auto stored = _presses.find(sender);
    // A first message only sets the counter: it never fires an action.
    const int seen = stored == _presses.end() ? presses : stored->second;
    // Stored before the spawn_seq check and the limit checks, so presses in a message that is
    // dropped further down are used up too.
    _presses[sender] = presses;
    // Input made before the latest start of serve: its presses are counted
    // above, so they are never replayed later.
    if (seq != game->spawn_seq) return;

    glm::vec3 position{0.0f}, velocity{0.0f}, aim{0.0f};
    WireValue::to_vec3(args[2], position);
    WireValue::to_vec3(args[3], velocity);
    WireValue::to_vec3(args[6], aim);
    // One bad vector drops the rest of the message, before any of it has touched the body.
    if (!_within_limit(position) || !_within_limit(velocity) || !_within_limit(aim)) return;
    position.y = std::clamp(position.y, 0.0f, MAX_BODY_HEIGHT);
    p->set_position(position);
    p->velocity = glm::clamp(velocity, glm::vec3(-MAX_BODY_SPEED), glm::vec3(MAX_BODY_SPEED));
    p->remote_on_floor = args[4].get<bool>();
    p->enforce_bounds();
    p->aim_target = aim;
    // How far the host has moved on since the client made this input. A client clock that runs
    // ahead gives a negative lag, which becomes 0, and MAX_REWIND caps the other end.
    const int64_t lag = game->tick - client_tick;
    p->lag_ticks = int(std::clamp<int64_t>(lag, 0, MAX_REWIND));
    p->set_remote_action(args[7].get<bool>(), args[8].get<float>());
    p->tip_armed = args[9].get<bool>();
    p->set_remote_dive(args[10].get<bool>());
    p->jump_serve = args[11].get<bool>();
    // Comes last, so the action runs with this message's position, aim and lag in place. Presses
    // arrive as a running count, so one lost with an unreliable message shows up in the next:
    // after 3, a 5 still triggers, but once and not twice.
    if (presses > seen) p->trigger_action();
}

// NaN fails each comparison, so it is refused along with infinities and oversized values.
bool MatchSync::_within_limit(const glm::vec3& v) {
    return std::fabs(v.x) <= VALUE_LIMIT && std::fabs(v.y) <= VALUE_LIMIT && std::fabs(v.z) <= VALUE_LIMIT;
}

// --- the client's side ------------------------------------------------------------------------

int MatchSync::one_way_ticks() const {
    const Net* net = _net();
    const int ping = net ? net->ping_ms() : 0;
    // Half the round trip, in ticks, rounded to the nearest. At a rate of 60, a ping of 100 ms
    // would give 3. Without a service the ping counts as 0.
    return int(std::lround(double(ping) * 0.5 / 1000.0 * double(Game::TICK_RATE)));
}

// Sets the clock outright. The pending error is dropped because it was measured against the old
// clock.
void MatchSync::snap_tick(int64_t host_tick) {
    if (game) game->tick = host_tick + one_way_ticks();
    _tick_error = 0;
}

// Snapshots no newer than the last one held are refused, so the buffer must be emptied before a
// stream with lower ticks can be accepted.
void MatchSync::clear_snapshots() {
    _snaps.clear();
}

void MatchSync::client_pre_tick() {
    if (game == nullptr) return;
    ++game->tick;
    // The clock is corrected by one tick per call: when behind it advances two, when ahead it
    // stands still. Errors smaller than SMOOTH_MIN are left alone so that it does not jitter.
    if (_tick_error >= SMOOTH_MIN) {
        ++game->tick;
        --_tick_error;
    } else if (_tick_error <= -SMOOTH_MIN) {
        --game->tick;
        ++_tick_error;
    }
    // Needs the tick just advanced, and runs before the own body so that the brain sees this
    // tick's positions.
    _apply_puppets();
    _play_own_body();
}

void MatchSync::_play_own_body() {
    Player* own = game->local_player;
    if (!cpu_player || own == nullptr || game->authority) return;
    if (_own_brain == nullptr) {
        const size_t id = size_t(own->player_id);
        const glm::vec3 home = id < game->homes().size() ? game->homes()[id] : own->position();
        own->cpu = true;
        // Built on first use and kept. The seed comes from the player id, so each id draws its own
        // repeatable sequence; the + 1 keeps id 0 from seeding with 0.
        _own_brain = std::make_unique<CpuBrain>(own, home, game->difficulty, engine::Rng(uint64_t(id) + 1));
    }
    _own_brain->update(*game);
}

void MatchSync::client_post_tick() {
    Net* net = _net();
    if (game == nullptr || game->local_player == nullptr || net == nullptr || !net->is_client()) return;
    // One branch is a temporary, so the expression yields a new value in both cases, and the const
    // reference keeps it alive to the end of the function.
    const Json& match = net->lobby().contains("match") ? net->lobby()["match"] : Json();
    if (!match.is_object() || match.empty()) return;
    const Player* p = game->local_player;
    const Json args = Json::array({game->spawn_seq, game->tick, WireValue::from_vec3(p->position()),
                                   WireValue::from_vec3(p->velocity), p->grounded(), p->action_presses,
                                   WireValue::from_vec3(p->aim_target), p->action_armed, p->action_charge,
                                   p->tip_armed, p->diving, p->jump_serve});
    net->rpc().call(RpcHost::HOST_ID, TARGET, "_rpc_input", args);
}

void MatchSync::_rpc_snapshot(int /*sender*/, const Json& args) {
    if (!_is_client() || !_in_match()) return;
    std::vector<float> data;
    // The length must be a whole number of bodies, or the last one would be read past the end. An
    // empty list passes and moves nobody.
    if (!WireValue::to_floats(args[1], data) || data.size() % FLOATS_PER_BODY != 0) {
        engine::log_warn("sync: instantâneo inválido recusado");
        return;
    }
    const int64_t tick = args[0].get<int64_t>();
    const bool sane = std::all_of(data.begin(), data.end(), [](float v) { return std::fabs(v) <= VALUE_LIMIT; });
    if (tick < 0 || tick > TICK_LIMIT || !sane) {
        engine::log_warn("sync: instantâneo fora dos limites recusado");
        return;
    }
    // Unreliable messages can arrive late or twice. Dropping them keeps the ticks in the buffer
    // strictly rising, which the search and the division in _apply_puppets() depend on.
    if (!_snaps.empty() && tick <= _snaps.back().tick) return;
    _store_snapshot(tick, std::move(data));
    _align_to(tick);
}

void MatchSync::_store_snapshot(int64_t tick, std::vector<float> data) {
    _snaps.push_back({tick, std::move(data)});
    while (_snaps.size() > size_t(BUFFER_SIZE)) _snaps.pop_front();
}

// Estimates where the host's clock is now, since the snapshot was already on its way for a while.
// With host tick 1000, 3 ticks of travel and a local tick of 1001, the error is 2; within
// JUMP_ERROR it is left for client_pre_tick() to work off, beyond it the clock jumps. Each
// snapshot replaces the earlier error and does not add to it.
void MatchSync::_align_to(int64_t host_tick) {
    const int64_t target = host_tick + one_way_ticks();
    const int64_t diff = target - game->tick;
    if (diff > JUMP_ERROR || diff < -JUMP_ERROR) {
        game->tick = target;
        _tick_error = 0;
    } else {
        _tick_error = int(diff);
    }
}

void MatchSync::_apply_puppets() {
    if (_snaps.empty() || game == nullptr) return;
    // Remote bodies are drawn INTERP_TICKS behind the estimated host tick, so that there is
    // usually a later snapshot to move towards.
    const int64_t render = game->tick - one_way_ticks() - INTERP_TICKS;
    const Snapshot* a = &_snaps.front();
    const Snapshot* b = a;
    // Ends with `a` as the last snapshot at or before the render tick and `b` as the first one
    // after it. If the render tick lies outside the buffer, both point to the same end snapshot
    // and the bodies hold still there; nothing is extrapolated.
    if (a->tick <= render) {
        for (size_t i = 0; i < _snaps.size(); ++i) {
            if (_snaps[i].tick > render) {
                b = &_snaps[i];
                break;
            }
            a = &_snaps[i];
            b = a;
        }
    }
    float t = 0.0f;
    // With snapshots at 100 and 104 and a render tick of 101, t is 0.25. The check for equal
    // pointers avoids dividing by zero.
    if (a != b) t = std::clamp(float(render - a->tick) / float(b->tick - a->tick), 0.0f, 1.0f);
    // `b` is indexed by the body count of `a`, so a shorter one would be read past its end.
    if (b->data.size() < a->data.size()) return;
    const size_t bodies = std::min(a->data.size() / FLOATS_PER_BODY, game->players.size());
    for (size_t i = 0; i < bodies; ++i) {
        Player* p = game->players[i];
        // The local body is moved by this client and must not be pulled back to its older position
        // on the host.
        if (!p->remote) continue;
        const float* fa = &a->data[i * FLOATS_PER_BODY];
        const float* fb = &b->data[i * FLOATS_PER_BODY];
        const glm::vec3 from{fa[0], fa[1], fa[2]};
        const glm::vec3 to{fb[0], fb[1], fb[2]};
        const glm::vec3 old = p->position();
        const glm::vec3 now = from + (to - from) * t;
        p->set_position(now);
        // Derived from the distance moved in this call, which is taken to last one tick, as the
        // snapshots carry no velocity. It is 0 while a body holds still.
        p->velocity = (now - old) * float(Game::TICK_RATE);
        // Anything but the two flag bits is ignored.
        const int flags = int(std::clamp(t < 0.5f ? fa[3] : fb[3], 0.0f, 3.0f));
        // Flags cannot be blended, so they come from whichever snapshot is nearer: `a` below t =
        // 0.5, `b` from there on.
        p->remote_on_floor = (flags & FLAG_GROUNDED) != 0;
        p->diving = (flags & FLAG_DIVING) != 0;
    }
}

}  // namespace tarku
