// Staff workers on the real navigation and physics: the carry stack, the task loop serving wheels
// and fuel cars through the stations' trigger volumes, going idle whoever finishes the car,
// staying on task past other cars' hand-overs, wandering, and one worker serving a wheels car and
// a fuel car alone.
#include "StationsFixture.h"

namespace stations_test {
namespace {

using StaffTest = GarageTest;

float Distance2D(Vec3 a, Vec3 b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

TEST_F(StaffTest, TheCarryStackHoldsTwoTyresLastInFirstOutAndTheNozzleApart) {
    Load();
    Staff_Controller* w = Worker();
    EXPECT_EQ(w->HasItem(ServiceTypes::Wheels), nullptr);
    EXPECT_FALSE(log.Contains("Carrying index")) << "an empty stack logs nothing";

    GiveTires(w, 2);
    ASSERT_EQ(w->carryingWheels.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(w->carryingWheels[k]->transform()->parent(), w->wheelHoldPoint->transform());
        EXPECT_NEAR(w->carryingWheels[k]->transform()->localPosition().y, 0.4f * static_cast<float>(k), 1e-5f);
    }
    EXPECT_FALSE(w->CanCarryItem());
    EXPECT_EQ(w->HasItem(ServiceTypes::Fuel), nullptr) << "no nozzle among the tyres";

    log.Clear();
    Service_Collectible* upper = w->carryingWheels[1].Get();
    EXPECT_EQ(w->HasItem(ServiceTypes::Wheels), upper);
    EXPECT_EQ(CountLines(log, "Carrying index - 1"), 2);
    EXPECT_EQ(w->currentCarryCount, 1);
    GiveTires(w, 1);
    EXPECT_NEAR(w->carryingWheels[1]->transform()->localPosition().y, 0.4f, 1e-5f) << "the freed place again";

    w->GetItemToCarry(Nozzle());
    EXPECT_EQ(w->currentHoldingPump.Get(), Nozzle());
    EXPECT_EQ(Nozzle()->transform()->parent(), w->pumpHoldPoint->transform());
    EXPECT_EQ(w->currentCarryCount, 2) << "the nozzle is held apart from the tyres";
}

TEST_F(StaffTest, AWorkerServesAFourSlotCarInTwoTripsAndIsIdleOnTheFrameTheLastWheelIsIn) {
    Load();
    Staff_Controller* w = Worker();
    Vexa_TowableObject* car = DockedCar(ServiceTypes::Wheels, "Bay");
    int trips = 0, carried = 0;
    bool idleOnThatFrame = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (carried == 0 && w->currentCarryCount > 0) ++trips;
            carried = w->currentCarryCount;
            if (car->isStaffTaskCompleted) idleOnThatFrame = w->isTaskComplete && !w->currentCustomer;
            return car->isStaffTaskCompleted;
        },
        60 * 60));
    EXPECT_TRUE(idleOnThatFrame);
    EXPECT_EQ(trips, 2);
    EXPECT_EQ(CountLines(log, "Go Get Wheels"), 1) << "out of tyres at the third slot";
    EXPECT_EQ(CountLines(log, "Total Wheels: 4"), 2);
    EXPECT_GE(CountLines(log, "staff entered wheel"), 4);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Slot(car, i)->isReplaced) << i;
    EXPECT_EQ(w->currentCarryCount, 0);

    ASSERT_TRUE(RunUntil([&] { return Left(car); }, 60 * 8));
    EXPECT_TRUE(log.Contains("Task is done"));
    EXPECT_FALSE(Bay()->serviceType->inUse);
    EXPECT_TRUE(w->roamingRoutine) << "idle again: wandering";
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

// The player fits the last wheel while the worker walks between slots: the worker is idle on that
// frame, and its unfinished walk round the old car leaves the next car alone.
TEST_F(StaffTest, AWorkerIsIdleOnTheFrameThePlayerFitsTheLastWheelAndItsNextCarIsUntouched) {
    Load();
    Staff_Controller* w = Worker();
    Vexa_PlayerServiceController* carrier = Carrier();
    GiveTires(w, 2);
    GiveTires(carrier, 3);
    Vexa_TowableObject* car = DockedCar(ServiceTypes::Wheels, "Bay");
    Frames(30);
    ASSERT_EQ(w->currentCustomer.Get(), car);
    MoveTruck(Slot(car, 1)->transform()->position());
    ASSERT_TRUE(WaitForWheelsOff(car));
    ASSERT_TRUE(RunUntil([&] { return Slot(car, 0)->isReplaced && Slot(car, 1)->isReplaced; }, 60 * 3))
        << "the worker waiting at slot 0 and the truck over slot 1 fit them as they empty";
    ASSERT_EQ(w->currentCustomer.Get(), car) << "the worker is still delivering";
    MoveTruck(Slot(car, 2)->transform()->position());
    Frames(2);
    MoveTruck(Slot(car, 3)->transform()->position());
    ASSERT_TRUE(RunUntil([&] { return car->isStaffTaskCompleted; }, 2));
    EXPECT_TRUE(w->isTaskComplete) << "idle on the frame the player fitted the last wheel";
    EXPECT_FALSE(w->currentCustomer);
    ParkTruck();

    Vexa_TowableObject* next = DockedCar(ServiceTypes::Fuel, "FuelStation");
    Frames(1);
    ASSERT_EQ(w->currentCustomer.Get(), next) << "its next car";
    Frames(30);
    EXPECT_FALSE(next->isStaffTaskCompleted) << "the old car's walk must not finish the new car";
    EXPECT_EQ(w->currentCustomer.Get(), next);
    EXPECT_FALSE(w->isTaskComplete);
    ASSERT_TRUE(RunUntil([&] { return bool(w->currentHoldingPump); }, 60 * 10)) << "it fetches the nozzle";
}

TEST_F(StaffTest, AWorkerWalkingThroughTheTyreStationWithoutATaskKeepsTwoTyresForItsNextCar) {
    Load();
    Staff_Controller* w = Worker();
    Frames(2);
    ASSERT_TRUE(w->roamingRoutine);
    w->agent->SetDestination(kTireStation);  // wandering through it
    ASSERT_TRUE(RunUntil([&] { return w->currentCarryCount == 2; }, 60 * 5));
    Frames(30);
    EXPECT_EQ(w->currentCarryCount, 2);
    EXPECT_TRUE(w->isTaskComplete);
    EXPECT_FALSE(log.Contains("Total Wheels")) << "sent on with no car to go to";

    Vexa_TowableObject* car = DockedCar(ServiceTypes::Wheels, "Bay");
    Frames(1);
    EXPECT_EQ(CountLines(log, "Total Wheels: 4"), 1) << "straight to delivering";
    Frames(40);  // the car has slid into place; the worker re-aims every 0.25 s
    EXPECT_LT(Distance2D(w->agent->destination(), Slot(car, 0)->transform()->position()), 0.6f);
    EXPECT_FALSE(log.Contains("Go Get Wheels"));
}

// Hand-overs of another car on the way: a worker fetching tyres passes an armed pump, and a worker
// waiting for a nozzle is pushed through an empty wheel slot. Neither leaves its task.
TEST_F(StaffTest, AWorkerPassingAnotherCarsHandOverStaysOnItsTask) {
    Load();
    const auto [w, wheelsCar, fuelCar] = WorkerOnWheelsWhileAPumpArms();
    ASSERT_FALSE(HasFailure());

    w->transform()->SetPosition(PumpAt(kFuelStation));
    Frames(5);
    EXPECT_FALSE(w->currentHoldingPump) << "the nozzle is for the fuel car's worker";
    EXPECT_FALSE(Pump()->inUse);
    EXPECT_TRUE(Pump()->indicatorPopUp->active());
    EXPECT_FALSE(wheelsCar->isStaffTaskCompleted);
    EXPECT_EQ(w->currentCustomer.Get(), wheelsCar);

    // The player finishes the wheels car; the worker takes the fuel car, but the player has the
    // nozzle, so the worker waits at the pump.
    Vexa_PlayerServiceController* carrier = Carrier();
    MoveTruck(PumpAt(kFuelStation) + Vec3(0, 0, 0.5f));
    ASSERT_TRUE(RunUntil([&] { return bool(carrier->currentHoldingPump); }, 3));
    ParkTruck();
    ASSERT_TRUE(WaitForWheelsOff(wheelsCar));
    for (int i = 0; i < 4; ++i) {
        carrier->GetItemToCarry(Clone(Tires()->tireTemplate.Get())->GetBehaviour<Service_Collectible>());
        MoveTruck(Slot(wheelsCar, i)->transform()->position());
        Frames(2);
    }
    ASSERT_TRUE(wheelsCar->isStaffTaskCompleted);
    ParkTruck();
    ASSERT_TRUE(RunUntil([&] { return w->currentCustomer.Get() == fuelCar; }, 5));

    // A fresh wheels car with its wheels off, and the worker pushed through one of its slots.
    ASSERT_TRUE(RunUntil([&] { return Left(wheelsCar); }, 60 * 8));
    Vexa_TowableObject* other = DockedCar(ServiceTypes::Wheels, "Bay");
    ASSERT_TRUE(WaitForWheelsOff(other));
    ASSERT_EQ(w->currentCustomer.Get(), fuelCar);
    log.Clear();
    w->transform()->SetPosition(Slot(other, 0)->transform()->position());
    Frames(3);
    EXPECT_TRUE(log.Contains("staff entered wheel"));
    EXPECT_EQ(w->currentCustomer.Get(), fuelCar);
    Frames(60 * 4);
    EXPECT_LT(Distance2D(w->transform()->position(), PumpAt(kFuelStation)), 1.5f)
        << "back to the pump, not to the tyres";
    EXPECT_EQ(w->currentCarryCount, 0);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(StaffTest, AnIdleWorkerHeadsForANewPointOfThePlayAreaEveryFiveSeconds) {
    Load();
    Staff_Controller* w = Worker();
    ASSERT_TRUE(w->roamingRoutine) << "idle from its first frame";
    std::vector<double> picks{Now()};
    Vec3 last = w->agent->destination();
    for (int frame = 0; frame < 60 * 16; ++frame) {
        Frames(1);
        const Vec3 d = w->agent->destination();
        if (glm::distance(d, last) > 0.01f) {
            picks.push_back(Now());
            EXPECT_LE(std::abs(d.x), 20.0f);
            EXPECT_LE(std::abs(d.z), 20.0f);
        }
        last = d;
    }
    ASSERT_EQ(picks.size(), 4u) << "on its first frame, then after 5, 10 and 15 s";
    for (size_t i = 1; i < picks.size(); ++i) EXPECT_NEAR(picks[i] - picks[i - 1], 5.0, 0.05);
    EXPECT_TRUE(w->isTaskComplete);
}

// Of the open cars an idle worker takes the first in scene order (the bay, then each fuel station),
// not the first to arrive.
TEST_F(StaffTest, AnIdleWorkerTakesTheFirstOpenCarInSceneOrder) {
    Load({.worker = true, .secondFuelStation = true});
    Staff_Controller* w = Worker();
    Vexa_TowableObject* toSecondStation = SpawnCar(ServiceTypes::Fuel);
    Vexa_TowableObject* toFirstStation = SpawnCar(ServiceTypes::Fuel, kCarParkSpot + Vec3(6, 0, 0));
    Vexa_TowableObject* wheels = SpawnCar(ServiceTypes::Wheels, kCarParkSpot + Vec3(12, 0, 0));
    Dock(toSecondStation, "FuelStation2");
    Dock(toFirstStation, "FuelStation");
    Dock(wheels, "Bay");
    Frames(1);
    EXPECT_EQ(w->currentCustomer.Get(), wheels);
}

TEST_F(StaffTest, AnIdleWorkerLeavesACarOnAnInactiveObjectAlone) {
    Load();
    Staff_Controller* w = Worker();
    Vexa_TowableObject* car = DockedCar(ServiceTypes::Fuel, "FuelStation");
    car->sceneObject()->SetActive(false);
    Frames(2);
    EXPECT_FALSE(w->currentCustomer);
    EXPECT_TRUE(w->isTaskComplete);
    car->sceneObject()->SetActive(true);
    Frames(1);
    EXPECT_EQ(w->currentCustomer.Get(), car);
}

// What an idle worker knows of the cars must follow the scene however it changed between two
// looks: here the newest objects it saw are gone, and a car cloned long before is docked.
TEST_F(StaffTest, AnIdleWorkerFindsAnOlderCarAfterTheNewestObjectsAreGone) {
    Load();
    Staff_Controller* w = Worker();
    Vexa_TowableObject* car = SpawnCar(ServiceTypes::Fuel);
    Vexa_TowableObject* passing = SpawnCar(ServiceTypes::Wheels, kCarParkSpot + Vec3(6, 0, 0));
    Frames(1);
    Destroy(passing->sceneObject());
    Frames(2);
    ASSERT_TRUE(w->isTaskComplete);
    Dock(car, "FuelStation");
    Frames(1);
    EXPECT_EQ(w->currentCustomer.Get(), car);
}

TEST_F(StaffTest, OneWorkerAloneServesAWheelsCarAndAFuelCarFromDockingToDeparture) {
    Load();
    Staff_Controller* w = Worker();
    Vexa_TowableObject* wheelsCar = SpawnCar(ServiceTypes::Wheels);
    Vexa_TowableObject* fuelCar = SpawnCar(ServiceTypes::Fuel, kCarParkSpot + Vec3(6, 0, 0));
    Dock(wheelsCar, "Bay");
    Dock(fuelCar, "FuelStation");
    float lowestFuelMeter = 1;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (fuelCar->fuelMeter->sceneObject()->active())
                lowestFuelMeter = std::min(lowestFuelMeter, fuelCar->fuelMeter->removedSegments);
            return Left(wheelsCar) && Left(fuelCar);
        },
        60 * 90))
        << "wheels car left: " << Left(wheelsCar) << ", fuel car left: " << Left(fuelCar);
    EXPECT_TRUE(wheelsCar->isStaffTaskCompleted);
    EXPECT_TRUE(fuelCar->isStaffTaskCompleted);
    EXPECT_EQ(wheelsCar->wheelsReplacedCount, 4);
    EXPECT_LT(lowestFuelMeter, 0.01f) << "pumped in full";
    EXPECT_EQ(Truck()->transform()->position(), kTruckPark) << "no player input";
    Frames(20);
    EXPECT_FALSE(Bay()->serviceType->inUse);
    EXPECT_FALSE(Fuel()->serviceType->inUse);
    EXPECT_FALSE(Pump()->inUse);
    EXPECT_EQ(Nozzle()->transform()->parent(), Pump()->transform());
    EXPECT_FALSE(w->currentHoldingPump);
    EXPECT_TRUE(w->isTaskComplete);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

// A walk ends when the worker is there. The fuel car is served when the worker brings the nozzle
// to its filler, not on the frame it picks the nozzle up at the pump; a wheels car is worked slot
// by slot, one look per slot, not re-tested from wherever the worker stands.
TEST_F(StaffTest, AWorkersWalkEndsOnArrival) {
    Load();
    Staff_Controller* w = Worker();
    Vexa_TowableObject* fuelCar = DockedCar(ServiceTypes::Fuel, "FuelStation");
    float fromTank = -1;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (fuelCar->isStaffTaskCompleted && fromTank < 0)
                fromTank = Distance2D(w->transform()->position(), fuelCar->gasTank->transform()->position());
            return fuelCar->isStaffTaskCompleted;
        },
        60 * 20));
    EXPECT_LT(fromTank, 2.0f) << "served with the worker this far (m) from the filler";
    EXPECT_EQ(Nozzle()->transform()->parent(), fuelCar->gasTank->transform()) << "the nozzle is in the filler";
    ASSERT_TRUE(RunUntil([&] { return Left(fuelCar); }, 60 * 10));

    log.Clear();
    Vexa_TowableObject* wheelsCar = DockedCar(ServiceTypes::Wheels, "Bay");
    int looks = 0;
    float farthest = 0;  // m from the worker to the nearest slot, at each look
    ASSERT_TRUE(RunUntil(
        [&] {
            if (const int n = CountLines(log, "Wheel replaced"); n > looks) {
                looks = n;
                float nearest = 1e9f;
                for (int i = 0; i < 4; ++i)
                    nearest = std::min(nearest, Distance2D(w->transform()->position(), Slot(wheelsCar, i)->transform()->position()));
                farthest = std::max(farthest, nearest);
            }
            return wheelsCar->isStaffTaskCompleted;
        },
        60 * 60));
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Slot(wheelsCar, i)->isReplaced) << i;
    EXPECT_GT(looks, 0);
    EXPECT_LT(farthest, 0.5f) << "a slot looked at from this far (m)";
    EXPECT_FALSE(log.Contains("cannot reach"));
}

// A destination the worker cannot reach ends the walk with the worker idle: the tyre station off
// the walkable ground, and a filler point moved out of reach while the worker carries the nozzle
// (which goes back to its pump, so the station is not held). The car stays open for the player.
TEST_F(StaffTest, AWorkerThatCannotReachItsDestinationGivesTheTaskUp) {
    Load();
    Staff_Controller* w = Worker();
    engine.Find("TireStation")->transform()->SetPosition({300, 0, 0});
    Vexa_TowableObject* wheelsCar = DockedCar(ServiceTypes::Wheels, "Bay");
    Frames(60);
    EXPECT_TRUE(w->isTaskComplete) << "still on the task it cannot do";
    EXPECT_FALSE(w->currentCustomer);
    EXPECT_FALSE(wheelsCar->isStaffTaskCompleted);
    EXPECT_TRUE(log.Contains("cannot reach"));
    Destroy(wheelsCar->sceneObject());
    Frames(2);

    Vexa_TowableObject* fuelCar = DockedCar(ServiceTypes::Fuel, "FuelStation");
    ASSERT_TRUE(RunUntil([&] { return bool(w->currentHoldingPump); }, 60 * 10)) << "it fetches the nozzle";
    fuelCar->gasTank->transform()->SetPosition({0, 0, 300});
    ASSERT_TRUE(RunUntil([&] { return w->isTaskComplete; }, 60 * 2));
    EXPECT_FALSE(fuelCar->isStaffTaskCompleted) << "nobody filled it";
    EXPECT_FALSE(w->currentHoldingPump);
    EXPECT_EQ(Nozzle()->transform()->parent(), Pump()->transform()) << "the nozzle is back at its pump";
    EXPECT_FALSE(Pump()->inUse);
    EXPECT_TRUE(Armed(Pump())) << "the car still waits for its fuel";
}

}  // namespace
}  // namespace stations_test
