// The state dump of a seeded garage shows the run-time state of the customer cars and the
// dispatcher, marked private, with the very values the game objects hold.
#include <algorithm>

#include "GarageFixture.h"
#include "platform/core/Random.h"
#include "platform/scene/StateDump.h"

namespace garage_test {
namespace {

// The result points into the given dump, so the dump must outlive it. It is null when the object
// is missing as well as when the object lacks such a component, which is why callers assert on it
// before dereferencing.
const Json* ComponentIn(const Json& dump, int64_t id, const std::string& type) {
    for (const Json& o : dump["objects"])
        if (o["id"] == id)
            for (const Json& c : o["components"])
                if (c["type"] == type) return &c;
    return nullptr;
}

bool Marked(const Json& component, const char* field) {
    const Json& p = component["private"];
    return std::find(p.begin(), p.end(), Json(field)) != p.end();
}

TEST_F(GarageTest, DumpShowsTheRunTimeStateOfCarsAndDispatcher) {
    // Seeding comes before loading, so random draws made while the scene loads come from the same
    // sequence as later ones.
    Random::InitState(7);
    Load();
    // Long enough for the first cars to be sent out and to be on their way.
    Frames(120);
    // The dump is taken once and no frame runs after it, so the live objects still hold the values
    // it recorded and can be compared exactly.
    Json d = DumpState(engine);

    auto cars = Cars();
    ASSERT_FALSE(cars.empty());
    bool someoneHoldsAPoint = false;
    for (Vexa_TowableObject* car : cars) {
        const Json* c = ComponentIn(d, car->sceneObject()->id(), "Vexa_TowableObject");
        ASSERT_NE(c, nullptr) << car->sceneObject()->Path();
        const Json& f = (*c)["fields"];
        for (const char* name : {"canBreakdown", "breakdownSlotIndex", "destination", "wheelsToReplaceCount",
                                 "wheelsReplacedCount", "rb", "agent", "anim"})
            EXPECT_TRUE(Marked(*c, name)) << name;
        EXPECT_FALSE(Marked(*c, "type")) << "scene data is not private";
        EXPECT_EQ(f["canBreakdown"], car->canBreakdown);
        EXPECT_EQ(f["breakdownSlotIndex"], car->breakdownSlotIndex);
        EXPECT_EQ(f["destination"], Json::array({car->destination.x, car->destination.y, car->destination.z}));
        EXPECT_EQ(f["agent"], car->sceneObject()->id()) << "a reference dumps as its object's id";
        // One car is enough, so the result gathers over the loop. A slot index of 0 is a valid
        // point and only a negative one means none.
        someoneHoldsAPoint |= car->breakdownSlotIndex >= 0 && car->canBreakdown;
    }
    EXPECT_TRUE(someoneHoldsAPoint) << "a car on its way holds a breakdown point";

    Vexa_GameController* dispatcher = Vexa_GameController::Instance;
    ASSERT_NE(dispatcher, nullptr);
    const Json* c = ComponentIn(d, dispatcher->sceneObject()->id(), "Vexa_GameController");
    ASSERT_NE(c, nullptr);
    const Json& f = (*c)["fields"];
    EXPECT_TRUE(Marked(*c, "occupiedWheelBreakdownPoints"));
    EXPECT_TRUE(Marked(*c, "allFuelBreakdownPointsOccupied"));
    // Building the expected array element by element makes the comparison cover the number and
    // order of the points, not just their values.
    Json wheels = Json::array();
    for (bool taken : dispatcher->occupiedWheelBreakdownPoints) wheels.push_back(taken);
    EXPECT_EQ(f["occupiedWheelBreakdownPoints"], wheels);
    EXPECT_NE(std::find(wheels.begin(), wheels.end(), Json(true)), wheels.end()) << "a point is taken";
    EXPECT_EQ(f["allWheelBreakdownPointsOccupied"], dispatcher->allWheelBreakdownPointsOccupied);
}

}  // namespace
}  // namespace garage_test
