// The puzzle's cost per frame: the real scene headless (cubes wobbling, the floor tiles' trigger
// volumes, the UI) on the smallest and the largest board, and the wobble of one cube's mesh.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/core/Engine.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ProceduralMesh.h"
#include "platform/scene/BuildList.h"
#include "platform/services/PreferenceStore.h"
#include "puzzle/Jello_Controller.h"
#include "puzzle/Jelly.h"

namespace rs {
namespace {

void BM_PuzzleFrame(benchmark::State& state) {
    Preferences::UseInMemory();
    Preferences::SetInt("currentLevel", 1);
    Preferences::SetInt("progressedLevels", static_cast<int>(state.range(0)));
    Engine engine;
    BuildList::Install(engine, std::filesystem::path(ROADSIDE_SOURCE_DIR) / "assets");
    BuildList::LoadSceneNow(engine, 2);
    for (int i = 0; i < 10; ++i) engine.Step(1.0f / 60);
    for (auto _ : state) engine.Step(1.0f / 60);
    state.counters["cubes"] = static_cast<double>(engine.FindAll<Jello_Controller>().size());
}
BENCHMARK(BM_PuzzleFrame)->Arg(1)->Arg(25)->Unit(benchmark::kMicrosecond);

void BM_JellyWobble(benchmark::State& state) {
    Engine engine;
    Mesh shared;
    shared.CopyGeometryFrom(*ProceduralMesh::RoundedBox(Vec3(1.8f), 0.4f, 2));
    SceneObject* g = engine.CreateSceneObject("Cube");
    g->AddBehaviour<MeshRenderer>()->mesh = &shared;
    Jelly* jelly = g->AddBehaviour<Jelly>();
    jelly->fallForce = 0.0012f;
    engine.Step(1.0f / 60);
    engine.Step(1.0f / 60);
    for (auto _ : state) jelly->OnFrame();
    state.counters["vertices"] = static_cast<double>(jelly->mesh->vertices().size());
}
BENCHMARK(BM_JellyWobble)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace rs

BENCHMARK_MAIN();
