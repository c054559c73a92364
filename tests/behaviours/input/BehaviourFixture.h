#pragma once
// Small fixture scenes for the reusable behaviours: an engine with a 540 × 960 screen stepping
// frames of 1/60 s with exactly one physics step each, a pointer driven one frame at a time, and
// lookups by scene id.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/scene/SceneLoader.h"
#include "support/TestSupport.h"

namespace rs::testing {

// 10 m above the origin looking straight down: screen right is +x, screen up is +z.
inline constexpr const char* kTopDownCamera =
    R"({"id": 1, "name": "Camera",
        "transform": {"position": [0, 10, 0], "rotation": [90, 0, 0]}, "components": [{"type": "Camera"}]})";
// 10 m in front of the origin's −z side looking along +z: screen right is +x, screen up is +y.
inline constexpr const char* kFrontCamera =
    R"({"id": 1, "name": "Camera",
        "transform": {"position": [0, 0, -10]}, "components": [{"type": "Camera", "fields": {"main": true}}]})";
// The same place, orthographic, 4 m wide either way and 8 m tall either way: the screen spans
// x ∈ [−2, 2], y ∈ [−4, 4] (sizes chosen so the edges come out exact).
inline constexpr const char* kOrthoCamera =
    R"({"id": 1, "name": "Camera", "transform": {"position": [0, 0, -10]},
        "components": [{ "type": "Camera", "fields": { "main": true, "orthographic": true, "orthographicSize": 4,
                                                      "aspectOverride": 0.5}}]})";

class BehaviourScene : public ::testing::Test {
protected:
    static constexpr float kDt = 1.0f / 60.0f;
    static constexpr Vec2 kCentre{270, 480};

    BehaviourScene() { engine.time().physicsStep = kDt; }

    // Loads a scene of `objects` (JSON object entries, comma separated) after `camera`.
    void Load(const std::string& objects, const std::string& camera = kTopDownCamera,
              const std::string& templates = "", const std::string& assets = "") {
        std::string text = R"({ "objects": [ )" + camera + (objects.empty() ? "" : ", " + objects) + " ]";
        if (!templates.empty()) text += R"(, "templates": [ )" + templates + " ]";
        if (!assets.empty()) text += R"(, "assets": [ )" + assets + " ]";
        text += " }";
        SceneLoader::LoadText(engine, text);
    }

    void Frames(int n = 1, float dt = kDt) { RunFrames(engine, n, dt); }
    // One frame each.
    void Press(Vec2 p) {
        engine.input().PointerPress(p);
        Frames();
    }
    void MoveTo(Vec2 p) {
        engine.input().PointerMove(p);
        Frames();
    }
    void Release(Vec2 p) {
        engine.input().PointerRelease(p);
        Frames();
    }

    SceneObject* Obj(int64_t id) { return engine.FindById(id); }
    template <class T>
    T* Get(int64_t id) {
        SceneObject* g = engine.FindById(id);
        return g ? g->GetBehaviour<T>() : nullptr;
    }
    Vec3 Pos(int64_t id) { return engine.FindById(id)->transform()->position(); }
    Camera* Cam() { return Camera::Main(); }
    // Where a pixel lies at `depth` metres in front of the camera.
    Vec3 World(Vec2 pixel, float depth) { return Cam()->ScreenToWorldPoint({pixel.x, pixel.y, depth}); }

    Engine engine;
};

inline void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance, const char* what = "") {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

}  // namespace rs::testing
