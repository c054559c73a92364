// The limits these game behaviours declare with their fields, each loaded past its bound (refused
// with a located error) and on its edge (taken); the cases come from the declarations.
#include <gtest/gtest.h>

#include "support/LimitCases.h"

namespace rs::testing {
namespace {

TEST(InputLimits, EveryDeclaredBoundRefusesThePastValueAndTakesTheEdge) {
    ExpectDeclaredLimitsHold("input behaviours", {
        {"SpawnRope"},
        {"Waypoints"},
        {"DragMouseToMove"},
        {"GrabObjectToMove"},
        {"JoystickMovement"},
    });
}

}  // namespace
}  // namespace rs::testing
