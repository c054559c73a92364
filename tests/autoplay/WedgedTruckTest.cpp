// The built-in player with something solid between the truck and the car it is after, as when
// traffic has shoved a car beyond a row of trees: driving up the usual lane, the truck is held
// against the obstacle short of the car. It must reverse and come past the car another way, and
// hook it within a bounded time, not push against the obstacle until the sweep gives up (which
// is a miss, tried again the same way for ever).
#include "garage/GarageFixture.h"

#include "platform/physics/BoxCollider.h"

namespace garage_test {
namespace {

class WedgedTruck : public GarageTest {
protected:
    // A wall like a pair of tree trunks across the lane the truck drives up east of `car`, just
    // north of the car's middle: the truck stops there with the hook still short of the car.
    SceneObject* WallAcrossTheLane(const Vexa_TowableObject* car, float width) {
        const Vec3 c = car->transform()->position();
        SceneObject* wall = engine.CreateSceneObject("Wall");
        wall->transform()->SetPosition({c.x + 2.6f + width / 2, 0.8f, c.z + 1.0f});
        wall->AddBehaviour<BoxCollider>()->size = {width, 1.6f, 0.6f};
        return wall;
    }
};

TEST_F(WedgedTruck, HeldShortOfTheCarItBacksOffAndHooksItAnotherWay) {
    struct Case {
        const char* what;
        float width;  // of the wall, from just east of the car
    };
    for (const Case& c : {Case{"a short wall across the lane", 3.0f}, Case{"a wall out to the bay", 6.0f}}) {
        SCOPED_TRACE(c.what);
        Load([] { Preferences::UseInMemory(); });  // a new game each time
        Vexa_TowableObject* car = WaitForBrokenDown(ServiceTypes::Wheels, 60 * 20);
        ASSERT_TRUE(car) << "the first customer never broke down";
        SceneObject* wall = WallAcrossTheLane(car, c.width);
        Frames(1);

        const double start = Now();
        const bool hooked = HookCar(car);
        EXPECT_TRUE(hooked) << "the truck never got the car past the wall; it stands at (" << TruckAt().x << ", "
                            << TruckAt().z << ")";
        EXPECT_TRUE(car->isHooked);
        EXPECT_LT(Now() - start, 45.0) << "hooking took too long";
        engine.Destroy(wall);
    }
}

// A car that cannot be reached at all (walled in on every side the hook could come from): after a
// few misses the player leaves it and gets on with the rest, instead of the same drive for ever.
TEST_F(WedgedTruck, ACarItKeepsMissingIsLeftAloneForAWhile) {
    Load();
    Vexa_TowableObject* car = WaitForBrokenDown(ServiceTypes::Wheels, 60 * 20);
    ASSERT_TRUE(car);
    const Vec3 c = car->transform()->position();
    // A pen round the car, wider than the hook behind the truck reaches (7.5 m back from its
    // middle), so that no approach can sweep it.
    constexpr float kHalf = 9.0f;
    for (const auto& [at, size] : {std::pair{Vec3(c.x, 0.8f, c.z + kHalf), Vec3(2 * kHalf + 0.6f, 1.6f, 0.6f)},
                                   std::pair{Vec3(c.x, 0.8f, c.z - kHalf), Vec3(2 * kHalf + 0.6f, 1.6f, 0.6f)},
                                   std::pair{Vec3(c.x + kHalf, 0.8f, c.z), Vec3(0.6f, 1.6f, 2 * kHalf + 0.6f)},
                                   std::pair{Vec3(c.x - kHalf, 0.8f, c.z), Vec3(0.6f, 1.6f, 2 * kHalf + 0.6f)}}) {
        SceneObject* wall = engine.CreateSceneObject("Pen");
        wall->transform()->SetPosition(at);
        wall->AddBehaviour<BoxCollider>()->size = size;
    }
    // Deciding for itself, one decision at a time.
    std::vector<std::string> decisions;
    for (int i = 0; i < 7; ++i) {
        Play(player.PlayOnce());
        if (player.lastDecision != "play") decisions.push_back(player.lastDecision);  // the title's button
    }
    std::string seen;
    for (const auto& d : decisions) seen += d + " ";
    EXPECT_FALSE(car->isHooked);
    ASSERT_GE(decisions.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(decisions.begin(), decisions.begin() + 3),
              std::vector<std::string>(3, "missed"))
        << seen;
    for (size_t i = 3; i < decisions.size(); ++i) EXPECT_NE(decisions[i], "missed") << seen;
}

}  // namespace
}  // namespace garage_test
