// The physics behaviours as scene files and clones see them: registered names, reflected fields.
#include "PhysicsFixture.h"
#include "platform/core/Reflect.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/MeshCollider.h"
#include "platform/scene/SceneLoader.h"

namespace rs::testing {
namespace {

// A bar hanging from a kinematic anchor by a character joint, over a floor, inside a play area.
const char* kHangingBar = R"({
  "name": "HangingBar",
  "objects": [
    {"id": 1, "name": "Floor", "transform": {"position": [0, -0.5, 0]},
     "components": [{"type": "BoxCollider", "fields": {"size": [20, 1, 20]}}]},
    {"id": 2, "name": "Anchor", "transform": {"position": [0, 5, 0]},
     "components": [{"type": "RigidBody", "fields": {"isKinematic": true}}]},
    {"id": 3, "name": "Bar", "transform": {"position": [0.5, 5, 0]},
     "components": [
       {"type": "RigidBody", "fields": {"mass": 2, "drag": 0.5,
                                        "constraints": ["FreezePositionZ", "FreezeRotationX", "FreezeRotationY"]}},
       {"type": "BoxCollider", "fields": {"size": [1, 0.1, 0.1]}},
       {"type": "CharacterJoint", "fields": {"connectedBody": 2, "anchor": [-0.5, 0, 0], "swing1Limit": 90}}]},
    {"id": 4, "name": "Area", "tag": "PlayArea",
     "components": [{"type": "MeshCollider", "fields": {
       "isTrigger": true,
       "vertices": [[-5, 0, -5], [-5, 0, 5], [5, 0, 5], [5, 0, -5]],
       "triangles": [0, 1, 2, 0, 2, 3]}}]}
  ]
})";

using SceneFileTest = PhysicsScene;

// World position of the joint's pin, taken from the bar's side. The local point must match the
// "anchor" field in the scene text; at load it is 0.5 - 0.5 = 0 in x, right on the Anchor object.
Vec3 AnchorEnd(SceneObject* bar) { return bar->transform()->TransformPoint({-0.5f, 0, 0}); }

TEST_F(SceneFileTest, LoadedComponentsSimulateAndClonesKeepOutsideReferences) {
    Physics::SetGravity({0, -10, 0});
    SceneLoader::LoadText(engine, kHangingBar);
    SceneObject* bar = engine.Find("Bar");
    auto* rb = bar->GetBehaviour<RigidBody>();
    auto* joint = bar->GetBehaviour<CharacterJoint>();
    ASSERT_TRUE(rb && joint);
    EXPECT_EQ(rb->mass, 2.0f);
    // The list of names in the file becomes one set of bits.
    EXPECT_EQ(rb->constraints, FreezeConstraints::FreezePositionZ | FreezeConstraints::FreezeRotationX |
                                   FreezeConstraints::FreezeRotationY);
    // The file gives the id of an object, 2, and the loader turns it into that object's RigidBody.
    EXPECT_EQ(joint->connectedBody.Get(), engine.Find("Anchor")->GetBehaviour<RigidBody>());
    // Saving goes the other way and must write names again, not the number behind them.
    EXPECT_EQ(FieldsOf(*rb).Find("constraints")->ops->save(&rb->constraints),
              Json::array({"FreezePositionZ", "FreezeRotationX", "FreezeRotationY"}));

    // A second bar cloned from the first, beside it: its joint also holds on to the anchor, at the
    // point where the clone's anchor was when it joined.
    SceneObject* copy = engine.Clone(bar, Vec3(0.5f, 5, 0.5f), math::Identity());
    // The anchor is not part of the cloned object, so the reference is kept and not pointed at a
    // copy.
    EXPECT_EQ(copy->GetBehaviour<CharacterJoint>()->connectedBody.Get(), joint->connectedBody.Get());

    // 100 steps of 0.02 s are 2 s, time enough for the bars to swing down from level.
    Step(100);
    EXPECT_TRUE(joint->isJoined());
    for (auto [b, z] : {std::pair{bar, 0.0f}, std::pair{copy, 0.5f}}) {
        EXPECT_LT(glm::length(AnchorEnd(b) - Vec3(0, 5, z)), 0.03f);
        // The centre is 0.5 m from the pin, so it can hang no lower than about 4.5; below 4.7 it
        // has clearly left its starting height of 5.
        EXPECT_LT(b->transform()->position().y, 4.7f) << "it swung down";
        // Compared exactly, because FreezePositionZ must allow no drift at all, in the clone as
        // well.
        EXPECT_EQ(b->transform()->position().z, z);
    }
    const Bounds area = engine.FindFirstWithTag("PlayArea")->GetBehaviour<MeshCollider>()->bounds();
    // The Area object has no transform in the file, so its world bounds are the plain extremes of
    // the vertices.
    EXPECT_EQ(area.min(), Vec3(-5, 0, -5));
    EXPECT_EQ(area.max(), Vec3(5, 0, 5));
}

TEST_F(SceneFileTest, JointFollowsItsBodiesComingAndGoing) {
    Physics::SetGravity({0, -10, 0});
    SceneLoader::LoadText(engine, kHangingBar);
    SceneObject* bar = engine.Find("Bar");
    auto* joint = bar->GetBehaviour<CharacterJoint>();
    Step(30);
    ASSERT_TRUE(joint->isJoined());

    // The anchor's body goes: the joint holds on to the world where it is now.
    engine.DestroyNow(engine.Find("Anchor")->GetBehaviour<RigidBody>());
    // Read after the body is gone but before any step, because this is the point the joint has to
    // keep. In the next 50 steps, one second, an unpinned bar would fall several metres.
    const Vec3 held = AnchorEnd(bar);
    Step(50);
    EXPECT_TRUE(joint->isJoined());
    EXPECT_LT(glm::length(AnchorEnd(bar) - held), 0.03f);

    // Its own body goes: nothing left to join.
    LogCapture log;
    // The capture starts just before this, so the single error counted below belongs to the loss
    // of the bar's own body and not to the anchor's.
    engine.DestroyNow(bar->GetBehaviour<RigidBody>());
    Step();
    EXPECT_FALSE(joint->isJoined());
    // The loss is reported as an error in the log; the step itself goes on without throwing.
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("CharacterJoint on \"Bar\": needs a RigidBody"), std::string::npos);
}

TEST_F(SceneFileTest, BadValuesAreRefusedNamingTheField) {
    struct Bad {
        const char* fields;
        const char* says;
    };
    // One case for each way the value can be wrong: a name that is not known, a number with bits
    // that stand for no constraint, and a JSON object in place of a list.
    const Bad bad[] = {
        {R"({"constraints": ["FreezeUp"]})", "unknown constraint \"FreezeUp\""},
        {R"({"constraints": 1})", "has bits other than"},
        {R"({"constraints": {"x": true}})", "constraint"},
    };
    for (const Bad& b : bad) {
        // Each case is pasted in as the whole "fields" object of a RigidBody, so the rest of the
        // scene is valid and only the constraints can stop the load.
        const std::string text = std::string(R"({"objects": [{"id": 1, "name": "Car", "components": [)") +
                                 R"({"type": "RigidBody", "fields": )" + b.fields + "}]}]}";
        try {
            SceneLoader::LoadText(engine, text, "bad.json");
            // Reached only when the load did not throw. It records the failure without ending the
            // test, so the remaining cases still run.
            ADD_FAILURE() << "loaded " << b.fields;
        } catch (const std::exception& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("constraints"), std::string::npos) << what;
            EXPECT_NE(what.find(b.says), std::string::npos) << what;
        }
    }
}

TEST_F(SceneFileTest, BadMeshFromAFileIsReportedOnceAndIgnored) {
    // Capturing starts before the load, so the report is counted whether it comes during loading
    // or in the first step.
    LogCapture log;
    // Three vertices allow the indices 0 to 2, so 5 is out of range. Unlike a bad constraint, this
    // does not make the load throw.
    SceneLoader::LoadText(engine, R"({"objects": [{"id": 1, "name": "Ramp", "components": [
        {"type": "MeshCollider", "fields": {"vertices": [[0, 0, 0], [1, 0, 0], [0, 0, 1]], "triangles": [0, 1, 5]}}]}]})");
    // Several steps, because a collider that tried its bad mesh again each frame would log more
    // than one error.
    Step(3);
    ASSERT_EQ(log.errors().size(), 1u);
    // The text has no "SetMesh: " part, unlike the error for a mesh passed in from code.
    EXPECT_NE(log.errors()[0].find("MeshCollider on \"Ramp\": triangles[2] is 5"), std::string::npos)
        << log.errors()[0];
    EXPECT_TRUE(Physics::RaycastAll({0.2f, 5, 0.2f}, {0, -1, 0}).empty());
}

}  // namespace
}  // namespace rs::testing
