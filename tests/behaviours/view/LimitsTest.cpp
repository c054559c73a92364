// The limits these game behaviours declare with their fields, each loaded past its bound (refused
// with a located error) and on its edge (taken); the cases come from the declarations.
#include <gtest/gtest.h>

#include "support/LimitCases.h"

namespace rs::testing {
namespace {

TEST(ViewLimits, EveryDeclaredBoundRefusesThePastValueAndTakesTheEdge) {
    ExpectDeclaredLimitsHold("view behaviours", {
        {"FollowScript"},
    });
}

}  // namespace
}  // namespace rs::testing
