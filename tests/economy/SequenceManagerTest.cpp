// The progression sequence: what is shown, what is saved, the camera highlights and the reports.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "EconomyFixture.h"
#include "behaviours/view/CameraControllerRig.h"
#include "economy/Player_Stats.h"
#include "economy/SequenceManager.h"
#include "platform/services/Analytics.h"

namespace rs::testing {
namespace {

// Drives a six-step progression through a loaded scene and checks the current step, the visible
// objects, the saved step, the camera and the analytics reports. The fixture saves a starting step
// and an income, then runs the first frame, in which the manager picks its step and reports the
// start. Completing the current step reports it, advances and saves at once, while the camera
// highlight plays out over the following frames. Highlight timings are counted in frames at 60 per
// second, so 2 s is 120 frames and 3.5 s is 210.
constexpr int kSteps = 6;

// Six steps (index = list position), each with one object 80 + k; a camera rig (70) over the main
// camera (71) whose own target is the truck (90).
ShellParts SequenceScene() {
    std::string steps, objects;
    for (int k = 0; k < kSteps; ++k) {
        steps += std::string(k ? ", " : "") + "{\"index\": " + std::to_string(k) + ", \"objects\": [" +
                 std::to_string(80 + k) + "]}";
        // Step k's object stands at x = 10 * k, so the camera's desired x tells which step is
        // framed: 20 means step 2, and 0 is also where the truck stands.
        objects += ", {\"id\": " + std::to_string(80 + k) + ", \"name\": \"Step" + std::to_string(k) +
                   "\", \"transform\": {\"position\": [" + std::to_string(10 * k) + ", 0, 0]}}";
    }
    ShellParts p;
    p.rootObjects = R"({ "id": 60, "name": "Sequence", "components": [ {"type": "SequenceManager", "fields": {
                        "sequenceSteps": [)" + steps + R"(]}} ] },
      { "id": 70, "name": "Rig", "components": [ {"type": "CameraControllerRig", "fields": {"targets": [90]}} ],
        "children": [ { "id": 71, "name": "Camera", "components": [ {"type": "Camera", "fields": {"main": true}} ] } ] },
      { "id": 90, "name": "Truck" })" + objects;
    return WithStats(p);
}

struct Sequence {
    // `savedStep` is saved when it is at least 0, or when `anyStep` (a damaged save) is set.
    explicit Sequence(int savedStep = -1, bool anyStep = false) : shell(ShellJson(SceneScene())) {
        // The report list is static and outlives a scene, so it is emptied before the first frame
        // adds this scene's LevelStart.
        Analytics::ClearReports();
        // With the default arguments the key is not written, which is how a fresh install is
        // played.
        if (savedStep >= 0 || anyStep) Preferences::SetInt("CurrentSequenceStep", savedStep);
        // This income is the score of 75 that the expected reports carry.
        Preferences::SetInt("Income", 75);
        shell.Frames(1);
    }
    static ShellParts SceneScene() { return SequenceScene(); }
    SequenceManager* seq() { return SequenceManager::Instance.Get(); }
    CameraControllerRig* rig() { return shell.Obj(70)->GetBehaviour<CameraControllerRig>(); }
    std::vector<bool> visible() {
        std::vector<bool> v;
        for (int k = 0; k < kSteps; ++k) v.push_back(shell.Obj(80 + k)->active());
        return v;
    }
    std::vector<std::string> reports() {
        std::vector<std::string> out;
        for (auto& r : Analytics::Reports())
            out.push_back(r.kind + " " + std::to_string(r.level) + " score " + std::to_string(r.score));
        return out;
    }
    ShellScene shell;
};

TEST(SequenceManager, FreshInstallShowsOnlyStepZeroAndReportsItsStart) {
    Sequence s;
    EXPECT_EQ(s.seq()->currentStepIndex, 0);
    EXPECT_EQ(s.visible(), (std::vector<bool>{true, false, false, false, false, false}));
    EXPECT_THAT(s.reports(), ::testing::ElementsAre("LevelStart 0 score 75"));
}

TEST(SequenceManager, RestartAtAStepShowsEverythingUpToItWithoutAHighlight) {
    Sequence s(4);
    EXPECT_EQ(s.visible(), (std::vector<bool>{true, true, true, true, true, false}));
    EXPECT_FALSE(s.seq()->isRoutineRunning);
    EXPECT_THAT(s.reports(), ::testing::ElementsAre("LevelStart 4 score 75"));
}

TEST(SequenceManager, OnlyTheCurrentStepCanBeCompleted) {
    Sequence s(2);
    // One step ahead and one behind the current step: both calls must change nothing and report
    // nothing.
    s.seq()->CompleteSequenceStep(3);
    s.seq()->CompleteSequenceStep(1);
    EXPECT_EQ(s.seq()->currentStepIndex, 2);
    EXPECT_EQ(Analytics::Reports().size(), 1u);
    s.seq()->CompleteSequenceStep(2);
    EXPECT_EQ(s.seq()->currentStepIndex, 3);
    EXPECT_EQ(Preferences::GetInt("CurrentSequenceStep"), 3);
    EXPECT_TRUE(s.shell.Obj(83)->active());
    // Completion goes out before the next step's start.
    EXPECT_THAT(s.reports(), ::testing::ElementsAre("LevelStart 2 score 75", "LevelComplete 2 score 75",
                                                    "LevelStart 3 score 75"));
}

TEST(SequenceManager, HighlightSweepsTheCameraOverTheNewStepAndBack) {
    Sequence s;
    // Read before the highlight replaces it with 1.0, to check at the end that the rig gets its
    // own value back.
    const float damp = s.rig()->dampTime;
    s.seq()->CompleteSequenceStep(0);
    EXPECT_TRUE(s.seq()->isRoutineRunning);
    EXPECT_FLOAT_EQ(s.rig()->dampTime, 1.0f);
    s.shell.Frames(119);  // just under 2 s
    EXPECT_NEAR(s.rig()->desiredPosition().x, 10, 1e-4) << "framing step 1's object";
    s.shell.Frames(2);
    EXPECT_NEAR(s.rig()->desiredPosition().x, 0, 1e-4) << "back on the truck";
    EXPECT_FLOAT_EQ(s.rig()->dampTime, 1.0f) << "still gliding back";
    // 119 + 2 + 90 = 211 frames, just past the 210 at which the highlight ends and restores the
    // damping.
    s.shell.Frames(90);
    EXPECT_FLOAT_EQ(s.rig()->dampTime, damp);
    EXPECT_FALSE(s.seq()->isRoutineRunning);
}

TEST(SequenceManager, TwoCompletionsWithinAHighlightQueueTheSecond) {
    Sequence s;
    s.seq()->CompleteSequenceStep(0);
    s.shell.Frames(60);
    // The step itself moves on to 2 right away; what waits in the queue is its camera highlight.
    s.seq()->CompleteSequenceStep(1);
    EXPECT_EQ(s.seq()->queuedHighlights(), 1u);
    // 60 + 148 = 208 frames, two short of the first highlight's end; the 4 frames after the next
    // check carry it past 210 and start the second.
    s.shell.Frames(148);  // the first ends 3.5 s after it started
    EXPECT_EQ(s.seq()->queuedHighlights(), 1u);
    s.shell.Frames(4);
    EXPECT_EQ(s.seq()->queuedHighlights(), 0u);
    EXPECT_TRUE(s.seq()->isRoutineRunning);
    s.shell.Frames(5);
    EXPECT_NEAR(s.rig()->desiredPosition().x, 20, 1e-4) << "frames the step current when it starts";
}

TEST(SequenceManager, TheLastStepNeverAdvances) {
    Sequence s(kSteps - 1);
    s.seq()->CompleteSequenceStep(kSteps - 1);
    EXPECT_EQ(s.seq()->currentStepIndex, kSteps - 1);
    EXPECT_FALSE(s.seq()->isRoutineRunning);
    // The last step's completion is still reported, but no LevelStart follows because there is no
    // next step.
    EXPECT_THAT(s.reports(), ::testing::ElementsAre("LevelStart 5 score 75", "LevelComplete 5 score 75"));
}

TEST(SequenceManager, ReportsReachTheAnalyticsFileInOrder) {
    TempDir dir;
    // Opened before the scene exists, so that the LevelStart from its first frame reaches the file
    // too.
    Analytics::Open(dir.path());
    {
        // The inner scope destroys the scene before the file is closed and read back.
        Sequence s(2);
        s.seq()->CompleteSequenceStep(2);
    }
    Analytics::Close();
    std::ifstream in(dir.path() / "analytics.jsonl");
    std::vector<Json> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(Json::parse(l));
    ASSERT_EQ(lines.size(), 3u);
    const char* kinds[] = {"LevelStart", "LevelComplete", "LevelStart"};
    const int levels[] = {2, 2, 3};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[i]["report"], kinds[i]);
        EXPECT_EQ(lines[i]["level"], levels[i]);
        EXPECT_EQ(lines[i]["attempt"], 1);
        EXPECT_EQ(lines[i]["score"], 75);
        EXPECT_EQ(lines[i]["missionType"], "Level");
        EXPECT_EQ(lines[i]["missionName"], "Level");
    }
}

// A damaged saved step is clamped into the sequence with a warning: step 0 (and what it shows)
// for a negative one, the last step for one past the end; a step inside it is taken as it is.
TEST(SequenceManager, ASavedStepOutsideTheSequenceIsClampedToIt) {
    struct Case {
        int saved, start;
        bool warned;
    };
    for (const Case k : {Case{-5, 0, true}, Case{99, kSteps - 1, true}, Case{3, 3, false}}) {
        // The warning comes while the fixture is being built, so the capture has to exist first.
        LogCapture log;
        // Passing true makes the fixture save -5 as well, which it would otherwise take as nothing
        // saved.
        Sequence s(k.saved, true);
        EXPECT_EQ(s.seq()->currentStepIndex, k.start) << k.saved;
        std::vector<bool> shown(kSteps);
        for (int i = 0; i < kSteps; ++i) shown[static_cast<size_t>(i)] = i <= k.start;
        EXPECT_EQ(s.visible(), shown) << k.saved;
        EXPECT_THAT(s.reports(), ::testing::ElementsAre("LevelStart " + std::to_string(k.start) + " score 75"));
        EXPECT_EQ(log.Contains("outside the sequence"), k.warned) << k.saved;
        // The clamped step is also written back: a saved 99 becomes 5 in the preferences.
        EXPECT_EQ(Preferences::GetInt("CurrentSequenceStep"), k.start) << k.saved;
        // The clamped step goes on as any other: it can be completed.
        s.seq()->CompleteSequenceStep(k.start);
        // From 0 the sequence goes to 1 and from 3 to 4, while 5 is the last step and stays.
        EXPECT_EQ(s.seq()->currentStepIndex, std::min(k.start + 1, kSteps - 1)) << k.saved;
    }
}

}  // namespace
}  // namespace rs::testing
