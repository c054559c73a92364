// The fuel station on the real physics: the pump armed only for a ready car, its markers, the
// nozzle's hand-overs to the player and to a worker, the 10 s meter, the glide home and the
// station's occupancy, and two stations that must not mix up their nozzles.
#include "StationsFixture.h"

namespace stations_test {
namespace {

using FuelStationTest = GarageTest;

TEST_F(FuelStationTest, ThePumpIsOffUntilADockedCarIsReadyAndTheMarkersFollowTheService) {
    Load({.worker = false});
    Service_Pump* pump = Pump();
    Vexa_PlayerServiceController* carrier = Carrier();
    EXPECT_FALSE(Armed(pump));
    EXPECT_FALSE(pump->indicatorPopUp->active());
    MoveTruck(PumpAt(kFuelStation));
    Frames(5);
    EXPECT_FALSE(carrier->currentHoldingPump) << "driving through an idle pump takes nothing";
    EXPECT_FALSE(pump->inUse);
    ParkTruck();
    Frames(2);

    // The docking-area marker shows while a fuel car is on the hook.
    carrier->onHook.Invoke(ServiceTypes::Wheels);
    EXPECT_FALSE(pump->triggerAreaIndicator->active());
    carrier->onHook.Invoke(ServiceTypes::Fuel);
    EXPECT_TRUE(pump->triggerAreaIndicator->active());

    Vexa_TowableObject* wheelsCar = DockedCar(ServiceTypes::Wheels, "Bay");
    EXPECT_TRUE(pump->triggerAreaIndicator->active()) << "a wheels car docking leaves it";
    Vexa_TowableObject* car = DockedCar(ServiceTypes::Fuel, "FuelStation");
    EXPECT_FALSE(pump->triggerAreaIndicator->active()) << "the fuel car docked";
    EXPECT_TRUE(Fuel()->serviceType->inUse) << "occupied from docking on";

    // Still sliding into place: the pump stays off, even with the truck standing in it.
    MoveTruck(PumpAt(kFuelStation));
    Frames(10);
    EXPECT_FALSE(Armed(pump));
    EXPECT_FALSE(carrier->currentHoldingPump);
    ASSERT_TRUE(RunUntil([&] { return Armed(pump); }, 30));
    EXPECT_EQ(Fuel()->currentCustomer.Get(), car);
    EXPECT_TRUE(pump->indicatorPopUp->active());
    ASSERT_TRUE(RunUntil([&] { return bool(carrier->currentHoldingPump); }, 2)) << "taken on the fresh entry";
    EXPECT_EQ(carrier->currentHoldingPump.Get(), Nozzle());
    EXPECT_EQ(Nozzle()->transform()->parent(), carrier->pumpHoldPoint->transform());
    EXPECT_LT(glm::length(Nozzle()->transform()->localPosition()), 1e-5f);
    EXPECT_TRUE(pump->inUse);
    EXPECT_FALSE(pump->indicatorPopUp->active());
    EXPECT_TRUE(car->gasTank->indicator->active()) << "the car the nozzle serves is marked";
    EXPECT_FALSE(wheelsCar->gasTank->indicator->active()) << "a car on the lift is not";
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(FuelStationTest, PlayerAndWorkerReachingThePumpOnTheSameFrameOnlyOneTakesTheNozzle) {
    Load();
    Staff_Controller* worker = Worker();
    Vexa_PlayerServiceController* carrier = Carrier();
    Vexa_TowableObject* car = DockedCar(ServiceTypes::Fuel, "FuelStation");
    Frames(1);
    ASSERT_EQ(worker->currentCustomer.Get(), car);
    // Both stand in the volume before it is armed, so both enter on the step that arms it.
    MoveTruck(PumpAt(kFuelStation) + Vec3(0, 0, 0.5f));
    worker->transform()->SetPosition(PumpAt(kFuelStation));
    ASSERT_TRUE(RunUntil([&] { return Pump()->inUse; }, 40));
    const bool playerHas = bool(carrier->currentHoldingPump), workerHas = bool(worker->currentHoldingPump);
    EXPECT_NE(playerHas, workerHas) << "exactly one of them holds it";
    Frames(10);
    EXPECT_EQ(bool(carrier->currentHoldingPump), playerHas);
    EXPECT_EQ(bool(worker->currentHoldingPump), workerHas);
    EXPECT_EQ(Nozzle()->transform()->parent(),
              (playerHas ? carrier->pumpHoldPoint : worker->pumpHoldPoint)->transform());
}

TEST_F(FuelStationTest, TheMeterFillsOverTenSecondsPausesWithTimeAndTheStationIsBusyUntilTheNozzleIsHome) {
    Load({.worker = false});
    Vexa_PlayerServiceController* carrier = Carrier();
    Station_Fuel* station = Fuel();
    Vexa_TowableObject* car = DockedCar(ServiceTypes::Fuel, "FuelStation");
    ASSERT_TRUE(RunUntil([&] { return Armed(Pump()); }, 40));
    MoveTruck(PumpAt(kFuelStation));
    ASSERT_TRUE(RunUntil([&] { return bool(carrier->currentHoldingPump); }, 3));

    MoveTruck(car->gasTank->transform()->position());
    ASSERT_TRUE(RunUntil([&] { return car->isStaffTaskCompleted; }, 3)) << "the nozzle goes into the filler";
    Service_Collectible* nozzle = Nozzle();
    EXPECT_EQ(nozzle->transform()->parent(), car->gasTank->transform());
    EXPECT_LT(glm::distance(nozzle->transform()->localPosition(), Vec3(-0.4f, 0.1f, -0.8f)), 1e-4f);
    EXPECT_LT(math::Angle(nozzle->transform()->localRotation(), math::Euler(0, 145, -90)), 0.01f);
    EXPECT_FALSE(carrier->currentHoldingPump);
    RadialSegmentedMeter* meter = car->fuelMeter.Get();
    EXPECT_TRUE(meter->sceneObject()->active()) << "the meter shows while pumping";
    EXPECT_NEAR(meter->removedSegments, 1 - 0.02f / 10, 1e-5f) << "the first step runs on the frame of entry";
    ParkTruck();

    Frames(124);  // 125 steps of 0.02 s
    EXPECT_NEAR(meter->removedSegments, 0.75f, 1e-4f);
    engine.time().timeScale = 0;
    Frames(100);
    EXPECT_NEAR(meter->removedSegments, 0.75f, 1e-4f) << "paused with the game";
    EXPECT_EQ(car->transform()->parent(), station->transform());
    engine.time().timeScale = 1;

    int frames = 0;
    ASSERT_TRUE(RunUntil([&] { return ++frames, Left(car); }, 600));
    EXPECT_NEAR(frames, 376, 1) << "375 more steps reach 10 s; the service ends on the frame after";
    Service_Pump* pump = Pump();
    EXPECT_FALSE(Armed(pump));
    EXPECT_FALSE(pump->inUse);
    EXPECT_FALSE(pump->indicatorPopUp->active());
    EXPECT_FALSE(car->gasTank->indicator->active());
    EXPECT_FALSE(meter->sceneObject()->active());
    EXPECT_EQ(nozzle->transform()->parent(), pump->transform()) << "back under the pump";
    EXPECT_TRUE(station->serviceType->inUse) << "busy until the nozzle is home";

    const float startDistance = glm::length(nozzle->transform()->localPosition());
    EXPECT_GT(startDistance, 0.5f);
    Frames(8);
    const float midway = glm::length(nozzle->transform()->localPosition());
    EXPECT_GT(midway, 0.1f);
    EXPECT_LT(midway, startDistance);
    EXPECT_TRUE(station->serviceType->inUse);
    frames = 8;
    ASSERT_TRUE(RunUntil([&] { return ++frames, !station->serviceType->inUse; }, 30));
    EXPECT_EQ(frames, 17)
        << "17 steps of 3 × 0.02 (the first on the frame the car left) bring it home; freed on the frame after";
    EXPECT_LT(glm::length(nozzle->transform()->localPosition()), 1e-5f);
    EXPECT_LT(math::Angle(nozzle->transform()->localRotation(), math::Identity()), 0.01f);
    EXPECT_TRUE(log.errors().empty());
}

// A carrier that takes the nozzle while it already stands in the filler's volume (the pump is right
// beside the filler) starts the pumping where it is: it entered the filler before it held anything.
struct Bringer {
    const char* name;
    bool worker;  // else the player's truck
};
void PrintTo(const Bringer& c, std::ostream* os) { *os << c.name; }

class FillerReachedFirst : public GarageTest, public ::testing::WithParamInterface<Bringer> {};

TEST_P(FillerReachedFirst, TakingTheNozzleInsideTheFillersVolumeStartsThePumping) {
    const bool byWorker = GetParam().worker;
    Load({.worker = byWorker, .pumpOffset = kPumpBesideFiller});
    const Vec3 pumpAt = kFuelStation + kPumpBesideFiller;
    Vexa_TowableObject* car = DockedCar(ServiceTypes::Fuel, "FuelStation");
    Staff_Controller* worker = Worker();
    SceneObject* carrier = Truck();
    if (byWorker) {
        Frames(1);
        ASSERT_EQ(worker->currentCustomer.Get(), car) << "sent to the pump";
        carrier = worker->sceneObject();
    }
    carrier->transform()->SetPosition(pumpAt);  // there before the car is in place
    ASSERT_TRUE(RunUntil([&] { return Armed(Pump()); }, 40));
    ASSERT_TRUE(car->gasTank->GetBehaviour<BoxCollider>()->bounds().Intersects(
        carrier->GetBehaviour<BoxCollider>()->bounds()))
        << "the car slid in round the carrier before the nozzle was free";

    Transform* tank = car->gasTank->transform();
    ASSERT_TRUE(RunUntil([&] { return Nozzle()->transform()->parent() == tank; }, 3));
    EXPECT_TRUE(car->isStaffTaskCompleted);
    EXPECT_TRUE(car->fuelMeter->sceneObject()->active());
    EXPECT_FALSE(Carrier()->currentHoldingPump);
    if (byWorker) {
        EXPECT_FALSE(worker->currentHoldingPump);
        EXPECT_TRUE(worker->isTaskComplete);
    }
    ASSERT_TRUE(RunUntil([&] { return Left(car); }, 60 * 11));
    ASSERT_TRUE(RunUntil([&] { return !Fuel()->serviceType->inUse; }, 30)) << "the station is free again";
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

INSTANTIATE_TEST_SUITE_P(Carriers, FillerReachedFirst,
                         ::testing::Values(Bringer{"Worker", true}, Bringer{"Truck", false}),
                         [](const auto& p) { return std::string(p.param.name); });

// A worker sent for the nozzle while it stands in the armed pump's volume (it lingered there on
// another task when that car was finished) is handed the nozzle without walking out and back.
TEST_F(FuelStationTest, AWorkerSentForTheNozzleWhileInThePumpsVolumeIsHandedIt) {
    Load();
    const auto [w, wheelsCar, fuelCar] = WorkerOnWheelsWhileAPumpArms();
    ASSERT_FALSE(HasFailure());
    w->transform()->SetPosition(PumpAt(kFuelStation));
    w->agent->SetDestination(PumpAt(kFuelStation));
    Frames(3);
    ASSERT_FALSE(w->currentHoldingPump) << "not while on the wheels car";

    wheelsCar->isStaffTaskCompleted = true;  // as when the player fits the last wheel
    ASSERT_TRUE(RunUntil([&] { return w->currentCustomer.Get() == fuelCar; }, 3));
    ASSERT_TRUE(RunUntil([&] { return bool(w->currentHoldingPump); }, 3)) << "handed over where it stands";
    EXPECT_TRUE(Pump()->inUse);
    ASSERT_TRUE(
        RunUntil([&] { return Nozzle()->transform()->parent() == fuelCar->gasTank->transform(); }, 60 * 10));
}

// With two fuel stations each nozzle serves its own station: a carrier holding one cannot take or
// lock the other pump, cannot start pumping at the other station's car, and a worker delivering
// the other nozzle leaves the one in the player's hand alone.
TEST_F(FuelStationTest, TwoStationsKeepTheirNozzlesApart) {
    Load({.worker = true, .secondFuelStation = true});
    Vexa_PlayerServiceController* carrier = Carrier();
    Staff_Controller* worker = Worker();
    Vexa_TowableObject* carB = DockedCar(ServiceTypes::Fuel, "FuelStation2");
    Frames(1);
    ASSERT_EQ(worker->currentCustomer.Get(), carB);
    Vexa_TowableObject* carA = DockedCar(ServiceTypes::Fuel, "FuelStation");
    ASSERT_TRUE(RunUntil([&] { return Armed(Pump("FuelStation")) && Armed(Pump("FuelStation2")); }, 40));

    MoveTruck(PumpAt(kFuelStation));
    ASSERT_TRUE(RunUntil([&] { return carrier->currentHoldingPump.Get() == Nozzle("FuelStation"); }, 3));
    EXPECT_TRUE(carA->gasTank->indicator->active());
    EXPECT_FALSE(carB->gasTank->indicator->active()) << "nozzle A does nothing at car B";

    MoveTruck(PumpAt(kFuelStation2));
    Frames(3);
    ASSERT_FALSE(worker->currentHoldingPump) << "the worker is still on its way";
    EXPECT_FALSE(Pump("FuelStation2")->inUse) << "a player holding nozzle A does not lock pump B";
    EXPECT_EQ(Nozzle("FuelStation2")->transform()->parent(), Pump("FuelStation2")->transform());
    MoveTruck(carB->gasTank->transform()->position());
    Frames(3);
    EXPECT_FALSE(carB->isStaffTaskCompleted) << "nozzle A does not fill car B";
    EXPECT_EQ(Nozzle("FuelStation")->transform()->parent(), carrier->pumpHoldPoint->transform());
    ParkTruck();

    // The worker brings nozzle B; the player keeps nozzle A.
    ASSERT_TRUE(
        RunUntil([&] { return Nozzle("FuelStation2")->transform()->parent() == carB->gasTank->transform(); }, 60 * 10));
    EXPECT_EQ(carrier->currentHoldingPump.Get(), Nozzle("FuelStation"));
    MoveTruck(carA->gasTank->transform()->position());
    ASSERT_TRUE(RunUntil([&] { return carA->isStaffTaskCompleted; }, 3));
    EXPECT_FALSE(carrier->currentHoldingPump);
    ParkTruck();

    ASSERT_TRUE(RunUntil([&] { return Left(carA) && Left(carB); }, 60 * 12));
    Frames(20);
    for (const char* name : {"FuelStation", "FuelStation2"}) {
        EXPECT_FALSE(Fuel(name)->serviceType->inUse) << name;
        EXPECT_EQ(Nozzle(name)->transform()->parent(), Pump(name)->transform()) << name;
    }
    EXPECT_TRUE(log.errors().empty());
}

}  // namespace
}  // namespace stations_test
