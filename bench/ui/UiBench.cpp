// The UI's cost per frame for a HUD of N widgets (panel, label, button caption, fill bar in
// each row): laying out every canvas, hit-testing a press, and recording the draw into the 2D
// batch — the three things the UI system does every frame.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/Engine.h"
#include "platform/render/Batch2D.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace rs {
namespace {

SceneObject* Child(Engine& e, const char* name, SceneObject* parent, Vec2 amin, Vec2 amax, Vec2 pos, Vec2 size) {
    SceneObject* g = e.CreateSceneObject(name, parent->transform());
    auto* rt = g->AddBehaviour<UiRect>();
    rt->SetAnchors(amin, amax);
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return g;
}

// `rows` rows of four widgets each, stacked down a full-screen canvas.
void BuildHud(Engine& e, int rows) {
    SceneObject* root = e.CreateSceneObject("HUD");
    root->AddBehaviour<Canvas>();
    for (int i = 0; i < rows; ++i) {
        const float y = -20.0f - static_cast<float>(i % 12) * 75.0f;
        SceneObject* row = Child(e, "Row", root, {0, 1}, {1, 1}, {0, y}, {-40, 70});
        row->AddBehaviour<Image>()->cornerRadius = 12;
        Text* t = Child(e, "Label", row, {0, 0}, {0.5f, 1}, {0, 0}, {0, 0})->AddBehaviour<Text>();
        t->text = "$" + std::to_string(1000 + i * 37);
        t->fontSize = 36;
        SceneObject* b = Child(e, "Buy", row, {0.7f, 0.1f}, {0.95f, 0.9f}, {0, 0}, {0, 0});
        b->AddBehaviour<Image>()->color = Color(0.2f, 0.7f, 0.3f, 1);
        b->AddBehaviour<Button>();
        Image* fill = Child(e, "Fill", row, {0.5f, 0.2f}, {0.68f, 0.8f}, {0, 0}, {0, 0})->AddBehaviour<Image>();
        fill->type = ImageType::Filled;
        fill->fillAmount = 0.5f;
    }
}

void BM_UiLayout(benchmark::State& state) {
    Engine engine;
    BuildHud(engine, static_cast<int>(state.range(0)));
    UiSystem& ui = engine.GetSystem<UiSystem>();
    for (auto _ : state) ui.Layout();
    state.counters["nodes"] = static_cast<double>(ui.nodeCount());
}
BENCHMARK(BM_UiLayout)->Arg(10)->Arg(50)->Arg(200);

void BM_UiRaycast(benchmark::State& state) {
    Engine engine;
    BuildHud(engine, static_cast<int>(state.range(0)));
    UiSystem& ui = engine.GetSystem<UiSystem>();
    ui.Layout();
    for (auto _ : state) benchmark::DoNotOptimize(ui.RaycastAt({270, 20}));  // a miss: every node is tried
}
BENCHMARK(BM_UiRaycast)->Arg(10)->Arg(50)->Arg(200);

void BM_UiDraw(benchmark::State& state) {
    Engine engine;
    BuildHud(engine, static_cast<int>(state.range(0)));
    UiSystem& ui = engine.GetSystem<UiSystem>();
    Batch2D batch;
    for (auto _ : state) {
        batch.Begin(Vec2(540, 960));
        ui.Draw(batch);  // includes a layout pass
    }
    state.counters["vertices"] = static_cast<double>(batch.vertices().size());
}
BENCHMARK(BM_UiDraw)->Arg(10)->Arg(50)->Arg(200);

// A whole headless frame with the HUD and a press being held.
void BM_UiFrame(benchmark::State& state) {
    Engine engine;
    BuildHud(engine, static_cast<int>(state.range(0)));
    engine.input().PointerPress({270, 900});
    for (auto _ : state) engine.Step(1 / 60.f);
}
BENCHMARK(BM_UiFrame)->Arg(50);

}  // namespace
}  // namespace rs
BENCHMARK_MAIN();
