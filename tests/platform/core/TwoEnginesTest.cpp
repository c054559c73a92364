// Two engines alive at once (a tool's preview beside the game, a test beside another): an object
// touched while the other engine is current still reports to the engine that made it, so its
// hooks, routines and destruction run in that engine's frames and never in the other's.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Routine.h"
#include "platform/core/TypeRegistry.h"
#include "support/TestSupport.h"

namespace rs::testing {
namespace {

constexpr float kFrame = 1 / 60.f;

// Counts its frames, and the frames of a routine it may run.
class FrameCounter : public Behaviour {
public:
    int frames = 0;
    int routineTicks = 0;
    bool routineWoke = false;
    void OnFrame() override { ++frames; }
    Routine EveryFrame() {
        for (;;) {
            ++routineTicks;
            co_await WaitFrame();
        }
    }
    Routine AfterSeconds(float s) {
        co_await WaitSeconds(s);
        routineWoke = true;
    }
};

RS_REGISTER_TYPE(FrameCounter)

class TwoEngines : public ::testing::Test {
protected:
    TwoEngines() {
        // The second engine has run for a while: its frame count and clock are far from the first's.
        for (int i = 0; i < 600; ++i) b.Step(kFrame);
    }
    // The second engine becomes current, as it does whenever it steps.
    void MakeBCurrent() {
        b.Step(kFrame);
        ASSERT_EQ(&Engine::Current(), &b);
    }
    void StepA(int frames) {
        for (int i = 0; i < frames; ++i) a.Step(kFrame);
    }
    void StepB(int frames) {
        for (int i = 0; i < frames; ++i) b.Step(kFrame);
    }

    Engine a;
    Engine b;
};

// Ways a behaviour of the first engine comes (back) to life while the second is current.
struct WakeCase {
    const char* name;
    std::function<void(SceneObject&)> before;  // on the first engine, while it is current
    std::function<FrameCounter*(SceneObject&)> wake;  // while the second is current
};

class TwoEnginesWake : public TwoEngines, public ::testing::WithParamInterface<WakeCase> {};

TEST_P(TwoEnginesWake, TheBehaviourRunsInItsOwnEnginesFramesOnly) {
    const WakeCase& c = GetParam();
    SceneObject* g = a.CreateSceneObject("G");
    StepA(1);
    if (c.before) c.before(*g);
    MakeBCurrent();
    FrameCounter* t = c.wake(*g);
    ASSERT_NE(t, nullptr);
    StepA(3);  // first frame, then OnFrame in each
    EXPECT_EQ(t->frames, 3);
    const int frames = t->frames;
    StepB(5);
    EXPECT_EQ(t->frames, frames) << "the other engine's frames ran its hooks";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TwoEnginesWake,
    ::testing::Values(
        WakeCase{"Attached", nullptr, [](SceneObject& g) { return g.AddBehaviour<FrameCounter>(); }},
        WakeCase{"Activated",
                 [](SceneObject& g) {
                     g.SetActive(false);
                     g.AddBehaviour<FrameCounter>();
                 },
                 [](SceneObject& g) {
                     g.SetActive(true);
                     return g.GetBehaviour<FrameCounter>();
                 }},
        WakeCase{"ReEnabled",
                 [](SceneObject& g) {
                     g.AddBehaviour<FrameCounter>()->SetEnabled(false);
                 },
                 [](SceneObject& g) {
                     FrameCounter* ticker = g.GetBehaviour<FrameCounter>();
                     ticker->SetEnabled(true);
                     return ticker;
                 }},
        WakeCase{"MovedFromAnInactiveParent",
                 [](SceneObject& g) {
                     SceneObject* off = g.engine().CreateSceneObject("Off");
                     off->SetActive(false);
                     g.transform()->SetParent(off->transform());
                     g.AddBehaviour<FrameCounter>();
                 },
                 [](SceneObject& g) {
                     g.transform()->SetParent(nullptr);
                     return g.GetBehaviour<FrameCounter>();
                 }}),
    [](const ::testing::TestParamInfo<WakeCase>& p) { return std::string(p.param.name); });

TEST_F(TwoEngines, RoutinesStartWaitAndStopInTheirOwnEngine) {
    SceneObject* g = a.CreateSceneObject("G");
    auto* t = g->AddBehaviour<FrameCounter>();
    StepA(1);
    MakeBCurrent();
    t->StartRoutine(t->EveryFrame());
    // Half a second of the first engine's clock, not of the second's (ten seconds on).
    t->StartRoutine(t->AfterSeconds(0.5f));
    EXPECT_EQ(t->routineTicks, 1);  // ran at once up to its first wait
    StepB(5);
    EXPECT_EQ(t->routineTicks, 1) << "the other engine resumed it";
    StepA(3);
    EXPECT_EQ(t->routineTicks, 4);
    EXPECT_FALSE(t->routineWoke);
    StepA(30);
    EXPECT_TRUE(t->routineWoke);
    EXPECT_EQ(a.runningRoutineCount(), 1u);
    EXPECT_EQ(b.runningRoutineCount(), 0u);

    // Deactivating the object stops its routines in its own engine.
    MakeBCurrent();
    g->SetActive(false);
    EXPECT_EQ(a.runningRoutineCount(), 0u);
    const int ticks = t->routineTicks;
    g->SetActive(true);
    StepA(3);
    EXPECT_EQ(t->routineTicks, ticks);
}

TEST_F(TwoEngines, StaticDestroyAndCloneGoToTheObjectsOwnEngine) {
    SceneObject* g = a.CreateSceneObject("G");
    g->AddBehaviour<FrameCounter>();
    StepA(1);
    MakeBCurrent();
    SceneObject* copy = Clone(g);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(&copy->engine(), &a);
    EXPECT_EQ(a.FindAll<FrameCounter>().size(), 2u);
    EXPECT_TRUE(b.FindAll<FrameCounter>().empty());

    Ref<SceneObject> gone(g);
    Destroy(g);
    StepB(2);
    EXPECT_TRUE(gone) << "the other engine's frame ended an object it does not own";
    StepA(1);
    EXPECT_FALSE(gone);
    EXPECT_EQ(a.FindAll<FrameCounter>().size(), 1u);
}

TEST_F(TwoEngines, AnObjectCannotMoveUnderAnotherEnginesObject) {
    SceneObject* mine = a.CreateSceneObject("Mine");
    SceneObject* theirs = b.CreateSceneObject("Theirs");
    LogCapture log;
    mine->transform()->SetParent(theirs->transform());
    EXPECT_TRUE(log.Contains("\"Mine\" under \"Theirs\" of another engine")) << ::testing::PrintToString(log.lines());
    EXPECT_EQ(mine->parentObject(), nullptr);
    EXPECT_EQ(a.Find("Mine"), mine);
    EXPECT_EQ(theirs->transform()->childCount(), 0u);
}

}  // namespace
}  // namespace rs::testing
