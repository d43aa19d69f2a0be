// Remote-call costs: round trips on loopback, and the encode/decode work of
// one 6v6 room per match tick on a dedicated host (12 client inputs every
// tick, a 12-body snapshot to each of the 12 clients every second tick).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "engine/net/rpc_codec.hpp"
#include "engine/net/rpc_host.hpp"
#include "engine/net/udp_socket.hpp"
#include "engine/net/wire_value.hpp"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {

constexpr int BODIES = 12;
constexpr int CLIENTS = 12;

const WireType INPUT_ARGS[] = {WireType::INT,    WireType::INT,  WireType::VEC3, WireType::VEC3,
                               WireType::BOOL,   WireType::INT,  WireType::VEC3, WireType::BOOL,
                               WireType::NUMBER, WireType::BOOL, WireType::BOOL, WireType::BOOL};
const WireType SNAPSHOT_ARGS[] = {WireType::INT, WireType::FLOATS};

Json input_args(int tick, int client) {
    float f = float(client) * 0.37f + float(tick) * 0.01f;
    return Json::array({3, tick, WireValue::from_vec3({f, 0.0f, -f}),
                        WireValue::from_vec3({1.5f, 0.0f, -2.25f}), true, 17,
                        WireValue::from_vec3({0.0f, 0.0f, 4.5f}), false, 0.42f, false, false, false});
}

Json snapshot_args(int tick) {
    std::vector<float> data(BODIES * 4);
    for (size_t i = 0; i < data.size(); ++i) data[i] = float(i) * 0.25f + float(tick) * 0.001f;
    return Json::array({tick, WireValue::from_floats(data)});
}

// The host's own share: decode and check every input, encode the snapshots.
void BM_RoomTickOnHost(benchmark::State& state) {
    std::vector<std::string> inputs;
    for (int c = 0; c < CLIENTS; ++c)
        inputs.push_back(RpcCodec::encode_call("Sync", "_rpc_input", input_args(100, c)));
    int tick = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        for (const auto& packet : inputs) {
            auto m = RpcCodec::decode(packet);
            benchmark::DoNotOptimize(WireValue::matches_all(m->args, INPUT_ARGS));
            bytes += packet.size();
        }
        if (tick % 2 == 0) {
            Json snap = snapshot_args(tick);
            for (int c = 0; c < CLIENTS; ++c) {
                std::string packet = RpcCodec::encode_call("Sync", "_rpc_snapshot", snap);
                bytes += packet.size();
                benchmark::DoNotOptimize(packet);
            }
        }
        ++tick;
    }
    // Seconds per tick x 60 ticks a second x 100: the share of one core.
    state.counters["core_percent_at_60Hz"] = benchmark::Counter(
        double(state.iterations()) / 6000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["wire_bytes_per_tick"] = double(bytes) / double(state.iterations());
}
BENCHMARK(BM_RoomTickOnHost);

// Every machine's share together: clients encode inputs and decode snapshots too.
void BM_RoomTickAllMachines(benchmark::State& state) {
    int tick = 0;
    for (auto _ : state) {
        for (int c = 0; c < CLIENTS; ++c) {
            std::string packet = RpcCodec::encode_call("Sync", "_rpc_input", input_args(tick, c));
            auto m = RpcCodec::decode(packet);
            benchmark::DoNotOptimize(WireValue::matches_all(m->args, INPUT_ARGS));
        }
        if (tick % 2 == 0) {
            Json snap = snapshot_args(tick);
            for (int c = 0; c < CLIENTS; ++c) {
                auto m = RpcCodec::decode(RpcCodec::encode_call("Sync", "_rpc_snapshot", snap));
                std::vector<float> floats;
                benchmark::DoNotOptimize(WireValue::matches_all(m->args, SNAPSHOT_ARGS) &&
                                         WireValue::to_floats(m->args[1], floats));
            }
        }
        ++tick;
    }
    // Seconds per tick x 60 ticks a second x 100: the share of one core.
    state.counters["core_percent_at_60Hz"] = benchmark::Counter(
        double(state.iterations()) / 6000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RoomTickAllMachines);

// Reliable call and answer between two hosts in this process over loopback.
void BM_RpcRoundTrip(benchmark::State& state) {
    UdpSocket probe;
    probe.bind(0, "127.0.0.1");
    int port = probe.local_port();
    probe.close();
    RpcHost server, client;
    int pongs = 0;
    RpcHost::Method reliable{RpcHost::Channel::RELIABLE, RpcHost::Sender::ANYONE, false, {WireType::INT}};
    server.register_method("Bench", "ping", reliable,
                           [&](int sender, const Json& a) { server.call(sender, "Bench", "pong", a); });
    server.register_method("Bench", "pong", reliable, [](int, const Json&) {});
    client.register_method("Bench", "ping", reliable, [](int, const Json&) {});
    client.register_method("Bench", "pong", reliable, [&](int, const Json&) { ++pongs; });
    if (!server.host(port).empty() || !client.connect("127.0.0.1", port, 3.0).empty()) {
        state.SkipWithError("no loopback host");
        return;
    }
    while (client.state() != RpcHost::State::CONNECTED) {
        server.poll();
        client.poll();
    }
    int sent = 0;
    for (auto _ : state) {
        client.call(1, "Bench", "ping", Json::array({sent++}));
        while (pongs < sent) {
            client.poll();
            server.poll();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RpcRoundTrip)->UseRealTime();

}  // namespace
