// Frame cost of the on-court guides and a full particle pool on top of a 6v6
// gym scene, offscreen on this machine's GL at 1280x720 from the TV camera:
// the venue with its crowd, twelve built player bodies at their homes and the
// ball in flight. Arg 1 adds the landing marker, aim cross, attack preview,
// the trail (rebuilt every frame) and 320 living particles; arg 0 is the same
// scene without them. Reports the median frame time of each.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include "engine/app/app.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/camera_3d.hpp"
#include "src/ball/ball.hpp"
#include "src/game/match/court.hpp"
#include "src/game/match/feel.hpp"
#include "src/game/match/game.hpp"
#include "src/game/presentation/particles.hpp"
#include "src/game/presentation/play_guides.hpp"
#include "src/game/venue/court_builder.hpp"
#include "src/player/look.hpp"
#include "src/player/player.hpp"

namespace {

using namespace engine;

int frames() {
    const char* env = std::getenv("TARKU_BENCH_FRAMES");
    const int n = env ? std::atoi(env) : 0;
    return n > 0 ? n : 120;
}

void BM_GuidesFrame(benchmark::State& state) {
    const bool with_guides = state.range(0) != 0;
    App app(AppOptions{.width = 1280, .height = 720, .vsync = false});
    if (!app.has_display()) {
        state.SkipWithError("no GL display");
        return;
    }
    Renderer& renderer = Renderer::get();
    renderer.attach(app);
    renderer.set_msaa_samples(1);
    Object owner;
    renderer.overlay.connect(&owner, [] { glFinish(); });

    constexpr int SIZE = 6;
    tarku::Court::setup(SIZE, tarku::Court::GYM);
    auto* root = app.tree().root()->make_child<Node3D>("Bench");
    Camera3D* camera = tarku::CourtBuilder::build(root->make_child<Node3D>("Arena"));
    camera->make_current();
    // The match state the guides read; the screen itself is staged by hand.
    tarku::Game game;
    game.phase = tarku::Game::RALLY;
    for (int team = 0; team < 2; ++team) {
        for (int slot = 0; slot < SIZE; ++slot) {
            auto* p = root->make_child<tarku::Player>("Player");
            p->team = team;
            p->player_id = int(game.players.size());
            p->cpu = game.players.size() != 0;
            p->look = tarku::Look::for_cpu(p->player_id);
            p->set_position(tarku::Game::home_of(team, slot, SIZE));
            game.players.push_back(p);
        }
    }
    game.local_player = game.players[0];
    game.rules.touching_team = 0;
    game.rules.touches = 2;
    game._aim_point = glm::vec3(4.0f, 0.0f, 1.0f);
    auto* ball = root->make_child<tarku::Ball>();
    game.ball = ball;
    tarku::PlayGuides* guides = nullptr;
    tarku::Particles* particles = nullptr;
    if (with_guides) {
        guides = root->make_child<tarku::PlayGuides>();
        guides->game = &game;
        particles = root->make_child<tarku::Particles>();
    }

    int64_t tick = 0;
    auto relaunch = [&] {
        const glm::vec3 feet = game.local_player->position();
        ball->launch(feet + glm::vec3(0.3f, 2.2f, 0.3f), glm::vec3(-0.4f, 4.0f, 0.2f), tick);
        ball->fire = tarku::Feel::FIRE_TIME;
    };
    auto step = [&] {
        ++tick;
        if (!ball->is_flying()) relaunch();
        ball->advance(tick);
        if (guides) {
            guides->fire = ball->fire / tarku::Feel::FIRE_TIME;
            guides->update(1.0 / 60.0);
        }
        // Keep the whole pool alive: bursts outlive the 0.4 s refill.
        if (particles && tick % 20 == 0) particles->burst(glm::vec3(0.0f, 1.0f, 0.0f), tarku::Particles::MAX,
                                                          tarku::Feel::FX_LAND.color, 3.0f, 3.5f);
        app.run_frame(1.0 / 60.0);
    };
    relaunch();
    if (particles) particles->burst(glm::vec3(0.0f, 1.0f, 0.0f), tarku::Particles::MAX, tarku::Feel::FX_LAND.color, 3.0f, 3.5f);
    for (int i = 0; i < 10; ++i) step();

    std::vector<double> times;
    const int count = frames();
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            const auto start = std::chrono::steady_clock::now();
            step();
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    }
    std::nth_element(times.begin(), times.begin() + long(times.size() / 2), times.end());
    const double median = times[times.size() / 2];
    state.counters["ms_median"] = median;
    state.counters["fps"] = median > 0.0 ? 1000.0 / median : 0.0;
    state.counters["particles_alive"] = particles ? double(particles->alive()) : 0.0;
    state.counters["preview_on"] = guides && guides->preview()->visible() ? 1.0 : 0.0;
    state.counters["draw_calls"] = renderer.stats().draw_calls;
    app.tree().root()->remove_child(root);
    tarku::Court::setup(1);
}

BENCHMARK(BM_GuidesFrame)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
