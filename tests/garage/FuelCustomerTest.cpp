// A customer who needs fuel, in a garage saved at step 6 (the fuel station bought, bay 1's lift
// upgraded once): it breaks down in the fuel lay-by (step 6 → 7), is towed through the fuel
// station, the truck brings it the pump's nozzle, and when the ten seconds of pumping are over it
// leaves with six tips (step 7 → 8, which shows the first HELPER zone).
#include "GarageFixture.h"

#include "platform/ui/RadialSegmentedMeter.h"
#include "stations/Service_GasTank.h"
#include "stations/Staff_Controller.h"

namespace garage_test {
namespace {

TEST_F(GarageTest, AFuelCustomerFromBreakdownToDeparture) {
    Load([] {
        Preferences::SetInt("CurrentSequenceStep", 6);
        for (int id : {300, 400}) {
            Preferences::SetInt("Unlockable_" + std::to_string(id) + "_unlocked", 1);
            Preferences::SetInt("Unlockable_" + std::to_string(id) + "_remainingValue", 0);
        }
        Preferences::SetInt("UnlockableUpgrades_100030_level", 1);
    });
    Frames(2);
    ASSERT_TRUE(Vexa_GameController::Instance->fuelUnlocked) << "the bought GAS zone turns fuel customers on";
    ASSERT_EQ(Cars(ServiceTypes::Fuel).size(), 1u) << "the first frame sends a fuel customer too";
    EXPECT_TRUE(Obj(600)->activeInTree()) << "step 6 shows the fuel lane's signs";

    Vexa_TowableObject* car = WaitForBrokenDown(ServiceTypes::Fuel, 60 * 20);
    ASSERT_TRUE(car);
    EXPECT_LT(glm::distance(car->transform()->position(), Obj(34)->transform()->position()), 1.2f);
    EXPECT_EQ(Step(), 7);
    const auto& step7 = Sequence()->sequenceSteps[7].objects;
    EXPECT_NE(std::find(step7.begin(), step7.end(), Ref<SceneObject>(car->sceneObject())), step7.end());

    // While it is on the hook the station marks where to bring it.
    Service_Pump* pump = Fuel(kFuel1Id)->pump.Get();
    ASSERT_TRUE(HookCar(car));
    EXPECT_TRUE(pump->triggerAreaIndicator->active());
    ASSERT_TRUE(TowTo(car, Obj(kFuel1Id)));
    EXPECT_EQ(car->dockedStation.Get(), Obj(kFuel1Id));
    EXPECT_FALSE(pump->triggerAreaIndicator->active());
    // Slid into place, it asks for fuel: the pump is armed and shows its pop-up.
    ASSERT_TRUE(RunUntil([&] { return pump->col->enabled(); }, 60));
    EXPECT_TRUE(pump->indicatorPopUp->active());

    // Through the pump for the nozzle, then up to the filler on the car's left rear.
    std::vector<ServiceTypes> taken;
    Carrier()->onPumpTaken.AddListener([&](ServiceTypes t) { taken.push_back(t); });
    ServeFuel(car);
    EXPECT_EQ(taken, std::vector<ServiceTypes>{ServiceTypes::Fuel});
    EXPECT_TRUE(car->isStaffTaskCompleted);
    EXPECT_FALSE(Carrier()->currentHoldingPump);

    // Ten seconds of pumping fill the meter (its removed share tells how long it has run); then
    // the car drives off and drops its tips.
    const double started = Now() - (1.0 - car->fuelMeter->removedSegments) * Station_Fuel::pumpSeconds;
    ASSERT_TRUE(RunUntil([&] { return car->transform()->parent() == nullptr; }, 60 * 12));
    EXPECT_NEAR(Now() - started, Station_Fuel::pumpSeconds, 0.05);
    EXPECT_EQ(car->fuelMeter->removedSegments, 0.0f);
    EXPECT_EQ(Step(), 8);
    EXPECT_TRUE(Obj(800)->activeInTree());
    const int before = Stats()->income;
    CollectTips(car->transform()->position(), 15);
    EXPECT_EQ(Stats()->income - before, 6 * 5) << "a fuel customer tips six bundles";

    // The nozzle is home and the station free for the next car.
    ASSERT_TRUE(RunUntil([&] { return !Obj(kFuel1Id)->GetBehaviour<Service_Type>()->inUse; }, 60 * 2));
    EXPECT_EQ(Fuel(kFuel1Id)->Nozzle()->transform()->parent(), pump->transform());
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

// The hired worker brings the nozzle to a fuel car while the truck, holding the next fuel car with
// no station free for it, stands by the first car's filler. The worker cannot get past the truck,
// and the truck's car needs the station the worker's car holds: the player, with nothing else to
// do, has to pull clear for either to go on.
TEST_F(GarageTest, APlayerWithNothingToDoPullsClearOfAWorkerBringingTheNozzle) {
    Load([] {
        Preferences::SetInt("CurrentSequenceStep", 9);
        for (int id : {300, 400, 800}) {
            Preferences::SetInt("Unlockable_" + std::to_string(id) + "_unlocked", 1);
            Preferences::SetInt("Unlockable_" + std::to_string(id) + "_remainingValue", 0);
        }
        Preferences::SetInt("UnlockableUpgrades_100030_level", 1);
    });
    Frames(2);
    Staff_Controller* worker = Obj(811)->GetBehaviour<Staff_Controller>();
    ASSERT_TRUE(worker && worker->sceneObject()->activeInTree()) << "the first HELPER zone shows its worker";
    // The worker keeps out of it until the scene is set.
    worker->SetEnabled(false);
    Play(player.PlayOnce());
    ASSERT_EQ(player.lastDecision, "play") << "the title's PLAY button comes first";

    // Two fuel customers: the first into the station, the second onto the hook.
    Vexa_TowableObject* first = WaitForBrokenDown(ServiceTypes::Fuel, 60 * 20);
    ASSERT_TRUE(first);
    ASSERT_TRUE(HookCar(first));
    ASSERT_TRUE(TowTo(first, Obj(kFuel1Id)));
    Vexa_TowableObject* second = nullptr;
    RunUntil(
        [&] {
            for (auto* c : Cars(ServiceTypes::Fuel))
                if (c != first && BrokenDown(c)) second = c;
            return second != nullptr;
        },
        60 * 60);
    ASSERT_TRUE(second);
    ASSERT_TRUE(HookCar(second));

    // The truck parks by the first car's filler; the worker fetches the nozzle and is stopped there.
    const Vec3 filler = first->gasTank->transform()->position();
    ASSERT_TRUE(Play(player.GoTo(filler + Vec3(1.4f, 0, 6), 0.8f)));
    ASSERT_TRUE(Play(player.GoTo(filler + Vec3(1.4f, 0, -1), 0.6f)));
    ASSERT_EQ(HeldCar(), second);
    worker->SetEnabled(true);
    ASSERT_TRUE(RunUntil([&] { return worker->currentHoldingPump.Get() != nullptr; }, 60 * 20))
        << "the worker did not take the nozzle";
    RunUntil([&] { return !worker->currentHoldingPump; }, 60 * 5);
    ASSERT_TRUE(worker->currentHoldingPump) << "the truck was not in the worker's way: nothing tested here";

    // Nothing for the player to do but wait: it pulls clear first. The worker gets through, the
    // car is fuelled and leaves, and the station is free for the car on the hook.
    Play(player.PlayOnce());
    EXPECT_EQ(player.lastDecision, "wait");
    ASSERT_TRUE(RunUntil([&] { return !worker->currentHoldingPump; }, 60 * 10)) << "the worker is still stuck";
    EXPECT_TRUE(RunUntil([&] { return !Obj(kFuel1Id)->GetBehaviour<Service_Type>()->inUse; }, 60 * 15));
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

}  // namespace
}  // namespace garage_test
