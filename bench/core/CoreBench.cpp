// The frame loop's own cost: a scene of N objects, each with one behaviour that has an
// every-frame hook and one routine waiting a frame at a time; and the cost of loading such a scene
// from its file text.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"
#include "platform/scene/SceneLoader.h"

namespace rs {

class Spinner : public Behaviour {
public:
    float speed = 90;
    float angle = 0;
    int ticks = 0;
    void Reflect(Fields& f) override { f("speed", speed)("angle", angle); }
    void OnFirstFrame() override { StartRoutine(Tick()); }
    void OnFrame() override { angle += speed * Time::step(); }
    Routine Tick() {
        for (;;) {
            ++ticks;
            co_await WaitFrame{};
        }
    }
};
RS_REGISTER_TYPE(Spinner)

namespace {

std::string SceneText(int n) {
    std::string s = "{ \"objects\": [";
    for (int i = 1; i <= n; ++i) {
        if (i > 1) s += ",";
        s += "{\"id\": " + std::to_string(i) + ", \"name\": \"O" + std::to_string(i) +
             "\", \"transform\": {\"position\": [" + std::to_string(i % 100) + ", 0, " + std::to_string(i / 100) +
             "]}, \"components\": [{\"type\": \"Spinner\", \"fields\": {\"speed\": 45}}]}";
    }
    return s + "] }";
}

void BM_FrameLoop(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Engine engine;
    SceneLoader::LoadText(engine, SceneText(n));
    engine.Step(1 / 60.f);  // starts them all
    for (auto _ : state) engine.Step(1 / 60.f);
    state.counters["objects"] = n;
    state.counters["ns_per_object"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameLoop)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_LoadScene(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string text = SceneText(n);
    Engine engine;
    for (auto _ : state) SceneLoader::LoadText(engine, text);
    state.counters["objects"] = n;
}
BENCHMARK(BM_LoadScene)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rs

BENCHMARK_MAIN();
