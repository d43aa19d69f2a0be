// Cost of building characters and of drawing them: one build on a cold
// process cache (the very first character), builds whose materials are new
// (a fresh team colour each round) and fully warm builds; the meshes and
// draw calls a character leaves after the merge; and the frame time of 12
// characters with outlines in the gym light on this machine's GL (Mesa's
// software renderer offscreen), at 1280x720.

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/renderer.hpp"
#include "engine/resource/environment.hpp"
#include "engine/scene/camera_3d.hpp"
#include "engine/scene/directional_light_3d.hpp"
#include "engine/scene/label_3d.hpp"
#include "engine/scene/world_environment.hpp"
#include "src/game/match/court.hpp"
#include "src/player/chibi.hpp"
#include "src/player/look.hpp"

namespace {

using engine::Color;
using tarku::Chibi;
using tarku::Look;

// atoi gives 0 for text that is not a number, so an unset variable, "abc", "0" and "-5" all end at
// 120, while "30" gives 30. The median code relies on a count above zero.
int frames() {
    const char* env = std::getenv("TARKU_BENCH_FRAMES");
    int n = env ? std::atoi(env) : 0;
    return n > 0 ? n : 120;
}

// A mesh with three surfaces, one of them inked, adds 1 to meshes, 3 to surfaces and 1 to
// outlined, which makes four draws. Labels are kept apart because they are not mesh nodes.
struct Census {
    int meshes = 0;    // visible mesh nodes
    int surfaces = 0;  // draw calls before outlines
    int outlined = 0;  // surfaces with an ink pass (one more draw each)
    int labels = 0;
};

// Adds to c and never clears it, so the caller passes a fresh Census for each character it wants
// counted on its own.
void count(const engine::Node* node, Census& c) {
    if (auto* m = dynamic_cast<const engine::MeshInstance3D*>(node); m && m->visible() && m->mesh()) {
        ++c.meshes;
        for (int i = 0; i < m->mesh()->surface_count(); ++i) {
            ++c.surfaces;
            auto mat = m->active_material(i);
            // A surface without a material still counts as a draw, but only a material with a next
            // pass adds the outline draw.
            if (mat && mat->next_pass()) ++c.outlined;
        }
    }
    if (dynamic_cast<const engine::Label3D*>(node)) ++c.labels;
    // Stops at a hidden node, so its whole subtree stays out of the count. Nodes that are not
    // Node3D have no such test and are walked through.
    if (auto* n3 = dynamic_cast<const engine::Node3D*>(node); n3 && !n3->visible()) return;
    for (const auto& child : node->children()) count(child.get(), c);
}

void BM_BuildFirstCharacter(benchmark::State& state) {
    for (auto _ : state) {
        engine::Node3D visual;
        benchmark::DoNotOptimize(Chibi::build(&visual, Look::random(1), Color(0.2f, 0.4f, 0.9f)).root);
    }
}
// One iteration only, since a second build would find the caches already filled. It is registered
// ahead of the other benchmarks here for the same reason: any earlier build would warm them.
BENCHMARK(BM_BuildFirstCharacter)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_BuildNewMaterials(benchmark::State& state) {
    int round = 0;
    for (auto _ : state) {
        engine::Node3D visual;
        Color team(float(round % 200) / 200.0f, float(++round / 200) / 200.0f, 0.5f);
        // round has already been raised, so the looks run 1 to 7, then 0, and repeat. The team
        // colour is what differs in each of the 100 rounds.
        benchmark::DoNotOptimize(Chibi::build(&visual, Look::random(round % 8), team).root);
    }
}
// The caches never free, so the rounds are few and fixed.
BENCHMARK(BM_BuildNewMaterials)->Iterations(100)->Unit(benchmark::kMillisecond);

// The build before the loop uses the same look and colour as the timed ones, so it fills the
// caches for them. It stays alive until the end because the census walks it after timing.
void BM_BuildWarm(benchmark::State& state) {
    nlohmann::ordered_json look = Look::random(int(state.range(0)));
    engine::Node3D warm;
    Chibi::build(&warm, look, Color(0.2f, 0.4f, 0.9f));
    Census census;
    for (auto _ : state) {
        engine::Node3D visual;
        benchmark::DoNotOptimize(Chibi::build(&visual, look, Color(0.2f, 0.4f, 0.9f)).root);
    }
    count(&warm, census);
    state.counters["meshes"] = census.meshes;
    state.counters["surfaces"] = census.surfaces;
    state.counters["draws_with_ink"] = census.surfaces + census.outlined + census.labels;
}
// The arguments are seeds for Look::random. Seed 1 with this team colour is the very character
// BM_BuildFirstCharacter builds, so the cold and warm times compare directly.
BENCHMARK(BM_BuildWarm)->Arg(1)->Arg(5)->Arg(9)->Unit(benchmark::kMillisecond);

// Meshes per joint segment after the merge, over every outfit.
void BM_MergedCensus(benchmark::State& state) {
    // Doubles, so that dividing the sums by n keeps the fraction of the average.
    double meshes = 0, surfaces = 0, draws = 0, segments_max = 0;
    int n = 0;
    for (auto _ : state) {
        for (const Look::Option& o : Look::options("outfit")) {
            engine::Node3D visual;
            Chibi::Rig rig =
                Chibi::build(&visual, Look::with(Look::defaults(), "outfit", o.id), Color(1, 0, 0));
            Census c;
            count(&visual, c);
            meshes += c.meshes;
            surfaces += c.surfaces;
            draws += c.surfaces + c.outlined + c.labels;
            // The most meshes directly on one segment node.
            std::function<void(const engine::Node*)> walk = [&](const engine::Node* node) {
                // Counts direct children only, then recurses, so each node is judged by the meshes
                // hanging on it and not by those further down its chain.
                int here = 0;
                for (const auto& child : node->children()) {
                    if (dynamic_cast<const engine::MeshInstance3D*>(child.get())) ++here;
                    walk(child.get());
                }
                segments_max = std::max(segments_max, double(here));
            };
            walk(rig.root);
            ++n;
        }
    }
    state.counters["meshes_per_char"] = meshes / n;
    state.counters["surfaces_per_char"] = surfaces / n;
    state.counters["draws_per_char"] = draws / n;
    state.counters["max_meshes_one_segment"] = segments_max;
}
BENCHMARK(BM_MergedCensus)->Iterations(1)->Unit(benchmark::kMillisecond);

// The reported benchmark time also covers scene building and the warm-up frames. The cost of a
// frame is the ms_median counter.
void BM_TwelveInTheGym(benchmark::State& state) {
    double median = 0.0;
    int draw_calls = 0;
    for (auto _ : state) {
        tarku::Court::setup(6, tarku::Court::GYM);
        engine::App app(engine::AppOptions{.width = 1280, .height = 720, .vsync = false});
        if (!app.has_display()) {
            state.SkipWithError("no GL display");
            return;
        }
        auto& renderer = engine::Renderer::get();
        renderer.attach(app);
        renderer.set_msaa_samples(int(state.range(0)));
        engine::Object owner;
        // GL may queue commands and return early. glFinish blocks until they are done, so the
        // clock around run_frame includes the drawing itself.
        renderer.overlay.connect(&owner, [] { glFinish(); });
        auto* root = app.tree().root()->make_child<engine::Node3D>("Bench");
        auto* env = root->make_child<engine::WorldEnvironment>();
        env->set_environment(engine::Environment::create());
        env->environment()->set_ambient_energy(0.7f);
        root->make_child<engine::DirectionalLight3D>()->set_rotation(glm::vec3(-0.9f, 0.3f, 0.0f));
        for (int i = 0; i < 12; ++i) {
            auto* visual = root->make_child<engine::Node3D>();
            float side = i < 6 ? -1.0f : 1.0f;
            // Integer division splits each team into two rows of three. For i = 4, x is -(1.5 +
            // 2.5) = -4 and z is 1 * 4 - 2 = 2; for i = 7, x is 4 and z is -2.
            visual->set_position(
                glm::vec3(side * (1.5f + float(i % 3) * 2.5f), 0.0f, float(i % 6 / 3) * 4.0f - 2.0f));
            visual->set_rotation(glm::vec3(0.0f, side * 1.57f, 0.0f));
            Chibi::build(visual, Look::for_cpu(i),
                         i < 6 ? Color::from_rgb24(0x3373e6) : Color::from_rgb24(0xe8432e));
        }
        auto* camera = root->make_child<engine::Camera3D>();
        camera->set_fov(55.0f);
        camera->set_position(glm::vec3(0.0f, 10.0f, 13.5f));
        camera->look_at(glm::vec3(0.0f, 0.5f, 0.0f));
        camera->make_current();
        // Untimed frames, so that first-use work does not land in the samples.
        for (int i = 0; i < 5; ++i) app.run_frame(1.0 / 60.0);
        std::vector<double> times;
        for (int i = 0; i < frames(); ++i) {
            auto start = std::chrono::steady_clock::now();
            app.run_frame(1.0 / 60.0);
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        // Puts only the middle value in its sorted place, which is all the median needs. With 120
        // samples that is index 60, the upper of the two middle ones, and a few slow frames barely
        // move it.
        std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
        median = times[times.size() / 2];
        draw_calls = renderer.stats().draw_calls;
        app.tree().root()->remove_child(root);
    }
    state.counters["ms_median"] = median;
    state.counters["fps"] = median > 0.0 ? 1000.0 / median : 0.0;
    state.counters["draw_calls"] = draw_calls;
}
BENCHMARK(BM_TwelveInTheGym)->Arg(1)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// Defines main, so no other source linked into the same program may define one.
BENCHMARK_MAIN();
