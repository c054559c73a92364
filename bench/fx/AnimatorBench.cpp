// Animators per frame: N objects each playing a looping state with three tracks on a child.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/Engine.h"
#include "platform/scene/SceneLoader.h"

namespace rs {
namespace {

// Builds the whole scene as text and loads it once, so the timed loop holds nothing but engine
// steps.
void BM_Animators(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Engine engine;
    std::string s = "{ \"objects\": [";
    for (int i = 0; i < n; ++i) {
        if (i) s += ",";
        // Each track ends where it began (height 0, scale 1, and a turn of 360 degrees that
        // matches 0), so the loop restarts without a jump. The tracks name their target by path,
        // which is why every object gets a child called Arm.
        s += "{\"name\": \"Lift" + std::to_string(i) + "\", \"components\": [{\"type\": \"Animator\", \"fields\": {"
             "\"states\": [{\"name\": \"Bob\", \"loop\": true, \"tracks\": ["
             "{\"path\": \"Arm\", \"property\": \"localPosition.y\", \"keys\": [[0, 0], [0.5, 1], [1, 0]]},"
             "{\"path\": \"Arm\", \"property\": \"localEuler\", \"keys\": [[0, 0, 0, 0], [1, 0, 360, 0]]},"
             "{\"path\": \"Arm\", \"property\": \"localScale\", \"keys\": [[0, 1, 1, 1], [0.5, 1.2, 1.2, 1.2], [1, 1, 1, 1]]}"
             "]}]}}], \"children\": [{\"name\": \"Arm\"}]}";
    }
    SceneLoader::LoadText(engine, s + "] }");
    // One step before timing keeps first-frame work out of the measurement.
    engine.Step(1 / 60.f);
    for (auto _ : state) engine.Step(1 / 60.f);
}
BENCHMARK(BM_Animators)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace rs
