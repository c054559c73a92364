// Trigger hooks in a running engine: exact enter / stay / exit steps, both sides told, silent ends.
#include "PhysicsFixture.h"

namespace rs::testing {
namespace {

// A box moved along x through a fixed box of size 2 at the origin, 0.25 m per physics step from
// x = −3.1: they overlap on steps 7..18.
struct PassCase {
    const char* name;
    bool moverTrigger;
    bool fixedTrigger;
    bool useMovePosition;  // else the transform is moved between frames
};

class TriggerPassTest : public PhysicsScene, public ::testing::WithParamInterface<PassCase> {};

TEST_P(TriggerPassTest, BothObjectsGetEnterStayExitOnTheExactSteps) {
    const PassCase& c = GetParam();
    SceneObject* mover = Referable("Mover", {-3.1f, 0, 0});
    BoxCollider* moverBox = Box(mover, Vec3(1), c.moverTrigger);
    RigidBody* rb = Body(mover, /*kinematic=*/true);
    auto* moverLog = mover->AddBehaviour<HookLog>();
    SceneObject* zone = Referable("Zone", {0, 0, 0});
    BoxCollider* zoneBox = Box(zone, Vec3(2), c.fixedTrigger);
    auto* zoneLog = zone->AddBehaviour<HookLog>();

    for (int k = 1; k <= 24; ++k) {
        const Vec3 p{-3.1f + 0.25f * k, 0, 0};
        if (c.useMovePosition)
            rb->MovePosition(p);
        else
            mover->transform()->SetPosition(p);
        Step();
    }
    for (HookLog* log : {moverLog, zoneLog}) {
        EXPECT_EQ(log->StepsOf("enter"), std::vector<int>{7});
        EXPECT_EQ(log->StepsOf("stay"), Steps(7, 18));
        EXPECT_EQ(log->StepsOf("exit"), std::vector<int>{19});
    }
    // Each side is told about the other collider.
    for (Collider* other : moverLog->others) EXPECT_EQ(other, zoneBox);
    for (Collider* other : zoneLog->others) EXPECT_EQ(other, moverBox);
}

// The last case repeats the first with MovePosition instead of a transform edit. The names become
// part of the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Pairs, TriggerPassTest,
                         ::testing::Values(PassCase{"KinematicBoxThroughStaticTrigger", false, true, false},
                                           PassCase{"KinematicTriggerThroughStaticBox", true, false, false},
                                           PassCase{"TwoTriggers", true, true, false},
                                           PassCase{"MovedByMovePosition", false, true, true}),
                         [](const ::testing::TestParamInfo<PassCase>& p) { return std::string(p.param.name); });

using TriggerTest = PhysicsScene;

TEST_F(TriggerTest, NoPairWithoutATriggerOrWithoutABody) {
    SceneObject* a = Referable("StaticTrigger", {0, 0, 0});
    Box(a, Vec3(2), /*trigger=*/true);
    auto* aLog = a->AddBehaviour<HookLog>();
    SceneObject* b = Referable("StaticBox", {0.5f, 0, 0});
    Box(b, Vec3(1));
    SceneObject* c = Referable("KinematicSolid", {5, 0, 0});
    Box(c, Vec3(2));
    Body(c, true);
    auto* cLog = c->AddBehaviour<HookLog>();
    SceneObject* d = Referable("KinematicSolid2", {5.5f, 0, 0});
    Box(d, Vec3(1));
    Body(d, true);
    Step(3);
    EXPECT_TRUE(aLog->lines.empty());
    EXPECT_TRUE(cLog->lines.empty());
}

TEST_F(TriggerTest, TriggerOnAChildOfAMovingBody) {
    Physics::SetGravity(Vec3(0));
    // The cart faces +x (a quarter turn right), its sensor 2 m ahead of it on a child object.
    SceneObject* cart = Referable("Cart", {0, 0, 0});
    cart->transform()->SetRotation(math::Euler(0, 90, 0));
    Box(cart, Vec3(1));
    RigidBody* rb = Body(cart);
    SceneObject* sensor = Referable("Sensor", {0, 0, 0}, cart);
    sensor->transform()->SetLocalPosition({0, 0, 2});
    BoxCollider* sensorBox = Box(sensor, Vec3(0.5f), /*trigger=*/true);
    auto* sensorLog = sensor->AddBehaviour<HookLog>();
    SceneObject* wall = Referable("Wall", {6, 0, 0});
    Box(wall, {1, 4, 4});
    auto* wallLog = wall->AddBehaviour<HookLog>();
    EXPECT_EQ(sensorBox->attachedRigidBody(), rb);

    rb->SetVelocity({5, 0, 0});
    int enteredAt = 0;
    for (int k = 1; k <= 40 && !enteredAt; ++k) {
        Step();
        if (sensorLog->enters) enteredAt = k;
    }
    ASSERT_GT(enteredAt, 0);
    // The sensor's front face (cart x + 2.25) passes the wall's face at 5.5 on this very step.
    const float x = cart->transform()->position().x;
    EXPECT_GT(x + 2.25f, 5.5f);
    EXPECT_LE(x + 2.25f - 5 * kStep, 5.5f + 1e-4f);
    EXPECT_NEAR(sensor->transform()->position().x, x + 2, 1e-4f) << "the child follows the written-back body";
    EXPECT_EQ(wallLog->enters, 1);
    EXPECT_EQ(wallLog->others.front(), sensorBox);
    EXPECT_EQ(sensorLog->lines.front(), "enter Wall@" + std::to_string(enteredAt));
}

// Ending an overlap by switching the collider off in some way.
struct EndCase {
    const char* name;
    void (*end)(SceneObject* mover, BoxCollider* box);
    void (*restore)(SceneObject* mover, BoxCollider* box);
};

class SilentEndTest : public PhysicsScene, public ::testing::WithParamInterface<EndCase> {};

TEST_P(SilentEndTest, EndsThePairWithoutExitAndComesBackWithAFreshEnter) {
    SceneObject* zone = Referable("Zone", {0, 0, 0});
    Box(zone, Vec3(4), /*trigger=*/true);
    auto* zoneLog = zone->AddBehaviour<HookLog>();
    SceneObject* holder = Referable("Holder", {0, 0, 0});
    SceneObject* mover = Referable("Mover", {0, 0, 0}, holder);
    BoxCollider* box = Box(mover, Vec3(1));
    Body(holder, /*kinematic=*/true);

    Step(3);
    ASSERT_EQ(zoneLog->enters, 1);
    ASSERT_EQ(zoneLog->stays, 3);
    GetParam().end(mover, box);
    Step(3);
    EXPECT_EQ(zoneLog->exits, 0);
    EXPECT_EQ(zoneLog->stays, 3);
    GetParam().restore(mover, box);
    Step(2);
    EXPECT_EQ(zoneLog->enters, 2);
    EXPECT_EQ(zoneLog->stays, 5);
    EXPECT_EQ(zoneLog->exits, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SilentEndTest,
    ::testing::Values(EndCase{"DisableCollider", [](SceneObject*, BoxCollider* b) { b->SetEnabled(false); },
                              [](SceneObject*, BoxCollider* b) { b->SetEnabled(true); }},
                      EndCase{"DeactivateObject", [](SceneObject* g, BoxCollider*) { g->SetActive(false); },
                              [](SceneObject* g, BoxCollider*) { g->SetActive(true); }},
                      EndCase{"DeactivateParent",
                              [](SceneObject* g, BoxCollider*) { g->parentObject()->SetActive(false); },
                              [](SceneObject* g, BoxCollider*) { g->parentObject()->SetActive(true); }},
                      EndCase{"DestroyCollider",
                              [](SceneObject*, BoxCollider* b) { Engine::Current().DestroyNow(b); },
                              [](SceneObject* g, BoxCollider*) { g->AddBehaviour<BoxCollider>(); }}),
    [](const ::testing::TestParamInfo<EndCase>& p) { return std::string(p.param.name); });

// A wheel slot that disarms itself when something enters, as game code does.
class DisarmOnEnter : public Behaviour {
public:
    int enters = 0;
    void OnTriggerEnter(Collider*) override {
        ++enters;
        GetBehaviour<BoxCollider>()->SetEnabled(false);
    }
};

TEST_F(TriggerTest, ColliderDisabledInsideItsEnterHookGetsNoMoreHooksForThatPair) {
    SceneObject* slot = Referable("Slot", {0, 0, 0});
    Box(slot, Vec3(1), /*trigger=*/true);
    auto* disarm = slot->AddBehaviour<DisarmOnEnter>();
    SceneObject* player = Referable("Player", {0, 0, 0});
    Box(player, Vec3(1));
    Body(player, true);
    auto* playerLog = player->AddBehaviour<HookLog>();
    Step(3);
    EXPECT_EQ(disarm->enters, 1);
    // The slot's object is told first (it was made first); its pair ended inside the hook.
    EXPECT_TRUE(playerLog->lines.empty());
}

TEST_F(TriggerTest, TriggerFlagTurnedOffWhileInsideEndsWithAnExit) {
    SceneObject* bay = Referable("Bay", {0, 0, 0});
    Box(bay, Vec3(3));
    auto* bayLog = bay->AddBehaviour<HookLog>();
    SceneObject* car = Referable("Car", {0, 0, 0});
    BoxCollider* shell = Box(car, Vec3(1), /*trigger=*/true);
    Body(car, true);
    Step(2);
    shell->isTrigger = false;
    Step(2);
    EXPECT_EQ(bayLog->enters, 1);
    EXPECT_EQ(bayLog->exits, 1);
    EXPECT_EQ(bayLog->StepsOf("exit"), std::vector<int>{3});
}

// With a second engine made after this one (so current while the bodies are built), the colliders
// still join this engine's physics, and its steps call their hooks; the other engine's steps,
// with their own physics, call none.
TEST_F(TriggerTest, CollidersMadeWhileAnotherEngineIsCurrentTriggerInTheirOwnEngine) {
    Engine other;
    other.GetSystem<PhysicsSystem>();
    ASSERT_EQ(&Engine::Current(), &other);
    SceneObject* zone = Referable("Zone", {0, 0, 0});
    Box(zone, Vec3(2), /*trigger=*/true);
    auto* zoneLog = zone->AddBehaviour<HookLog>();
    SceneObject* car = Referable("Car", {0, 0, 0});
    Box(car, Vec3(1));
    Body(car, /*kinematic=*/true);
    for (int i = 0; i < 3; ++i) other.Step(kStep);
    EXPECT_TRUE(zoneLog->lines.empty());
    Step(2);
    EXPECT_EQ(zoneLog->StepsOf("enter"), std::vector<int>{1});
    EXPECT_EQ(zoneLog->StepsOf("stay"), Steps(1, 2));
    // A ray through both boxes finds them in this engine's world only.
    const Ray down{{0, 5, 0}, {0, -1, 0}};
    EXPECT_EQ(physics().RaycastAll(down, 10, /*hitTriggers=*/true).size(), 2u);
    EXPECT_TRUE(other.GetSystem<PhysicsSystem>().RaycastAll(down, 10, true).empty());
}

}  // namespace
}  // namespace rs::testing
