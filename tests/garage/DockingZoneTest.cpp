// The docking zones and the lanes the player drives: a car on the hook docks only where the truck
// turns in, and the zone it would dock in is shown while a car hangs on the hook.
#include "GarageFixture.h"

namespace garage_test {
namespace {

// With the first customer on the hook, the truck drives north up the lane between the wheels
// lay-bys and bay 1 (and back south): the car stays on the hook all the way. Driving into bay 1
// then docks it, as before.
TEST_F(GarageTest, DrivingPastBayOneDocksNothingTurningInDocks) {
    Load();
    Frames(2);
    Vexa_TowableObject* car = WaitForBrokenDown(ServiceTypes::Wheels, 60 * 20);
    ASSERT_TRUE(car);
    ASSERT_TRUE(HookCar(car));
    ASSERT_TRUE(RunUntil([&] { return HeldCar() == car; }, 60 * 3));
    // The bay's zone is marked on the ground while the car hangs on the hook.
    SceneObject* zone = engine.Find("Bay1/Indicator/DockZone");
    ASSERT_NE(zone, nullptr);
    EXPECT_TRUE(zone->activeInTree());

    const float bayEdge = Obj(kBay1Id)->transform()->position().x - 4.2f;  // the bay's floor
    const float layByCars = Obj(31)->transform()->position().x + 1.2f;     // the lay-by cars' right side
    const float lane = (bayEdge + layByCars) / 2;
    bool docked = false;
    onFrame = [&] { docked = docked || car->isDocked; };
    for (const Vec3& target : {Vec3(lane, 0, 0), Vec3(lane, 0, 40), Vec3(lane, 0, 0)}) {
        Play(player.GoTo(target, 1.5f));
        ASSERT_LT(std::abs(TruckAt().x - lane), 2.0f) << "the truck left the lane";
    }
    onFrame = nullptr;
    EXPECT_FALSE(docked) << "docked at " << (car->dockedStation ? car->dockedStation->name() : "?")
                         << " while driving past";
    EXPECT_EQ(HeldCar(), car);

    ASSERT_TRUE(TowTo(car, Obj(kBay1Id)));
    EXPECT_EQ(car->dockedStation.Get(), Obj(kBay1Id));
    EXPECT_FALSE(zone->activeInTree()) << "no car on the hook, no zone shown";
}

}  // namespace
}  // namespace garage_test
