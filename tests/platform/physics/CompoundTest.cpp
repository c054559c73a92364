// Compound bodies: colliders belong to the nearest body up the hierarchy, and regroup in the same
// frame when a body goes or an object moves to another parent.
#include "PhysicsFixture.h"

namespace rs::testing {
namespace {

using CompoundTest = PhysicsScene;

TEST_F(CompoundTest, ChildCollidersAreOneSolidBody) {
    Physics::SetGravity({0, -10, 0});
    Floor();
    // A bar with two feet on child objects; the bar object itself has no collider.
    SceneObject* bar = Referable("Bar", {0, 2, 0});
    RigidBody* rb = Body(bar);
    for (float x : {-1.0f, 1.0f}) {
        SceneObject* foot = Referable("Foot", {0, 0, 0}, bar);
        foot->transform()->SetLocalPosition({x, 0, 0});
        Box(foot, Vec3(0.5f));
    }
    for (int i = 0; i < 200 && !rb->IsSleeping(); ++i) Step();
    EXPECT_TRUE(rb->IsSleeping());
    EXPECT_NEAR(bar->transform()->position().y, 0.25f, 0.02f);
    EXPECT_NEAR(math::Angle(bar->transform()->rotation(), math::Identity()), 0.0f, 1.0f);
    EXPECT_NEAR(bar->transform()->GetChild(1)->position().x, 1.0f, 0.02f);
}

TEST_F(CompoundTest, CarCollidersMoveToTheHookWhenTheCarLosesItsBodyAndFollowReparenting) {
    Physics::SetGravity({0, -10, 0});
    SceneObject* hook = Referable("Hook", {0, 3, 0});
    Box(hook, Vec3(0.4f));
    RigidBody* hookRb = Body(hook, /*kinematic=*/true);
    SceneObject* car = Referable("Car", {0, 0, 0}, hook);
    car->transform()->SetLocalPosition({0, -1, 0});
    BoxCollider* chassis = Box(car, {2, 0.5f, 1});
    RigidBody* carRb = Body(car, /*kinematic=*/false, /*gravity=*/false);
    SceneObject* shell = Referable("Shell", {0, 0, 0}, car);
    shell->transform()->SetLocalPosition({1.5f, 0, 0});
    BoxCollider* shellBox = Box(shell, Vec3(0.4f), /*trigger=*/true);
    SceneObject* zone = Referable("Zone", {1.5f, 2, 0});
    Box(zone, Vec3(0.6f), /*trigger=*/true);
    auto* zoneLog = zone->AddBehaviour<HookLog>();

    Step();
    EXPECT_EQ(zoneLog->enters, 1);
    EXPECT_EQ(shellBox->attachedRigidBody(), carRb);

    // The towed car's body is removed (at the end of the frame): its colliders join the hook.
    engine.Destroy(carRb);
    Step();
    EXPECT_EQ(chassis->attachedRigidBody(), hookRb);
    EXPECT_EQ(shellBox->attachedRigidBody(), hookRb);
    Step(2);
    EXPECT_EQ(zoneLog->exits, 0) << "regrouping is not leaving";
    EXPECT_EQ(zoneLog->stays, 4);

    // They travel with the hook: the shell leaves the zone, the chassis is where the hook took it.
    hook->transform()->SetPosition({5, 3, 0});
    Step();
    EXPECT_EQ(zoneLog->exits, 1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray{{5, 10, 0.3f}, {0, -1, 0}}, hit));
    EXPECT_EQ(hit.collider, chassis);
    EXPECT_NEAR(hit.point.y, 2.25f, 1e-3f);
    EXPECT_EQ(hit.rigidbody(), hookRb);

    // Handed over to a lift in the same frame: no step between the move and the query.
    SceneObject* lift = Referable("Lift", {10, 1, 0});
    RigidBody* liftRb = Body(lift, /*kinematic=*/true);
    car->transform()->SetParent(lift->transform(), /*keepWorldPose=*/false);
    EXPECT_EQ(chassis->attachedRigidBody(), liftRb);
    ASSERT_TRUE(Physics::Raycast(Ray{{10, 10, 0.3f}, {0, -1, 0}}, hit));
    EXPECT_EQ(hit.collider, chassis);
    EXPECT_EQ(hit.rigidbody(), liftRb);
    EXPECT_NEAR(hit.point.y, 0.25f, 1e-3f);

    // Back at the root it is static; a new body of its own makes it fall.
    car->transform()->SetParent(nullptr);
    EXPECT_EQ(chassis->attachedRigidBody(), nullptr);
    Step(5);
    EXPECT_NEAR(car->transform()->position().y, 0.0f, 1e-5f);
    RigidBody* fresh = car->AddBehaviour<RigidBody>();
    EXPECT_EQ(shellBox->attachedRigidBody(), fresh);
    Step(5);
    EXPECT_LT(car->transform()->position().y, -0.05f);
    EXPECT_LT(shell->transform()->position().y, -0.05f);
}

TEST_F(CompoundTest, NestedBodiesEachKeepTheirOwnColliders) {
    Physics::SetGravity({0, -10, 0});
    SceneObject* truck = Referable("Truck", {0, 5, 0});
    Box(truck, Vec3(1));
    RigidBody* truckRb = Body(truck, /*kinematic=*/true);
    SceneObject* hook = Referable("Hook", {0, 0, 0}, truck);
    hook->transform()->SetLocalPosition({0, -2, 0});
    BoxCollider* hookBox = Box(hook, Vec3(0.3f));
    RigidBody* hookRb = Body(hook);
    SceneObject* tip = Referable("Tip", {0, 0, 0}, hook);
    BoxCollider* tipBox = Box(tip, Vec3(0.1f), true);
    EXPECT_EQ(hookBox->attachedRigidBody(), hookRb);
    EXPECT_EQ(tipBox->attachedRigidBody(), hookRb);
    EXPECT_EQ(truck->GetBehaviour<BoxCollider>()->attachedRigidBody(), truckRb);
    Step(10);
    // The hook's own body falls away from the kinematic truck that holds it in the hierarchy.
    EXPECT_LT(hook->transform()->position().y, 3.0f);
    EXPECT_EQ(truck->transform()->position().y, 5.0f);
}

// A collider below a moving body is where its transform is, whatever moved in the same frame:
// only the body, something between the collider and the body, or the body turning under an
// unevenly scaled parent (which changes the collider's offset in the body without touching it).
TEST_F(CompoundTest, ChildCollidersAreWhereTheirTransformsAreAfterTheBodyMoves) {
    struct Case {
        const char* name;
        Vec3 frameScale;
        bool moveArm, turnCar;
    };
    const Case cases[] = {
        {"only the body moves", Vec3(1), false, false},
        {"the arm between moves too", Vec3(1), true, false},
        {"the body turns", Vec3(1), false, true},
        {"the body turns under an uneven scale", {2, 1, 1}, false, true},
        {"the arm moves under an uneven scale", {2, 1, 1}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine fresh;
        fresh.time().physicsStep = kStep;
        SceneObject* frame = fresh.CreateSceneObject("Frame");
        frame->transform()->SetLocalScale(c.frameScale);
        SceneObject* car = fresh.CreateSceneObject("Car", frame->transform());
        Body(car, /*kinematic=*/true);
        SceneObject* arm = fresh.CreateSceneObject("Arm", car->transform());
        arm->transform()->SetLocalPosition({1, 0, 0});
        SceneObject* tip = fresh.CreateSceneObject("Tip", arm->transform());
        BoxCollider* box = Box(tip, Vec3(0.2f));
        fresh.Step(kStep);

        for (int i = 1; i <= 3; ++i) {
            car->transform()->SetLocalPosition({0, 0, 3.0f * static_cast<float>(i)});
            if (c.moveArm) arm->transform()->SetLocalPosition({1.0f + static_cast<float>(i), 0, 0});
            if (c.turnCar) car->transform()->SetLocalRotation(math::Euler(0, 90.0f * static_cast<float>(i), 0));
            fresh.Step(kStep);
            const Vec3 at = tip->transform()->position();
            RaycastHit hit;
            ASSERT_TRUE(Physics::Raycast(Ray{at + Vec3(0, 5, 0), {0, -1, 0}}, hit)) << "step " << i;
            EXPECT_EQ(hit.collider, box) << "step " << i;
        }
    }
}

}  // namespace
}  // namespace rs::testing
