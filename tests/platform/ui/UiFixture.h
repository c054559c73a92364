#pragma once
// UI scenes built in code: an engine with a chosen screen, canvases, rect-transformed objects,
// and a pointer driven one frame at a time.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Engine.h"
#include "platform/render/Batch2D.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/RadialSegmentedMeter.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiSystem.h"
#include "support/TestSupport.h"

namespace rs::testing {

struct Placement {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position{0, 0};
    Vec2 size{100, 100};
};

// Common placements.
inline Placement TopRight(Vec2 inset, Vec2 size) { return {{1, 1}, {1, 1}, {1, 1}, -inset, size}; }
inline Placement BottomLeft(Vec2 inset, Vec2 size) { return {{0, 0}, {0, 0}, {0, 0}, inset, size}; }
inline Placement Centred(Vec2 size, Vec2 offset = Vec2(0)) { return {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, offset, size}; }
inline Placement Stretch(float margin = 0) { return {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, Vec2(-2 * margin)}; }

class UiScene : public ::testing::Test {
protected:
    explicit UiScene(int width = 540, int height = 960) : engine(EngineConfig{1, width, height}) {}

    Canvas* MakeCanvas(const std::string& name = "Canvas") {
        SceneObject* g = engine.CreateSceneObject(name);
        return g->AddBehaviour<Canvas>();
    }

    SceneObject* MakeUi(const std::string& name, SceneObject* parent, const Placement& p) {
        SceneObject* g = engine.CreateSceneObject(name, parent->transform());
        auto* rt = g->AddBehaviour<UiRect>();
        rt->anchorMin = p.anchorMin;
        rt->anchorMax = p.anchorMax;
        rt->pivot = p.pivot;
        rt->anchoredPosition = p.position;
        rt->sizeDelta = p.size;
        return g;
    }
    Image* MakeImage(const std::string& name, SceneObject* parent, const Placement& p, Color c = Color::White()) {
        Image* img = MakeUi(name, parent, p)->AddBehaviour<Image>();
        img->color = c;
        return img;
    }
    static Rect RectOf(const SceneObject* g) { return g->GetBehaviour<UiRect>()->GetScreenRect(); }

    UiSystem& ui() { return engine.GetSystem<UiSystem>(); }

    // One frame each: press, move, release (pixels, origin bottom-left).
    void Press(Vec2 p) {
        engine.input().PointerPress(p);
        engine.Step(1.0f / 60);
    }
    void MoveTo(Vec2 p) {
        engine.input().PointerMove(p);
        engine.Step(1.0f / 60);
    }
    void Release(Vec2 p) {
        engine.input().PointerRelease(p);
        engine.Step(1.0f / 60);
    }
    void Tap(Vec2 p) {
        Press(p);
        Release(p);
    }
    void Frames(int n = 1) { RunFrames(engine, n); }

    Engine engine;
};

// A colour as the batch stores it.
inline uint32_t PackColor(Color k) {
    auto b = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return b(k.r) | (b(k.g) << 8) | (b(k.b) << 16) | (b(k.a) << 24);
}

// The box that the geometry of one colour in a batch covers. Anti-aliased shapes carry a pixel
// of margin for their soft edge; it is taken off, so a plain panel covers exactly its rect.
inline Rect CoverageOf(const Batch2D& batch, Color c, int* vertexCount = nullptr) {
    const uint32_t want = PackColor(c);
    Vec2 mn(1e30f), mx(-1e30f);
    int n = 0;
    bool allShapes = true;
    for (const auto& v : batch.vertices())
        if (v.color == want) {
            mn = glm::min(mn, v.position);
            mx = glm::max(mx, v.position);
            allShapes = allShapes && v.kind == static_cast<float>(Batch2D::Kind::Shape);
            ++n;
        }
    if (vertexCount) *vertexCount = n;
    if (!n) return Rect{};
    if (allShapes) {
        mn += Vec2(1);
        mx -= Vec2(1);
    }
    return Rect::FromMinMax(mn, mx);
}

// Index of the first vertex of a colour; the vertex count when there is none.
inline size_t FirstVertexOf(const Batch2D& batch, Color c) {
    const auto& v = batch.vertices();
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i].color == PackColor(c)) return i;
    return v.size();
}

}  // namespace rs::testing
