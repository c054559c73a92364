// One whole wheels customer on the real physics and navigation, played with the scripted joystick
// as a player would: the car is sent and breaks down, the truck drives past it and hooks it, tows
// it through the repair bay, takes four tyres (handed over as the tyre station does) and fits
// them by driving under the raised car through its wheel slots; the car drives off to the cashier, pays (as the counter does) and
// vanishes at the exit. Nothing is left behind but the tips and the next customer.
#include "ServiceFixture.h"
#include "service/Service_Collectible.h"

namespace service_test {
namespace {

class JourneyTest : public RoadsideTest {
protected:
    Vec3 TruckAt() { return Truck()->transform()->position(); }
    // Steers with the stick straight at `target` until the truck is within `radius` (ground plane).
    bool DriveTo(Vec3 target, float radius = 0.6f, int limit = 60 * 20) {
        for (int i = 0; i < limit; ++i) {
            Vec3 d = target - TruckAt();
            d.y = 0;
            if (glm::length(d) < radius) return true;
            d = glm::normalize(d);
            engine.input().SetJoystickOverride(Vec2(d.x, d.z));  // the camera looks along +z
            Frames(1);
        }
        return false;
    }
    void Stop() {
        engine.input().SetJoystickOverride(std::nullopt);
        Frames(1);
    }
    size_t LiveObjects() {
        size_t n = 0;
        engine.VisitAll(true, [&](SceneObject*) {
            ++n;
            return true;
        });
        return n;
    }
    static size_t SubtreeSize(const SceneObject* g) {
        size_t n = 0;
        g->VisitSubtree(true, [&](const SceneObject*) {
            ++n;
            return true;
        });
        return n;
    }
};

TEST_F(JourneyTest, AWheelsCustomerFromCloningToTheExit) {
    Load();
    const size_t baseline = LiveObjects();
    const size_t carSize = SubtreeSize(engine.FindById(100));
    std::vector<ServiceTypes> hooks, releases;
    Carrier()->onHook.AddListener([&](ServiceTypes t) { hooks.push_back(t); });
    Carrier()->onHookRelease.AddListener([&](ServiceTypes t) { releases.push_back(t); });

    // Sent on the first frame, it drives to the lowest wheels point and breaks down.
    Frames(1);
    ASSERT_EQ(Cars().size(), 1u);
    Vexa_TowableObject* car = Cars().front();
    Ref<SceneObject> carObject = car->sceneObject();
    ASSERT_TRUE(RunUntil([&] { return BrokenDown(car); }, 600));
    const Vec3 broken = car->transform()->position();
    EXPECT_LT(glm::distance(broken, kWheelPoint0), 0.6f);

    // Drive up past its right side so the hook behind the truck sweeps over it.
    const Vec3 lane = broken + Vec3(3.7f, 0, 0);
    ASSERT_TRUE(DriveTo(lane - Vec3(0, 0, 20)));
    ASSERT_TRUE(DriveTo(lane - Vec3(0, 0, 10)));
    // Past it at a steady 10 m/s; the hook grabs on the way.
    const Vec3 end = lane + Vec3(0, 0, 9);
    for (int i = 0; i < 200 && !car->isHooked && glm::distance(TruckAt(), end) > 0.6f; ++i)
        DriveTo(end, 0.6f, 1);
    ASSERT_TRUE(car->isHooked);
    Stop();
    EXPECT_EQ(hooks, std::vector<ServiceTypes>{ServiceTypes::Wheels});
    ASSERT_TRUE(RunUntil([&] { return !Hook()->IsAttaching(); }, 200));
    // The next customer was sent to the freed point when the hook took hold.
    ASSERT_EQ(Cars().size(), 2u);
    Vexa_TowableObject* next = Cars().back() == car ? Cars().front() : Cars().back();
    EXPECT_EQ(next->destination, kWheelPoint0);

    // Tow it through the bay, north to south: it docks as the hook leaves the bay's zone.
    Vexa_RepairStation* bay = BayNamed("Bay");
    ASSERT_TRUE(DriveTo(kBay + Vec3(0, 0, 12)));
    EXPECT_FALSE(car->isDocked);
    ASSERT_TRUE(DriveTo(kBay - Vec3(0, 0, 14)));
    Stop();
    ASSERT_TRUE(car->isDocked);
    EXPECT_EQ(releases, std::vector<ServiceTypes>{ServiceTypes::Wheels});
    EXPECT_EQ(car->transform()->parent(), bay->lift->transform());

    // Slid in, raised (1 s + 5 s): the wheels come off.
    ASSERT_TRUE(RunUntil([&] { return car->wheelsToReplaceCount == 4; }, 60 * 8));
    EXPECT_LT(glm::distance(car->transform()->position(), kBay + Vec3(0, 2, 0)), 1e-3f);
    const size_t withWheels = LiveObjects();
    const double tossedAt = engine.time().time;

    // Four tyres into the carrier, one at a time while there is room, as the tyre station does.
    Vexa_PlayerServiceController* carrier = Carrier();
    for (int i = 0; i < 5 && carrier->CanCarryItem(); ++i) {
        SceneObject* tyre = engine.CreateSceneObject("Tyre");
        tyre->AddBehaviour<Service_Collectible>()->itemType = ServiceTypes::Wheels;
        carrier->GetItemToCarry(tyre->GetBehaviour<Service_Collectible>());
        Frames(10);
    }
    EXPECT_EQ(carrier->currentCarryCount, 4);
    EXPECT_EQ(car->wheelsReplacedCount, 0);
    // Under the raised car: each empty slot the truck touches takes one carried tyre.
    ASSERT_TRUE(DriveTo(kBay - Vec3(0, 0, 4)));
    ASSERT_TRUE(DriveTo(kBay + Vec3(0, 0, 0.5f)));
    Stop();
    EXPECT_EQ(carrier->currentCarryCount, 0);
    EXPECT_EQ(car->wheelsReplacedCount, 4);
    EXPECT_TRUE(car->isStaffTaskCompleted);
    for (auto& prompt : car->wheelsPrompts) EXPECT_FALSE(prompt->active());
    // Out from under it before it comes down.
    ASSERT_TRUE(DriveTo(kBay - Vec3(0, 0, 14)));
    Stop();
    // 5 s after the toss the loose wheels are gone too.
    ASSERT_LT(engine.time().time, tossedAt + 5.0);
    ASSERT_TRUE(RunUntil([&] { return LiveObjects() == withWheels - 4; }, 300));
    EXPECT_NEAR(engine.time().time, tossedAt + 5.0, 0.03);

    // Lowered, it leaves with three tips for the cashier.
    ASSERT_TRUE(RunUntil([&] { return car->transform()->parent() == nullptr; }, 60 * 6));
    EXPECT_EQ(car->destination, kCashier);
    EXPECT_FALSE(bay->serviceType->inUse);
    ASSERT_TRUE(RunUntil(
        [&] {
            auto* agent = car->agent.Get();
            return !agent->pathPending() && agent->remainingDistance() <= agent->stoppingDistance;
        },
        60 * 30))
        << "never reached the cashier";
    EXPECT_LT(glm::distance(car->transform()->position(), kCashier), 1.0f);

    // Pays as the counter has it do, drives to the exit and is removed there.
    car->PayAtCounter();
    ASSERT_TRUE(RunUntil([&] { return !carObject; }, 60 * 30)) << "never vanished";
    Frames(1);
    // Left: the scene as loaded, the next customer and the three tips.
    EXPECT_EQ(LiveObjects(), baseline + carSize + 3);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

}  // namespace
}  // namespace service_test
