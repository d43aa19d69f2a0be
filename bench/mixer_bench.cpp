// Mixer cost: 12 voices of the match's sounds (8 placed around the court,
// 4 flat) plus the crowd loop, per second of output audio. Goal: under 1 %
// of one core, that is under 10 ms per iteration.
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/audio/audio_player.hpp"
#include "engine/audio/audio_server.hpp"
#include "src/game/sound/sfx.hpp"

namespace {

constexpr int BLOCK = 512;  // the device's buffer size

void BM_MixTwelveVoicesAndCrowd(benchmark::State& state) {
    engine::AudioServer& server = engine::AudioServer::get();
    server.open_offline(engine::AudioServer::DEFAULT_MIX_RATE);
    server.set_listener(glm::vec3(0.0f, 6.0f, 14.0f), glm::mat3(1.0f));

    const char* names[] = {"bump", "set",   "spike",   "serve", "block", "floor",
                           "net",  "boing", "whistle", "cheer", "power", "quake"};
    std::vector<std::unique_ptr<engine::AudioPlayer>> players;
    for (int i = 0; i < 12; ++i) {
        // Looping copies keep every voice sounding for the whole measurement.
        auto source = tarku::Sfx::stream(names[i]);
        auto looped = std::make_shared<const engine::AudioStream>(source->samples(), source->rate(), true);
        auto p = std::make_unique<engine::AudioPlayer>();
        p->set_stream(looped);
        p->set_volume_db(-6.0f);
        p->set_pitch_scale(0.94f + 0.01f * float(i));
        if (i < 8) {
            p->set_positional(true);
            p->set_position(glm::vec3(float(i) - 4.0f, 1.0f, float(i % 3) * 6.0f - 6.0f));
        }
        p->play();
        players.push_back(std::move(p));
    }
    engine::AudioPlayer crowd;
    crowd.set_stream(tarku::Sfx::stream("crowd"));
    crowd.set_volume_db(-17.0f);
    crowd.play();

    std::vector<float> out(2 * BLOCK);
    const int blocks_per_second = engine::AudioServer::DEFAULT_MIX_RATE / BLOCK + 1;
    for (auto _ : state) {
        for (int b = 0; b < blocks_per_second; ++b) server.mix(out.data(), BLOCK);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["voices"] = server.playing_voice_count();
    players.clear();
    server.close();
}
BENCHMARK(BM_MixTwelveVoicesAndCrowd)->Unit(benchmark::kMillisecond);

}  // namespace
