// The steady cost of an online match: a six-a-side room on a dedicated host
// in this process with eleven clients whose own players are CPU-driven, the
// clients' datagrams going through a counting relay on loopback.
//
// Reported per iteration of one match second (60 ticks):
//   host_us_per_tick   the host's own thread CPU time for one tick (its frame,
//                      with its transport's sending and receiving)
//   host_core_pct      that, at 60 ticks a second, as a share of one core
//   down_Bps_client    bytes a second from the host to one client
//   up_Bps_client      bytes a second from one client to the host
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "engine/core/scene_tree.hpp"
#include "engine/io/json_util.hpp"
#include "engine/net/udp_socket.hpp"
#include "src/game/cpu/cpu_brain.hpp"
#include "src/game/match/court.hpp"
#include "src/game/match/game.hpp"
#include "src/game/match/match_sync.hpp"
#include "src/game/match/rules.hpp"
#include "src/game/presentation/play_guides.hpp"
#include "src/net/net.hpp"
#include "tests/net/lossy_relay.hpp"

namespace {

using namespace tarku;

constexpr int CLIENTS = 11;

struct Machine {
    engine::SceneTree tree;
    Net* net;
    explicit Machine(const std::string& name) {
        net = tree.services()->make_child<Net>();
        net->persist_settings = false;
        net->player_name = name;
    }
    Game* game() const { return dynamic_cast<Game*>(tree.current_scene()); }
    std::string screen() const { return tree.current_scene() ? tree.current_scene()->name() : ""; }
};

double thread_cpu_us() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

int free_port() {
    for (int i = 0; i < 50; ++i) {
        engine::UdpSocket probe;
        probe.bind(0, "127.0.0.1");
        const int port = probe.local_port();
        if (port <= 0 || port + Net::QUERY_OFFSET > 65535) continue;
        engine::UdpSocket status;
        if (status.bind(port + Net::QUERY_OFFSET, "0.0.0.0").empty()) return port;
    }
    return 0;
}

struct Room {
    Machine host{"Sala"};
    std::vector<std::unique_ptr<Machine>> clients;
    std::unique_ptr<testing::LossyRelay> relay;
    double host_cpu_us = 0.0;

    // One fixed step on every machine, paced at 60 a second of real time as
    // in play; the host's CPU time is added up.
    void frame() {
        const auto next = std::chrono::steady_clock::now() + std::chrono::microseconds(16667);
        const double before = thread_cpu_us();
        host.tree.frame(engine::SceneTree::STEP);
        host_cpu_us += thread_cpu_us() - before;
        for (auto& c : clients) c->tree.frame(engine::SceneTree::STEP);
        std::this_thread::sleep_until(next);
    }
    bool run_until(const std::function<bool()>& done, int frames) {
        for (int i = 0; i < frames && !done(); ++i) frame();
        return done();
    }

    std::string open() {
        const int port = free_port();
        if (std::string e = host.net->host(port, true); !e.empty()) return e;
        relay = std::make_unique<testing::LossyRelay>(port, 0.0, std::chrono::microseconds(0), 1);
        for (int i = 0; i < CLIENTS; ++i) {
            clients.push_back(std::make_unique<Machine>("J" + std::to_string(i + 1)));
            Machine& c = *clients.back();
            if (std::string e = c.net->join("127.0.0.1:" + std::to_string(relay->port())); !e.empty()) return e;
            if (!run_until([&] { return c.screen() == "Lobby"; }, 300)) return "a client never reached the lobby";
        }
        clients[0]->net->request_settings(6, CpuBrain::MEDIUM, Court::GYM, Rules::LONG);
        if (!run_until([&] { return engine::get_int(host.net->lobby(), "team_size", 0) == 6; }, 300))
            return "the room stayed small";
        clients[0]->net->request_start();
        auto all_in = [&] {
            for (auto& c : clients) {
                Game* g = c->game();
                if (g == nullptr || g->sync == nullptr) return false;
                g->sync->cpu_player = true;
            }
            return host.game() && host.game()->phase != Game::WAITING;
        };
        if (!run_until(all_in, 900)) return "the match never started";
        run_until([] { return false; }, 60);
        return "";
    }
};

// Argument 1: the host's ball trail and guides are switched off, which shows
// what that presentation costs a host that has no camera to draw for.
void BM_SixASideRoomElevenClients(benchmark::State& state) {
    Room room;
    if (std::string e = room.open(); !e.empty()) {
        state.SkipWithError(e.c_str());
        return;
    }
    if (state.range(0) == 1 && room.host.game()->_guides) room.host.game()->_guides->hidden = true;
    room.host_cpu_us = 0.0;
    const uint64_t down0 = room.relay->bytes_to_clients(), up0 = room.relay->bytes_to_host();
    int ticks = 0;
    for (auto _ : state) {
        for (int i = 0; i < 60; ++i) room.frame();
        ticks += 60;
    }
    const double seconds = ticks / 60.0;
    const double per_tick = room.host_cpu_us / ticks;
    state.counters["host_us_per_tick"] = per_tick;
    state.counters["host_core_pct"] = per_tick * 60.0 / 1e6 * 100.0;
    state.counters["down_Bps_client"] = double(room.relay->bytes_to_clients() - down0) / seconds / CLIENTS;
    state.counters["up_Bps_client"] = double(room.relay->bytes_to_host() - up0) / seconds / CLIENTS;
    state.counters["relay_clients"] = double(room.relay->clients());
}
BENCHMARK(BM_SixASideRoomElevenClients)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(15);

// The same match offline, eleven CPUs and an idle human: what a tick costs
// without any networking, the baseline of host_us_per_tick above.
void BM_SixASideOfflineBaseline(benchmark::State& state) {
    Machine m("Sala");
    m.net->start_offline(6, CpuBrain::MEDIUM, Court::GYM, Rules::LONG, Game::NORMAL, 0);
    for (int i = 0; i < 120; ++i) m.tree.frame(engine::SceneTree::STEP);
    double cpu_us = 0.0;
    int ticks = 0;
    for (auto _ : state) {
        const double before = thread_cpu_us();
        for (int i = 0; i < 60; ++i) m.tree.frame(engine::SceneTree::STEP);
        cpu_us += thread_cpu_us() - before;
        ticks += 60;
    }
    state.counters["us_per_tick"] = cpu_us / ticks;
    state.counters["core_pct"] = cpu_us / ticks * 60.0 / 1e6 * 100.0;
}
BENCHMARK(BM_SixASideOfflineBaseline)->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace
