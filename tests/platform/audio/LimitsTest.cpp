// Every limit this module's behaviours and assets declare, loaded past its bound (refused with a
// located error) and on its edge (taken). The cases come from the declarations; the table only
// names the types, with the fields some limits are measured against.
#include <gtest/gtest.h>

#include "support/LimitCases.h"

namespace rs::testing {
namespace {

TEST(AudioLimits, EveryDeclaredBoundRefusesThePastValueAndTakesTheEdge) {
    ExpectDeclaredLimitsHold("audio", {
        {"AudioChannel"},
        // A layer needs a duration or the clip a length: both are given, so that each alone can be 0.
        {"AudioClip", Json({{"length", 1}, {"layers", {{{"duration", 1}}}}})},
    });
}

}  // namespace
}  // namespace rs::testing
