// The main camera's conversions against values worked out by hand, and the renderer drawing
// with exactly the camera's matrices (so what the player taps is what they see).
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/render/RenderList.h"
#include "platform/render/RenderSystem.h"

namespace rs {
namespace {

constexpr float kTan30 = 0.57735027f;

class CameraConversions : public ::testing::Test {
protected:
    CameraConversions() : engine(EngineConfig{1, 540, 960}) {
        SceneObject* g = engine.CreateSceneObject("Camera");
        cam = g->AddBehaviour<Camera>();
        cam->fieldOfView = 60;  // tan(30°) = 0.577…, aspect 540/960 = 0.5625
    }
    void Expect(Vec3 got, Vec3 want, float tol = 1e-3f) {
        EXPECT_NEAR(got.x, want.x, tol);
        EXPECT_NEAR(got.y, want.y, tol);
        EXPECT_NEAR(got.z, want.z, tol);
    }
    Engine engine;
    Camera* cam = nullptr;
};

TEST_F(CameraConversions, PointsInFrontLandWhereTheLensPutsThem) {
    ASSERT_EQ(Camera::Main(), cam);
    cam->transform()->SetPosition({1, 2, 3});
    // Straight ahead: the screen centre, z = distance in front.
    Expect(cam->WorldToScreenPoint({1, 2, 13}), {270, 480, 10});
    Expect(cam->WorldToViewportPoint({1, 2, 13}), {0.5f, 0.5f, 10});
    // At 10 m the view is 2·10·tan30 = 11.547 m tall and 0.5625 times that wide.
    const float halfH = 10 * kTan30, halfW = halfH * 0.5625f;
    Expect(cam->WorldToScreenPoint({1, 2 + halfH, 13}), {270, 960, 10});         // top edge
    Expect(cam->WorldToScreenPoint({1 + halfW, 2, 13}), {540, 480, 10});         // right edge (+x is right)
    Expect(cam->WorldToViewportPoint({1 - halfW, 2 - halfH, 13}), {0, 0, 10});   // bottom-left corner
    Expect(cam->WorldToViewportPoint({1 + halfW / 2, 2, 13}), {0.75f, 0.5f, 10});

    // Turned 90° to the right (positive yaw): looking along +x, with the screen's right at −z.
    cam->transform()->SetEuler({0, 90, 0});
    Expect(cam->WorldToScreenPoint({11, 2, 3}), {270, 480, 10});
    Expect(cam->WorldToScreenPoint({11, 2, 3 - halfW}), {540, 480, 10});
    // Looking 30° down: a point on the ground straight ahead along the view ray is centred.
    cam->transform()->SetPosition({0, 10, 0});
    cam->transform()->SetEuler({30, 0, 0});
    Expect(cam->WorldToScreenPoint({0, 0, 10 / std::tan(30 * math::kDeg2Rad)}), {270, 480, 20});
}

TEST_F(CameraConversions, ScreenWorldScreenRoundTripsAndRaysPassThroughThePoint) {
    cam->transform()->SetPosition({-4, 6, -9});
    cam->transform()->SetEuler({25, 40, 0});
    const Vec3 cases[] = {{270, 480, 5}, {0, 0, 1}, {540, 960, 30}, {100, 800, 12.5f}, {539, 1, 0.5f}};
    for (const Vec3& s : cases) {
        const Vec3 w = cam->ScreenToWorldPoint(s);
        Expect(cam->WorldToScreenPoint(w), s, 2e-3f * std::max(1.0f, s.z));
        const Ray r = cam->ScreenPointToRay(s);
        EXPECT_NEAR(glm::length(r.direction), 1.0f, 1e-5f);
        // The ray from the near plane passes through the point.
        const Vec3 toPoint = w - r.origin;
        EXPECT_NEAR(glm::length(glm::cross(toPoint, r.direction)), 0.0f, 1e-3f * std::max(1.0f, s.z));
        EXPECT_GT(glm::dot(toPoint, r.direction), -1e-3f);
    }
    // Viewport edges at depth d are the frustum's corners.
    cam->transform()->SetPosition({0, 0, 0});
    cam->transform()->SetRotation(math::Identity());
    Expect(cam->ViewportToWorldPoint({0, 0, 10}), {-10 * kTan30 * 0.5625f, -10 * kTan30, 10});
    Expect(cam->ViewportToWorldPoint({1, 1, 10}), {10 * kTan30 * 0.5625f, 10 * kTan30, 10});
    Expect(cam->ScreenToViewportPoint({540, 240, 3}), {1, 0.25f, 3});
}

TEST_F(CameraConversions, OrthographicCameraMapsBySize) {
    cam->orthographic = true;
    cam->orthographicSize = 8;  // 16 m tall, 9 m wide
    cam->transform()->SetPosition({0, 0, -5});
    Expect(cam->WorldToScreenPoint({0, 8, 20}), {270, 960, 25});
    Expect(cam->WorldToScreenPoint({4.5f, -8, 1}), {540, 0, 6});
}

TEST_F(CameraConversions, RendererUsesTheCameraMatrices) {
    cam->transform()->SetPosition({3, 7, -11});
    cam->transform()->SetEuler({28, -15, 0});
    cam->fieldOfView = 47;
    for (bool ortho : {false, true}) {
        cam->orthographic = ortho;
        RenderList list;
        engine.GetSystem<RenderSystem>().CollectDraws(list);
        const Mat4 view = list.camera.ViewMatrix(), proj = list.camera.ProjectionMatrix();
        const Mat4 cview = cam->worldToCameraMatrix(), cproj = cam->projectionMatrix();
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) {
                EXPECT_NEAR(view[c][r], cview[c][r], 1e-4f) << "view " << c << "," << r;
                EXPECT_NEAR(proj[c][r], cproj[c][r], 1e-4f) << "projection " << c << "," << r;
            }
    }
}

}  // namespace
}  // namespace rs
