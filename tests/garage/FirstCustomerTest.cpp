// The first customer of a new game, played with the stick through the real garage: it breaks down
// in the lay-by by bay 1 (step 0 → 1), is hooked and towed through bay 1, gets four tyres fitted
// along the raised car, leaves its tips, pays at the counter (step 1 → 2), and the cash collected
// there opens the first zone (step 2 → 3).
#include "GarageFixture.h"

namespace garage_test {
namespace {

TEST_F(GarageTest, TheFirstCustomerFromBreakdownToPayment) {
    Load();
    Frames(2);
    ASSERT_EQ(Step(), 0);
    ASSERT_EQ(Cars().size(), 1u) << "one customer is sent on the first frame";
    EXPECT_FALSE(Obj(kCounterId)->activeInTree()) << "the counter belongs to step 1";

    // It drives down the road into the first lay-by and breaks down there.
    Vexa_TowableObject* car = WaitForBrokenDown(ServiceTypes::Wheels, 60 * 20);
    ASSERT_TRUE(car) << "the first customer never broke down";
    EXPECT_LT(glm::distance(car->transform()->position(), Obj(31)->transform()->position()), 1.2f);
    EXPECT_TRUE(car->smoke->isPlaying());
    EXPECT_EQ(Step(), 1);
    EXPECT_TRUE(Obj(kCounterId)->activeInTree());
    EXPECT_TRUE(Sequence()->isRoutineRunning) << "the camera sweeps over the new step";

    // Past its side: the hook behind the truck takes it, and the next customer is on its way.
    std::vector<ServiceTypes> hooks;
    Carrier()->onHook.AddListener([&](ServiceTypes t) { hooks.push_back(t); });
    ASSERT_TRUE(HookCar(car));
    EXPECT_EQ(hooks, std::vector<ServiceTypes>{ServiceTypes::Wheels});
    EXPECT_EQ(Cars().size(), 2u);

    // Through bay 1: it docks on the lift.
    ASSERT_TRUE(TowTo(car, Obj(kBay1Id)));
    EXPECT_EQ(car->dockedStation.Get(), Obj(kBay1Id));
    EXPECT_EQ(car->transform()->parent(), Bay(kBay1Id)->lift->transform());
    EXPECT_FALSE(HeldCar());

    // Four tyres from the stack while the lift goes up (1 s + 5 s); then the old wheels come off.
    ASSERT_TRUE(LoadTyres(kTyres1Id));
    EXPECT_EQ(Carrier()->currentCarryCount, 4);
    ASSERT_TRUE(RunUntil([&] { return car->wheelsToReplaceCount == 4; }, 60 * 10));
    EXPECT_NEAR(car->transform()->position().y, 2.9f, 0.05f) << "up on the lift";
    EXPECT_NEAR(glm::distance(car->transform()->forward(), Vec3(0, 0, 1)), 0, 1e-3f) << "upright, facing the back";

    // Along both sides of the raised car: one tyre into each empty slot.
    FitTyres(kBay1Id);
    EXPECT_EQ(car->wheelsReplacedCount, 4);
    EXPECT_TRUE(car->isStaffTaskCompleted);
    EXPECT_EQ(Carrier()->currentCarryCount, 0);

    // Lowered, it leaves three tips and heads for the cashier.
    ASSERT_TRUE(RunUntil([&] { return car->transform()->parent() == nullptr; }, 60 * 8));
    EXPECT_LT(glm::distance(car->destination, Obj(38)->transform()->position()), 1.0f);
    CollectTips(car->transform()->position(), 15);
    EXPECT_EQ(Stats()->income, 15) << "three tips of 5";

    // Through the counter it pays one bundle onto the stack, which the camera is shown.
    Ref<SceneObject> carObject = car->sceneObject();
    ASSERT_TRUE(RunUntil([&] { return Step() == 2; }, 60 * 20)) << "the car never paid";
    EXPECT_TRUE(car->hasPaid);
    EXPECT_EQ(Counter()->spawnedItemCount, 1);

    // Parked on the cash mat, the truck takes the bundle: 10 more, and the WHEELS zone appears.
    CollectCash();
    EXPECT_EQ(Counter()->spawnedItemCount, 0);
    EXPECT_EQ(Step(), 3);
    EXPECT_EQ(Stats()->income, 25);
    EXPECT_TRUE(Obj(300)->activeInTree());
    EXPECT_EQ(Preferences::GetInt("CurrentSequenceStep", -1), 3);
    EXPECT_EQ(Preferences::GetInt("Income", -1), 25);

    // The paid car drives on to the exit and is gone.
    ASSERT_TRUE(RunUntil([&] { return !carObject; }, 60 * 20)) << "the car never reached the exit";
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

}  // namespace
}  // namespace garage_test
