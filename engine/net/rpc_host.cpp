/*
 * Runs one ENet host, either a server with numbered peers or a client with a single server, and
 * carries method calls over it. poll() drives the traffic: it performs due disconnects, checks the
 * connect deadline, then turns ENet events into signals and handler calls. A client is CONNECTED
 * only once the welcome notice has brought its id; until then calls are neither sent nor
 * delivered. An incoming call is decoded by RpcCodec, looked up in _methods and checked for
 * channel, sender and arguments before its handler runs. Handlers and listeners may close or
 * destroy the object, so code after them must not rely on its state.
 */
#include "engine/net/rpc_host.hpp"

#include <enet/enet.h>

#include <climits>
#include <cstdint>
#include <mutex>

#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/net/endpoint_guard.hpp"
#include "engine/net/rpc_codec.hpp"

namespace engine {

namespace {

constexpr size_t CHANNEL_COUNT = 2;
// Sent in the connect request; a host drops connections that lack it.
constexpr uint32_t PROTOCOL_MAGIC = 0x544B5231;  // "TKR1"
constexpr int64_t NOTICE_WELCOME = 1;            // value: the id the host gave this client

// Both directions depend on this mapping: _send picks the ENet channel with it and _deliver
// compares the arriving channel against it, so the two ends must agree on the numbers.
uint8_t channel_number(RpcHost::Channel c) {
    return c == RpcHost::Channel::RELIABLE ? 0 : 1;
}

// ENet keeps global state; count the hosts so it starts and stops once.
std::mutex enet_mutex;
// Guarded by enet_mutex. A failed initialization leaves it unchanged, so only a successful
// enet_acquire() needs its enet_release().
int enet_users = 0;

bool enet_acquire() {
    std::lock_guard lock(enet_mutex);
    if (enet_users == 0 && enet_initialize() != 0) return false;
    ++enet_users;
    return true;
}

void enet_release() {
    std::lock_guard lock(enet_mutex);
    if (--enet_users == 0) enet_deinitialize();
}

// The data pointer carries the id itself, not an address. A null pointer reads as 0, which stands
// for a peer without an id.
int peer_id_of(ENetPeer* peer) {
    return int(reinterpret_cast<intptr_t>(peer->data));
}

// ENet refuses packets above the first limit, and the second bounds what may pile up per peer
// before it is delivered.
void limit_host(ENetHost* host) {
    host->maximumPacketSize = RpcHost::MAX_PACKET_SIZE;
    host->maximumWaitingData = RpcHost::MAX_WAITING_DATA;
}

}  // namespace

RpcHost::RpcHost() = default;

RpcHost::~RpcHost() {
    close();
}

// --- registration --------------------------------------------------------------

void RpcHost::register_method(const std::string& target, const std::string& method, Method config,
                              Handler handler, const Object* owner) {
    // An empty weak_ptr always counts as expired, so the last field records whether there was an
    // owner at all; without it _find would hide every ownerless method.
    Entry e{std::move(config), std::move(handler), owner ? owner->life_token() : std::weak_ptr<void>(),
            owner != nullptr};
    _methods[target][method] = std::move(e);
}

void RpcHost::unregister_method(const std::string& target, const std::string& method) {
    auto t = _methods.find(target);
    if (t == _methods.end()) return;
    t->second.erase(method);
    if (t->second.empty()) _methods.erase(t);
}

void RpcHost::unregister_target(const std::string& target) {
    _methods.erase(target);
}

// The pointer goes into _methods and is good only until that entry is removed. A method whose
// owner has died is treated as unregistered although its entry is still there.
const RpcHost::Entry* RpcHost::_find(std::string_view target, std::string_view method) const {
    auto t = _methods.find(std::string(target));
    if (t == _methods.end()) return nullptr;
    auto m = t->second.find(std::string(method));
    if (m == t->second.end()) return nullptr;
    if (m->second.bound && m->second.owner.expired()) return nullptr;
    return &m->second;
}

// --- connection ------------------------------------------------------------------

std::string RpcHost::host(int port, int max_peers, const std::string& bind_ip) {
    close();
    if (port < 1 || port > 65535) return "porta inválida: " + std::to_string(port);
    if (max_peers < 1 || max_peers > 4000) return "número de conexões inválido";
    if (!enet_acquire()) return "não deu para iniciar a rede";
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = uint16_t(port);
    if (!bind_ip.empty() && enet_address_set_host_ip(&address, bind_ip.c_str()) != 0) {
        // An early return between enet_acquire() and a valid _host has to give back its use
        // itself, because _destroy() releases only when _host is set.
        enet_release();
        return "endereço inválido: " + bind_ip;
    }
    // One place more than allowed, so that a connection beyond the limit is
    // told REASON_FULL at once instead of waiting for its own time-out.
    _host = enet_host_create(&address, size_t(max_peers) + 1, CHANNEL_COUNT, 0, 0);
    if (!_host) {
        enet_release();
        return "não deu para abrir a porta " + std::to_string(port) + " (ela já está em uso?)";
    }
    limit_host(_host);
    _max_peers = max_peers;
    _state = State::HOSTING;
    _my_id = HOST_ID;
    return {};
}

std::string RpcHost::connect(const std::string& address, int port, double timeout_s) {
    close();
    if (port < 1 || port > 65535) return "porta inválida: " + std::to_string(port);
    if (address.empty() || address.size() > 253) return "endereço inválido";
    // Asked before enet_address_set_host, which may query a name server and block. The refusal has
    // the same text as a failed look-up, so a refused host looks like one that cannot be found.
    if (!EndpointGuard::allows(address)) return "não deu para encontrar " + address;
    if (!enet_acquire()) return "não deu para iniciar a rede";
    ENetAddress remote{};
    remote.port = uint16_t(port);
    if (enet_address_set_host(&remote, address.c_str()) != 0) {
        enet_release();
        return "não deu para encontrar " + address;
    }
    _host = enet_host_create(nullptr, 1, CHANNEL_COUNT, 0, 0);
    if (!_host) {
        enet_release();
        return "não deu para criar a conexão";
    }
    limit_host(_host);
    _server = enet_host_connect(_host, &remote, CHANNEL_COUNT, PROTOCOL_MAGIC);
    if (!_server) {
        _destroy();
        return "não deu para criar a conexão";
    }
    _state = State::CONNECTING;
    _my_id = 0;
    // Covers the whole way to the welcome notice, not just the ENet handshake. A timeout of zero
    // or less sets no deadline.
    _has_deadline = timeout_s > 0.0;
    if (_has_deadline)
        _connect_deadline = std::chrono::steady_clock::now() +
                            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                std::chrono::duration<double>(timeout_s));
    return {};
}

void RpcHost::close() {
    if (!_host) return;
    if (_state == State::HOSTING) {
        // enet_peer_disconnect_now raises no event, so _peers stays unchanged during the loop and
        // peer_disconnected is not emitted for these peers.
        for (auto& [id, peer] : _peers) enet_peer_disconnect_now(peer, REASON_CLOSED);
    } else if (_server) {
        enet_peer_disconnect_now(_server, REASON_NONE);
    }
    _destroy();
}

// Returns the connection to its offline state. Registered methods, counters and _next_id are kept,
// so a later host() carries on with fresh ids and the same handlers.
void RpcHost::_destroy() {
    if (_host) {
        enet_host_flush(_host);
        enet_host_destroy(_host);
        enet_release();
    }
    _host = nullptr;
    _server = nullptr;
    _peers.clear();
    _closing_reasons.clear();
    _later.clear();
    _state = State::OFFLINE;
    // Offline the program acts as its own host: a call to HOST_ID runs locally if the method has
    // call_local.
    _my_id = HOST_ID;
    _has_deadline = false;
}

int RpcHost::local_port() const {
    return _host ? int(_host->address.port) : 0;
}

std::vector<int> RpcHost::peer_ids() const {
    std::vector<int> ids;
    if (_state == State::HOSTING)
        for (auto& [id, peer] : _peers) ids.push_back(id);
    else if (_state == State::CONNECTED)
        ids.push_back(HOST_ID);
    return ids;
}

bool RpcHost::has_peer(int id) const {
    return _peer(id) != nullptr;
}

// Gives null for unknown ids and, on a connected client, for anything but HOST_ID. While
// CONNECTING it is null throughout, which keeps calls from leaving before the id has come.
ENetPeer* RpcHost::_peer(int id) const {
    if (_state == State::HOSTING) {
        auto it = _peers.find(id);
        return it == _peers.end() ? nullptr : it->second;
    }
    if (_state == State::CONNECTED && id == HOST_ID) return _server;
    return nullptr;
}

void RpcHost::set_peer_timeout(int id, Timeout t) {
    if (ENetPeer* p = _peer(id)) enet_peer_timeout(p, t.limit, t.minimum_ms, t.maximum_ms);
}

int RpcHost::round_trip_ms(int id) const {
    ENetPeer* p = _peer(id);
    return p ? int(p->roundTripTime) : 0;
}

std::optional<NetAddress> RpcHost::peer_address(int id) const {
    ENetPeer* p = _peer(id);
    if (!p) return std::nullopt;
    return NetAddress::from_raw(p->address.host, p->address.port);
}

void RpcHost::disconnect_peer(int id, uint32_t reason) {
    ENetPeer* p = _peer(id);
    if (!p) return;
    // Kept so that _handle_disconnect reports this reason to peer_disconnected in place of the
    // event's data.
    _closing_reasons[id] = reason;
    // The later form lets packets already queued for the peer go out first.
    enet_peer_disconnect_later(p, reason);
}

void RpcHost::disconnect_peer_later(int id, double delay_s, uint32_t reason) {
    if (!_peer(id)) return;
    auto due =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(delay_s));
    _later.push_back(Later{id, reason, due});
}

// --- calls -------------------------------------------------------------------------

bool RpcHost::_send(ENetPeer* peer, const std::string& bytes, Channel channel) {
    enet_uint32 flags = channel == Channel::RELIABLE ? ENET_PACKET_FLAG_RELIABLE : 0;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
    if (!packet) return false;
    // ENet owns the packet once enet_peer_send succeeds; after a failure it is still ours to
    // destroy.
    if (enet_peer_send(peer, channel_number(channel), packet) != 0) {
        enet_packet_destroy(packet);
        return false;
    }
    ++_stats.sent;
    return true;
}

void RpcHost::_run_local(const Entry& entry, const Json& args) {
    Handler fn = entry.handler;  // the handler may unregister itself
    fn(_my_id, args);
}

// A method must be registered here even if the call only goes out, because the channel comes from
// the local entry.
bool RpcHost::call(int peer, std::string_view target, std::string_view method, const Json& args) {
    const Entry* entry = _find(target, method);
    if (!entry) {
        log_warn("rpc: call of unregistered " + std::string(target) + "." + std::string(method));
        return false;
    }
    if (peer == _my_id && _state != State::CONNECTING) {
        if (!entry->config.call_local) return false;
        _run_local(*entry, args);
        return true;
    }
    ENetPeer* p = _peer(peer);
    if (!p) return false;
    std::string bytes = RpcCodec::encode_call(target, method, args);
    if (bytes.empty()) {
        log_warn("rpc: cannot encode " + std::string(target) + "." + std::string(method));
        return false;
    }
    return _send(p, bytes, entry->config.channel);
}

bool RpcHost::call_all(std::string_view target, std::string_view method, const Json& args) {
    const Entry* entry = _find(target, method);
    if (!entry) {
        log_warn("rpc: call of unregistered " + std::string(target) + "." + std::string(method));
        return false;
    }
    Method config = entry->config;
    bool any = false;
    std::vector<ENetPeer*> targets;
    if (_state == State::HOSTING)
        for (auto& [id, p] : _peers) targets.push_back(p);
    else if (_state == State::CONNECTED)
        targets.push_back(_server);
    if (!targets.empty()) {
        std::string bytes = RpcCodec::encode_call(target, method, args);
        if (bytes.empty()) return false;
        // _send stands on the left of ||, so it runs for every peer; the other way round the first
        // success would stop the sending.
        for (ENetPeer* p : targets) any = _send(p, bytes, config.channel) || any;
    }
    // Runs after the sends, since the handler may close the host and leave the collected peer
    // pointers dangling.
    if (config.call_local && _state != State::CONNECTING) {
        if (const Entry* again = _find(target, method)) _run_local(*again, args);
        any = true;
    }
    return any;
}

// --- the frame -----------------------------------------------------------------------

void RpcHost::attach(SceneTree& tree) {
    tree.process_frame.connect(this, [this] { poll(); });
}

void RpcHost::flush() {
    if (_host) enet_host_flush(_host);
}

void RpcHost::poll() {
    if (!_host) return;
    // Watches our own lifetime: after a handler or listener has run, members may be touched only
    // if this has not expired.
    std::weak_ptr<void> alive = life_token();
    _run_later_disconnects();
    _check_connect_timeout();
    if (alive.expired()) return;  // a failure listener destroyed us
    ENetEvent event;
    // _host is read again each turn, because a handler may close it or open another. The budget
    // bounds the events per call; the rest wait for the next poll().
    for (int budget = MAX_EVENTS_PER_POLL; _host && budget > 0; --budget) {
        ENetHost* host = _host;
        if (enet_host_service(host, &event, 0) <= 0) break;
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                _handle_connect(event.peer, event.data);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                _handle_disconnect(event.peer, event.data);
                break;
            case ENET_EVENT_TYPE_RECEIVE: {
                // Copy out and free first: a handler may close this host.
                std::string bytes(reinterpret_cast<const char*>(event.packet->data),
                                  event.packet->dataLength);
                enet_packet_destroy(event.packet);
                _handle_receive(event.peer, event.channelID, bytes);
                break;
            }
            case ENET_EVENT_TYPE_NONE:
                break;
        }
        if (alive.expired()) return;  // a handler destroyed us
    }
    if (_host) enet_host_flush(_host);
}

void RpcHost::_run_later_disconnects() {
    if (_later.empty()) return;
    auto now = std::chrono::steady_clock::now();
    std::vector<Later> due;
    std::erase_if(_later, [&](const Later& l) {
        if (l.due > now) return false;
        due.push_back(l);
        return true;
    });
    for (const Later& l : due) disconnect_peer(l.id, l.reason);
}

void RpcHost::_check_connect_timeout() {
    if (_state != State::CONNECTING || !_has_deadline) return;
    if (std::chrono::steady_clock::now() < _connect_deadline) return;
    _fail_client(REASON_TIMEOUT, false);
}

void RpcHost::_fail_client(uint32_t reason, bool was_connected) {
    if (_server) enet_peer_disconnect_now(_server, REASON_NONE);
    // The connection is torn down before the signal, so a listener finds the state OFFLINE and may
    // connect() again at once. Nothing touches a member after the emit.
    _destroy();
    if (was_connected)
        server_disconnected.emit(reason);
    else
        connection_failed.emit(reason);
}

void RpcHost::_handle_connect(ENetPeer* peer, uint32_t data) {
    if (_state != State::HOSTING) return;  // a client waits for its id instead
    // ENet reuses peer slots, and an id left by an earlier connection would make a refused peer
    // look registered.
    peer->data = nullptr;
    if (data != PROTOCOL_MAGIC) {
        enet_peer_disconnect_now(peer, REASON_PROTOCOL);
        return;
    }
    // With _max_peers 4 there are 5 slots: the fifth connection finds _peers.size() at 4 and gets
    // REASON_FULL.
    if (int(_peers.size()) >= _max_peers) {
        enet_peer_disconnect_now(peer, REASON_FULL);
        return;
    }
    int id = _next_id++;
    peer->data = reinterpret_cast<void*>(intptr_t(id));
    _peers[id] = peer;
    if (_default_timeout.limit || _default_timeout.minimum_ms || _default_timeout.maximum_ms)
        enet_peer_timeout(peer, _default_timeout.limit, _default_timeout.minimum_ms,
                          _default_timeout.maximum_ms);
    // Sent before the signal, so reliable calls made by a listener arrive behind the id, in order;
    // a client rejects calls that come earlier.
    _send(peer, RpcCodec::encode_notice(NOTICE_WELCOME, id), Channel::RELIABLE);
    peer_connected.emit(id);
}

void RpcHost::_handle_disconnect(ENetPeer* peer, uint32_t data) {
    if (_state == State::HOSTING) {
        int id = peer_id_of(peer);
        peer->data = nullptr;
        if (id == 0 || !_peers.erase(id)) return;  // refused before it got an id
        uint32_t reason = data;
        if (auto it = _closing_reasons.find(id); it != _closing_reasons.end()) {
            reason = it->second;
            _closing_reasons.erase(it);
        }
        // Drops planned disconnects of a peer that has already gone.
        std::erase_if(_later, [id](const Later& l) { return l.id == id; });
        peer_disconnected.emit(id, reason);
        return;
    }
    if (peer == _server) _fail_client(data, _state == State::CONNECTED);
}

void RpcHost::_handle_receive(ENetPeer* peer, uint8_t channel, std::string_view bytes) {
    int sender = 0;
    if (_state == State::HOSTING)
        sender = peer_id_of(peer);
    else if (peer == _server)
        sender = HOST_ID;
    if (sender == 0) return;  // a peer without an id yet has nothing to say
    ++_stats.received;
    auto message = RpcCodec::decode(bytes);
    if (!message) {
        ++_stats.malformed;
        return;
    }
    if (message->notice) {
        _handle_notice(sender, message->notice_kind, message->notice_value);
        return;
    }
    if (_state == State::CONNECTING) {  // calls before the id are out of order
        ++_stats.malformed;
        return;
    }
    _deliver(sender, channel, *message);
}

// Once CONNECTED, or on a host, the state test fails, so a second welcome cannot change the id.
void RpcHost::_handle_notice(int sender, int64_t kind, int64_t value) {
    // The only notice: a client's id, once, from the host, and never 1.
    if (kind != NOTICE_WELCOME || _state != State::CONNECTING || sender != HOST_ID || value <= HOST_ID ||
        value > INT32_MAX) {
        ++_stats.malformed;
        return;
    }
    _my_id = int(value);
    _state = State::CONNECTED;
    _has_deadline = false;
    if (_default_timeout.limit || _default_timeout.minimum_ms || _default_timeout.maximum_ms)
        enet_peer_timeout(_server, _default_timeout.limit, _default_timeout.minimum_ms,
                          _default_timeout.maximum_ms);
    connected.emit();
}

// The checks run from the name to the arguments, and each failure drops the call and raises one
// counter; the sender gets no answer.
void RpcHost::_deliver(int sender, uint8_t channel, RpcMessage& message) {
    const Entry* entry = _find(message.target, message.method);
    if (!entry) {
        ++_stats.unknown;
        return;
    }
    if (channel != channel_number(entry->config.channel)) {
        ++_stats.malformed;
        return;
    }
    if (entry->config.sender == Sender::HOST_ONLY && sender != HOST_ID) {
        ++_stats.forbidden;
        return;
    }
    if (!entry->config.any_args && !WireValue::matches_all(message.args, entry->config.args)) {
        ++_stats.bad_args;
        return;
    }
    // A copy, because the handler may unregister its method and so destroy the entry while it
    // runs.
    Handler fn = entry->handler;
    fn(sender, message.args);
}

}  // namespace engine
