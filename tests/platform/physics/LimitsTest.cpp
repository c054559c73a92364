// Every limit this module's behaviours and assets declare, loaded past its bound (refused with a
// located error) and on its edge (taken). The cases come from the declarations; the table only
// names the types, with the fields some limits are measured against.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/scene/SceneLoader.h"
#include "support/LimitCases.h"

namespace rs::testing {
namespace {

TEST(PhysicsLimits, EveryDeclaredBoundRefusesThePastValueAndTakesTheEdge) {
    ExpectDeclaredLimitsHold("physics", {
        {"RigidBody"},
        {"BoxCollider"},
        {"CharacterJoint"},
    });
}

// The case a player's modded scene file would hit: the load stops before anything runs, with a
// message that names the file, the object, the behaviour, the field, the limit and the value.
TEST(PhysicsLimits, ANegativeMassStopsTheLoadNamingFileObjectAndField) {
    Engine engine;
    try {
        SceneLoader::BuildFromText(engine, R"({"objects": [
            {"id": 7, "name": "Truck", "components": [{"type": "RigidBody", "fields": {"mass": -1}}]}]})",
                                   "scenes/garage.json", {});
        ADD_FAILURE() << "a mass of -1 loaded";
    } catch (const SceneError& e) {
        EXPECT_STREQ(e.what(),
                     "scenes/garage.json: object \"Truck\" (id 7), component RigidBody, field \"mass\": "
                     "must be above 0, got -1");
    }
}

}  // namespace
}  // namespace rs::testing
