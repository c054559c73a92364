// The haptics state machine: the continuous effect's mark and timing, gated by the vibration
// setting, and the incrementer.
#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "shell/GameManager.h"
#include "shell/Quorl_HapticManager.h"

namespace rs::testing {
namespace {

class Haptics : public ::testing::Test {
protected:
    // A failed assertion here makes the framework skip the test body, so the tests can use both
    // pointers without checking them.
    void SetUp() override {
        s.Frames(1);
        haptics = Quorl_HapticManager::Instance.Get();
        manager = s.Get<GameManager>();
        ASSERT_TRUE(haptics);
        ASSERT_EQ(haptics->manager.Get(), manager);
    }
    // Adding 0.5 rounds to the nearest frame, so a product just below a whole number does not lose
    // one: 1.9 s gives 114 frames.
    void Seconds(float seconds) { s.Frames(static_cast<int>(seconds * 60 + 0.5f)); }

    ShellScene s{ShellJson()};
    Quorl_HapticManager* haptics = nullptr;
    GameManager* manager = nullptr;
};

TEST_F(Haptics, ContinuousEffectTakesItsValuesAtOnceAndClearsAfterItsDuration) {
    haptics->PlayContinuous(0.5f, 0.8f, 2, false);
    // Read before any frame has run, so the values must be set within the call itself.
    EXPECT_FLOAT_EQ(haptics->intensity, 0.5f);
    EXPECT_FLOAT_EQ(haptics->sharpness, 0.8f);
    EXPECT_TRUE(haptics->IsContinuousPlaying());
    Seconds(1.9f);
    EXPECT_TRUE(haptics->IsContinuousPlaying());
    // 114 + 12 = 126 frames, past the 120 that make up 2 s.
    Seconds(0.2f);
    EXPECT_FALSE(haptics->IsContinuousPlaying());
}

TEST_F(Haptics, ANewContinuousEffectReplacesTheRunningOneAndItsEnd) {
    haptics->PlayContinuous(0.5f, 0.5f, 2, false);
    Seconds(1);
    haptics->PlayContinuous(0.9f, 0.1f, 2, true);
    EXPECT_FLOAT_EQ(haptics->intensity, 0.9f);
    // The first effect would end at 2 s and the second ends at 3 s. The checks fall at 2.5 s and
    // 3.1 s, so a leftover end of the first would show.
    Seconds(1.5f);  // past the first effect's end
    EXPECT_TRUE(haptics->IsContinuousPlaying());
    Seconds(0.6f);
    EXPECT_FALSE(haptics->IsContinuousPlaying());
}

TEST_F(Haptics, WithVibrationOffNothingStartsAndARunningMarkSurvivesUntilAStopWithVibrationOn) {
    manager->canVibrate = false;
    haptics->PlayContinuous(0.3f, 0.4f, 1, false);
    EXPECT_FALSE(haptics->IsContinuousPlaying());
    // A refused start leaves the values untouched as well as the mark.
    EXPECT_FLOAT_EQ(haptics->intensity, 0);

    manager->canVibrate = true;
    haptics->PlayContinuous(0.3f, 0.4f, 1, false);
    manager->canVibrate = false;
    Seconds(2);  // the duration ends while the stop is refused
    EXPECT_TRUE(haptics->IsContinuousPlaying());
    // With vibration on, a button press clears the mark, as the end of this test shows; here it is
    // refused like the explicit stop.
    haptics->ButtonPress();
    haptics->StopContinuous();
    EXPECT_TRUE(haptics->IsContinuousPlaying());
    manager->canVibrate = true;
    haptics->ButtonPress();
    EXPECT_FALSE(haptics->IsContinuousPlaying());
}

TEST_F(Haptics, IncrementerStopsTheContinuousEffectAndLastsOneSecondOfScaledTime) {
    haptics->PlayContinuous(0.5f, 0.5f, 5, false);
    // The routine runs up to its first wait inside StartRoutine, so the continuous effect is
    // stopped before the next frame.
    RoutineHandle inc = haptics->StartRoutine(haptics->PlayIncrementer());
    EXPECT_FALSE(haptics->IsContinuousPlaying());
    // 57 frames, then 6 more, put the checks at 0.95 s and 1.05 s, either side of the one second.
    Seconds(0.95f);
    EXPECT_TRUE(inc.IsRunning());
    Seconds(0.1f);
    EXPECT_FALSE(inc.IsRunning());

    manager->canVibrate = false;
    inc = haptics->StartRoutine(haptics->PlayIncrementer());
    // With vibration off the routine finishes without waiting, so it is over when StartRoutine
    // returns.
    EXPECT_FALSE(inc.IsRunning());
}

}  // namespace
}  // namespace rs::testing
