// Frame cost of the full gym crowd (every layer and outline pass) offscreen
// on this machine's GL, seen from the TV camera at 1280x720, alone on an
// empty root: the median frame time over the frames, the draw calls (one per
// layer and one per outline pass in each block of the stands: 21 a block in
// the gym) and the triangles submitted, each block at the detail its distance
// from the camera asks for.
// The crowd is animated (cheering, hype, an ola) so the vertex program does
// its full work.
// TARKU_BENCH_PICTURES=<folder> also saves close-ups of a side stand and an
// end stand of the dressed gym from 7, 12 and 20 metres, at rest and cheering, for a look at the
// spectators' shapes before and after a change to their meshes.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include "engine/app/app.hpp"
#include "engine/core/rng.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/camera_3d.hpp"
#include "src/game/match/court.hpp"
#include "src/game/venue/arena_fx.hpp"
#include "src/game/venue/court_builder.hpp"
#include "src/game/venue/crowd.hpp"

namespace {

using namespace engine;

int frames() {
    const char* env = std::getenv("TARKU_BENCH_FRAMES");
    int n = env ? std::atoi(env) : 0;
    return n > 0 ? n : 200;
}

// The gym's real seat list, taken from a headless build of the venue.
std::vector<tarku::SpectatorSeat> gym_seats() {
    tarku::Court::setup(6, tarku::Court::GYM);
    Node3D scratch("Scratch");
    tarku::CourtBuilder::build(&scratch);
    auto* show = dynamic_cast<tarku::ArenaFx*>(scratch.get_node("ArenaFx"));
    return show ? show->seats() : std::vector<tarku::SpectatorSeat>{};
}

// Shots of one block of the dressed, lit gym's stands from in front of it,
// on the court side, with the crowd's inputs and clock set by hand so every
// run shows the same poses.
void save_closeups(App& app, const std::string& folder) {
    std::filesystem::create_directories(folder);
    tarku::Court::setup(6, tarku::Court::GYM);
    auto* arena = app.tree().root()->make_child<Node3D>("Arena");
    Camera3D* camera = tarku::CourtBuilder::build(arena, 20261231);
    auto* show = dynamic_cast<tarku::ArenaFx*>(arena->get_node("ArenaFx"));
    tarku::Crowd* crowd = show ? show->crowd() : nullptr;
    if (camera && crowd) {
        show->set_processing(false);
        camera->make_current();
        for (int block : {0, crowd->block_count() - 1}) {
            glm::vec3 centre = crowd->block_bounds(block).center();
            glm::vec3 toward_court = glm::normalize(glm::vec3(-centre.x, 0.0f, -centre.z));
            for (float distance : {7.0f, 12.0f, 20.0f}) {
                camera->set_position(centre + toward_court * distance + glm::vec3(0.0f, 1.0f, 0.0f));
                camera->look_at(centre);
                for (bool cheering : {false, true}) {
                    crowd->cheer = cheering ? glm::vec2(1.0f, 0.0f) : glm::vec2(0.0f);
                    crowd->time = 3.0;
                    app.run_frame(1.0 / 60.0);  // picks the detail for this camera
                    crowd->time = 3.0;
                    Renderer::get().request_screenshot(folder + "/block" + std::to_string(block) + "_" +
                                                       std::to_string(int(distance)) + "m_" +
                                                       (cheering ? "cheer" : "rest") + ".png");
                    app.run_frame(1.0 / 60.0);
                }
            }
        }
    }
    app.tree().root()->remove_child(arena);
}

void BM_GymCrowd(benchmark::State& state) {
    std::vector<tarku::SpectatorSeat> seats = gym_seats();
    App app(AppOptions{.width = 1280, .height = 720, .vsync = false});
    if (!app.has_display()) {
        state.SkipWithError("no GL display");
        return;
    }
    Renderer& renderer = Renderer::get();
    renderer.attach(app);
    renderer.set_msaa_samples(int(state.range(0)));
    Object owner;
    renderer.overlay.connect(&owner, [] { glFinish(); });
    auto* root = app.tree().root()->make_child<Node3D>("Bench");
    auto* crowd = root->make_child<tarku::Crowd>();
    Rng rng(tarku::ArenaFx::CROWD_SEED);
    crowd->build(seats, tarku::ArenaFx::TEAM_COLORS, rng, false);
    crowd->cheer = glm::vec2(1.0f, 0.0f);
    crowd->hype = 1.0f;
    crowd->ola_amp = 1.0f;
    auto* camera = root->make_child<Camera3D>();
    camera->set_fov(55.0f);
    camera->set_position(glm::vec3(0.0f, 10.0f, 13.5f));
    camera->look_at(glm::vec3(0.0f, 0.5f, 0.0f));
    camera->make_current();
    for (int i = 0; i < 5; ++i) app.run_frame(1.0 / 60.0);
    std::vector<double> times;
    const int count = frames();
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            crowd->ola_pos += 0.002f;
            auto start = std::chrono::steady_clock::now();
            app.run_frame(1.0 / 60.0);
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    }
    std::nth_element(times.begin(), times.begin() + long(times.size() / 2), times.end());
    double median = times[times.size() / 2];
    state.counters["spectators"] = double(seats.size());
    state.counters["ms_median"] = median;
    state.counters["fps"] = median > 0.0 ? 1000.0 / median : 0.0;
    state.counters["draw_calls"] = renderer.stats().draw_calls;
    state.counters["crowd_draws"] = crowd->draw_count();
    state.counters["triangles"] = double(renderer.stats().triangles);
    state.counters["crowd_triangles"] = double(crowd->triangle_count());
    app.tree().root()->remove_child(root);
    const char* pictures = std::getenv("TARKU_BENCH_PICTURES");
    if (pictures && *pictures && state.range(0) == 1) save_closeups(app, pictures);
    tarku::Court::setup(1);
}

BENCHMARK(BM_GymCrowd)->Arg(1)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
