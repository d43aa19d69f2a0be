#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/object.hpp"
#include "engine/core/signal.hpp"
#include "engine/net/net_address.hpp"
#include "engine/net/wire_value.hpp"

struct _ENetHost;
struct _ENetPeer;

namespace engine {

class SceneTree;
struct RpcMessage;

// Remote calls by name over ENet. One machine hosts (it is peer 1); clients
// connect and get ids from the host that are never handed out twice. A call
// names a target ("Net", "Sync") and a method registered on every machine
// with its channel, who may send it and whether a call addressed to oneself
// runs at once. Handlers get the sender's id and the arguments, already
// checked against the registered types. Everything happens inside poll(),
// which the owner calls once per frame on the main thread (or attach()).
//
// Never opened, the host acts as the lone peer 1: calls to oneself still run
// where the method allows it, so offline play uses the same call sites.
class RpcHost : public Object {
public:
    using Json = nlohmann::ordered_json;
    using Handler = std::function<void(int sender, const Json& args)>;

    static constexpr int HOST_ID = 1;
    static constexpr int DEFAULT_MAX_PEERS = 16;
    // Far below ENet's 32 MiB defaults: a lobby record is a few KiB.
    static constexpr size_t MAX_PACKET_SIZE = 256 * 1024;
    static constexpr size_t MAX_WAITING_DATA = 1024 * 1024;
    static constexpr int MAX_EVENTS_PER_POLL = 4096;

    // Disconnect reasons of the transport itself; games use small numbers.
    static constexpr uint32_t REASON_NONE = 0;
    static constexpr uint32_t REASON_TIMEOUT = 0xFFFF0001;   // no connection in time
    static constexpr uint32_t REASON_FULL = 0xFFFF0002;      // the host has no free place
    static constexpr uint32_t REASON_PROTOCOL = 0xFFFF0003;  // the other end speaks something else
    static constexpr uint32_t REASON_CLOSED = 0xFFFF0004;    // the host closed

    enum class Channel { RELIABLE, UNRELIABLE };  // reliable ordered / unreliable sequenced
    enum class Sender { ANYONE, HOST_ONLY };
    enum class State { OFFLINE, HOSTING, CONNECTING, CONNECTED };

    struct Method {
        Channel channel = Channel::RELIABLE;
        Sender sender = Sender::ANYONE;
        bool call_local = false;
        std::vector<WireType> args;  // exact count and types
        bool any_args = false;       // skip the argument check
    };

    struct Stats {
        uint64_t sent = 0;
        uint64_t received = 0;
        uint64_t unknown = 0;    // no such target or method
        uint64_t malformed = 0;  // undecodable payload, wrong channel
        uint64_t forbidden = 0;  // a sender that may not make the call
        uint64_t bad_args = 0;   // argument count or types
        uint64_t dropped() const { return unknown + malformed + forbidden + bad_args; }
    };

    struct Timeout {
        uint32_t limit = 0, minimum_ms = 0, maximum_ms = 0;  // 0 = ENet's default
    };

    RpcHost();
    ~RpcHost() override;
    RpcHost(const RpcHost&) = delete;
    RpcHost& operator=(const RpcHost&) = delete;

    // --- registration ------------------------------------------------------
    // With an owner, the method is ignored once the owner has died.
    void register_method(const std::string& target, const std::string& method, Method config, Handler handler,
                         const Object* owner = nullptr);
    void unregister_method(const std::string& target, const std::string& method);
    void unregister_target(const std::string& target);

    // --- connection ----------------------------------------------------------
    // Empty on success, else why (the port in use, no sockets).
    std::string host(int port, int max_peers = DEFAULT_MAX_PEERS, const std::string& bind_ip = "");
    // Starts connecting; empty when under way. A name that does not resolve
    // fails here at once. Then `connected` or `connection_failed` follows;
    // timeout_s > 0 fails the attempt after that long with REASON_TIMEOUT.
    std::string connect(const std::string& address, int port, double timeout_s = 0.0);
    // Closes at once; peers are told (host: REASON_CLOSED). No signals.
    void close();

    State state() const { return _state; }
    bool is_open() const { return _state != State::OFFLINE; }
    bool is_server() const { return _state == State::HOSTING; }
    // 1 on the host and offline, the id given by the host on a client (0 until then).
    int my_id() const { return _my_id; }
    int local_port() const;
    // Host: the connected clients, ascending. Client: {1} once connected.
    std::vector<int> peer_ids() const;
    bool has_peer(int id) const;

    void set_default_peer_timeout(Timeout t) { _default_timeout = t; }
    void set_peer_timeout(int id, Timeout t);
    int round_trip_ms(int id) const;  // 0 when there is no such peer
    // The peer's remote IPv4 address and port; nothing when there is no such peer.
    std::optional<NetAddress> peer_address(int id) const;
    // Graceful: queued reliable calls go first. The peer's disconnect signal follows.
    void disconnect_peer(int id, uint32_t reason = REASON_NONE);
    // The same after `delay_s` of real time, if the peer is still there.
    void disconnect_peer_later(int id, double delay_s, uint32_t reason = REASON_NONE);

    // --- calls ---------------------------------------------------------------
    // False when nothing was sent or run: unregistered method, unknown peer,
    // a call to oneself that the method does not run locally.
    bool call(int peer, std::string_view target, std::string_view method, const Json& args = Json::array());
    // Host: every client; client: the host. Also runs locally when allowed.
    bool call_all(std::string_view target, std::string_view method, const Json& args = Json::array());

    // --- the frame -------------------------------------------------------------
    // Sends what is queued, receives, and delivers events and calls.
    void poll();
    // Sends what is queued now (poll does it too).
    void flush();
    // Polls at every frame of `tree` while both live.
    void attach(SceneTree& tree);

    const Stats& stats() const { return _stats; }

    Signal<int> peer_connected;               // host: a client got its id
    Signal<int, uint32_t> peer_disconnected;  // host: id, reason (0 on a time-out)
    Signal<> connected;                       // client: id received, calls may flow
    Signal<uint32_t> connection_failed;       // client: never got connected
    Signal<uint32_t> server_disconnected;     // client: was connected, host gone

private:
    struct Entry {
        Method config;
        Handler handler;
        std::weak_ptr<void> owner;
        bool bound = false;
    };
    struct Later {
        int id;
        uint32_t reason;
        std::chrono::steady_clock::time_point due;
    };

    const Entry* _find(std::string_view target, std::string_view method) const;
    _ENetPeer* _peer(int id) const;
    bool _send(_ENetPeer* peer, const std::string& bytes, Channel channel);
    void _handle_connect(_ENetPeer* peer, uint32_t data);
    void _handle_disconnect(_ENetPeer* peer, uint32_t data);
    void _handle_receive(_ENetPeer* peer, uint8_t channel, std::string_view bytes);
    void _handle_notice(int sender, int64_t kind, int64_t value);
    void _deliver(int sender, uint8_t channel, RpcMessage& message);
    void _run_local(const Entry& entry, const Json& args);
    void _run_later_disconnects();
    void _check_connect_timeout();
    void _destroy();
    void _fail_client(uint32_t reason, bool was_connected);

    std::unordered_map<std::string, std::unordered_map<std::string, Entry>> _methods;
    _ENetHost* _host = nullptr;
    _ENetPeer* _server = nullptr;      // client side
    std::map<int, _ENetPeer*> _peers;  // host side
    std::unordered_map<int, uint32_t> _closing_reasons;
    std::vector<Later> _later;
    State _state = State::OFFLINE;
    int _my_id = HOST_ID;
    int _next_id = 2;
    int _max_peers = DEFAULT_MAX_PEERS;
    Timeout _default_timeout;
    std::chrono::steady_clock::time_point _connect_deadline{};
    bool _has_deadline = false;
    Stats _stats;
};

}  // namespace engine
