// Rotation conventions and smoothing against hand-worked values.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Math.h"

namespace rs {
namespace {

void ExpectVec(const Vec3& got, const Vec3& want, float tol = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

TEST(Math, EulerTurnClockwiseSeenFromTheAxisEnd) {
    struct Case {
        Vec3 euler, axis, expected;
    };
    const Case cases[] = {
        {{0, 90, 0}, math::kForward, {1, 0, 0}},    // yaw right
        {{90, 0, 0}, math::kForward, {0, -1, 0}},   // pitch down
        {{0, 0, 90}, math::kRight, {0, 1, 0}},      // roll
        {{0, 180, 0}, math::kRight, {-1, 0, 0}},
        // z, then x, then y: roll 90 puts right to up; pitch 90 then tips up to forward;
        // yaw 90 turns forward to right.
        {{90, 90, 90}, math::kRight, {1, 0, 0}},
    };
    for (const Case& c : cases) ExpectVec(math::Euler(c.euler) * c.axis, c.expected);
}

TEST(Math, EulerReadBackIsInZeroTo360AndRoundTrips) {
    ExpectVec(math::EulerOf(math::Euler(-30, 0, 0)), {330, 0, 0}, 1e-3f);
    ExpectVec(math::EulerOf(math::Euler(10, -20, 370)), {10, 340, 10}, 1e-3f);
    for (Vec3 e : {Vec3(30, 45, 60), Vec3(80, 200, 300), Vec3(275, 10, 190), Vec3(90, 30, 20), Vec3(270, 0, 45)}) {
        Quat q = math::Euler(e);
        Vec3 back = math::EulerOf(q);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        // Gimbal-locked inputs read back differently but must mean the same rotation.
        EXPECT_LT(math::Angle(math::Euler(back), q), 0.05f) << math::ToString(e);
    }
}

TEST(Math, LookRotation) {
    ExpectVec(math::EulerOf(math::LookRotation({1, 0, 0})), {0, 90, 0}, 1e-3f);
    ExpectVec(math::EulerOf(math::LookRotation({0, 0, -1})), {0, 180, 0}, 1e-3f);
    // Straight down with +z as the preferred up is a 90° pitch.
    ExpectVec(math::EulerOf(math::LookRotation({0, -1, 0}, {0, 0, 1})), {90, 0, 0}, 1e-3f);
    // Up is only a hint: the result's up is perpendicular to forward.
    Quat q = math::LookRotation({0, -1, 1}, {0, 1, 0});
    ExpectVec(q * math::kForward, glm::normalize(Vec3(0, -1, 1)));
    ExpectVec(q * math::kUp, glm::normalize(Vec3(0, 1, 1)));
    EXPECT_EQ(math::LookRotation(Vec3(0)), math::Identity());
}

TEST(Math, AnglesAndInterpolation) {
    EXPECT_NEAR(math::Angle(math::Euler(0, 30, 0), math::Euler(0, 100, 0)), 70, 1e-3);
    EXPECT_NEAR(math::DeltaAngle(350, 10), 20, 1e-4);
    EXPECT_NEAR(math::DeltaAngle(10, 350), -20, 1e-4);
    EXPECT_NEAR(math::DeltaAngle(0, 540), 180, 1e-4);
    ExpectVec(math::Slerp(math::Identity(), math::Euler(0, 90, 0), 0.5f) * math::kForward,
              glm::normalize(Vec3(1, 0, 1)));
    ExpectVec(math::Lerp(math::Identity(), math::Euler(0, 90, 0), 2.0f) * math::kForward, {1, 0, 0});
}

TEST(Math, SmoothDampMatchesHandWorkedSteps) {
    // T = 1, dt = 0.1: omega 2, x 0.2, k = 1 / 1.22108 = 0.818947.
    float v = 0;
    EXPECT_NEAR(math::SmoothDamp(0, 10, v, 1, math::kInfinity, 0.1f), 0.172636f, 1e-5);
    EXPECT_NEAR(v, 3.275788f, 1e-5);
    // Speed limit 1: the change is cut to 1 × T.
    v = 0;
    EXPECT_NEAR(math::SmoothDamp(0, 10, v, 1, 1, 0.1f), 0.0172636f, 1e-6);
    EXPECT_NEAR(v, 0.3275788f, 1e-6);
    // Passing the target lands on it and stops.
    v = 100;
    EXPECT_EQ(math::SmoothDamp(9.99f, 10, v, 1, math::kInfinity, 0.1f), 10.0f);
    EXPECT_EQ(v, 0.0f);
    // Moving down, the overshoot test works the other way.
    v = -100;
    EXPECT_EQ(math::SmoothDamp(0.01f, 0, v, 1, math::kInfinity, 0.1f), 0.0f);
    // A zero smooth time is taken as 0.0001 s.
    v = 0;
    EXPECT_NEAR(math::SmoothDamp(0, 1, v, 0, math::kInfinity, 0.1f), 1.0f, 1e-4);
}

TEST(Math, SmoothDampOfVectorsLimitsLengthAndTestsOvershootByDotProduct) {
    Vec3 v(0);
    Vec3 r = math::SmoothDamp(Vec3(0), Vec3(0, 0, 10), v, 1, math::kInfinity, 0.1f);
    ExpectVec(r, {0, 0, 0.172636f}, 1e-5f);
    ExpectVec(v, {0, 0, 3.275788f}, 1e-5f);
    v = Vec3(0);
    r = math::SmoothDamp(Vec3(0), Vec3(6, 0, 8), v, 1, 1, 0.1f);  // change length 10 cut to 1
    ExpectVec(r, Vec3(0.6f, 0, 0.8f) * 0.0172636f, 1e-6f);
    v = Vec3(0, 0, 100);
    r = math::SmoothDamp(Vec3(0, 0, 9.99f), Vec3(0, 0, 10), v, 1, math::kInfinity, 0.1f);
    ExpectVec(r, {0, 0, 10});
    ExpectVec(v, {0, 0, 0});
}

TEST(Math, CameraMapsAPointStraightAheadToTheScreenCentre) {
    Engine engine;
    auto* cam = engine.CreateSceneObject("Cam")->AddBehaviour<Camera>();
    cam->transform()->SetPosition({0, 10, 0});
    cam->transform()->SetEuler({90, 0, 0});  // looking down
    Vec3 s = cam->WorldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(s.x, 270, 1e-3);
    EXPECT_NEAR(s.y, 480, 1e-3);
    EXPECT_NEAR(s.z, 10, 1e-4);
    // +z of the world is up the screen for a camera looking down with yaw 0.
    EXPECT_GT(cam->WorldToScreenPoint({0, 0, 1}).y, 480);
    EXPECT_GT(cam->WorldToScreenPoint({1, 0, 0}).x, 270);
    Vec3 back = cam->ScreenToWorldPoint({100, 700, 10});
    Vec3 again = cam->WorldToScreenPoint(back);
    EXPECT_NEAR(again.x, 100, 1e-2);
    EXPECT_NEAR(again.y, 700, 1e-2);
    Ray ray = cam->ScreenPointToRay({270, 480, 0});
    ExpectVec(ray.direction, {0, -1, 0});
    EXPECT_EQ(Camera::Main(), cam);
}

}  // namespace
}  // namespace rs
