// Cost of the character kit's mesh generators: every generator of the kit
// once on a cold cache (fresh parameters each round, so each call really
// generates), and the cost of a cache hit, which is what every character
// build after the first pays.

#include <benchmark/benchmark.h>

#include <vector>

#include "src/player/chibi_materials.hpp"
#include "src/player/chibi_mesh.hpp"

namespace {

using tarku::ChibiMesh;

// The kit's shapes at character sizes; `e` nudges every size so no two
// rounds share a cache key.
int build_kit(float e) {
    int meshes = 0;
    auto count = [&](const auto& mesh) { meshes += mesh ? 1 : 0; };
    count(ChibiMesh::sphere(0.062f + e));
    count(ChibiMesh::cylinder(0.068f + e, 0.068f, 0.04f));
    count(ChibiMesh::cylinder(0.0f, 0.09f + e, 0.5f, 8));
    count(ChibiMesh::box(0.085f + e, 0.24f, 0.03f));
    count(ChibiMesh::capsule(0.2f + e, 0.5f));
    count(ChibiMesh::capsule(0.017f + e, 0.06f));
    std::vector<glm::vec2> profile;
    for (int i = 0; i < 15; ++i) profile.emplace_back(0.2f + e, 0.45f + 0.33f * float(i) / 14.0f);
    count(ChibiMesh::lathe(profile, 32, -1.15f, 2.3f));
    count(ChibiMesh::sphere_part(0.35f + e, 24, 16, 0.0f, ChibiMesh::TAU, 0.0f, 1.6f));
    count(ChibiMesh::sphere_part(0.11f + e, 24, 16));
    count(ChibiMesh::cylinder_open(0.2f + e, 0.25f, 0.1f, 24, 0.0f, ChibiMesh::TAU));
    count(ChibiMesh::torus(0.37f + e, 0.028f, 8, 32, ChibiMesh::PI));
    count(ChibiMesh::tube(
        {{0.37f + e, -0.06f, 0.04f}, {0.33f, -0.13f, 0.2f}, {0.18f, -0.16f, 0.3f}, {0.08f, -0.15f, 0.32f}},
        16, 0.01f, 6));
    std::vector<glm::vec2> lens = ChibiMesh::lens_outline("aviador", 0.1f + e);
    std::vector<glm::vec2> inner;
    for (const glm::vec2& p : lens) inner.push_back(p * 0.8f);
    count(ChibiMesh::extrude_ring(lens, inner, 0.02f));
    count(ChibiMesh::extrude_shape(ChibiMesh::heart(0.1f + e), 0.03f));
    count(ChibiMesh::extrude_shape(ChibiMesh::star(0.1f + e), 0.03f));
    count(ChibiMesh::flat_shape(ChibiMesh::heart(0.035f + e)));
    count(ChibiMesh::flat_shape(ChibiMesh::round_rect(0.05f + e, 0.03f, 0.01f)));
    return meshes;
}

void BM_KitColdCache(benchmark::State& state) {
    int round = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(build_kit(1e-4f * float(++round)));
    }
    state.counters["meshes"] = 17;
}
// The cache never frees, so the rounds are few and fixed.
BENCHMARK(BM_KitColdCache)->Iterations(200)->Unit(benchmark::kMicrosecond);

void BM_KitWarmCache(benchmark::State& state) {
    build_kit(0.0f);
    for (auto _ : state) benchmark::DoNotOptimize(build_kit(0.0f));
}
BENCHMARK(BM_KitWarmCache)->Unit(benchmark::kMicrosecond);

void BM_CacheHitSphere(benchmark::State& state) {
    ChibiMesh::sphere(0.1f);
    for (auto _ : state) benchmark::DoNotOptimize(ChibiMesh::sphere(0.1f));
}
BENCHMARK(BM_CacheHitSphere);

void BM_CacheHitCapsule(benchmark::State& state) {
    ChibiMesh::capsule(0.2f, 0.5f);
    for (auto _ : state) benchmark::DoNotOptimize(ChibiMesh::capsule(0.2f, 0.5f));
}
BENCHMARK(BM_CacheHitCapsule);

void BM_CacheHitToonMaterial(benchmark::State& state) {
    engine::Color c = engine::Color::from_rgb24(0xf2bf1a);
    tarku::ChibiMaterials::toon_material(c);
    for (auto _ : state) benchmark::DoNotOptimize(tarku::ChibiMaterials::toon_material(c));
}
BENCHMARK(BM_CacheHitToonMaterial);

}  // namespace
