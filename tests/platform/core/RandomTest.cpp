// The seedable generator: a seed gives one sequence everywhere (saved puzzles and the autoplay's
// determinism rest on it), ranges keep their bounds, and points stay in their shapes.
#include <gtest/gtest.h>

#include <climits>

#include "platform/core/Engine.h"
#include "platform/core/Random.h"

using namespace rs;

// Ties the integer and float draws to the raw generator output, so a change in how either is
// scaled shows up even if the twister itself is still right.
TEST(Random, SeedOneGivesTheSameFirstValuesEverywhere) {
    RandomSource raw(1);
    // The 32-bit Mersenne twister's own first outputs for seed 1.
    EXPECT_EQ(raw.NextU32(), 1791095845u);
    EXPECT_EQ(raw.NextU32(), 4282876139u);
    EXPECT_EQ(raw.NextU32(), 3093770124u);
    // Each kind of draw gets its own source, because a draw advances the state. The results follow
    // the raw outputs above as fractions of 2^32: 1791095845 is about 0.417, giving 41 of 100 and
    // 0.41702 as a float; 4282876139 is about 0.997, giving 99 and 0.99718.
    RandomSource ints(1);
    for (int expected : {41, 99, 72, 93, 0, 12}) EXPECT_EQ(ints.Range(0, 100), expected);
    RandomSource floats(1);
    EXPECT_FLOAT_EQ(floats.Range(0.0f, 1.0f), 0.41702199f);
    EXPECT_FLOAT_EQ(floats.Value(), 0.997184813f);

    Engine engine(EngineConfig{.seed = 1});
    EXPECT_EQ(Random::Range(0, 100), 41) << "the engine's generator starts from its configured seed";
    // One value has been drawn by now, so without the restart the next would be 99.
    Random::InitState(1);
    EXPECT_EQ(Random::Range(0, 100), 41) << "re-seeding starts the sequence again";
}

TEST(Random, RangesKeepTheirBounds) {
    struct IntCase {
        int a, b;
    };
    // From INT_MIN to INT_MAX the width is 2^32 - 1, which overflows a signed int; the ranges one
    // wide leave the lower bound as the sole legal result.
    for (IntCase c : {IntCase{0, 1}, IntCase{-5, 5}, IntCase{INT_MIN, INT_MAX}, IntCase{INT_MAX - 1, INT_MAX},
                      IntCase{INT_MIN, INT_MIN + 1}}) {
        RandomSource r(7);
        for (int i = 0; i < 2000; ++i) {
            const int v = r.Range(c.a, c.b);
            ASSERT_GE(v, c.a) << c.a << ".." << c.b;
            ASSERT_LT(v, c.b) << c.a << ".." << c.b << ": the upper bound is never returned";
        }
    }
    RandomSource r(3);
    EXPECT_EQ(r.Range(5, 5), 5) << "an empty range gives its lower bound";
    EXPECT_EQ(r.Range(9, 2), 9) << "a reversed range gives its first bound";

    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 5000; ++i) {
        const int v = r.Range(0, 3);
        sawLow |= v == 0;
        sawHigh |= v == 2;
    }
    EXPECT_TRUE(sawLow && sawHigh) << "both ends of a small range come up";

    // Float ranges may return either end, and {2, -2} draws between its bounds where a reversed
    // integer range gives the first one, hence the sorted lo and hi.
    for (auto [a, b] : {std::pair{0.0f, 1.0f}, std::pair{-1e30f, 1e30f}, std::pair{2.0f, -2.0f}, std::pair{1.0f, 1.0f}}) {
        const float lo = std::min(a, b), hi = std::max(a, b);
        for (int i = 0; i < 2000; ++i) {
            const float v = r.Range(a, b);
            ASSERT_GE(v, lo) << a << ".." << b;
            ASSERT_LE(v, hi) << a << ".." << b;
        }
    }
    for (int i = 0; i < 2000; ++i) {
        const float v = r.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
}

TEST(Random, PointsStayInTheirShapes) {
    RandomSource r(11);
    for (int i = 0; i < 2000; ++i) {
        const Vec2 c = r.PointInUnitCircle();
        ASSERT_LE(glm::dot(c, c), 1.0f);
        const Vec3 s = r.PointInUnitSphere();
        ASSERT_LE(glm::dot(s, s), 1.0f);
        // Scaling a vector to length 1 rounds, so the surface needs a tolerance; the two filled
        // shapes above must hold exactly.
        ASSERT_NEAR(glm::length(r.PointOnUnitSphere()), 1.0f, 1e-5f);
    }
}
