/*
 * Runs RpcHost ends against each other over loopback, all in one process and on one thread. The
 * fixture opens a server on a free port, tests add clients, and nothing moves until pump polls the
 * ends involved. Registered handlers append what arrives to a list for that end, which the tests
 * read afterwards. Raw ENet peers stand in for programs that don't follow the protocol, and the
 * server's counters show how their packets were dropped. Where a test must show that something did
 * not arrive, it sends a marker call afterwards and waits for that.
 */
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "engine/core/rng.hpp"
#include "engine/net/rpc_codec.hpp"
#include "engine/net/rpc_host.hpp"
#include "engine/net/udp_socket.hpp"
#include "tests/support/socket_wait.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;
using Method = RpcHost::Method;

namespace {

// Port 0 lets the system choose. The probe is local to this function, so it is gone before the
// server binds the number returned here.
int free_udp_port() {
    UdpSocket probe;
    probe.bind(0, "127.0.0.1");
    return probe.local_port();
}

struct Received {
    int sender;
    Json args;
};

// A host and clients in one process, with the same methods registered on
// every end as the game does.
class RpcPair : public ::testing::Test {
protected:
    void SetUp() override {
        port = free_udp_port();
        server = make_endpoint();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // listening server.
        ASSERT_EQ(server->host(port), "");
    }

    std::unique_ptr<RpcHost> make_endpoint() {
        auto h = std::make_unique<RpcHost>();
        // The address serves as the key into got, so each end's handlers fill their own list. They
        // also capture the fixture, which must outlive the ends made here.
        RpcHost* raw = h.get();
        h->register_method(
            "Net", "_rpc_hello",
            Method{
                RpcHost::Channel::RELIABLE, RpcHost::Sender::ANYONE, false, {WireType::INT, WireType::ANY}},
            [this, raw](int s, const Json& a) {
                got[raw].push_back({s, a});
            });
        // Registered on clients and server alike, but accepted from the host alone; a client that
        // calls it is counted as forbidden.
        h->register_method(
            "Net", "_rpc_kicked",
            Method{RpcHost::Channel::RELIABLE, RpcHost::Sender::HOST_ONLY, false, {WireType::STRING}},
            [this, raw](int s, const Json& a) {
                got[raw].push_back({s, a});
            });
        h->register_method("Sync", "_rpc_input",
                           Method{RpcHost::Channel::UNRELIABLE,
                                  RpcHost::Sender::ANYONE,
                                  false,
                                  {WireType::INT, WireType::VEC3}},
                           [this, raw](int s, const Json& a) {
                               got[raw].push_back({s, a});
                           });
        return h;
    }

    std::unique_ptr<RpcHost> connect_client(double timeout = 3.0) {
        auto c = make_endpoint();
        // An empty text means the attempt has started, not that it succeeded. The connection comes
        // about while both ends are polled.
        EXPECT_EQ(c->connect("127.0.0.1", port, timeout), "");
        return c;
    }

    // Polls the given ends in turn until done() holds or the time is up. It doesn't report which
    // happened, so callers check the condition again afterwards. done() is tested before the first
    // poll, so a condition that already holds returns at once. The pointers are not owned and have
    // to stay valid throughout.
    void pump(const std::vector<RpcHost*>& hosts, const std::function<bool()>& done,
              int ms = test_support::SOCKET_WAIT_MS) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done() && std::chrono::steady_clock::now() < end) {
            for (RpcHost* h : hosts) h->poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    void pump_until_connected(RpcHost* client) {
        // The server is polled as well, since the handshake needs answers from both sides.
        pump({server.get(), client}, [&] { return client->state() == RpcHost::State::CONNECTED; });
        ASSERT_EQ(client->state(), RpcHost::State::CONNECTED);
    }

    int port = 0;
    std::unique_ptr<RpcHost> server;
    std::map<RpcHost*, std::vector<Received>> got;
};

TEST_F(RpcPair, CallsCarryTheSenderIdBothWaysOnBothChannels) {
    auto a = connect_client(), b = connect_client();
    pump_until_connected(a.get());
    pump_until_connected(b.get());
    EXPECT_EQ(server->my_id(), 1);
    EXPECT_GE(a->my_id(), 2);
    EXPECT_NE(a->my_id(), b->my_id());
    // Ids are expected in ascending order, whichever client got in first.
    EXPECT_EQ(server->peer_ids(),
              (std::vector<int>{std::min(a->my_id(), b->my_id()), std::max(a->my_id(), b->my_id())}));

    // The 17 marks this call, so it can be told from the one sent by the other client.
    EXPECT_TRUE(a->call(1, "Net", "_rpc_hello", Json::array({17, {{"name", "Ana"}}})));
    EXPECT_TRUE(b->call(1, "Sync", "_rpc_input", Json::array({5, Json::array({1.0, 2.0, 3.0})})));
    EXPECT_TRUE(server->call(a->my_id(), "Net", "_rpc_kicked", Json::array({"Senha errada."})));
    pump({server.get(), a.get(), b.get()},
         [&] { return got[server.get()].size() == 2 && got[a.get()].size() == 1; });

    ASSERT_EQ(got[server.get()].size(), 2u);
    // The two calls come from different clients over different channels, so their order isn't
    // fixed. The first argument tells them apart.
    for (const auto& r : got[server.get()]) {
        if (r.args[0] == 17) {
            EXPECT_EQ(r.sender, a->my_id());
            EXPECT_EQ(r.args[1]["name"], "Ana");
        } else {
            EXPECT_EQ(r.sender, b->my_id());
            EXPECT_EQ(r.args[1], Json::array({1.0, 2.0, 3.0}));
        }
    }
    ASSERT_EQ(got[a.get()].size(), 1u);
    EXPECT_EQ(got[a.get()][0].sender, 1);
    EXPECT_EQ(got[a.get()][0].args[0], "Senha errada.");
    EXPECT_TRUE(got[b.get()].empty());
}

TEST_F(RpcPair, ReliableCallsKeepTheirOrder) {
    auto a = connect_client();
    pump_until_connected(a.get());
    // All 200 are queued before the next poll, so any reordering within the channel would show in
    // the list.
    for (int i = 0; i < 200; ++i) a->call(1, "Net", "_rpc_hello", Json::array({i, nullptr}));
    pump({server.get(), a.get()}, [&] { return got[server.get()].size() == 200; });
    ASSERT_EQ(got[server.get()].size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(got[server.get()][size_t(i)].args[0], i);
}

TEST_F(RpcPair, IdsAreNeverHandedOutTwice) {
    std::vector<int> seen;
    for (int round = 0; round < 3; ++round) {
        auto c = connect_client();
        pump_until_connected(c.get());
        seen.push_back(c->my_id());
        c->close();
        // Waits for the server to notice the departure, so that the next client joins an empty
        // server. That is when a freed id would be most likely to come back.
        pump({server.get()}, [&] { return server->peer_ids().empty(); });
    }
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_LT(seen[0], seen[1]);
    EXPECT_LT(seen[1], seen[2]);
}

TEST_F(RpcPair, HostOnlyCallFromAClientIsDroppedAndCounted) {
    auto a = connect_client();
    pump_until_connected(a.get());
    a->call(1, "Net", "_rpc_kicked", Json::array({"forjado"}));
    // Both calls use the reliable channel, which keeps order. Once this one has arrived, the
    // forbidden call before it must have been dealt with.
    a->call(1, "Net", "_rpc_hello", Json::array({1, nullptr}));  // a marker behind it
    pump({server.get(), a.get()}, [&] { return !got[server.get()].empty(); });
    ASSERT_EQ(got[server.get()].size(), 1u);
    EXPECT_EQ(got[server.get()][0].args[0], 1);
    EXPECT_EQ(server->stats().forbidden, 1u);
}

// A peer that speaks the transport but not our calls: raw ENet packets.
class RawPeer {
public:
    explicit RawPeer(int port) {
        enet_initialize();
        _host = enet_host_create(nullptr, 1, 2, 0, 0);
        ENetAddress a{};
        enet_address_set_host_ip(&a, "127.0.0.1");
        a.port = uint16_t(port);
        // The last value is sent along with the connection request, and the server lets this peer
        // in. ConnectionWithoutOurGreetingIsRefused sends 0 there instead.
        _peer = enet_host_connect(_host, &a, 2, 0x544B5231);
    }
    ~RawPeer() {
        // Drops the connection without telling the other side. It has to come before the host is
        // destroyed, because the peer lives in the host's memory.
        enet_peer_reset(_peer);
        enet_host_destroy(_host);
        enet_deinitialize();
    }
    // Handles waiting events without blocking, thanks to the timeout of 0. Tests call it from
    // inside pump's condition, as pump can only poll RpcHost ends. A received packet belongs to
    // the caller, so it is destroyed here.
    void service() {
        ENetEvent e;
        while (enet_host_service(_host, &e, 0) > 0) {
            if (e.type == ENET_EVENT_TYPE_CONNECT) connected = true;
            if (e.type == ENET_EVENT_TYPE_DISCONNECT) disconnected = true;
            if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
        }
    }
    // ENet takes over the packet once it is queued, so it isn't freed here. The flush sends it
    // right away rather than at the next service call.
    void send(const std::string& bytes, int channel = 0) {
        ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
        enet_peer_send(_peer, uint8_t(channel), p);
        enet_host_flush(_host);
    }
    bool connected = false, disconnected = false;

private:
    ENetHost* _host;
    ENetPeer* _peer;
};

TEST_F(RpcPair, GarbageTruncationsWrongTypesAndUnknownNamesAreDroppedAndCounted) {
    RawPeer raw(port);
    pump({server.get()}, [&] {
        raw.service();
        return raw.connected && server->peer_ids().size() == 1;
    });
    ASSERT_EQ(server->peer_ids().size(), 1u);
    int sender = server->peer_ids()[0];

    Rng rng(7);
    for (int i = 0; i < 300; ++i) {
        std::string junk(size_t(rng.randi_range(1, 300)), '\0');
        for (char& c : junk) c = char(rng.randi_range(0, 255));
        // Alternates between the two channels, so both get random bytes.
        raw.send(junk, int(i % 2));
    }
    std::string good = RpcCodec::encode_call("Net", "_rpc_hello", Json::array({3, "x"}));
    // Each proper prefix of a valid call, from one byte up to one short of the whole: good.size()
    // - 1 packets.
    for (size_t n = 1; n < good.size(); ++n) raw.send(good.substr(0, n));
    // This call and the next two have known names but arguments that don't match the signature;
    // they make up the 3 in bad_args. The two calls after them make up the 2 in unknown.
    raw.send(RpcCodec::encode_call("Net", "_rpc_hello", Json::array({"3", "x"})));  // wrong type
    raw.send(RpcCodec::encode_call("Net", "_rpc_hello", Json::array({3})));         // too few
    raw.send(RpcCodec::encode_call("Sync", "_rpc_input", Json::array({1, Json::array({1, 2})})), 1);
    raw.send(RpcCodec::encode_call("Nada", "_rpc_hello", Json::array({3, "x"})));  // unknown target
    raw.send(RpcCodec::encode_call("Net", "_rpc_nada", Json::array({3, "x"})));    // unknown method
    // Name and arguments are right this time, but the method is registered as unreliable and the
    // call arrives on channel 0.
    raw.send(RpcCodec::encode_call("Sync", "_rpc_input", Json::array({1, Json::array({1, 2, 3})})),
             0);                               // wrong channel
    raw.send(RpcCodec::encode_notice(1, 99));  // a client's notice
    raw.send(good);                            // still heard afterwards

    pump({server.get()}, [&] {
        raw.service();
        return !got[server.get()].empty();
    });
    ASSERT_EQ(got[server.get()].size(), 1u);
    EXPECT_EQ(got[server.get()][0].sender, sender);
    EXPECT_EQ(got[server.get()][0].args, Json::array({3, "x"}));
    const auto& st = server->stats();
    EXPECT_EQ(st.bad_args, 3u);
    EXPECT_EQ(st.unknown, 2u);
    // The 300 random packets and the prefixes should all be malformed; 30 are allowed to land
    // under another counter.
    EXPECT_GE(st.malformed, 300u + good.size() - 1 - 30);  // a few random blobs may parse as calls
    // Every packet has to be accounted for: the one good call was delivered and the rest were
    // dropped.
    EXPECT_EQ(st.received, st.dropped() + 1);
}

TEST_F(RpcPair, ConnectionWithoutOurGreetingIsRefused) {
    enet_initialize();
    ENetHost* h = enet_host_create(nullptr, 1, 2, 0, 0);
    ENetAddress a{};
    enet_address_set_host_ip(&a, "127.0.0.1");
    a.port = uint16_t(port);
    // Asks for a connection with 0 as the greeting. The refusal comes back as a disconnect event
    // that carries the reason in its data.
    enet_host_connect(h, &a, 2, 0);
    bool dropped = false;
    uint32_t reason = 0;
    pump({server.get()}, [&] {
        ENetEvent e;
        while (enet_host_service(h, &e, 0) > 0)
            if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
                dropped = true;
                reason = e.data;
            }
        return dropped;
    });
    EXPECT_TRUE(dropped);
    EXPECT_EQ(reason, RpcHost::REASON_PROTOCOL);
    EXPECT_TRUE(server->peer_ids().empty());
    enet_host_destroy(h);
    enet_deinitialize();
}

TEST_F(RpcPair, TheSeventeenthPeerIsRefusedAtOnce) {
    std::vector<std::unique_ptr<RpcHost>> clients;
    std::vector<RpcHost*> all{server.get()};
    for (int i = 0; i < RpcHost::DEFAULT_MAX_PEERS; ++i) {
        clients.push_back(connect_client());
        all.push_back(clients.back().get());
    }
    // The server has to be full before the extra client tries, or that client would simply take a
    // free place.
    pump(
        all, [&] { return server->peer_ids().size() == size_t(RpcHost::DEFAULT_MAX_PEERS); });
    ASSERT_EQ(server->peer_ids().size(), size_t(RpcHost::DEFAULT_MAX_PEERS));

    auto extra = connect_client(5.0);
    std::vector<uint32_t> failures;
    // Connected before the first pump, so the signal can't fire unheard.
    extra->connection_failed.connect([&](uint32_t r) { failures.push_back(r); });
    all.push_back(extra.get());
    pump(all, [&] { return !failures.empty(); });
    // The reason tells a full server from a timeout, which would also have ended the attempt.
    EXPECT_EQ(failures, std::vector<uint32_t>{RpcHost::REASON_FULL});
    EXPECT_FALSE(extra->is_open());
    EXPECT_EQ(server->peer_ids().size(), size_t(RpcHost::DEFAULT_MAX_PEERS));
}

TEST_F(RpcPair, ASilentPeerTimesOut) {
    // Short limits, set before the client joins, so that the silence is noticed within the time
    // pump allows.
    server->set_default_peer_timeout({0, 200, 600});
    auto a = connect_client();
    pump_until_connected(a.get());
    // Kept in a variable because the checks after the peer is gone still need it.
    int id = a->my_id();
    std::vector<std::pair<int, uint32_t>> gone;
    server->peer_disconnected.connect([&](int p, uint32_t r) { gone.emplace_back(p, r); });
    // The client stops answering: only the host is polled from here on.
    pump(
        {server.get()}, [&] { return !gone.empty(); });
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0].first, id);
    EXPECT_FALSE(server->has_peer(id));
}

TEST_F(RpcPair, DisconnectNowAndLaterCarryTheReason) {
    auto a = connect_client(), b = connect_client();
    pump_until_connected(a.get());
    pump_until_connected(b.get());
    std::vector<uint32_t> a_gone, b_gone;
    a->server_disconnected.connect([&](uint32_t r) { a_gone.push_back(r); });
    b->server_disconnected.connect([&](uint32_t r) { b_gone.push_back(r); });

    // The text is sent first and the disconnect follows 0.3 seconds later, which leaves time for
    // it to arrive. The other client is cut off right away, so the two ways can be compared in one
    // run.
    server->call(b->my_id(), "Net", "_rpc_kicked", Json::array({"A sala está cheia."}));
    server->disconnect_peer_later(b->my_id(), 0.3, 9);
    server->disconnect_peer(a->my_id(), 42);
    auto start = std::chrono::steady_clock::now();
    pump({server.get(), a.get(), b.get()}, [&] { return !a_gone.empty(); });
    EXPECT_EQ(a_gone, std::vector<uint32_t>{42});
    // When the immediate disconnect has arrived, the delayed one must still be pending.
    EXPECT_TRUE(b_gone.empty());
    pump({server.get(), a.get(), b.get()}, [&] { return !b_gone.empty(); });
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_EQ(b_gone, std::vector<uint32_t>{9});
    ASSERT_EQ(got[b.get()].size(), 1u);  // the kick text arrived before the disconnect
    EXPECT_EQ(got[b.get()][0].args[0], "A sala está cheia.");
}

TEST_F(RpcPair, ClosingTheHostTellsClientsAndAListenerMayDestroyItsHost) {
    auto a = connect_client();
    pump_until_connected(a.get());
    std::vector<uint32_t> reasons;
    a->server_disconnected.connect([&](uint32_t r) {
        // Recorded before the reset, which destroys the host whose signal is calling this lambda.
        reasons.push_back(r);
        a.reset();  // leaving from inside the signal, as a session service does
    });
    server->close();
    // Only the client is polled, as the server is already closed. A poll may empty the pointer
    // through the lambda above, hence the check before each one.
    test_support::wait_until([&] { return !a; }, [&] {
        if (a) a->poll();
    });
    EXPECT_EQ(reasons, std::vector<uint32_t>{RpcHost::REASON_CLOSED});
}

TEST_F(RpcPair, ConnectTimesOutWhenNobodyAnswers) {
    // Bound but never read, so the port is taken and yet nobody answers. The attempt has to end by
    // its own 0.3 second limit.
    UdpSocket mute;
    ASSERT_EQ(mute.bind(0, "127.0.0.1"), "");
    RpcHost c;
    ASSERT_EQ(c.connect("127.0.0.1", mute.local_port(), 0.3), "");
    std::vector<uint32_t> failures;
    c.connection_failed.connect([&](uint32_t r) { failures.push_back(r); });
    pump({&c}, [&] { return !failures.empty(); });
    EXPECT_EQ(failures, std::vector<uint32_t>{RpcHost::REASON_TIMEOUT});
    EXPECT_EQ(c.state(), RpcHost::State::OFFLINE);
}

TEST_F(RpcPair, HostingAPortInUseFails) {
    RpcHost second;
    // The fixture's server already holds this port. Port 0 and an empty host name are refused as
    // well, again with an error text.
    EXPECT_NE(second.host(port), "");
    EXPECT_FALSE(second.is_open());
    EXPECT_NE(second.host(0), "");
    EXPECT_NE(second.connect("", 7777), "");
}

TEST(RpcHostOffline, CallsToOneselfRunOnlyWhereAllowed) {
    // Neither hosting nor connected, an RpcHost still has id 1, so calls to 1 are calls to itself.
    RpcHost h;
    std::vector<int> senders;
    // The true allows calls to oneself; a default Method, as used for the next one, doesn't.
    h.register_method("Net", "local", Method{RpcHost::Channel::RELIABLE, RpcHost::Sender::ANYONE, true, {}},
                      [&](int s, const Json&) { senders.push_back(s); });
    // Would record a negative id if it ever ran, so the final list would show it.
    h.register_method("Net", "remote_only", Method{}, [&](int s, const Json&) { senders.push_back(-s); });
    EXPECT_EQ(h.my_id(), 1);
    EXPECT_TRUE(h.call(1, "Net", "local"));
    EXPECT_TRUE(h.call_all("Net", "local"));
    EXPECT_FALSE(h.call(1, "Net", "remote_only"));
    EXPECT_FALSE(h.call(2, "Net", "local"));
    EXPECT_FALSE(h.call(1, "Net", "unregistered"));
    // One entry comes from call and one from call_all, both with the host's own id as sender.
    EXPECT_EQ(senders, (std::vector<int>{1, 1}));
    EXPECT_EQ(h.round_trip_ms(1), 0);
}

TEST_F(RpcPair, AMethodOfADeadOwnerIsIgnored) {
    auto a = connect_client();
    pump_until_connected(a.get());
    int calls = 0;
    {
        auto owner = std::make_unique<Object>();
        // The last argument ties the method to an owner, which is destroyed at the end of this
        // block while the registration stays behind.
        server->register_method(
            "Sync", "_rpc_event", Method{}, [&](int, const Json&) { ++calls; }, owner.get());
        // The client registers the method too, since a call to an unregistered name is refused at
        // the sender and would not reach the server.
        a->register_method("Sync", "_rpc_event", Method{}, [](int, const Json&) {});
    }
    a->call(1, "Sync", "_rpc_event");
    a->call(1, "Net", "_rpc_hello", Json::array({1, nullptr}));
    pump({server.get(), a.get()}, [&] { return !got[server.get()].empty(); });
    EXPECT_EQ(calls, 0);
    // A method whose owner is gone counts as unknown, just like a name that was not registered.
    EXPECT_EQ(server->stats().unknown, 1u);
}

}  // namespace
