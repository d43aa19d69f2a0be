#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/scene_tree.hpp"
#include "engine/net/rpc_host.hpp"
#include "engine/net/udp_socket.hpp"
#include "src/net/net.hpp"
#include "tests/support/socket_wait.hpp"

namespace tarku::testing {

using Json = nlohmann::ordered_json;

// A UDP port P such that P and its status port P + 100 are both free now.
inline int free_room_port() {
    for (int attempt = 0; attempt < 50; ++attempt) {
        engine::UdpSocket probe;
        probe.bind(0, "127.0.0.1");
        int port = probe.local_port();
        if (port <= 0 || port + Net::QUERY_OFFSET > 65535) continue;
        engine::UdpSocket status;
        if (status.bind(port + Net::QUERY_OFFSET, "0.0.0.0").empty()) return port;
    }
    return 0;
}

// One game process: a scene tree with the session service among its services.
struct Machine {
    engine::SceneTree tree;
    Net* net;
    Machine() {
        // A menu built here lists its rooms on this machine.
        Net::set_vps_host("127.0.0.1");
        net = tree.services()->make_child<Net>();
        net->persist_settings = false;
        net->player_name = "Ana";
    }
    std::string screen() const {
        engine::Node* scene = tree.current_scene();
        return scene ? scene->name() : "";
    }
};

// A bare protocol client: the engine's remote calls with the session
// service's methods, driven by hand, recording what the host sends.
class ProtoClient {
public:
    engine::RpcHost rpc;
    Json lobby;
    int lobbies = 0;
    std::string kicked;
    std::string token;
    bool failed = false;
    bool lost = false;

    ProtoClient() {
        using engine::RpcHost;
        using engine::WireType;
        auto host_only = [](std::vector<WireType> a) {
            return RpcHost::Method{RpcHost::Channel::RELIABLE, RpcHost::Sender::HOST_ONLY, false,
                                   std::move(a)};
        };
        auto anyone = [](std::vector<WireType> a) {
            return RpcHost::Method{RpcHost::Channel::RELIABLE, RpcHost::Sender::ANYONE, false, std::move(a)};
        };
        rpc.register_method("Net", "_rpc_lobby", host_only({WireType::OBJECT}), [this](int, const Json& a) {
            lobby = a[0];
            ++lobbies;
        });
        rpc.register_method("Net", "_rpc_kicked", host_only({WireType::STRING}),
                            [this](int, const Json& a) { kicked = a[0].get<std::string>(); });
        rpc.register_method("Net", "_rpc_reclaim_token", host_only({WireType::STRING}),
                            [this](int, const Json& a) { token = a[0].get<std::string>(); });
        rpc.register_method("Net", "_rpc_hello", anyone({WireType::INT, WireType::ANY}),
                            [](int, const Json&) {});
        for (const char* m : {"_rpc_request_team", "_rpc_request_game_mode", "_rpc_request_king_minutes"})
            rpc.register_method("Net", m, anyone({WireType::INT}), [](int, const Json&) {});
        rpc.register_method("Net", "_rpc_request_settings",
                            anyone({WireType::INT, WireType::INT, WireType::INT, WireType::INT}),
                            [](int, const Json&) {});
        rpc.register_method("Net", "_rpc_request_password", anyone({WireType::STRING}),
                            [](int, const Json&) {});
        for (const char* m :
             {"_rpc_request_shuffle", "_rpc_request_start", "_rpc_request_end_match", "_rpc_match_loaded"})
            rpc.register_method("Net", m, anyone({}), [](int, const Json&) {});
        rpc.connection_failed.connect([this](uint32_t) { failed = true; });
        rpc.server_disconnected.connect([this](uint32_t) { lost = true; });
    }

    void connect(int port) { EXPECT_EQ(rpc.connect("127.0.0.1", port, 5.0), ""); }
    bool up() const { return rpc.state() == engine::RpcHost::State::CONNECTED; }
    int id() const { return rpc.my_id(); }
    void hello(const std::string& name, const std::string& password = "", int version = Net::VERSION,
               Json extra = Json::object()) {
        Json info = {{"name", name}, {"password", password}, {"version_name", Net::VERSION_NAME}};
        for (auto& [k, v] : extra.items()) info[k] = v;
        rpc.call(1, "Net", "_rpc_hello", Json::array({version, info}));
    }
    void send(const std::string& method, Json args = Json::array()) { rpc.call(1, "Net", method, args); }
};

// One frame of every machine and one poll of every client.
inline void step_all(const std::vector<Machine*>& machines, const std::vector<ProtoClient*>& clients) {
    for (Machine* m : machines) m->tree.frame(1.0 / 60.0);
    for (ProtoClient* c : clients) c->rpc.poll();
}

// Steps everyone until `done`; the packets cross real sockets, so the bound
// is in time, and generous.
inline bool pump(const std::vector<Machine*>& machines, const std::vector<ProtoClient*>& clients,
                 const std::function<bool()>& done, int ms = test_support::SOCKET_WAIT_MS) {
    return test_support::wait_until(done, [&] { step_all(machines, clients); }, ms);
}

// Steps everyone `frames` times, for the checks that something does not
// happen: loopback delivers between two frames, so this many frames give a
// wrong packet every chance to arrive.
inline void pump_frames(const std::vector<Machine*>& machines, const std::vector<ProtoClient*>& clients,
                        int frames = 30) {
    for (int i = 0; i < frames; ++i) {
        step_all(machines, clients);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

inline std::vector<std::string> member_names(const Json& lobby) {
    std::vector<std::string> names;
    for (auto& [k, v] : lobby["members"].items()) names.push_back(v["name"].get<std::string>());
    return names;
}

}  // namespace tarku::testing
