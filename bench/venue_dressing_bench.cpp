// Frame cost of the dressed venues offscreen on this machine's GL at
// 1280x720, seen from the TV camera with a match's characters on court: the
// gym with 6 a side (with and without the light beams) and the beach with 3
// a side, each with and without 4x multisampling. The show runs (a point's
// celebration every few seconds), so the beams sweep, the boards scroll, the
// flashes fire and the beach's props move. Reports the median frame time.
// Goal: at least 60 frames per second. Without multisampling it also prints
// where the last frame's triangles and draw calls went.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include "bench/frame_table.hpp"
#include "engine/app/app.hpp"
#include "engine/render/renderer.hpp"
#include "src/game/match/court.hpp"
#include "src/game/venue/beach_fx.hpp"
#include "src/game/venue/court_builder.hpp"
#include "src/game/venue/gym_fx.hpp"
#include "src/player/chibi.hpp"
#include "src/player/look.hpp"

namespace {

using namespace engine;

int frames() {
    const char* env = std::getenv("TARKU_BENCH_FRAMES");
    int n = env ? std::atoi(env) : 0;
    return n > 0 ? n : 200;
}

// Characters standing in their halves, as in a rally.
void add_players(Node3D* root, int team_size) {
    for (int team = 0; team < 2; ++team) {
        float s = tarku::Court::side_sign(team);
        for (int i = 0; i < team_size; ++i) {
            auto* body = root->make_child<Node3D>("Player");
            float depth = 1.5f + float(i % 3) * 2.5f;
            float across = (float(i / 3) - 0.5f) * 3.0f + float(i % 3 - 1) * 1.2f;
            body->set_position(glm::vec3(s * depth, 0.0f, across));
            body->set_rotation_y(-s * 1.5707963f);
            body->set_stats_group(tarku::STATS_CHARACTERS);
            tarku::Chibi::build(body, tarku::Look::for_cpu(team * team_size + i),
                                tarku::ArenaFx::TEAM_COLORS[size_t(team)]);
        }
    }
}

// range(0): 0 gym, 1 gym without beams, 2 beach; range(1): MSAA samples.
void BM_DressedVenue(benchmark::State& state) {
    int kind = int(state.range(0));
    bool beach = kind == 2;
    App app(AppOptions{.width = 1280, .height = 720, .vsync = false});
    if (!app.has_display()) {
        state.SkipWithError("no GL display");
        return;
    }
    Renderer& renderer = Renderer::get();
    renderer.attach(app);
    renderer.set_msaa_samples(int(state.range(1)));
    Object owner;
    renderer.overlay.connect(&owner, [] { glFinish(); });
    int team_size = beach ? 3 : 6;
    tarku::Court::setup(team_size, beach ? tarku::Court::BEACH : tarku::Court::GYM);
    auto* root = app.tree().root()->make_child<Node3D>("Arena");
    tarku::CourtBuilder::build(root);
    auto* show = dynamic_cast<tarku::ArenaFx*>(root->get_node("ArenaFx"));
    if (auto* gym = dynamic_cast<tarku::GymFx*>(show); gym && kind == 1) {
        for (const auto& beam : gym->beams())
            if (auto* cone = dynamic_cast<Node3D*>(beam.pivot->find_child("Beam", false)))
                cone->set_visible(false);
    }
    add_players(root, team_size);
    show->rally = true;
    for (int i = 0; i < 5; ++i) app.run_frame(1.0 / 60.0);
    std::vector<double> times;
    const int count = frames();
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            if (i % 240 == 0) show->point(i / 240 % 2, i % 480 == 0);
            auto start = std::chrono::steady_clock::now();
            app.run_frame(1.0 / 60.0);
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    }
    std::nth_element(times.begin(), times.begin() + long(times.size() / 2), times.end());
    double median = times[times.size() / 2];
    state.counters["ms_median"] = median;
    state.counters["fps"] = median > 0.0 ? 1000.0 / median : 0.0;
    state.counters["draw_calls"] = renderer.stats().draw_calls;
    state.counters["triangles"] = double(renderer.stats().triangles);
    if (state.range(1) == 1) {
        const char* names[] = {"gym 6v6", "gym 6v6 without beams", "beach 3v3"};
        tarku::print_frame_table(std::string(names[kind]) + ", TV view, last frame", renderer.stats());
    }
    app.tree().root()->remove_child(root);
    tarku::Court::setup(1);
}

BENCHMARK(BM_DressedVenue)
    ->ArgsProduct({{0, 1, 2}, {1, 4}})
    ->ArgNames({"venue", "msaa"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
