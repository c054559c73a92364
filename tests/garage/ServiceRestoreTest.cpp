// The job under way survives a quit: a car on bay 1's lift with two of its four wheels fitted and
// two tyres still carried come back on the next start as they were; saved entries that do not
// match the scene are ignored with a warning.
#include "GarageFixture.h"
#include "stations/ServiceRestore.h"

namespace garage_test {
namespace {

// A second start of the garage on the same saved data, in an engine of its own.
struct NextStart {
    explicit NextStart(const std::filesystem::path& dataDir) {
        Preferences::Open(dataDir);
        BuildList::Install(engine, rs::testing::SourceDir() + "/assets");
        BuildList::LoadSceneNow(engine, kGarage);
    }
    ~NextStart() { Preferences::UseInMemory(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(kFrame);
    }
    Engine engine;
};

TEST_F(GarageTest, QuittingMidServiceKeepsTheCarOnTheLiftItsFittedWheelsAndTheCarriedTyres) {
    rs::testing::TempDir dir;
    Load([&] { Preferences::Open(dir.path()); });
    Frames(2);
    Vexa_TowableObject* car = WaitForBrokenDown(ServiceTypes::Wheels, 60 * 20);
    ASSERT_TRUE(car);
    ASSERT_TRUE(HookCar(car));
    ASSERT_TRUE(TowTo(car, Obj(kBay1Id)));
    ASSERT_TRUE(LoadTyres(kTyres1Id));
    ASSERT_EQ(Carrier()->currentCarryCount, 4);
    ASSERT_TRUE(RunUntil([&] { return car->wheelsToReplaceCount == 4; }, 60 * 10));
    // Two wheels go on, as the truck fits them driving past the slots.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(Carrier()->HasItem(ServiceTypes::Wheels));
        car->wheels[static_cast<size_t>(i)]->GetBehaviour<Service_Wheel>()->ReplaceWheel();
    }
    Frames(60);
    ASSERT_EQ(car->wheelsReplacedCount, 2);
    ASSERT_EQ(Carrier()->currentCarryCount, 2);
    const int income = Stats()->income;
    const int step = Step();
    engine.NotifyQuit();  // the player quits: the store goes to the file
    Preferences::UseInMemory();

    NextStart next(dir.path());
    rs::testing::LogCapture log;
    Vexa_TowableObject* back = nullptr;
    for (int f = 0; f < 60 * 15 && !(back && back->wheelsReplacedCount == 2 && back->wheelsToReplaceCount == 4); ++f) {
        next.Frames(1);
        for (auto* c : next.engine.FindAll<Vexa_TowableObject>())
            if (c->isDocked && c->dockedStation.Get() == next.engine.FindById(kBay1Id)) back = c;
    }
    ASSERT_NE(back, nullptr) << "the car on the lift is gone";
    EXPECT_EQ(back->type, ServiceTypes::Wheels);
    EXPECT_EQ(back->wheelsToReplaceCount, 4);
    EXPECT_EQ(back->wheelsReplacedCount, 2) << "the fitted wheels are back on";
    EXPECT_FALSE(back->isStaffTaskCompleted);
    EXPECT_EQ(Vexa_PlayerServiceController::Instance->currentCarryCount, 2) << "the carried tyres are back";
    EXPECT_EQ(Player_Stats::Instance->income, income);
    EXPECT_EQ(SequenceManager::Instance->currentStepIndex, step);
    EXPECT_TRUE(next.engine.FindById(kBay1Id)->GetBehaviour<Service_Type>()->inUse);
    EXPECT_FALSE(log.Contains("ignored"));
}

// A fuel car docked at fuel station 1 and waiting for the nozzle is there again after a quit, its
// station busy and its pump armed.
TEST_F(GarageTest, QuittingKeepsTheFuelCarWaitingAtItsStation) {
    rs::testing::TempDir dir;
    Load([&] {
        Preferences::Open(dir.path());
        Preferences::SetInt("CurrentSequenceStep", 6);
        for (int id : {300, 400}) {
            Preferences::SetInt("Unlockable_" + std::to_string(id) + "_unlocked", 1);
            Preferences::SetInt("Unlockable_" + std::to_string(id) + "_remainingValue", 0);
        }
    });
    Frames(2);
    Vexa_TowableObject* car = WaitForBrokenDown(ServiceTypes::Fuel, 60 * 20);
    ASSERT_TRUE(car);
    ASSERT_TRUE(HookCar(car));
    ASSERT_TRUE(TowTo(car, Obj(kFuel1Id)));
    Frames(60);
    ASSERT_FALSE(car->isStaffTaskCompleted);
    engine.NotifyQuit();
    Preferences::UseInMemory();

    NextStart next(dir.path());
    next.Frames(150);  // the game loads, the car docks and slides into place
    Vexa_TowableObject* back = nullptr;
    for (auto* c : next.engine.FindAll<Vexa_TowableObject>())
        if (c->isDocked && c->dockedStation.Get() == next.engine.FindById(kFuel1Id)) back = c;
    ASSERT_NE(back, nullptr) << "the fuel car at the station is gone";
    EXPECT_EQ(back->type, ServiceTypes::Fuel);
    EXPECT_FALSE(back->isStaffTaskCompleted);
    Station_Fuel* station = next.engine.FindById(kFuel1Id)->GetBehaviour<Station_Fuel>();
    EXPECT_TRUE(station->serviceType->inUse);
    EXPECT_TRUE(station->pump->col->enabled()) << "the nozzle can be taken";
}

// The first customer on the hook when the player quits hangs on the hook again on the next start.
TEST_F(GarageTest, QuittingKeepsTheCarOnTheHook) {
    rs::testing::TempDir dir;
    Load([&] { Preferences::Open(dir.path()); });
    Frames(2);
    Vexa_TowableObject* car = WaitForBrokenDown(ServiceTypes::Wheels, 60 * 20);
    ASSERT_TRUE(car);
    ASSERT_TRUE(HookCar(car));
    ASSERT_TRUE(RunUntil([&] { return HeldCar() == car; }, 60 * 3));
    Frames(60);
    engine.NotifyQuit();
    Preferences::UseInMemory();

    NextStart next(dir.path());
    Vexa_TowHook* hook = next.engine.FindFirst<Vexa_TowHook>();
    bool held = false;
    for (int f = 0; f < 60 * 5 && !held; ++f) {
        next.Frames(1);
        held = hook->isHooked && hook->attachedObject &&
               hook->attachedObject->GetBehaviour<Vexa_TowableObject>()->type == ServiceTypes::Wheels;
    }
    EXPECT_TRUE(held) << "the car on the hook is gone";
}

// Saved entries that do not fit the scene: a bay id that is no bay, a count of fitted wheels out
// of range, more tyres than the truck carries. Each is ignored with a warning; the game starts.
TEST_F(GarageTest, SavedJobEntriesThatDoNotMatchTheSceneAreIgnored) {
    Load([] {
        Preferences::SetInt("ServiceBay_999999", 2);
        Preferences::SetInt(ServiceRestore::BayKey(kBay1Id), 7);
        Preferences::SetInt(ServiceRestore::kCarriedTyresKey, 40);
    });
    Frames(10);
    EXPECT_TRUE(log.Contains("bay 999999 has no shown bay"));
    EXPECT_TRUE(log.Contains("7 saved fitted wheels"));
    EXPECT_TRUE(log.Contains("40 saved carried tyres"));
    EXPECT_EQ(Carrier()->currentCarryCount, 0);
    for (auto* c : Cars()) EXPECT_FALSE(c->isDocked);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
    EXPECT_FALSE(Preferences::HasKey(ServiceRestore::BayKey(kBay1Id))) << "the bay is free now";
    EXPECT_EQ(Preferences::GetInt(ServiceRestore::kCarriedTyresKey), 0);
}

}  // namespace
}  // namespace garage_test
