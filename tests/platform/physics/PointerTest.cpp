// Pointer presses on colliders through the main camera.
#include "PhysicsFixture.h"
#include "platform/core/Camera.h"

namespace rs::testing {
namespace {

class PointerTest : public PhysicsScene {
protected:
    PointerTest() {
        // Looking down +z from 10 m back; the screen centre (270, 480) looks at the origin.
        SceneObject* cam = Referable("Camera", {0, 0, -10});
        cam->AddBehaviour<Camera>();
        front = Referable("Front", {0, 0, 0});
        Box(front, Vec3(1));
        frontLog = front->AddBehaviour<HookLog>();
        back = Referable("Back", {0, 0, 3});
        Box(back, Vec3(4), /*trigger=*/true);
        backLog = back->AddBehaviour<HookLog>();
    }
    void Press(Vec2 p) { engine.input().PointerPress(p); }
    void Release(Vec2 p) { engine.input().PointerRelease(p); }

    SceneObject *front, *back;
    HookLog *frontLog, *backLog;
};

TEST_F(PointerTest, PressGoesToTheNearestColliderAndItsReleaseToTheSameObject) {
    Press({270, 480});
    Step();
    EXPECT_EQ(frontLog->downs, 1);
    EXPECT_EQ(backLog->downs, 0);
    EXPECT_EQ(physics().pressedObject(), front);
    Step(3);  // held
    EXPECT_EQ(frontLog->downs, 1);
    EXPECT_EQ(frontLog->ups, 0);
    // Released far from it: still its release.
    engine.input().PointerMove({10, 10});
    Release({10, 10});
    Step();
    EXPECT_EQ(frontLog->ups, 1);
    EXPECT_EQ(backLog->ups, 0);
    EXPECT_EQ(physics().pressedObject(), nullptr);

    // Beside the front box the ray reaches the trigger behind it.
    Press({330, 480});
    Release({330, 480});
    Step();
    EXPECT_EQ(backLog->downs, 1);
    EXPECT_EQ(backLog->ups, 1);
    EXPECT_EQ(frontLog->downs, 1);
}

TEST_F(PointerTest, PressOnNothingOrOnADisabledBehaviourCallsNothing) {
    Press({5, 5});  // sky
    Step();
    Release({270, 480});  // a release over the box without a press on it
    Step();
    EXPECT_EQ(frontLog->downs + frontLog->ups + backLog->downs + backLog->ups, 0);

    frontLog->SetEnabled(false);
    Press({270, 480});
    Step();
    EXPECT_EQ(frontLog->downs, 0);
    EXPECT_EQ(physics().pressedObject(), front) << "the box still took the press";
    frontLog->SetEnabled(true);
    Release({270, 480});
    Step();
    EXPECT_EQ(frontLog->ups, 1);
}

}  // namespace
}  // namespace rs::testing
