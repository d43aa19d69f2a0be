// Cost of one fixed step of 12 player bodies (move and slide against the
// venue's floor and net wall, the action buffer, facing and pose).
// Goal: under 50 us for all 12 bodies per tick.
#include <cmath>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/node.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/physics/static_box.hpp"
#include "src/game/match/court.hpp"
#include "src/player/player.hpp"

namespace {

constexpr int BODIES = 12;

// A court with six CPU bodies a side that run in circles and jump now and
// then, so every path of the step (floor, air, turning) is exercised.
void BM_TwelveBodiesStep(benchmark::State& state) {
    const bool with_character = state.range(0) != 0;
    tarku::Court::setup(6);
    engine::SceneTree tree;
    auto* floor = tree.root()->make_child<engine::StaticBox>("Floor", glm::vec3(60.0f, 1.0f, 40.0f));
    floor->set_position(glm::vec3(0.0f, -0.5f, 0.0f));
    auto* wall = tree.root()->make_child<engine::StaticBox>("NetWall", glm::vec3(0.1f, 4.0f, 12.0f));
    wall->set_position(glm::vec3(0.0f, 2.0f, 0.0f));
    auto* game = tree.root()->make_child<engine::Node>("Game");
    std::vector<tarku::Player*> bodies;
    for (int i = 0; i < BODIES; ++i) {
        auto body = std::make_unique<tarku::Player>();
        body->team = i < BODIES / 2 ? 0 : 1;
        body->player_id = i;
        body->cpu = true;
        body->build_character = with_character;
        body->set_position(
            glm::vec3(tarku::Court::side_sign(body->team) * (2.0f + i % 6), 0.0f, float(i % 3) - 1.0f));
        bodies.push_back(game->add_child(std::move(body)));
    }
    int64_t tick = 0;
    for (auto _ : state) {
        ++tick;
        for (int i = 0; i < BODIES; ++i) {
            float a = float(tick + i * 7) * 0.05f;
            bodies[i]->cpu_aim = glm::vec2(std::cos(a), std::sin(a));
            bodies[i]->cpu_jump = (tick + i) % 90 == 0;
        }
        tree.physics_step();
    }
    benchmark::DoNotOptimize(bodies[0]->position());
}
BENCHMARK(BM_TwelveBodiesStep)->Arg(0)->Arg(1)->ArgName("character")->Unit(benchmark::kMicrosecond);

}  // namespace
