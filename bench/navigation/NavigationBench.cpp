// Navigation cost on a lot about the size of the garage: 100 m x 100 m with eight carved
// buildings. Agents walk to random points and get a new one whenever they arrive, as customers and
// workers do; each iteration is one navigation stage of a 60 Hz frame plus the arrival test game
// code makes per agent.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/navigation/NavigationMesh.h"
#include "platform/navigation/NavigationAgent.h"
#include "platform/navigation/NavigationObstacle.h"
#include "platform/navigation/WalkableSurface.h"
#include "platform/navigation/NavigationSystem.h"

namespace rs {
namespace {

constexpr float kHalf = 50.0f;

void BuildLot(Engine& engine) {
    SceneObject* lot = engine.CreateSceneObject("Lot");
    lot->transform()->SetPosition({0, -0.1f, 0});
    lot->AddBehaviour<WalkableSurface>()->size = {2 * kHalf, 0.2f, 2 * kHalf};
    for (int i = 0; i < 8; ++i) {
        SceneObject* b = engine.CreateSceneObject("Building");
        b->transform()->SetPosition({-35.0f + 10.0f * i, 2, (i % 2 ? 15.0f : -15.0f)});
        auto* o = b->AddBehaviour<NavigationObstacle>();
        o->size = {6, 4, 12};
        o->carve = true;
    }
    NavigationMesh::Rebuild();
}

Vec3 RandomPoint(std::mt19937& rng) {
    std::uniform_real_distribution<float> d(-kHalf + 2, kHalf - 2);
    return {d(rng), 0, d(rng)};
}

void BM_NavigationStage(benchmark::State& state) {
    Log::SetSink([](LogLevel, std::string_view) {});
    Engine engine;
    BuildLot(engine);
    NavigationSystem& nav = engine.GetSystem<NavigationSystem>();
    std::mt19937 rng(7);
    std::vector<NavigationAgent*> agents;
    for (int i = 0; i < state.range(0); ++i) {
        SceneObject* g = engine.CreateSceneObject("Agent");
        NavigationHit hit;
        Vec3 at;
        do at = RandomPoint(rng);
        while (!NavigationMesh::NearestPoint(at, 0.5f, hit));
        g->transform()->SetPosition(hit.position);
        auto* a = g->AddBehaviour<NavigationAgent>();
        a->stoppingDistance = 0.5f;
        a->SetDestination(RandomPoint(rng));
        agents.push_back(a);
    }
    // Let the first paths settle so the figure is the steady state.
    for (int i = 0; i < 60; ++i) nav.NavigationStage(1.0f / 60.0f);

    int64_t retargets = 0;
    for (auto _ : state) {
        nav.NavigationStage(1.0f / 60.0f);
        for (NavigationAgent* a : agents) {
            if (!a->pathPending() && a->remainingDistance() <= a->stoppingDistance) {
                a->SetDestination(RandomPoint(rng));
                ++retargets;
            }
        }
    }
    state.counters["agents"] = static_cast<double>(state.range(0));
    state.counters["us_per_agent"] = benchmark::Counter(
        static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
        benchmark::Counter::kIs1000);
    state.counters["retargets"] = static_cast<double>(retargets);
    Log::SetSink({});
}
BENCHMARK(BM_NavigationStage)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_BuildLotNavmesh(benchmark::State& state) {
    Log::SetSink([](LogLevel, std::string_view) {});
    Engine engine;
    BuildLot(engine);
    for (auto _ : state) NavigationMesh::Rebuild();
    Log::SetSink({});
}
BENCHMARK(BM_BuildLotNavmesh)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rs

BENCHMARK_MAIN();
