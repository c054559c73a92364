// The dispatcher on the real navigation: the lowest free point of each kind, the fuel gate, one
// customer of a kind per call, a released point refilled first, and a kind with no points.
#include "ServiceFixture.h"
#include "platform/render/MeshRenderer.h"

namespace service_test {
namespace {

using DispatchTest = RoadsideTest;

Vexa_TowableObject* HeadingFor(const std::vector<Vexa_TowableObject*>& cars, Vec3 point) {
    for (auto* c : cars)
        if (glm::distance(c->destination, point) < 0.01f) return c;
    return nullptr;
}

TEST_F(DispatchTest, FirstFrameSendsOneWheelsCustomerToTheLowestPointWhileFuelIsLocked) {
    Load();
    auto* dispatcher = Vexa_GameController::Instance.Get();
    ASSERT_NE(dispatcher, nullptr);
    EXPECT_EQ(dispatcher->occupiedWheelBreakdownPoints, std::vector<bool>({false, false}));
    EXPECT_TRUE(Cars().empty());

    Frames(1);
    auto cars = Cars();
    ASSERT_EQ(cars.size(), 1u) << "one call sends at most one customer of a kind";
    Vexa_TowableObject* car = cars.front();
    EXPECT_EQ(car->type, ServiceTypes::Wheels);
    EXPECT_EQ(car->breakdownSlotIndex, 0);
    EXPECT_TRUE(car->canBreakdown);
    EXPECT_NEAR(glm::distance(car->transform()->position(), kWheelSpawn), 0, 0.2f) << "cloned at the spawn point";
    EXPECT_EQ(car->destination, kWheelPoint0);
    EXPECT_EQ(dispatcher->occupiedWheelBreakdownPoints, std::vector<bool>({true, false}));
    EXPECT_FALSE(dispatcher->allWheelBreakdownPointsOccupied) << "point 1 waits for a later call";

    // It drives there and breaks down: agent off, markers up, smoke, root box a trigger.
    ASSERT_TRUE(RunUntil([&] { return BrokenDown(car); }, 600));
    EXPECT_LT(glm::distance(car->transform()->position(), kWheelPoint0), 0.6f);
    EXPECT_FALSE(car->agent->enabled());
    EXPECT_FALSE(car->canBreakdown);
    EXPECT_TRUE(car->requirementPrompt->active());
    EXPECT_TRUE(car->smoke->isPlaying());
    EXPECT_TRUE(car->GetBehaviour<BoxCollider>()->isTrigger);
    EXPECT_FALSE(car->bodyMesh->GetBehaviour<BoxCollider>()->isTrigger);
    Frames(50);
    EXPECT_LT(glm::distance(car->transform()->position(), kWheelPoint0), 0.6f) << "it stays put";

    // Painted on its first frame: both slots of its own material instances take one palette; the
    // template's shared material is left alone.
    MeshRenderer* body = car->carParts[0].Get();
    ASSERT_TRUE(body->hasInstances());
    const Texture* paint = body->materials()[0]->GetTexture("_BaseMap");
    EXPECT_EQ(body->materials()[1]->GetTexture("_BaseMap"), paint);
    EXPECT_TRUE(paint == car->colorPalettes[0] || paint == car->colorPalettes[1] || paint == car->colorPalettes[2]);
    EXPECT_EQ(body->sharedMaterial()->GetTexture("_BaseMap"), nullptr);
    EXPECT_EQ(Cars().size(), 1u);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(DispatchTest, CallsFillTheLowestFreePointOfEachKindAndReleasedPointsFirst) {
    Load();
    Frames(1);
    auto* d = Vexa_GameController::Instance.Get();
    d->SpawnObject();  // the second wheels point; fuel still locked
    EXPECT_EQ(CarsOf(ServiceTypes::Wheels).size(), 2u);
    EXPECT_TRUE(d->allWheelBreakdownPointsOccupied);
    d->SpawnObject();  // nothing free, nothing unlocked
    EXPECT_EQ(Cars().size(), 2u);

    // The fuel station is unlocked: its first customer goes to the fuel point; wheels stay full.
    d->fuelUnlocked = true;
    d->SpawnObject();
    ASSERT_EQ(CarsOf(ServiceTypes::Fuel).size(), 1u);
    EXPECT_EQ(CarsOf(ServiceTypes::Fuel).front()->destination, kFuelPoint0);
    EXPECT_NEAR(glm::distance(CarsOf(ServiceTypes::Fuel).front()->transform()->position(), kFuelSpawn), 0, 0.2f);
    EXPECT_TRUE(d->allFuelBreakdownPointsOccupied);
    EXPECT_EQ(Cars().size(), 3u);

    // Releasing wheels point 0 (point 1 still taken) sends the next wheels customer there.
    d->ReleasePoint(ServiceTypes::Wheels, 0);
    auto wheels = CarsOf(ServiceTypes::Wheels);
    ASSERT_EQ(wheels.size(), 3u);
    EXPECT_EQ(wheels.back()->destination, kWheelPoint0);
    EXPECT_EQ(wheels.back()->breakdownSlotIndex, 0);
    EXPECT_TRUE(d->allWheelBreakdownPointsOccupied);

    // Engine frees nothing but still calls for customers; with a fuel point released, a wheels
    // release also sends a fuel customer.
    d->ReleasePoint(ServiceTypes::Engine, 0);
    EXPECT_EQ(Cars().size(), 4u);
    d->occupiedFuelBreakdownPoints[0] = false;
    d->allFuelBreakdownPointsOccupied = false;
    d->ReleasePoint(ServiceTypes::Wheels, 1);
    EXPECT_EQ(CarsOf(ServiceTypes::Fuel).size(), 2u);
    EXPECT_NE(HeadingFor(CarsOf(ServiceTypes::Wheels), kWheelPoint1), nullptr);
    EXPECT_EQ(Cars().size(), 6u);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(DispatchTest, AKindWithoutPointsSendsNothing) {
    std::string scene = RoadsideScene();
    const std::string from = R"("breakdownPointsFuel": [12])";
    scene.replace(scene.find(from), from.size(), R"("breakdownPointsFuel": [], "fuelUnlocked": true)");
    Load(scene);
    Frames(1);
    EXPECT_EQ(CarsOf(ServiceTypes::Fuel).size(), 0u);
    EXPECT_EQ(CarsOf(ServiceTypes::Wheels).size(), 1u);
    Vexa_GameController::Instance->ReleasePoint(ServiceTypes::Fuel, 0);  // no such point: nothing to free
    EXPECT_EQ(CarsOf(ServiceTypes::Fuel).size(), 0u);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(DispatchTest, DispatchDataThatCannotWorkIsALocatedLoadError) {
    struct Case {
        const char* from;
        const char* to;
        const char* message;
    };
    const Case cases[] = {
        {R"("towableObjects": [100, 200])", R"("towableObjects": [200, 100])",
         R"(field "towableObjects": element 0 ("FuelCar") needs a Vexa_TowableObject of type Wheels)"},
        {R"("towableObjects": [100, 200])", R"("towableObjects": [100])",
         R"(field "towableObjects": element 1 (the fuel customer) is not set)"},
        {R"("spawnPointWheels": 13, )", "", R"(field "spawnPointWheels": not set, but there are wheels points)"},
        {R"("breakdownPointsWheel": [10, 11])", R"("breakdownPointsWheel": [10, null])",
         R"(field "breakdownPointsWheel": point 1 is not set)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::string scene = RoadsideScene();
        scene.replace(scene.find(c.from), std::string(c.from).size(), c.to);
        try {
            Load(scene);
            ADD_FAILURE() << "loaded";
        } catch (const SceneError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("Dispatcher"), std::string::npos) << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
        }
    }
    // Without fuel points the fuel template may be left out.
    std::string scene = RoadsideScene();
    scene.replace(scene.find(R"("towableObjects": [100, 200], "breakdownPointsWheel": [10, 11], "breakdownPointsFuel": [12])"),
                  std::string(R"("towableObjects": [100, 200], "breakdownPointsWheel": [10, 11], "breakdownPointsFuel": [12])").size(),
                  R"("towableObjects": [100], "breakdownPointsWheel": [10, 11])");
    EXPECT_NO_THROW(Load(scene));
}

}  // namespace
}  // namespace service_test
