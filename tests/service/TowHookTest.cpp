// The tow hook on the real physics: a broken-down car grabbed in three phases (its point released
// and the next customer sent at the end of the first), one car at a time, and the hand-over when
// the hook leaves a free station of the car's kind — but not a station of the other kind or a busy
// one. Also the rope kept at its distance plus the initial slack.
#include <cmath>

#include "ServiceFixture.h"
#include "platform/fx/Rope.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "service/Vexa_TowController.h"

namespace service_test {
namespace {

using TowHookTest = RoadsideTest;

constexpr int kPhase1Frames = 25;  // 0.5 s at 0.02 s a frame
constexpr int kPhase2Frames = 50;  // 1 s
constexpr int kPhase3Frames = 25;  // 0.5 s

TEST_F(TowHookTest, GrabsInThreePhasesAndSendsTheNextCustomerAtTheEndOfTheFirst) {
    Vexa_TowableObject* car = BrokenDownWheelsCar();
    ASSERT_NE(car, nullptr);
    Vexa_TowHook* hook = Hook();
    Transform* hookBody = hook->attachableHook->transform();
    auto* hookRb = hookBody->sceneObject()->GetBehaviour<RigidBody>();
    auto* dispatcher = Vexa_GameController::Instance.Get();
    std::vector<ServiceTypes> hooked;
    Carrier()->onHook.AddListener([&](ServiceTypes t) { hooked.push_back(t); });

    PlaceHookAt(car->transform()->position());
    ASSERT_TRUE(RunUntil([&] { return car->isHooked; }, 3));
    // The grab itself: the car is claimed, the hook is not holding it yet.
    EXPECT_FALSE(hook->isHooked);
    EXPECT_EQ(hook->currentState, Vexa_TowHook::States::Towing);
    EXPECT_TRUE(hook->alarmLight->isPlaying());
    EXPECT_EQ(hooked, std::vector<ServiceTypes>{ServiceTypes::Wheels});
    for (const char* bay : {"Bay", "BusyBay"})
        EXPECT_TRUE(BayNamed(bay)->indicatorPopup->active()) << bay << ": a wheels car is on the hook";
    EXPECT_FALSE(engine.FindById(503)->active()) << "the fuel station's marker is for fuel cars";
    EXPECT_TRUE(hookRb->isKinematic);
    EXPECT_TRUE(dispatcher->occupiedWheelBreakdownPoints[0]);

    // Phase 1: the hook body flies to the car's target point; the point stays taken until it ends.
    int frames = 0;
    while (!hook->isHooked && frames < kPhase1Frames + 3) {
        EXPECT_EQ(Cars().size(), 1u) << "no new customer before the end of phase 1";
        Frames(1);
        ++frames;
    }
    EXPECT_NEAR(frames, kPhase1Frames, 1);
    EXPECT_LT(glm::distance(hookBody->position(), car->targetPoint->transform()->position()), 0.05f);
    EXPECT_EQ(car->transform()->parent(), hookBody);
    EXPECT_EQ(hook->attachedObject.Get(), car->sceneObject());
    // GetHooked: the car is no longer a customer at a breakdown point.
    EXPECT_FALSE(car->agent->enabled());
    EXPECT_FALSE(car->requirementPrompt->active());
    EXPECT_FALSE(car->hookAreaIndicator->active());
    EXPECT_TRUE(car->bodyMesh->GetBehaviour<BoxCollider>()->isTrigger);
    ASSERT_NE(car->GetRB(), nullptr);
    EXPECT_TRUE(car->GetRB()->isKinematic);
    EXPECT_FALSE(car->GetRB()->useGravity);
    // Its point was released and refilled at once: the next customer heads for point 0.
    auto wheels = CarsOf(ServiceTypes::Wheels);
    ASSERT_EQ(wheels.size(), 2u);
    EXPECT_EQ(wheels.back()->destination, kWheelPoint0);
    EXPECT_TRUE(dispatcher->occupiedWheelBreakdownPoints[0]);

    // Phase 2: lifted to the hanging point and turned away from the truck; then its body is gone.
    Frames(kPhase2Frames);
    EXPECT_LT(glm::distance(hookBody->position(), hook->attachableMidPoint->transform()->position()), 0.05f);
    Frames(1);
    EXPECT_EQ(car->GetRB(), nullptr) << "towed, the car is carried by the hierarchy alone";

    // Phase 3: into the towing pose, the hook body back at rest, hanging on its joint again.
    Frames(kPhase3Frames);
    EXPECT_FALSE(hook->IsAttaching());
    EXPECT_LT(glm::distance(car->transform()->localPosition(), Vec3(0.1f, -0.4f, 0)), 1e-3f);
    EXPECT_LT(math::Angle(car->transform()->localRotation(), math::Euler(20, 90, 0)), 0.1f);
    EXPECT_FALSE(car->bodyMesh->GetBehaviour<BoxCollider>()->isTrigger);
    EXPECT_FALSE(hookRb->isKinematic);
    EXPECT_TRUE(hook->isHooked);
    EXPECT_LT(glm::distance(hookBody->localPosition(), hook->originalLocalPos), 1e-3f);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(TowHookTest, HoldsOneCarAtATime) {
    const std::vector<Vexa_TowableObject*> cars = TwoBrokenDownCars();
    ASSERT_EQ(cars.size(), 2u);
    Vexa_TowableObject* first = cars[0];
    Vexa_TowableObject* second = cars[1];
    Vexa_TowHook* hook = Hook();

    PlaceHookAt(first->transform()->position());
    ASSERT_TRUE(RunUntil([&] { return first->isHooked; }, 3));
    // Still in phase 1 the hook sweeps over the second car: it is left alone.
    SweepHook(first->transform()->position(), second->transform()->position(), 0.5f);
    ASSERT_TRUE(hook->IsAttaching());
    EXPECT_FALSE(second->isHooked);
    RunUntil([&] { return !hook->IsAttaching(); }, 200);
    EXPECT_EQ(hook->attachedObject.Get(), first->sceneObject());
    // Holding the first car, touching the second again grabs nothing either.
    PlaceHookAt(second->transform()->position() + Vec3(0, 0, 8));
    Frames(2);
    SweepHook(second->transform()->position() + Vec3(0, 0, 8), second->transform()->position(), 0.5f);
    Frames(5);
    EXPECT_FALSE(second->isHooked);
    EXPECT_TRUE(BrokenDown(second));
    EXPECT_EQ(first->transform()->parent(), hook->attachableHook->transform());
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

// The hook driven past a broken-down car parked at an angle, its zone reaching 1 m into the car's
// box at the closest: grabbed whatever the angle.
TEST_F(TowHookTest, GrabsACarParkedAtAnAngleAsTheHookPassesThroughIt) {
    for (float yaw : {0.0f, 30.0f, 60.0f, 90.0f, 135.0f}) {
        SCOPED_TRACE(::testing::Message() << "car turned " << yaw << " degrees");
        Vexa_TowableObject* car = BrokenDownWheelsCar();
        ASSERT_NE(car, nullptr);
        car->transform()->SetRotation(math::Euler(0, yaw, 0));
        Frames(2);
        const Vec3 at = car->transform()->position();
        // Half the car's box (2 × 4 m) across the lane, turned; the fixture's zone is 6 m wide.
        const float r = glm::radians(yaw);
        const float halfAcross = 1.0f * std::abs(std::cos(r)) + 2.0f * std::abs(std::sin(r));
        const Vec3 lane = at + Vec3(3.0f + halfAcross - 1.0f, 0, 0);
        bool grabbed = false;
        for (float z = -9; z <= 9 && !grabbed; z += 0.25f) {
            PlaceHookAt(lane + Vec3(0, 0, z));
            Frames(1);
            grabbed = car->isHooked;
        }
        EXPECT_TRUE(grabbed);
        EXPECT_TRUE(RunUntil([&] { return Hook()->isHooked; }, 40));
        EXPECT_EQ(Hook()->attachedObject.Get(), car->sceneObject());
        EXPECT_TRUE(log.errors().empty()) << log.errors().front();
    }
}

// A car the hook is already inside when it becomes grabbable is grabbed then, without the hook
// having to leave and come back: one that breaks down inside the zone (not taken on its way there),
// and one touched while the hook held another car, which docked while the hook stayed over it.
TEST_F(TowHookTest, GrabsACarItIsAlreadyInsideWhenItBecomesGrabbable) {
    // Each case in a lambda, so that a failed assertion ends only its own case.
    auto breaksDownInside = [&] {
        SCOPED_TRACE("breaks down inside the zone");
        Load();
        // The truck facing -z, south of the first point, its hook zone over the point.
        Truck()->transform()->SetPositionAndRotation(kWheelPoint0 + kHookOffset, math::Euler(0, 180, 0));
        Frames(1);
        ASSERT_EQ(CarsOf(ServiceTypes::Wheels).size(), 1u);
        Vexa_TowableObject* car = CarsOf(ServiceTypes::Wheels).front();
        ASSERT_TRUE(RunUntil([&] { return BrokenDown(car) || car->isHooked; }, 600));
        EXPECT_FALSE(car->isHooked) << "grabbed on its way, before it broke down";
        ASSERT_TRUE(BrokenDown(car));
        EXPECT_TRUE(RunUntil([&] { return car->isHooked; }, 3));
        EXPECT_TRUE(log.errors().empty()) << log.errors().front();
    };
    auto touchedWhileBusy = [&] {
        SCOPED_TRACE("touched while the hook held another car");
        const std::vector<Vexa_TowableObject*> cars = TwoBrokenDownCars();
        ASSERT_EQ(cars.size(), 2u);
        Vexa_TowableObject* first = cars[0];
        Vexa_TowableObject* second = cars[1];
        GrabAndSettle(first);
        // The second car pushed to just past the free bay: leaving the bay's zone, the hook is over it.
        const Vec3 past = kBay - Vec3(0, 0, 6.5f);
        second->transform()->SetPosition(past);
        Frames(2);
        SweepHook(kBay + Vec3(0, 0, 9), past);
        ASSERT_TRUE(first->isDocked);
        EXPECT_TRUE(RunUntil([&] { return second->isHooked; }, 3)) << "free again over a waiting car";
        EXPECT_TRUE(log.errors().empty()) << log.errors().front();
    };
    breaksDownInside();
    touchedWhileBusy();
}

TEST_F(TowHookTest, DocksOnlyWhenLeavingAFreeStationOfTheCarsKind) {
    Vexa_TowableObject* car = BrokenDownWheelsCar();
    ASSERT_NE(car, nullptr);
    GrabAndSettle(car);
    Vexa_TowHook* hook = Hook();
    std::vector<ServiceTypes> released;
    Carrier()->onHookRelease.AddListener([&](ServiceTypes t) { released.push_back(t); });

    // Through and out of a station of the other kind, then a busy one: nothing happens.
    for (Vec3 at : {kFuelStation, kBusyBay}) {
        SweepHook(at + Vec3(0, 0, 9), at - Vec3(0, 0, 9));
        EXPECT_FALSE(car->isDocked);
        EXPECT_TRUE(hook->isHooked);
        EXPECT_EQ(car->transform()->parent(), hook->attachableHook->transform());
    }
    EXPECT_TRUE(released.empty());

    // Into the free wheels bay: nothing while inside; docked on the first step outside.
    Vexa_RepairStation* bay = BayNamed("Bay");
    SweepHook(kBay + Vec3(0, 0, 9), kBay);
    EXPECT_FALSE(car->isDocked);
    int frames = 0;
    for (float z = 0; !car->isDocked && z < 9; z += 0.25f, ++frames) {
        PlaceHookAt(kBay - Vec3(0, 0, z));
        Frames(1);
    }
    ASSERT_TRUE(car->isDocked);
    // Leaving means the zones (4 and 6 deep) no longer overlap: 5 m from the bay's centre.
    EXPECT_NEAR(0.25f * static_cast<float>(frames - 1), 5.0f, 0.3f);
    EXPECT_FALSE(hook->isHooked);
    EXPECT_EQ(hook->currentState, Vexa_TowHook::States::Moving);
    EXPECT_FALSE(hook->alarmLight->isEmitting());
    EXPECT_EQ(hook->attachedObject.Get(), car->sceneObject()) << "kept after release";
    EXPECT_EQ(car->dockedStation.Get(), bay->sceneObject());
    EXPECT_EQ(car->transform()->parent(), bay->lift->transform());
    EXPECT_EQ(car->repairLevel, 1) << "a bay without an upgrade zone is at level index 0";
    EXPECT_EQ(released, std::vector<ServiceTypes>{ServiceTypes::Wheels});
    EXPECT_FALSE(bay->indicatorPopup->active());
    EXPECT_TRUE(bay->serviceType->inUse) << "busy from docking on";
    EXPECT_FALSE(car->smokeTrail->isEmitting());

    // It slides into place in 0.5 s (upright at the bay's centre with this lift) and the repair starts.
    Frames(24);
    EXPECT_FALSE(bay->col->enabled());
    Frames(2);
    EXPECT_LT(glm::distance(car->transform()->localPosition(), Vec3(-11, 0, 0)), 1e-3f);
    EXPECT_LT(math::Angle(car->transform()->localRotation(), math::Euler(0, 90, 90)), 0.1f);
    EXPECT_LT(glm::distance(car->transform()->position(), kBay), 1e-3f);
    EXPECT_LT(math::Angle(car->transform()->rotation(), math::Euler(0, 90, 0)), 0.1f);
    EXPECT_TRUE(bay->col->enabled()) << "the repair has started";

    // The hook is free for the next car, which is on its way to the released point.
    Vexa_TowableObject* next = nullptr;
    ASSERT_TRUE(RunUntil(
        [&] {
            for (auto* c : CarsOf(ServiceTypes::Wheels))
                if (c != car && BrokenDown(c)) next = c;
            return next != nullptr;
        },
        600));
    GrabAndSettle(next);
    EXPECT_TRUE(hook->isHooked);
    EXPECT_EQ(hook->attachedObject.Get(), next->sceneObject());
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(TowHookTest, AFuelCarPassesTheBayAndDocksAtTheFuelStation) {
    Load();
    Frames(1);
    Vexa_GameController::Instance->fuelUnlocked = true;
    Vexa_GameController::Instance->SpawnObject();
    ASSERT_EQ(CarsOf(ServiceTypes::Fuel).size(), 1u);
    Vexa_TowableObject* car = CarsOf(ServiceTypes::Fuel).front();
    ASSERT_TRUE(RunUntil([&] { return BrokenDown(car); }, 600));
    GrabAndSettle(car);
    EXPECT_TRUE(engine.FindById(503)->active()) << "the pump shows where to dock";
    EXPECT_FALSE(BayNamed("Bay")->indicatorPopup->active());

    SweepHook(kBay + Vec3(0, 0, 9), kBay - Vec3(0, 0, 9));
    EXPECT_FALSE(car->isDocked) << "the repair bay serves wheels";
    SweepHook(kFuelStation + Vec3(0, 0, 9), kFuelStation - Vec3(0, 0, 9));
    ASSERT_TRUE(car->isDocked);
    SceneObject* station = engine.Find("FuelStation");
    EXPECT_EQ(car->transform()->parent(), station->transform());
    EXPECT_TRUE(station->GetBehaviour<Service_Type>()->inUse) << "occupied from docking on";
    EXPECT_FALSE(engine.FindById(503)->active());
    EXPECT_FALSE(engine.Find("Pump")->GetBehaviour<BoxCollider>()->enabled());

    // Slid into place in 0.5 s, it asks for fuel: the pump is armed for it.
    Frames(26);
    EXPECT_LT(glm::distance(car->transform()->localPosition(), Vec3(0, 0, 1.5f)), 1e-3f);
    EXPECT_LT(math::Angle(car->transform()->localRotation(), math::Euler(0, 180, 0)), 0.1f);
    EXPECT_TRUE(engine.Find("Pump")->GetBehaviour<BoxCollider>()->enabled());
    EXPECT_TRUE(engine.FindById(504)->active());
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(TowHookTest, DockingDuringTheGrabSettlesTheGrabFirst) {
    Vexa_TowableObject* car = BrokenDownWheelsCar();
    ASSERT_NE(car, nullptr);
    Vexa_TowHook* hook = Hook();
    PlaceHookAt(car->transform()->position());
    ASSERT_TRUE(RunUntil([&] { return hook->isHooked; }, 40));  // phase 1 over, phase 2 running
    ASSERT_TRUE(hook->IsAttaching());
    // Teleport the truck through the bay before the grab has settled.
    SweepHook(kBay + Vec3(0, 0, 6), kBay - Vec3(0, 0, 6), 1.0f);
    ASSERT_TRUE(car->isDocked);
    EXPECT_FALSE(hook->IsAttaching()) << "the rest of the grab is skipped";
    EXPECT_FALSE(hook->attachableHook->GetBehaviour<RigidBody>()->isKinematic);
    EXPECT_EQ(car->transform()->parent(), BayNamed("Bay")->lift->transform());
    Frames(30);
    EXPECT_LT(glm::distance(car->transform()->position(), kBay), 1e-3f) << "not pulled back by the grab";
    EXPECT_FALSE(car->bodyMesh->GetBehaviour<BoxCollider>()->isTrigger);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(TowHookTest, RopeKeepsItsInitialSlackBeyondTheDistance) {
    Load();
    Frames(2);
    auto* tow = engine.FindFirst<Vexa_TowController>();
    ASSERT_NE(tow, nullptr);
    EXPECT_FLOAT_EQ(tow->initLength, 3.5f);
    // Ends 4 apart: the rope is 4 + its initial rest length, on every physics step.
    tow->startPoint->transform()->SetPosition({5, 10, 5});
    tow->endPoint->transform()->SetPosition({5, 6, 5});
    Hook()->attachableHook->GetBehaviour<RigidBody>()->isKinematic = true;
    for (int i = 0; i < 3; ++i) {
        tow->startPoint->transform()->SetPosition({5, 10, 5});
        tow->endPoint->transform()->SetPosition({5, 6, 5});
        Frames(1);
        EXPECT_NEAR(tow->distance, 4.0f, 1e-4f);
        EXPECT_NEAR(tow->rope->length(), 7.5f, 1e-4f);
    }
}

}  // namespace
}  // namespace service_test
