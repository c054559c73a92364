// Every limit this module's behaviours and assets declare, loaded past its bound (refused with a
// located error) and on its edge (taken). The cases come from the declarations; the table only
// names the types, with the fields some limits are measured against.
#include <gtest/gtest.h>

#include "support/LimitCases.h"

namespace rs::testing {
namespace {

TEST(CoreLimits, EveryDeclaredBoundRefusesThePastValueAndTakesTheEdge) {
    ExpectDeclaredLimitsHold("core", {
        {"Camera"},
    });
}

}  // namespace
}  // namespace rs::testing
