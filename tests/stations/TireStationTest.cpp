// The tyre station on the real physics: the stack's layout, hand-overs to the player and to a
// worker through the trigger volume, restocking, the indicator and the V shortcut; and the wheel
// slots of a docked car, fitted by the player with tyres from the stack.
#include "StationsFixture.h"

namespace stations_test {
namespace {

using TireStationTest = GarageTest;

Vec3 LocalOf(const Ref<Service_Collectible>& tire) { return tire->transform()->localPosition(); }
// Index k fills columns of five from the bottom up: k / 5 is the column, 0.8 apart along x, and k
// % 5 the row, 0.4 apart in height. Both are integer operations done before the cast, so k = 7
// gives column 1, row 2, which is (0.8, 0.8, 0).
Vec3 StackPlace(int k) { return {0.8f * static_cast<float>(k / 5), 0.4f * static_cast<float>(k % 5), 0}; }

// Height is left out, so a difference in y between a character's origin and the station's does not
// count as distance.
float Distance2D(Vec3 a, Vec3 b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

void ExpectNear(Vec3 got, Vec3 want, const std::string& what) {
    EXPECT_LT(glm::distance(got, want), 1e-4f) << what << ": " << math::ToString(got) << " vs " << math::ToString(want);
}

TEST_F(TireStationTest, AFreshStationStacksTwelveInColumnsOfFiveFiveTwoAndVRefillsTheFreedPlace) {
    Load({.worker = false});
    Station_Tire* st = Tires();
    ASSERT_EQ(st->spawnedTireCount, 12);
    ASSERT_EQ(st->spawnedTireObjects.size(), 12u);
    int perColumn[3] = {0, 0, 0};
    for (int k = 0; k < 12; ++k) {
        const Ref<Service_Collectible>& tire = st->spawnedTireObjects[static_cast<size_t>(k)];
        ASSERT_TRUE(tire);
        EXPECT_EQ(tire->transform()->parent(), st->spawnPoint->transform());
        ExpectNear(LocalOf(tire), StackPlace(k), "tyre " + std::to_string(k));
        // Adding 0.5 before the truncating cast rounds to the nearest column, so an x a hair under
        // 1.6 still counts as column 2 and not 1.
        ++perColumn[static_cast<int>(LocalOf(tire).x / 0.8f + 0.5f)];
    }
    EXPECT_EQ(std::vector<int>(perColumn, perColumn + 3), std::vector<int>({5, 5, 2}));
    ExpectNear(LocalOf(st->spawnedTireObjects[7]), {0.8f, 0.8f, 0}, "index 7");

    // The release gets its own frame, so that a second call is seen as a new press and not as the
    // key still held down.
    auto pressV = [&] {
        engine.input().KeyPress(Key::V);
        Frames(1);
        engine.input().KeyRelease(Key::V);
        Frames(1);
    };
    pressV();
    EXPECT_EQ(st->spawnedTireCount, 12) << "V on a full station places nothing";
    // Counting the children in the scene as well as the station's own counter catches a tyre that
    // was spawned but never counted.
    EXPECT_EQ(engine.FindById(31)->transform()->childCount(), 12u);

    // GiveTire only takes the tyre off the stack. No carrier receives it here, so the test
    // destroys the object itself; what is freed is the last index, 11, at (1.6, 0.4, 0).
    Service_Collectible* top = st->GiveTire();
    EXPECT_EQ(st->spawnedTireObjects.size(), 11u);
    Destroy(top->sceneObject());
    EXPECT_EQ(st->spawnedTireCount, 11);
    pressV();
    ASSERT_EQ(st->spawnedTireCount, 12);
    ExpectNear(LocalOf(st->spawnedTireObjects[11]), StackPlace(11), "the twelfth goes into the freed place");
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(TireStationTest, APlayerWithRoomForFourLeavesAFullStationWithEightThatRestocksEveryTwoSeconds) {
    Load({.worker = false});
    Station_Tire* st = Tires();
    Vexa_PlayerServiceController* carrier = Carrier();
    MoveTruck(kTireStation);

    std::vector<double> handOvers, restocks;
    int lastCarried = 0, lastStack = 12;
    const double start = Now();
    // Events are found by comparing with the previous frame, so their times are good to one frame.
    // The stack baseline also follows the count down during the hand-overs; otherwise the rise
    // from 8 to 9 would stay below 12 and go unnoticed.
    for (int frame = 0; frame < 600; ++frame) {
        Frames(1);
        if (carrier->currentCarryCount != lastCarried) handOvers.push_back(Now());
        if (st->spawnedTireCount > lastStack) restocks.push_back(Now());
        lastCarried = carrier->currentCarryCount;
        lastStack = st->spawnedTireCount;
        // By this frame the fourth tyre has been given and the first restock is still to come, so
        // the count rests at its lowest.
        if (frame == 100) {
            EXPECT_EQ(st->spawnedTireCount, 8) << "the player left it with 8";
        }
    }
    ASSERT_EQ(handOvers.size(), 4u) << "4 tyres, then the player is full";
    EXPECT_LT(handOvers[0] - start, 0.021) << "the first tyre changes hands on the frame of entry";
    for (size_t i = 1; i < 4; ++i) EXPECT_NEAR(handOvers[i] - handOvers[0], 0.2 * i, 0.021) << "tyre " << i;
    ASSERT_EQ(restocks.size(), 4u);
    // The 2.2 is the hand-over's first 0.2 s wait, after which restocking starts, plus the 2 s a
    // tyre takes. The four are therefore due 2.2, 4.2, 6.2 and 8.2 s after the first hand-over.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(restocks[i] - handOvers[0], 2.2 + 2.0 * i, 0.03) << "restocked tyre " << i;
    EXPECT_EQ(st->spawnedTireCount, 12);
    EXPECT_FALSE(st->_respawnTiresRoutine) << "a full stack ends the restocking and clears its handle";
    // Restocked tyres must land in the places freed from the top: 8 and 9 complete the second
    // column at heights 1.2 and 1.6, 10 and 11 start the third again.
    for (int k = 8; k < 12; ++k)
        ExpectNear(LocalOf(st->spawnedTireObjects[static_cast<size_t>(k)]), StackPlace(k), "refill");

    // The player's stack: under its hold point, 0.4 apart from 0.
    ASSERT_EQ(carrier->carryingWheels.size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(carrier->carryingWheels[k]->transform()->parent(), carrier->wheelHoldPoint->transform());
        EXPECT_NEAR(carrier->carryingWheels[k]->transform()->localPosition().y, 0.4f * static_cast<float>(k), 1e-5f);
    }
    EXPECT_FALSE(carrier->CanCarryItem());
}

// Leaving the volume mid-hand-over keeps what was given; restocking starts only once a hand-over's
// first 0.2 s wait has passed, so a player gone within it leaves the stack one short.
struct LeaveCase {
    const char* name;
    int framesInside;  // frames from the entry frame on
    int carried;
    // 12 means that restocking began and finished; 11 means that it never started, because the
    // player left during the first wait.
    int stackAfterTenSeconds;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its output
// instead of the struct's raw bytes.
void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class TireStationLeaveTest : public GarageTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(TireStationLeaveTest, LeavingStopsTheHandOverAfterTheTyresGiven) {
    const LeaveCase& c = GetParam();
    Load({.worker = false});
    Station_Tire* st = Tires();
    MoveTruck(kTireStation);
    Frames(c.framesInside);
    ParkTruck();
    // The exit from the trigger volume is noticed only when a frame runs, so the counts are read
    // after one.
    Frames(1);
    EXPECT_EQ(Carrier()->currentCarryCount, c.carried);
    EXPECT_EQ(st->spawnedTireCount, 12 - c.carried);
    // This is longer than the 0.2 s between two tyres, so a hand-over still running would have
    // given another by now.
    Frames(30);
    EXPECT_EQ(Carrier()->currentCarryCount, c.carried) << "the hand-over stopped for good";
    Frames(500);
    EXPECT_EQ(st->spawnedTireCount, c.stackAfterTenSeconds);
}

// Tyres are due at 0, 0.2 and 0.4 s. Five frames end before the second and fifteen fall between
// the second and the third, hence 1 and 2 carried. The names become part of the test names, so
// they must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Leaving, TireStationLeaveTest,
                         ::testing::Values(LeaveCase{"WithinTheFirstWait", 5, 1, 11},
                                           LeaveCase{"AfterTheSecondTyre", 15, 2, 12}),
                         [](const ::testing::TestParamInfo<LeaveCase>& p) { return std::string(p.param.name); });

TEST_F(TireStationTest, TheIndicatorShowsForADockedWheelsCarAndAFullPlayerGetsNothing) {
    Load({.worker = false});
    Station_Tire* st = Tires();
    Vexa_PlayerServiceController* carrier = Carrier();
    // The event is raised directly, so the fuel case needs no car in the scene.
    carrier->onHookRelease.Invoke(ServiceTypes::Fuel);
    EXPECT_FALSE(st->indicator->active()) << "a fuel car docking does not call for tyres";
    DockedCar(ServiceTypes::Wheels, "Bay");
    EXPECT_TRUE(st->indicator->active()) << "a wheels car docked";

    for (int i = 0; i < 4; ++i)  // tyres from elsewhere: the player arrives full
        carrier->GetItemToCarry(Clone(st->tireTemplate.Get())->GetBehaviour<Service_Collectible>());
    MoveTruck(kTireStation);
    Frames(30);
    EXPECT_FALSE(st->indicator->active()) << "hidden by the hand-over anyway";
    EXPECT_EQ(st->spawnedTireCount, 12);
    EXPECT_EQ(carrier->currentCarryCount, 4);
    // The hand-over ran, since it hid the indicator, yet with no tyre given it must not leave a
    // restocking routine behind.
    EXPECT_FALSE(st->_respawnTiresRoutine) << "nothing taken, nothing to restock";
}

TEST_F(TireStationTest, AWorkerEnteringAnEmptyStationIsSentOnAtOnceAndServedWhenATyreComesBack) {
    Load();
    Station_Tire* st = Tires();
    Staff_Controller* worker = Worker();
    while (st->spawnedTireCount > 0) Destroy(st->GiveTire()->sceneObject());
    // The car docks only after the stack has been emptied, so the worker it calls for finds no
    // tyre on arrival.
    Vexa_TowableObject* car = DockedCar(ServiceTypes::Wheels, "Bay");

    // It walks in with nothing, is sent on with nothing, and is sent straight back for tyres.
    ASSERT_TRUE(RunUntil([&] { return log.Contains("Go Get Wheels"); }, 60 * 10));
    EXPECT_EQ(CountLines(log, "Total Wheels: 4"), 1) << "DeliverWheels on the frame of entry";
    EXPECT_EQ(worker->currentCarryCount, 0);
    EXPECT_LT(Distance2D(worker->transform()->position(), kTireStation), 3.0f) << "inside the station's volume";

    // A restocked tyre reaches the worker standing there without a new entry.
    st->_respawnTiresRoutine = st->StartRoutine(st->RespawnTires());
    // The test starts the routine by hand and keeps its handle in the station's own field. No
    // hand-over wait comes first, so the tyre is due after 2.0 s and not 2.2.
    const double restockStarted = Now();
    ASSERT_TRUE(RunUntil([&] { return worker->currentCarryCount == 1; }, 60 * 4)) << "the worker waits for good";
    EXPECT_NEAR(Now() - restockStarted, 2.0, 0.05);
    // The new tyre went straight on to the waiting worker, so the stack is empty again.
    EXPECT_EQ(st->spawnedTireCount, 0);
    // The line was logged once for the empty-handed trip, so a count of two marks the second
    // dispatch.
    ASSERT_TRUE(RunUntil([&] { return CountLines(log, "Total Wheels: 4") == 2; }, 20)) << "then sent on with it";
    EXPECT_EQ(worker->currentCustomer.Get(), car);
    EXPECT_TRUE(log.errors().empty());
}

// The player fits tyres from the stack into a docked car's slots.
TEST_F(TireStationTest, WheelSlotsTakeTyresOnlyWhileEmptyAndTheLastOneSendsTheCarAway) {
    Load({.worker = false});
    Vexa_PlayerServiceController* carrier = Carrier();
    MoveTruck(kTireStation);
    Frames(25);  // 0, 0.2 and 0.4 s: three tyres
    // The truck leaves before the fourth tyre is due at 0.6 s. With three tyres for four slots,
    // the last slot can later be tried with empty hands.
    ParkTruck();
    Frames(1);
    ASSERT_EQ(carrier->currentCarryCount, 3);

    Vexa_TowableObject* car = DockedCar(ServiceTypes::Wheels, "Bay");
    Frames(30);  // slid into place
    // The slot's position is read on each call, so the truck goes to where the wheel is now. The
    // two frames let the physics report the entry and the slot react to it.
    auto overSlot = [&](int i) {
        MoveTruck(Slot(car, i)->transform()->position());
        Frames(2);
    };
    overSlot(0);
    Frames(10);
    EXPECT_EQ(carrier->currentCarryCount, 3) << "a slot holding its old wheel takes nothing";
    EXPECT_FALSE(Slot(car, 0)->isReplaced);

    // The bay raises the lift and the car throws off its wheels: the truck already over slot 0
    // fits it on the fresh entry.
    ASSERT_TRUE(WaitForWheelsOff(car));
    // Slot 0 is left out because the truck stands over it and may already have fitted its tyre.
    for (int i = 1; i < 4; ++i) {
        EXPECT_FALSE(Slot(car, i)->r->enabled()) << "an empty slot hides its wheel";
        EXPECT_TRUE(Slot(car, i)->col->enabled()) << "and is armed";
    }
    // The truck has not moved: arming the slot's collider under it is what makes the entry.
    Frames(2);
    Service_Wheel* first = Slot(car, 0);
    EXPECT_TRUE(first->isReplaced);
    EXPECT_TRUE(first->r->enabled());
    EXPECT_FALSE(first->col->enabled());
    EXPECT_EQ(car->wheelsReplacedCount, 1);
    EXPECT_EQ(carrier->currentCarryCount, 2);
    // Tyres are carried 0.4 apart, so with two left the next one would sit at 2 × 0.4 = 0.8.
    EXPECT_NEAR(carrier->carryYOffset, 0.8f, 1e-5f);

    // Slots react to an entry, so the truck has to leave first for the return to count as a new
    // touch.
    ParkTruck();
    Frames(2);
    overSlot(0);
    EXPECT_EQ(carrier->currentCarryCount, 2) << "a fitted slot ignores every touch";
    overSlot(1);
    overSlot(2);
    EXPECT_EQ(carrier->currentCarryCount, 0);
    EXPECT_EQ(car->wheelsReplacedCount, 3);
    overSlot(3);
    EXPECT_FALSE(Slot(car, 3)->isReplaced) << "no tyre, no fitting";
    EXPECT_FALSE(car->isStaffTaskCompleted);

    // The truck is still over slot 3 from the failed try and must drive off, or the tyre it gets
    // next would bring no fresh entry.
    ParkTruck();
    Frames(2);
    carrier->GetItemToCarry(Clone(Tires()->tireTemplate.Get())->GetBehaviour<Service_Collectible>());
    overSlot(3);
    EXPECT_TRUE(Slot(car, 3)->isReplaced);
    EXPECT_TRUE(car->isStaffTaskCompleted) << "the last wheel finishes the repair";
    ASSERT_TRUE(RunUntil([&] { return Left(car); }, 60 * 8)) << "the bay lowers the lift and sends the car off";
    EXPECT_FALSE(Bay()->serviceType->inUse);
    // The message is evaluated only when the check fails, so front() is not reached while the list
    // is empty.
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

}  // namespace
}  // namespace stations_test
