// Timed routines: start, stop, the waits and their place in the frame.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Recorder.h"
#include "support/TestSupport.h"

namespace rs::testing {
namespace {

using ::testing::ElementsAre;

// Owns routines for the tests and notes where in the frame things happen.
class Host : public Behaviour {
public:
    std::vector<std::string> log;
    void OnFrame() override { log.push_back("OnFrame"); }
    void OnAfterFrame() override { log.push_back("OnAfterFrame"); }

    // Passes through both kinds of frame wait, leaving a note after each, so the log shows where
    // in the frame it was resumed.
    Routine Steps() {
        log.push_back("begin");
        co_await WaitFrame{};
        log.push_back("after frame");
        co_await WaitEndOfFrame{};
        log.push_back("end of frame");
    }
    // Writes through the pointer only on resumption, so a caller's -1 surviving means the wait
    // never ended. The target must outlive the routine.
    Routine Sleep(float seconds, int* resumedAtFrame) {
        co_await WaitSeconds(seconds);
        *resumedAtFrame = static_cast<int>(Time::frameCount());
    }
    // Takes the wait by reference so a test can change its length between ticks. It never returns,
    // so the wait and the counter must outlive it.
    Routine Ticker(int* ticks, WaitSeconds& wait) {
        for (;;) {
            co_await wait;  // one wait object, reused
            ++*ticks;
        }
    }
    // The sleep is started on inner, which therefore owns it, but it writes this host's innerDone.
    // Stopping or ending one owner's routines is thus separate from the other's.
    Routine Outer(Host* inner) {
        log.push_back("outer start");
        co_await inner->StartRoutine(inner->Sleep(0.1f, &innerDone));
        log.push_back("outer after inner");
    }
    int innerDone = -1;
};

class Routines : public ::testing::Test {
protected:
    Routines() { host = engine.CreateSceneObject("Host")->AddBehaviour<Host>(); }
    Engine engine;
    Host* host;
};

TEST_F(Routines, StartRunsToTheFirstWaitAndResumesAtTheirStepsOfTheFrame) {
    RoutineHandle h = host->StartRoutine(host->Steps());
    EXPECT_THAT(host->log, ElementsAre("begin"));
    EXPECT_TRUE(h.IsRunning());
    // Drops "begin", which was logged by StartRoutine itself before any step.
    host->log.clear();
    engine.Step(1 / 60.f);
    // Frame waits resume after OnFrame and before OnAfterFrame; end-of-frame ones after OnAfterFrame.
    EXPECT_THAT(host->log, ElementsAre("OnFrame", "after frame", "OnAfterFrame", "end of frame"));
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(Routines, StoppedRoutineNeverResumes) {
    RoutineHandle h = host->StartRoutine(host->Steps());
    h.Stop();
    EXPECT_FALSE(h.IsRunning());
    RunFrames(engine, 3);
    EXPECT_EQ(std::count(host->log.begin(), host->log.end(), "after frame"), 0);
    h.Stop();  // harmless twice
}

TEST_F(Routines, ScaledWaitsFollowTheTimeScale) {
    struct Case {
        float timeScale;
        int frames;           // frames run
        int expectedFrame;    // frame of resumption, -1 for none
    };
    // One second at 60 frames a second: frame 60 at full speed, 120 at half, never when paused.
    for (Case c : {Case{1.0f, 200, 60}, Case{0.5f, 200, 120}, Case{0.0f, 200, -1}}) {
        // A fresh engine for each case starts the frame count at zero, so the resumption frame can
        // be compared directly.
        Engine e;
        Host* h = e.CreateSceneObject("H")->AddBehaviour<Host>();
        int at = -1;
        e.time().timeScale = c.timeScale;
        h->StartRoutine(h->Sleep(1.0f, &at));
        RunFrames(e, c.frames);
        EXPECT_EQ(at, c.expectedFrame) << "time scale " << c.timeScale;
    }
}

TEST_F(Routines, ReusedWaitObjectCountsFromEachAwait) {
    WaitSeconds half(0.5f);
    int ticks = 0;
    // With half a second as 30 frames, ticks fall at frames 30 and 60. The third await has already
    // begun when the length changes, so it still ends at frame 90; the fourth takes a full second
    // and ends at frame 150, which is why frame 120 still shows 3.
    host->StartRoutine(host->Ticker(&ticks, half));
    RunFrames(engine, 30);
    EXPECT_EQ(ticks, 1);
    RunFrames(engine, 30);
    EXPECT_EQ(ticks, 2);
    half.seconds = 1.0f;  // takes effect from the next await
    RunFrames(engine, 30);
    EXPECT_EQ(ticks, 3);
    RunFrames(engine, 30);
    EXPECT_EQ(ticks, 3);
    RunFrames(engine, 30);
    EXPECT_EQ(ticks, 4);
}

TEST_F(Routines, WaitingForAnotherRoutineResumesWhenItEnds) {
    Host* inner = engine.CreateSceneObject("Inner")->AddBehaviour<Host>();
    host->StartRoutine(host->Outer(inner));
    // A wait of 0.1 s is 6 frames: nothing has ended after 5, and after 7 both have. The inner
    // frame is pinned to 6, while the outer may follow in that frame or the next.
    RunFrames(engine, 5);
    EXPECT_EQ(std::count(host->log.begin(), host->log.end(), "outer after inner"), 0);
    RunFrames(engine, 2);
    EXPECT_EQ(host->innerDone, 6);
    EXPECT_EQ(std::count(host->log.begin(), host->log.end(), "outer after inner"), 1);
}

TEST_F(Routines, StoppingTheWaiterLeavesTheAwaitedRoutineRunning) {
    Host* inner = engine.CreateSceneObject("Inner")->AddBehaviour<Host>();
    RoutineHandle outer = host->StartRoutine(host->Outer(inner));
    // Ends only the waiter. The sleep belongs to inner and still reports frame 6, but nothing is
    // left to log the line after it.
    outer.Stop();
    RunFrames(engine, 10);
    EXPECT_EQ(host->innerDone, 6);
    EXPECT_EQ(std::count(host->log.begin(), host->log.end(), "outer after inner"), 0);
}

TEST_F(Routines, OwnerDeactivatedOrDestroyedEndsItsRoutinesButDisablingDoesNot) {
    int at = -1;
    RoutineHandle h = host->StartRoutine(host->Sleep(0.1f, &at));
    host->SetEnabled(false);
    RunFrames(engine, 10);
    EXPECT_EQ(at, 6) << "a disabled behaviour's routines keep running";

    at = -1;
    h = host->StartRoutine(host->Sleep(0.1f, &at));
    // Deactivation ends the routine at once, without a step, and activating the object again does
    // not revive it: at keeps its -1.
    host->sceneObject()->SetActive(false);
    EXPECT_FALSE(h.IsRunning());
    host->sceneObject()->SetActive(true);
    RunFrames(engine, 10);
    EXPECT_EQ(at, -1);

    h = host->StartRoutine(host->Sleep(0.1f, &at));
    engine.Destroy(host->sceneObject());
    // Destroy takes effect in the engine's step, after which the host pointer is no longer used,
    // only the handle.
    engine.Step(1 / 60.f);
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(Routines, StartingOnAnInactiveObjectIsRefused) {
    LogCapture log;
    host->sceneObject()->SetActive(false);
    int at = -1;
    // Refusal still returns a handle, one that is not running, and logs a single error.
    RoutineHandle h = host->StartRoutine(host->Sleep(0.0f, &at));
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(log.errors().size(), 1u);
}

TEST_F(Routines, RoutineThatStopsItselfEndsCleanly) {
    struct SelfStopper : Behaviour {
        RoutineHandle self;
        int after = 0;
        Routine Run() {
            // StartRoutine runs the body up to its first wait before returning, so this wait is
            // what lets self be assigned before Stop is called on it.
            co_await WaitFrame{};
            self.Stop();
            ++after;  // runs to the next suspension point, then the routine is gone
            co_await WaitFrame{};
            ++after;
        }
    };
    auto* s = engine.CreateSceneObject("S")->AddBehaviour<SelfStopper>();
    s->self = s->StartRoutine(s->Run());
    RunFrames(engine, 5);
    EXPECT_EQ(s->after, 1);
    EXPECT_FALSE(s->self.IsRunning());
    // The handle could read as stopped while the engine still kept the routine, so the engine's
    // own count is checked too.
    EXPECT_EQ(engine.runningRoutineCount(), 0u);
}

}  // namespace
}  // namespace rs::testing
