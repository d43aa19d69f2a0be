// Cost of stepping the ball one match tick and of each aim solver.
// Goals: Ball::advance under 50 ns a tick, a full solver call under 1 us.
#include <benchmark/benchmark.h>

#include "src/ball/ball.hpp"
#include "src/ball/ball_trajectory.hpp"
#include "src/game/match/court.hpp"

namespace {

using tarku::Ball;
using tarku::BallTrajectory;

// A high serve from team 0's end line over the net into team 1's court: about
// 100 ticks aloft, one net-plane crossing, then a landing and a relaunch.
const glm::vec3 SERVE_FROM{-9.0f, 2.4f, 1.0f};
const glm::vec3 SERVE_VELOCITY{9.0f, 7.0f, -0.4f};

void BM_BallAdvance(benchmark::State& state) {
    tarku::Court::setup(1);
    Ball ball;
    int64_t tick = 0;
    ball.launch(SERVE_FROM, SERVE_VELOCITY, tick);
    for (auto _ : state) {
        ball.advance(++tick);
        if (!ball.is_flying()) ball.launch(SERVE_FROM, SERVE_VELOCITY, tick);
    }
    benchmark::DoNotOptimize(ball.position());
}
BENCHMARK(BM_BallAdvance);

void BM_BallLaunch(benchmark::State& state) {
    Ball ball;
    int64_t tick = 0;
    for (auto _ : state) ball.launch(SERVE_FROM, SERVE_VELOCITY, ++tick);
    benchmark::DoNotOptimize(ball.trajectory().get());
}
BENCHMARK(BM_BallLaunch);

void BM_WithApex(benchmark::State& state) {
    glm::vec3 from{-3.0f, 1.2f, 0.5f}, to{5.0f, 0.22f, -2.0f};
    for (auto _ : state) {
        benchmark::DoNotOptimize(from);
        benchmark::DoNotOptimize(BallTrajectory::with_apex(from, to, 5.0f));
    }
}
BENCHMARK(BM_WithApex);

void BM_WithSpeed(benchmark::State& state) {
    glm::vec3 from{-3.0f, 1.2f, 0.5f}, to{-1.0f, 2.8f, 0.0f};
    for (auto _ : state) {
        benchmark::DoNotOptimize(from);
        benchmark::DoNotOptimize(BallTrajectory::with_speed(from, to, 6.0f));
    }
}
BENCHMARK(BM_WithSpeed);

// A spike that needs a few slower tries before it clears the net.
void BM_SolveDirectSpike(benchmark::State& state) {
    glm::vec3 from{-3.0f, 2.9f, 0.5f}, to{6.0f, 0.22f, -1.0f};
    for (auto _ : state) {
        benchmark::DoNotOptimize(from);
        benchmark::DoNotOptimize(BallTrajectory::solve_direct(from, to, 25.0f, 2.54f));
    }
}
BENCHMARK(BM_SolveDirectSpike);

// The worst case: all twelve tries fail and the solver falls back to a lob.
void BM_SolveDirectFallback(benchmark::State& state) {
    glm::vec3 from{-0.3f, 0.5f, 0.0f}, to{0.3f, 0.22f, 0.0f};
    for (auto _ : state) {
        benchmark::DoNotOptimize(from);
        benchmark::DoNotOptimize(BallTrajectory::solve_direct(from, to, 30.0f, 2.54f));
    }
}
BENCHMARK(BM_SolveDirectFallback);

void BM_HeightAtNet(benchmark::State& state) {
    glm::vec3 from{-3.0f, 2.9f, 0.5f}, velocity{15.0f, -1.0f, -0.5f};
    for (auto _ : state) {
        benchmark::DoNotOptimize(from);
        benchmark::DoNotOptimize(BallTrajectory::height_at_net(from, velocity));
    }
}
BENCHMARK(BM_HeightAtNet);

}  // namespace
