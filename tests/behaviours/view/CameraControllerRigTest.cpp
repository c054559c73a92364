// The camera rig frames its active targets: where it settles and how wide it zooms.
#include <gtest/gtest.h>

#include "behaviours/view/CameraControllerRig.h"
#include "platform/core/Camera.h"
#include "platform/scene/SceneLoader.h"
#include "support/TestSupport.h"

namespace {

using namespace rs;

struct RigCase {
    const char* name;
    const char* targets;   // "objects" entries of the targets
    Vec3 offset;
    Vec3 settlesAt;
    float fieldOfView;
};

class RigSettles : public ::testing::TestWithParam<RigCase> {};

TEST_P(RigSettles, AtTheTargetsCentrePlusOffsetWithTheRequiredZoom) {
    const RigCase& c = GetParam();
    Engine engine;
    std::string scene = std::string(R"({ "objects": [ )") + c.targets + R"(,
      { "id": 1, "name": "Rig", "components": [ {"type": "CameraControllerRig", "fields": {
          "targets": [10, 11], "playerStartCamOffsetX": )" + std::to_string(c.offset.x) +
                        R"(, "playerStartCamOffsetY": )" + std::to_string(c.offset.y) +
                        R"(, "playerStartCamOffsetZ": )" + std::to_string(c.offset.z) + R"( }} ],
        "children": [ { "id": 2, "name": "Camera",
          "components": [ { "type": "Camera", "fields": { "main": true, "aspectOverride": 1.5}} ] } ] } ] })";
    SceneLoader::LoadText(engine, scene);
    rs::testing::RunFrames(engine, 600);  // 10 s with a smooth time of 0.2 s
    Vec3 p = engine.FindById(1)->transform()->position();
    EXPECT_NEAR(p.x, c.settlesAt.x, 1e-3);
    EXPECT_NEAR(p.y, c.settlesAt.y, 1e-3);
    EXPECT_NEAR(p.z, c.settlesAt.z, 1e-3);
    EXPECT_NEAR(engine.FindById(2)->GetBehaviour<Camera>()->fieldOfView, c.fieldOfView, 1e-2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RigSettles,
    ::testing::Values(
        // One target: the minimum zoom 6.5 applies.
        RigCase{"OneTarget", R"({"id": 10, "transform": {"position": [10, 0, 5]}}, {"id": 11, "active": false})",
                {0, 0, 0}, {10, 0, 5}, 66.5f},
        // The start offset puts the rig behind and above; the target lies 12 below the centre.
        RigCase{"WithOffset", R"({"id": 10, "transform": {"position": [10, 0, 5]}}, {"id": 11, "active": false})",
                {0, 12, 8}, {10, 12, -3}, 76.0f},
        // 30 apart along x at aspect 1.5: 15 / 1.5 + 4 = 14.
        RigCase{"TwoTargets", R"({"id": 10, "transform": {"position": [-15, 0, 0]}}, {"id": 11, "transform": {"position": [15, 0, 0]}})",
                {0, 0, 0}, {0, 0, 0}, 74.0f},
        // No active target: the origin plus the offset, minimum zoom.
        RigCase{"NoActiveTarget", R"({"id": 10, "active": false}, {"id": 11, "active": false})", {0, 5, 0},
                {0, 5, 0}, 66.5f}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(CameraControllerRig, KeepsItsOwnXWhenMoveXIsOff) {
    Engine engine;
    SceneLoader::LoadText(engine, R"({ "objects": [
      { "id": 10, "transform": {"position": [20, 0, 4]} },
      { "id": 1, "name": "Rig", "transform": {"position": [3, 0, 0]},
        "components": [ {"type": "CameraControllerRig", "fields": {"targets": [10], "moveX": false}} ],
        "children": [ { "id": 2, "components": [ {"type": "Camera"} ] } ] } ] })");
    rs::testing::RunFrames(engine, 300);
    Vec3 p = engine.FindById(1)->transform()->position();
    EXPECT_NEAR(p.x, 3, 1e-4);
    EXPECT_NEAR(p.z, 4, 1e-3);
}

}  // namespace
