// Effects per frame: particle effects holding N living particles each, a towing rope of N links,
// and a cloth of N × N vertices.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/Engine.h"
#include "platform/fx/Cloth.h"
#include "platform/fx/ParticleEffect.h"
#include "platform/fx/Rope.h"
#include "platform/scene/SceneLoader.h"

namespace rs {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// Ten smoke-like effects, each keeping about `perEffect` particles alive (rate × lifetime).
void BM_ParticlesTenEffects(benchmark::State& state) {
    const int perEffect = static_cast<int>(state.range(0));
    Engine engine;
    std::string s = "{ \"objects\": [";
    for (int i = 0; i < 10; ++i) {
        if (i) s += ",";
        s += "{\"name\": \"Smoke" + std::to_string(i) + "\", \"components\": [{\"type\": \"ParticleEffect\", \"fields\": {"
             "\"rateOverTime\": " + std::to_string(perEffect / 2) + ", \"startLifetime\": 2, \"maxParticles\": 100000,"
             "\"simulationSpace\": \"World\", \"gravityModifier\": -0.1, \"drag\": 0.5,"
             "\"sizeOverLifetime\": [[0, 0.5], [1, 1.5]], \"colorOverLifetime\": [[0, [1,1,1,1]], [1, [1,1,1,0]]]}}]}";
    }
    SceneLoader::LoadText(engine, s + "] }");
    for (int i = 0; i < 150; ++i) engine.Step(kDt);  // fill up to the steady count
    for (auto _ : state) engine.Step(kDt);
    state.counters["particles"] = static_cast<double>(
        engine.FindFirst<ParticleEffect>()->particleCount() * 10);
}
BENCHMARK(BM_ParticlesTenEffects)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// One physics step of a rope between a moving start and a fixed end.
void BM_RopeStep(benchmark::State& state) {
    Engine engine;
    SceneObject* a = engine.CreateSceneObject("A");
    SceneObject* b = engine.CreateSceneObject("B");
    b->transform()->SetPosition(Vec3(4, 0, 0));
    auto* rope = engine.CreateSceneObject("Rope")->AddBehaviour<Rope>();
    rope->segments = static_cast<int>(state.range(0));
    rope->startAttachment = a;
    rope->endAttachment = b;
    rope->restLength = 6;
    rope->ResetShape();
    float t = 0;
    for (auto _ : state) {
        t += 0.02f;
        a->transform()->SetPosition(Vec3(0, 0, std::sin(t)));
        rope->Simulate(0.02f);
    }
}
BENCHMARK(BM_RopeStep)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

// One frame of a hanging cloth of N × N vertices on a moving object.
void BM_ClothFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Engine engine;
    SceneObject* g = engine.CreateSceneObject("Cover");
    g->SetActive(false);
    auto* cloth = g->AddBehaviour<Cloth>();
    cloth->columns = cloth->rows = n;
    cloth->randomAcceleration = Vec3(2, 2, 2);
    g->SetActive(true);
    float t = 0;
    for (auto _ : state) {
        t += kDt;
        g->transform()->SetPosition(Vec3(std::sin(t), 0, 0));
        cloth->Simulate(kDt);
    }
}
BENCHMARK(BM_ClothFrame)->Arg(11)->Arg(21)->Arg(41)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace rs

BENCHMARK_MAIN();
