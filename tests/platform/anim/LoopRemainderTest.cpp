// A looping state's place within its length must be std::fmod's, to the last bit, however long
// the state has run: the pose of a loop is compared frame by frame across machines and replays.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "platform/anim/detail/LoopRemainder.h"

namespace rs::testing {
namespace {

void ExpectSameAsFmod(double time, float length) {
    const double want = std::fmod(time, static_cast<double>(length));
    const double got = detail::LoopRemainder(time, length);
    if (std::isnan(want)) {
        EXPECT_TRUE(std::isnan(got)) << "time " << time << ", length " << length;
        return;
    }
    EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(want))
        << std::hexfloat << "time " << time << ", length " << length << ": " << got << " instead of " << want;
}

const float kLengths[] = {0.3f, 0.9f, 1.2f, 1.0f, 1.0f / 3.0f, 0.1f, 7.77f, 1e-3f, 2.5e4f};

TEST(LoopRemainder, MatchesFmodAtAndAroundWholeLoops) {
    for (float length : kLengths) {
        for (double loops : {0.0, 1.0, 2.0, 3.0, 10.0, 333.0, 1e4, 123457.0, 1e7, 268435455.0, 268435456.0}) {
            const double at = loops * length;
            for (double t : {at, std::nextafter(at, 0.0), std::nextafter(at, 1e300), at + length * 0.5})
                ExpectSameAsFmod(t, length);
        }
    }
}

TEST(LoopRemainder, MatchesFmodOverFramesAndRandomTimes) {
    std::mt19937_64 rng(14);
    for (float length : kLengths) {
        // Time as a state accumulates it: frame after frame of a 60 Hz or an uneven step.
        double time = 0;
        for (int frame = 0; frame < 20000; ++frame) {
            time += (frame % 7 == 0) ? 1.0 / 60.0 : 0.0173;
            ExpectSameAsFmod(time, length);
        }
        std::uniform_real_distribution<double> anywhere(0.0, static_cast<double>(length) * 3e8);
        std::uniform_real_distribution<double> early(0.0, static_cast<double>(length) * 50);
        for (int i = 0; i < 20000; ++i) {
            ExpectSameAsFmod(anywhere(rng), length);
            ExpectSameAsFmod(early(rng), length);
        }
    }
}

TEST(LoopRemainder, OddTimesGetFmodsOwnAnswer) {
    const double inf = std::numeric_limits<double>::infinity();
    for (double t : {-0.0, 0.0, -0.25, -1.0, -12.34, -1e12, 1e12, 1e300, inf, -inf,
                     std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::denorm_min()})
        ExpectSameAsFmod(t, 0.3f);
    ExpectSameAsFmod(5.0, std::numeric_limits<float>::infinity());
}

}  // namespace
}  // namespace rs::testing
