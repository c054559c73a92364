// Slow motion and quarter speed: recovery in real time, holding, clamping, and the trigger volume.
#include <gtest/gtest.h>

#include <cmath>

#include "ShellFixture.h"
#include "platform/core/Time.h"
#include "platform/physics/RigidBody.h"
#include "shell/SlowDownTrigger.h"
#include "shell/SlowmoToggler.h"
#include "shell/TimeManagerScript.h"

namespace rs::testing {
namespace {

// Matches the default frame length of ShellScene::Frames, so a frame count times kDt is the real
// time a test has run.
constexpr float kDt = 1.0f / 60.0f;

class TimeScale : public ::testing::Test {
protected:
    // Empty `fields` leaves the "fields" key out altogether, so the script runs on its defaults; a
    // derived fixture passes the inside of that object, without the braces.
    explicit TimeScale(const std::string& fields = "")
        : s(R"({ "objects": [ { "id": 1, "name": "Time", "components": [
                   {"type": "TimeManagerScript")" + (fields.empty() ? "" : ", \"fields\": {" + fields + "}") + R"(},
                   {"type": "SlowmoToggler"} ] } ] })") {}
    void SetUp() override {
        // Set before the first frame to a value that is not the default: the 0.02 the first test
        // reads can then only come from that frame.
        Time::SetPhysicsStep(0.005f);
        s.Frames(1);
        tm = s.Get<TimeManagerScript>();
    }
    // Frames until the time scale is back at 1 (or the limit).
    int FramesToRecover(int limit = 1000) {
        // The comparison is exact, so it relies on the recovery being clamped to 1. A run that
        // hits the limit gives -1, which fails the callers' time checks.
        for (int i = 1; i <= limit; ++i) {
            s.Frames(1);
            if (Time::timeScale() == 1.0f) return i;
        }
        return -1;
    }

    ShellScene s;
    TimeManagerScript* tm = nullptr;
};

TEST_F(TimeScale, FirstFrameRestoresTheFixedStepAndSlowMotionRecoversIn1Point9RealSeconds) {
    EXPECT_FLOAT_EQ(Time::physicsStep(), 0.02f);
    tm->DoSlowMotion();
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.05f);
    // The step shrinks with the scale: 0.02 × 0.05 = 0.001.
    EXPECT_FLOAT_EQ(Time::physicsStep(), 0.001f);
    float before = Time::unscaledTime();
    int frames = FramesToRecover();
    // The scale regains 0.95 at 0.5 per real second, which takes 1.9 s or 114 frames. The margin
    // of one and a half frames absorbs rounding.
    EXPECT_NEAR(frames * kDt, 1.9f, 1.5f * kDt);
    EXPECT_NEAR(Time::unscaledTime() - before, 1.9f, 1.5f * kDt);
    EXPECT_FLOAT_EQ(Time::physicsStep(), 0.001f);  // only the scale recovers
}

TEST_F(TimeScale, ActivatedSlowMotionHoldsUntilDeactivated) {
    tm->ActivateSlowMo();
    // 300 frames are 5 s, well past the 1.9 s in which an unheld slow motion would be over.
    s.Frames(300);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.05f);
    tm->DeactivateSlowMo();
    EXPECT_NEAR(FramesToRecover() * kDt, 1.9f, 1.5f * kDt);
}

TEST_F(TimeScale, QuarterSpeedRecoversOver0Point75OfTheLengthAndScalesAboveOneAreClamped) {
    auto* toggler = s.Get<SlowmoToggler>();
    toggler->Slowmo(true);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.25f);
    EXPECT_FLOAT_EQ(Time::physicsStep(), 0.02f);
    // Back from 0.25 at the same rate: 0.75 / 0.5 = 1.5 s.
    EXPECT_NEAR(FramesToRecover() * kDt, 1.5f, 1.5f * kDt);
    toggler->Slowmo(true);
    toggler->Slowmo(false);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    Time::SetTimeScale(3);
    s.Frames(1);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
}

class TimeScaleZeroLength : public TimeScale {
protected:
    TimeScaleZeroLength() : TimeScale("\"slowdownLength\": 0") {}
};

TEST_F(TimeScaleZeroLength, SnapsBackInsteadOfDividingByZero) {
    tm->DoSlowMotion();
    s.Frames(1);
    // Exact equality also rejects a NaN or infinite scale.
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

// Kinematic boxes moved into and out of a trigger volume at the origin.
TEST(SlowDownTriggerTest, TaggedEntriesRestartSlowMotionOthersDoNothing) {
    // Only the ball carries the "Target" tag. Both bodies start 5 units from the gate, outside its
    // 2-unit box.
    ShellScene s(R"({ "objects": [
      { "id": 1, "name": "Time", "components": [ {"type": "TimeManagerScript"} ] },
      { "id": 2, "name": "Gate", "components": [ {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [2, 2, 2]}},
                                                 {"type": "SlowDownTrigger"} ] },
      { "id": 3, "name": "Ball", "tag": "Target", "transform": {"position": [-5, 0, 0]}, "components": [
          {"type": "BoxCollider"}, {"type": "RigidBody", "fields": {"isKinematic": true, "useGravity": false}} ] },
      { "id": 4, "name": "Stone", "transform": {"position": [5, 0, 0]}, "components": [
          {"type": "BoxCollider"}, {"type": "RigidBody", "fields": {"isKinematic": true, "useGravity": false}} ] } ] })");
    s.Frames(2);
    // The frame of the entry already recovers one step from 0.05.
    const float justEntered = 0.05f + 0.5f * kDt;
    auto moveAndRun = [&](int64_t id, float x, int frames) {
        s.Obj(id)->transform()->SetPosition({x, 0, 0});
        s.Frames(frames);
    };

    moveAndRun(4, 0, 10);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    moveAndRun(4, 5, 10);

    moveAndRun(3, 0, 1);
    EXPECT_NEAR(Time::timeScale(), justEntered, 1e-5f);
    // Leaving must not restart anything: after 61 frames of recovery the scale is about 0.05 + 61
    // × 0.5 / 60 = 0.56, inside the bounds below.
    moveAndRun(3, -5, 60);
    float partway = Time::timeScale();
    EXPECT_GT(partway, 0.4f);
    EXPECT_LT(partway, 1.0f);
    moveAndRun(3, 0, 1);  // within the recovery: back to its start
    EXPECT_NEAR(Time::timeScale(), justEntered, 1e-5f);
}

}  // namespace
}  // namespace rs::testing
