// The repair bay on a docked wheels car: the lift's raise and lowering per upgrade level (whole
// seconds of 5 ÷ (level + 1), none from level 5 on), the meter and the lift following the routine,
// the wheels tossed when the lift is up, the repair finished by the last wheel, and the car sent
// off with 3 × repairLevel tips. The bay stays busy for the car's whole stay.
#include "ServiceFixture.h"
#include "economy/UnlockableUpgrades.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/RadialSegmentedMeter.h"

namespace service_test {
namespace {

class RepairBayTest : public RoadsideTest {
protected:
    // The roadside with the main bay's lift at upgrade level `level` of seven.
    void LoadAtLevel(int level) {
        Preferences::SetInt("UnlockableUpgrades_405_level", level);
        Load(RoadsideScene(true, 7));
        Frames(1);
        bay = BayNamed("Bay");
    }
    // A wheels customer handed to the bay as the tow hook does, from just outside it.
    Vexa_TowableObject* DockCar() {
        SceneObject* car = engine.Clone(engine.FindById(100), kBay + Vec3(0, 0, 8), math::Identity());
        auto* towable = car->GetBehaviour<Vexa_TowableObject>();
        towable->DockAtStation(bay->transform());
        return towable;
    }
    float Platform() const { return bay->lift->transform()->localPosition().y; }
    int LooseWheels() {
        int n = 0;
        for (auto& root : engine.scene().roots())
            if (root->name().rfind("Wheel", 0) == 0 && root->name().size() == 6 && root->GetBehaviour<RigidBody>()) ++n;
        return n;
    }
    int Tips() {
        int n = 0;
        for (auto& root : engine.scene().roots()) n += root->name() == "Money";
        return n;
    }

    Vexa_RepairStation* bay = nullptr;
};

struct LevelCase {
    int level;
    int seconds;  // of one raise or lowering
};

class LiftTimingTest : public RepairBayTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LiftTimingTest, RaiseAndLoweringTakeTheLevelsWholeSeconds) {
    const LevelCase c = GetParam();
    LoadAtLevel(c.level);
    ASSERT_EQ(bay->LiftDuration(), c.seconds);
    EXPECT_EQ(bay->lift.Get(), engine.FindById(400 + 10 + 2 * c.level + 1)) << "the level's own lift model";
    Vexa_TowableObject* car = DockCar();
    EXPECT_EQ(car->repairLevel, c.level + 1);
    ASSERT_TRUE(RunUntil([&] { return bay->col->enabled(); }, 30)) << "the repair starts once the car is in place";

    // Raise: a 1 s pause, then the level's duration; a duration of 0 ends after a single step.
    int frames = 0;
    while (car->wheelsToReplaceCount == 0 && frames < 400) {
        Frames(1);
        ++frames;
    }
    const int expected = 50 + 50 * c.seconds + (c.seconds == 0 ? 1 : 0);
    EXPECT_NEAR(frames, expected, 1);
    EXPECT_EQ(car->wheelsToReplaceCount, 4);
    EXPECT_NEAR(Platform(), 2.0f, 1e-3f) << "the lift is up";

    // Lowering after the last wheel, then the car leaves with 3 × repairLevel tips.
    for (int i = 0; i < 4; ++i) car->ReplaceWheel(i);
    frames = 0;
    while (car->transform()->parent() && frames < 400) {
        Frames(1);
        ++frames;
    }
    EXPECT_NEAR(frames, 50 * c.seconds + (c.seconds == 0 ? 1 : 0), 1);
    EXPECT_NEAR(Platform(), 0.0f, 1e-3f);
    EXPECT_EQ(Tips(), 3 * (c.level + 1));
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

INSTANTIATE_TEST_SUITE_P(Levels, LiftTimingTest,
                         ::testing::Values(LevelCase{0, 5}, LevelCase{1, 2}, LevelCase{2, 1}, LevelCase{4, 1},
                                           LevelCase{5, 0}, LevelCase{6, 0}),
                         [](const auto& p) { return "Level" + std::to_string(p.param.level); });

TEST_F(RepairBayTest, ServesAWheelsCarFromDockingToDeparture) {
    LoadAtLevel(0);
    Vexa_TowableObject* car = DockCar();
    RadialSegmentedMeter* meter = car->wheelsMeter.Get();
    EXPECT_TRUE(bay->serviceType->inUse) << "busy while the car slides in";
    ASSERT_TRUE(RunUntil([&] { return bay->col->enabled(); }, 30));
    EXPECT_EQ(car->transform()->parent(), bay->lift->transform());
    EXPECT_FALSE(meter->sceneObject()->active()) << "not during the pause";
    EXPECT_TRUE(car->GetRB()->isKinematic);

    // Half-way through the 5 s raise the meter shows half and the lift is half up.
    Frames(50 + 125);
    EXPECT_TRUE(meter->sceneObject()->active());
    EXPECT_NEAR(meter->removedSegments, 0.5f, 0.01f);
    EXPECT_NEAR(Platform(), 1.0f, 0.02f);
    EXPECT_EQ(car->wheelsToReplaceCount, 0);

    // Up: the meter hides and the car throws off its four wheels; each prompt shows.
    ASSERT_TRUE(RunUntil([&] { return car->wheelsToReplaceCount == 4; }, 130));
    EXPECT_FALSE(meter->sceneObject()->active());
    EXPECT_EQ(meter->removedSegments, 1.0f);
    EXPECT_EQ(LooseWheels(), 4);
    for (auto& prompt : car->wheelsPrompts) EXPECT_TRUE(prompt->active());
    EXPECT_EQ(car->wheels.size(), 4u) << "the slots stay on the car";
    EXPECT_TRUE(bay->serviceType->inUse);

    // Three wheels fitted: each hides its own prompt; nothing else happens.
    for (int i : {2, 0, 3}) car->ReplaceWheel(i);
    EXPECT_FALSE(car->wheelsPrompts[0]->active());
    EXPECT_TRUE(car->wheelsPrompts[1]->active());
    EXPECT_FALSE(car->isStaffTaskCompleted);
    Frames(100);
    EXPECT_NEAR(Platform(), 2.0f, 1e-3f);

    // The loose wheels are gone 5 s after the toss.
    Frames(150);
    EXPECT_EQ(LooseWheels(), 0);

    // The last wheel: the repair is done and the lift comes down over 5 s; still busy meanwhile.
    car->ReplaceWheel(1);
    EXPECT_TRUE(car->isStaffTaskCompleted);
    EXPECT_TRUE(meter->sceneObject()->active());
    Frames(125);
    EXPECT_NEAR(Platform(), 1.0f, 0.02f);
    EXPECT_NEAR(meter->removedSegments, 0.5f, 0.01f);
    EXPECT_TRUE(bay->serviceType->inUse) << "the car is still on the lift";
    ASSERT_TRUE(RunUntil([&] { return car->transform()->parent() == nullptr; }, 130));

    // Down and away: the bay is free, the car has a body again and heads for the cashier.
    EXPECT_FALSE(bay->serviceType->inUse);
    EXPECT_FALSE(bay->col->enabled());
    EXPECT_FALSE(meter->sceneObject()->active());
    EXPECT_EQ(bay->liftAnim->GetCurrentStateInfo().name, "Lift_Idle");
    ASSERT_NE(car->GetRB(), nullptr);
    EXPECT_FALSE(car->GetRB()->isKinematic);
    EXPECT_TRUE(car->agent->enabled());
    EXPECT_EQ(car->destination, kCashier);
    EXPECT_EQ(Tips(), 3);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(RepairBayTest, WalkAwayDropsTipsAndHeadsForTheCashierOnlyWhenServiced) {
    LoadAtLevel(2);
    Vexa_TowableObject* car = DockCar();
    EXPECT_EQ(car->repairLevel, 3);
    ASSERT_TRUE(RunUntil([&] { return car->wheelsToReplaceCount == 4; }, 200));
    for (int i = 0; i < 4; ++i) car->ReplaceWheel(i);
    ASSERT_TRUE(RunUntil([&] { return car->transform()->parent() == nullptr; }, 100));
    const Vec3 at = car->transform()->position();

    // Nine tips on a disc of radius 2 round (x + 2, z + 2), each at twice the template's size.
    int tips = 0;
    for (auto& root : engine.scene().roots()) {
        if (root->name() != "Money") continue;
        ++tips;
        const Vec3 p = root->transform()->position();
        EXPECT_LE(glm::distance(Vec2(p.x, p.z), Vec2(at.x + 2, at.z + 2)), 2.0f + 1e-3f);
        EXPECT_NEAR(p.y, at.y, 1e-3f);
        EXPECT_EQ(root->transform()->localScale(), Vec3(2));
    }
    EXPECT_EQ(tips, 9);
    // Happy: the cross-fade runs and the bubble shows the happy icon for 3 s.
    EXPECT_EQ(car->anim->GetNextStateInfo().name, "Vexa_TowableObject_Happy");
    EXPECT_TRUE(car->requirementPrompt->active());
    EXPECT_EQ(car->requirementIconRenderer->sprite.Get(), car->happyIcon.Get());
    Frames(150);
    EXPECT_FALSE(car->requirementPrompt->active());

    // Paid at the counter, it heads for the exit and is removed on arrival.
    EXPECT_EQ(car->destination, kCashier);
    car->PayAtCounter();
    EXPECT_TRUE(car->hasPaid);
    EXPECT_EQ(car->destination, kFinish);
    Ref<SceneObject> gone = car->sceneObject();
    ASSERT_TRUE(RunUntil([&] { return !gone; }, 60 * 50));
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(RepairBayTest, ACarThatWasNotServicedDrivesToTheExitAndStaysThere) {
    LoadAtLevel(0);
    SceneObject* g = engine.Clone(engine.FindById(100), Vec3(5, 0, -20), math::Identity());
    auto* car = g->GetBehaviour<Vexa_TowableObject>();
    Frames(1);
    car->WalkAway();
    EXPECT_EQ(car->destination, kFinish);
    ASSERT_TRUE(RunUntil([&] { return car->agent->remainingDistance() <= car->agent->stoppingDistance; }, 60 * 50));
    Frames(10);
    EXPECT_TRUE(car->sceneObject()->activeInTree()) << "only a paid car vanishes";
}

TEST_F(RepairBayTest, ALiftModelSwappedUnderACarTakesTheCarAlong) {
    LoadAtLevel(0);
    Vexa_TowableObject* car = DockCar();
    ASSERT_TRUE(RunUntil([&] { return car->wheelsToReplaceCount == 4; }, 400));
    SceneObject* oldModel = engine.FindById(410);
    auto* zone = engine.FindFirst<UnlockableUpgrades>();
    ASSERT_NE(zone, nullptr);

    // As the zone upgrades: only the next level's model shows, then OnUpgrade.
    zone->currentLevel = 1;
    oldModel->SetActive(false);
    zone->OnUpgrade.Invoke();
    EXPECT_EQ(bay->lift.Get(), engine.FindById(413));
    EXPECT_EQ(car->transform()->parent(), bay->lift->transform());
    EXPECT_TRUE(car->sceneObject()->activeInTree());
    EXPECT_LT(glm::distance(car->transform()->localPosition(), Vec3(-11, 0, 0)), 1e-3f);

    // The repair carries on to the end on the new model (2 s a phase at level 1).
    for (int i = 0; i < 4; ++i) car->ReplaceWheel(i);
    ASSERT_TRUE(RunUntil([&] { return car->transform()->parent() == nullptr; }, 120));
    EXPECT_TRUE(car->agent->enabled());
    EXPECT_FALSE(bay->serviceType->inUse);
}

}  // namespace
}  // namespace service_test
