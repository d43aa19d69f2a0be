// How many status queries a room host answers per second, and what an idle
// lobby of 16 members costs the dedicated host per frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "engine/core/scene_tree.hpp"
#include "engine/net/rpc_host.hpp"
#include "engine/net/udp_socket.hpp"
#include "src/net/net.hpp"

namespace {

using Json = nlohmann::ordered_json;
using engine::RpcHost;
using engine::WireType;

// Binding to port 0 lets the system pick a free port, and a second socket then tests the port 100
// above it. A pick of 65500 is rejected before that second bind, since 65600 exceeds 65535. Gives
// 0 when 50 tries find no pair.
int free_port() {
    for (int i = 0; i < 50; ++i) {
        engine::UdpSocket probe;
        probe.bind(0, "127.0.0.1");
        engine::UdpSocket status;
        if (probe.local_port() + 100 <= 65535 && status.bind(probe.local_port() + 100).empty())
            return probe.local_port();
    }
    return 0;
}

// A dedicated host with 16 members sitting in the lobby.
struct IdleRoom {
    engine::SceneTree tree;
    tarku::Net* net = nullptr;
    std::vector<std::unique_ptr<RpcHost>> members;
    // Initialised before the constructor body runs, so host() already has its port.
    int port = free_port();

    IdleRoom() {
        net = tree.services()->make_child<tarku::Net>();
        net->persist_settings = false;
        std::string error = net->host(port, true);
        // A failed host() does not stop the setup: each wait below then runs to its 5 second
        // limit.
        if (!error.empty()) std::fprintf(stderr, "%s\n", error.c_str());
        for (int i = 0; i < tarku::Net::MAX_MEMBERS; ++i) {
            auto c = std::make_unique<RpcHost>();
            RpcHost::Method hello{
                RpcHost::Channel::RELIABLE, RpcHost::Sender::ANYONE, false, {WireType::INT, WireType::ANY}};
            RpcHost::Method from_host{
                RpcHost::Channel::RELIABLE, RpcHost::Sender::HOST_ONLY, false, {}, true};
            // The handlers are empty because a member only has to join and stay; what the host
            // sends it is dropped.
            c->register_method("Net", "_rpc_hello", hello, [](int, const Json&) {});
            for (const char* m : {"_rpc_lobby", "_rpc_reclaim_token", "_rpc_kicked"})
                c->register_method("Net", m, from_host, [](int, const Json&) {});
            c->connect("127.0.0.1", port, 5.0);
            // The new client is not in `members` yet, so frame() does not poll it and the
            // condition has to.
            run([&] {
                c->poll();
                return c->state() == RpcHost::State::CONNECTED;
            });
            c->call(1, "Net", "_rpc_hello",
                    Json::array({tarku::Net::VERSION, {{"name", "Jogador"}, {"version_name", "1.10.0"}}}));
            members.push_back(std::move(c));
        }
        // The hello is handled in later host frames, so being connected does not yet mean being
        // counted in the lobby.
        run([&] { return tarku::LobbyRules::member_count(net->lobby()) == tarku::Net::MAX_MEMBERS; });
    }
    // Host and clients share this thread, so waiting means running frames. Gives up silently after
    // 5 seconds; the "members" counter shows whether the lobby filled.
    template <class F>
    void run(F done) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < end) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void frame() {
        tree.frame(1.0 / tarku::Net::DEDICATED_IDLE_FPS);
        for (auto& m : members) m->poll();
    }
};

// Raw answering capacity: the rate limits lifted, one batch of queries per frame.
void BM_StatusQueriesAnswered(benchmark::State& state) {
    IdleRoom room;
    // Must be a reference: a copy would leave the responder's own limits in force.
    auto& limits = room.net->status_responder().limits;
    limits.per_source_rate = limits.per_source_burst = limits.total_rate = limits.total_burst = 1e12;
    engine::UdpSocket asker;
    asker.bind(0, "127.0.0.1");
    auto to = *engine::NetAddress::from_ip("127.0.0.1", room.port + tarku::Net::QUERY_OFFSET);
    std::string query(tarku::Net::QUERY_SIZE, '\0');
    // Swaps the first six zero bytes for the magic, so the length stays QUERY_SIZE only while the
    // magic has six characters.
    query.replace(0, 6, tarku::Net::QUERY_MAGIC);
    const int batch = int(state.range(0));
    int64_t answered = 0;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) asker.send_to(to, query);
        // Steps the tree alone, not room.frame(), which keeps the members' polling out of the
        // measurement.
        room.tree.frame(1.0 / 60.0);
        while (asker.receive()) ++answered;
    }
    state.counters["members"] = double(tarku::LobbyRules::member_count(room.net->lobby()));
    // Counts replies received, not queries sent: 64 sent and 60 back adds 60.
    state.counters["answers/s"] = benchmark::Counter(double(answered), benchmark::Counter::kIsRate);
}
// Real time makes the rate above per second of wall clock, not of CPU time.
BENCHMARK(BM_StatusQueriesAnswered)->Arg(64)->UseRealTime();

// One frame of the dedicated host with 16 idle members; CPU at 10 frames a
// second is ten times this.
void BM_IdleLobbyFrame(benchmark::State& state) {
    IdleRoom room;
    for (auto _ : state) room.tree.frame(1.0 / tarku::Net::DEDICATED_IDLE_FPS);
    state.counters["members"] = double(tarku::LobbyRules::member_count(room.net->lobby()));
}
BENCHMARK(BM_IdleLobbyFrame);

}  // namespace
