// Rigid bodies in a running engine: falling, sleeping, and what game code does to them at run time.
#include "PhysicsFixture.h"

namespace rs::testing {
namespace {

using RigidBodyTest = PhysicsScene;

TEST_F(RigidBodyTest, FallsUnderGravityAndRestsAsleepWithExactlyZeroVelocity) {
    Physics::SetGravity({0, -10, 0});
    Floor();
    SceneObject* crate = Referable("Crate", {0, 3, 0});
    Box(crate, Vec3(1));
    RigidBody* rb = Body(crate);

    Step(10);
    EXPECT_NEAR(rb->velocity().y, -10.0f * 10 * kStep, 1e-4f);
    EXPECT_LT(crate->transform()->position().y, 3.0f) << "the pose is written back to the transform";
    EXPECT_FALSE(rb->IsSleeping());

    int frames = 10;
    while (!rb->IsSleeping() && frames < 500) {
        Step();
        ++frames;
    }
    ASSERT_TRUE(rb->IsSleeping());
    EXPECT_LT(frames * kStep, 3.0f);
    EXPECT_NEAR(crate->transform()->position().y, 0.5f, 0.02f);
    EXPECT_EQ(rb->velocity(), Vec3(0));
    EXPECT_EQ(rb->angularVelocity(), Vec3(0));

    // Zeroing the velocity by hand (as a player controller does when the finger lifts) keeps it asleep.
    rb->SetVelocity(Vec3(0));
    Step(30);
    EXPECT_TRUE(rb->IsSleeping());
    EXPECT_EQ(rb->velocity(), Vec3(0));
}

TEST_F(RigidBodyTest, ForcesImpulsesAndFreezeConstraints) {
    Physics::SetGravity(Vec3(0));
    SceneObject* a = Referable("A", {0, 0, 0});
    Box(a, Vec3(1));
    RigidBody* pushed = Body(a);
    pushed->mass = 2;
    SceneObject* b = Referable("B", {10, 0, 0});
    Box(b, Vec3(1));
    RigidBody* frozen = Body(b);
    frozen->constraints = FreezeConstraints::FreezePositionX | FreezeConstraints::FreezeRotation;

    pushed->AddForce({4, 0, 0}, ForceMode::Impulse);  // 4 N·s on 2 kg
    EXPECT_NEAR(pushed->velocity().x, 2.0f, 1e-5f);
    pushed->AddForce({0, 100, 0});  // 100 N for one 0.02 s step on 2 kg
    frozen->AddForce({5, 5, 0}, ForceMode::VelocityChange);
    frozen->AddTorque({3, 3, 3}, ForceMode::VelocityChange);
    Step();
    EXPECT_NEAR(pushed->velocity().y, 1.0f, 1e-4f);
    EXPECT_NEAR(pushed->velocity().x, 2.0f, 1e-5f);
    Step(9);
    EXPECT_NEAR(a->transform()->position().x, 2.0f * 10 * kStep, 1e-4f);
    EXPECT_EQ(b->transform()->position().x, 10.0f);
    EXPECT_GT(b->transform()->position().y, 0.5f);
    EXPECT_NEAR(math::Angle(b->transform()->rotation(), math::Identity()), 0.0f, 1e-3f);
}

TEST_F(RigidBodyTest, KinematicFlagAndExternalDrivingAtRunTime) {
    Physics::SetGravity({0, -10, 0});
    Floor();
    SceneObject* car = Referable("Car", {0, 0.5f, 0});
    Box(car, Vec3(1));
    RigidBody* rb = Body(car);
    SceneObject* crate = Referable("Crate", {2, 0.5f, 0});
    Box(crate, Vec3(1));
    Body(crate);
    Step(5);

    // Driven by a navigation agent: the body follows the transform and shoves what is in the way.
    rb->SetDrivenExternally(true);
    for (int i = 1; i <= 40; ++i) {
        car->transform()->SetPosition({0.05f * i, 0.5f, 0});
        Step();
        EXPECT_NEAR(car->transform()->position().x, 0.05f * i, 1e-5f);
    }
    EXPECT_GT(crate->transform()->position().x, 2.9f);

    // Lifted by game code as a kinematic body: gravity does not take it back down.
    rb->SetDrivenExternally(false);
    rb->isKinematic = true;
    car->transform()->SetPosition({-5, 3, 0});
    Step(20);
    EXPECT_EQ(car->transform()->position(), Vec3(-5, 3, 0));

    // Back to dynamic: it drops from where it was put.
    rb->isKinematic = false;
    Step(10);
    EXPECT_LT(car->transform()->position().y, 3.0f);
    EXPECT_NEAR(car->transform()->position().x, -5.0f, 1e-3f);
}

TEST_F(RigidBodyTest, MovePositionOnKinematicAndDynamicBodies) {
    Physics::SetGravity(Vec3(0));
    SceneObject* k = Referable("Kinematic", {0, 0, 0});
    Box(k, Vec3(1));
    RigidBody* kb = Body(k, /*kinematic=*/true);
    SceneObject* d = Referable("Dynamic", {0, 5, 0});
    Box(d, Vec3(1));
    RigidBody* db = Body(d);
    db->SetVelocity({0, 0, 1});

    kb->MovePosition({1, 0, 0});
    kb->MoveRotation(math::Euler(0, 90, 0));
    db->MovePosition({3, 5, 0});
    EXPECT_EQ(k->transform()->position(), Vec3(0)) << "a move happens in the physics step";
    Step();
    EXPECT_NEAR(glm::length(k->transform()->position() - Vec3(1, 0, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(math::Angle(k->transform()->rotation(), math::Euler(0, 90, 0)), 0.0f, 1e-2f);
    EXPECT_NEAR(kb->velocity().x, 1.0f / kStep, 1e-2f) << "a kinematic move has the speed it took";
    // The dynamic body jumped and kept its velocity.
    EXPECT_NEAR(d->transform()->position().x, 3.0f, 1e-5f);
    EXPECT_NEAR(d->transform()->position().z, kStep, 1e-5f);

    // Moving a dynamic body's transform teleports it too.
    d->transform()->SetPosition({-4, 5, 0});
    Step();
    EXPECT_NEAR(d->transform()->position().x, -4.0f, 1e-5f);
    EXPECT_NEAR(d->transform()->position().z, kStep, 1e-5f);
}

TEST_F(RigidBodyTest, AddedAndRemovedAtRunTime) {
    Physics::SetGravity({0, -10, 0});
    SceneObject* wheel = Referable("Wheel", {0, 5, 0});
    BoxCollider* box = Box(wheel, Vec3(0.5f));
    Step(5);
    EXPECT_EQ(wheel->transform()->position().y, 5.0f) << "a collider alone is static";
    EXPECT_EQ(box->attachedRigidBody(), nullptr);

    auto* rb = wheel->AddBehaviour<RigidBody>();
    EXPECT_EQ(box->attachedRigidBody(), rb);
    Step(5);
    EXPECT_LT(wheel->transform()->position().y, 5.0f);

    engine.Destroy(rb);
    Step();  // destroyed at the end of this frame
    const float y = wheel->transform()->position().y;
    Step(5);
    EXPECT_EQ(wheel->transform()->position().y, y);
    EXPECT_EQ(wheel->GetBehaviour<RigidBody>(), nullptr);
    EXPECT_EQ(box->attachedRigidBody(), nullptr);
}

TEST_F(RigidBodyTest, BadSettingsAreReportedOnceAndSafeValuesUsed) {
    LogCapture log;
    SceneObject* g = Referable("Heavy", {0, 0, 0});
    RigidBody* rb = Body(g, false, false);
    rb->mass = 4;
    Step();
    rb->mass = -1;
    rb->drag = -2;
    Step(3);
    rb->AddForce({8, 0, 0}, ForceMode::Impulse);
    EXPECT_NEAR(rb->velocity().x, 2.0f, 1e-5f) << "the old mass stays";
    Step(5);
    EXPECT_NEAR(rb->velocity().x, 2.0f, 1e-5f) << "no drag";
    ASSERT_EQ(log.errors().size(), 2u);
    // The one shape of every report: the behaviour, its object, the field, what is wrong, what is kept.
    EXPECT_EQ(log.errors()[0], "RigidBody on \"Heavy\": field \"mass\": must be above 0, got -1; keeping 4");
    EXPECT_EQ(log.errors()[1], "RigidBody on \"Heavy\": field \"drag\": must be at least 0, got -2; keeping 0");
}

}  // namespace
}  // namespace rs::testing
