// The truck in the real garage: held hard into every edge of the world and into the workshop it
// stays inside and outside; let go at full speed it stops within a short way and then stays put;
// and at a large frame step the hook and the car it grabs are not flung about.
#include <cmath>

#include "GarageFixture.h"
#include "platform/physics/RigidBody.h"

namespace garage_test {
namespace {

class BoundsTest : public GarageTest {
protected:
    void Place(Vec3 at) {
        Truck()->transform()->SetPosition(at);
        Truck()->transform()->SetEuler(Vec3(0));
        Frames(2);
    }
    void Stick(Vec2 v) { engine.input().SetJoystickOverride(v == Vec2(0) ? std::nullopt : std::optional<Vec2>(v)); }
};

TEST_F(BoundsTest, HeldHardIntoEveryEdgeAndTheWorkshopTheTruckStaysWhereItMayDrive) {
    Load();
    Frames(5);
    struct Case {
        const char* edge;
        Vec3 from;
        Vec2 stick;     // the camera looks along +z: the stick's axes are the ground's x and z
        float axisX;    // 1: the limit is on x, 0: on z
        float limit;    // the truck's centre never passes it
        float side;     // +1: stays below the limit, −1: above
    };
    const Case cases[] = {
        {"road, west hedge", {-16, 0, 60}, {-1, 0}, 1, -19.9f, -1},
        {"road, east hedge to the north", {-14, 0, 75}, {1, 0}, 1, -10.9f, 1},
        {"road, east hedge to the south", {-14, 0, -50}, {1, 0}, 1, -10.9f, 1},
        {"road, barrier at the north end", {-15, 0, 88}, {0, 1}, 0, 97.4f, 1},
        {"road, barrier at the south end", {-15, 0, -66}, {0, -1}, 0, -75.4f, -1},
        {"lot, north hedge", {8, 0, 46}, {0, 1}, 0, 54.0f, 1},
        {"lot, south hedge", {8, 0, -21}, {0, -1}, 0, -26.8f, -1},
        {"lot, east hedge", {20, 0, 0}, {1, 0}, 1, 25.9f, 1},
        {"lot, north-east corner", {20, 0, 46}, {1, 1}, 1, 25.9f, 1},
        {"grass north of the lay-bys", {-7, 0, 44}, {0.2f, 1}, 0, 54.0f, 1},
        // The workshop's walls run from x 3 to 17 and z 32.5 to 38.5.
        {"workshop from the lot", {10, 0, 26}, {0, 1}, 0, 32.5f, 1},
        {"workshop from the east", {22, 0, 35.5f}, {-1, 0}, 1, 17.0f, -1},
        {"workshop from behind", {10, 0, 46}, {0, -1}, 0, 38.5f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        Place(c.from);
        Stick(c.stick);
        float worst = -1e9f;  // how far past the limit the centre got, at any frame (negative: short of it)
        for (int i = 0; i < 60 * 8; ++i) {
            Frames(1);
            const Vec3 p = TruckAt();
            const float along = c.axisX > 0 ? p.x : p.z;
            worst = std::max(worst, (along - c.limit) * c.side);
        }
        Stick(Vec2(0));
        EXPECT_LT(worst, 0.0f) << "the truck went through";
        // And it was pushing against the edge, not stopped by something else on the way.
        const Vec3 p = TruckAt();
        EXPECT_LT(std::abs((c.axisX > 0 ? p.x : p.z) - c.limit), 3.5f);
        EXPECT_GT(p.y, -0.2f);
        EXPECT_LT(p.y, 0.6f) << "climbed the edge";
    }
}

// Let go at full speed, on open ground: where it stops, at several frame steps.
TEST_F(BoundsTest, LetGoAtFullSpeedTheTruckStopsWithinAShortWayAndStaysPut) {
    Load();
    Frames(5);
    for (float dt : {1.0f / 144, 1.0f / 60, 1.0f / 10}) {
        SCOPED_TRACE(dt);
        Place({4, 0, -4});
        Stick({1, 0});
        for (float t = 0; t < 1.5f; t += dt) engine.Step(dt);
        auto* body = Truck()->GetBehaviour<RigidBody>();
        ASSERT_GT(body->velocity().x, 10.0f) << "at full speed";
        Stick(Vec2(0));
        const Vec3 released = TruckAt();
        for (float t = 0; t < 1.0f; t += dt) engine.Step(dt);
        const Vec3 stopped = TruckAt();
        const float distance = glm::length(stopped - released);
        RecordProperty("StoppingDistanceAt" + std::to_string(static_cast<int>(std::lround(1 / dt))) + "fps", std::to_string(distance));
        EXPECT_LT(distance, 0.5f) << "stopping distance";
        for (float t = 0; t < 5.0f; t += dt) engine.Step(dt);
        EXPECT_LT(glm::length(TruckAt() - stopped), 0.02f) << "moved on without input";
    }
}

// The hook's grab at a frame step of 1/10 s: the hook body and the car stay near the truck and
// never pick up more speed than a towed car would have.
TEST_F(BoundsTest, ALargeFrameStepThrowsNeitherTheHookNorTheCar) {
    Load();
    Vexa_TowableObject* car = WaitForBrokenDown(ServiceTypes::Wheels);
    ASSERT_TRUE(car);
    player.Bind(engine);
    player.Start(player.HookCar(car));
    constexpr float kStep = 0.1f;
    auto* hookBody = Hook()->attachableHook->GetBehaviour<RigidBody>();
    float fastestHook = 0, farthestCar = 0;
    for (int i = 0; i < 600 && player.Advance(engine); ++i) {
        engine.Step(kStep);
        fastestHook = std::max(fastestHook, glm::length(hookBody->velocity()));
        if (car->isHooked) farthestCar = std::max(farthestCar, glm::distance(car->transform()->position(), TruckAt()));
    }
    ASSERT_TRUE(player.lastResult()) << "hooked";
    for (int i = 0; i < 30; ++i) {
        engine.Step(kStep);
        fastestHook = std::max(fastestHook, glm::length(hookBody->velocity()));
        farthestCar = std::max(farthestCar, glm::distance(car->transform()->position(), TruckAt()));
    }
    EXPECT_LT(fastestHook, 20.0f) << "the hook body was flung";
    EXPECT_LT(farthestCar, 12.0f) << "the car was flung away from the truck";
    EXPECT_LT(glm::distance(hookBody->transform()->position(), TruckAt()), 8.0f);
}

}  // namespace
}  // namespace garage_test
