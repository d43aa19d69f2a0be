// Cost of the CPU brains: all 12 brains of a 6 v 6 match deciding one match
// tick (team plans included), and the headless match ticks per second of the
// same match played by CPUs alone. Goal: under 20 us for all 12 brains a tick.
#include <algorithm>
#include <memory>

#include <benchmark/benchmark.h>

#include "engine/core/scene_tree.hpp"
#include "src/ball/ball.hpp"
#include "src/game/cpu/cpu_brain.hpp"
#include "src/game/match/game.hpp"

namespace {

constexpr int TEAM_SIZE = 6;
constexpr uint64_t SEED = 3;
// A match that has not ended after an hour of play is a broken match, not a slow one.
constexpr int64_t MATCH_TICK_LIMIT = 60 * 60 * 60;

tarku::Game* start_match(engine::SceneTree& tree, int match_length = tarku::Rules::LONG) {
    auto screen = std::make_unique<tarku::Game>();
    screen->team_size = TEAM_SIZE;
    screen->match_length = match_length;
    screen->cpu_vs_cpu = true;
    screen->seed = SEED;
    screen->force_headless = true;
    return tree.root()->add_child(std::move(screen));
}

// Plays on until the ball is in a rally, so the brains read a live flight.
void play_into_rally(engine::SceneTree& tree, tarku::Game* game) {
    for (int i = 0; i < 20000; ++i) {
        tree.physics_step();
        if (game->phase == tarku::Game::RALLY && game->ball->is_flying() && i > 600) return;
    }
}

void BM_TwelveBrainsTick(benchmark::State& state) {
    engine::SceneTree tree;
    tarku::Game* game = start_match(tree);
    play_into_rally(tree, game);
    const int64_t base = game->tick;
    int64_t i = 0;
    for (auto _ : state) {
        // Another tick each time, so the team plans are made again as in play,
        // while the flight stays where the match left it.
        game->tick = base + 1 + (i++ & 1);
        for (const auto& brain : game->cpus()) brain->update(*game);
    }
    benchmark::DoNotOptimize(game->players[0]->cpu_aim);
}
BENCHMARK(BM_TwelveBrainsTick)->Unit(benchmark::kMicrosecond);

void BM_HeadlessMatchTicks(benchmark::State& state) {
    engine::SceneTree tree;
    tarku::Game* game = start_match(tree);
    int64_t ticks = 0;
    for (auto _ : state) {
        tree.physics_step();
        ++ticks;
        if (game->phase == tarku::Game::MATCH_OVER) {
            state.PauseTiming();
            game->queue_free();
            tree.physics_step();
            game = start_match(tree);
            state.ResumeTiming();
        }
    }
    state.counters["ticks_per_s"] = benchmark::Counter(double(ticks), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessMatchTicks)->Unit(benchmark::kMicrosecond);

// One whole seeded CPU match from the first serve to its end, headless: the
// time a dedicated host spends simulating a match. The screen's build is not
// timed. Goal: a short 6 v 6 match (about 53 000 ticks, some 15 minutes of
// play) simulated in under 3 s.
void BM_WholeHeadlessMatch(benchmark::State& state) {
    int64_t ticks = 0;
    int matches = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine::SceneTree tree;
        tarku::Game* game = start_match(tree, int(state.range(0)));
        state.ResumeTiming();
        const int64_t start = game->tick;
        while (game->phase != tarku::Game::MATCH_OVER && game->tick - start < MATCH_TICK_LIMIT) tree.physics_step();
        state.PauseTiming();
        ticks += game->tick - start;
        ++matches;
        tree.root()->remove_child(game);
        state.ResumeTiming();
    }
    state.counters["ticks_per_match"] = benchmark::Counter(double(ticks) / std::max(matches, 1));
}
BENCHMARK(BM_WholeHeadlessMatch)
    ->Arg(tarku::Rules::SHORT)
    ->Arg(tarku::Rules::LONG)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
