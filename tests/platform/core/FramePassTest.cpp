// The frame's per-hook passes keep their own lists of behaviours; these check that the lists follow
// every way behaviours come and go: during a pass, across the end-of-frame compaction, while one waits
// to start, over a scene reset, and when one is deleted without the engine destroying it.
#include <functional>
#include <utility>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Recorder.h"
#include "platform/core/Engine.h"
#include "support/TestSupport.h"

namespace rs::testing {
namespace {

using ::testing::ElementsAre;

// Journals its frame hooks as "label.Hook" and runs a scripted action once, in the hook it was given.
struct Actor : Behaviour {
    std::string label = "?";
    std::function<void()> atStart, atPhysicsStep, atUpdate, atAfterFrame, atDestroy;
    void OnFirstFrame() override { Note("OnFirstFrame", atStart); }
    void OnPhysicsStep() override { Note("OnPhysicsStep", atPhysicsStep); }
    void OnFrame() override { Note("OnFrame", atUpdate); }
    void OnAfterFrame() override { Note("OnAfterFrame", atAfterFrame); }
    void OnDestroy() override { Note("OnDestroy", atDestroy); }

private:
    void Note(const char* hook, std::function<void()>& action) {
        Journal().push_back(label + "." + hook);
        if (action) std::exchange(action, nullptr)();
    }
};

class FramePasses : public ::testing::Test {
protected:
    void SetUp() override { Journal().clear(); }
    Actor* Spawn(const std::string& label, bool enabled = true, Transform* parent = nullptr) {
        SceneObject* g = engine.CreateSceneObject(label, parent);
        auto* a = g->AddBehaviour<Actor>();
        a->label = label;
        a->SetEnabled(enabled);
        return a;
    }
    // One physics step a frame, so every frame has exactly one OnPhysicsStep pass.
    void Frame() { engine.Step(engine.time().physicsStep); }
    std::vector<std::string> NextFrame() {
        Journal().clear();
        Frame();
        return Journal();
    }
    Engine engine;
};

TEST_F(FramePasses, HooksThatCreateOrDestroyMidPassLeaveThePassToThoseItBeganWith) {
    Actor* a = Spawn("a");
    Actor* b = Spawn("b");
    Actor* c = Spawn("c");
    Actor* d = Spawn("d");
    Frame();
    // Each pass: one hook destroys a later behaviour at once and creates a new one.
    b->atPhysicsStep = [&] {
        engine.DestroyNow(d);
        Spawn("f");
    };
    a->atUpdate = [&] {
        engine.DestroyNow(c->sceneObject());
        Spawn("e");
    };
    EXPECT_THAT(NextFrame(), ElementsAre("a.OnPhysicsStep", "b.OnPhysicsStep", "d.OnDestroy", "c.OnPhysicsStep",  //
                                         "a.OnFrame", "c.OnDestroy", "b.OnFrame",                            //
                                         "a.OnAfterFrame", "b.OnAfterFrame"));
    // The gaps close at the end of the frame; the newcomers start in the order they came, behind.
    EXPECT_THAT(NextFrame(), ElementsAre("a.OnPhysicsStep", "b.OnPhysicsStep",                                //
                                         "f.OnFirstFrame", "e.OnFirstFrame",                                            //
                                         "a.OnFrame", "b.OnFrame", "f.OnFrame", "e.OnFrame",                  //
                                         "a.OnAfterFrame", "b.OnAfterFrame", "f.OnAfterFrame", "e.OnAfterFrame"));
    // An OnFirstFrame that destroys a later one still waiting to start, and creates one more.
    engine.Destroy(a->sceneObject());  // closes the first slot at the end of this frame
    Frame();
    Actor* g = Spawn("g");
    Actor* h = Spawn("h");
    g->atStart = [&] {
        engine.DestroyNow(h->sceneObject());
        Spawn("i");
    };
    EXPECT_THAT(NextFrame(), ElementsAre("b.OnPhysicsStep", "f.OnPhysicsStep", "e.OnPhysicsStep",               //
                                         "g.OnFirstFrame", "h.OnDestroy",                                        //
                                         "b.OnFrame", "f.OnFrame", "e.OnFrame", "g.OnFrame",                  //
                                         "b.OnAfterFrame", "f.OnAfterFrame", "e.OnAfterFrame", "g.OnAfterFrame"));
    EXPECT_THAT(NextFrame(), ElementsAre("b.OnPhysicsStep", "f.OnPhysicsStep", "e.OnPhysicsStep", "g.OnPhysicsStep",
                                         "i.OnFirstFrame",                                                        //
                                         "b.OnFrame", "f.OnFrame", "e.OnFrame", "g.OnFrame", "i.OnFrame",      //
                                         "b.OnAfterFrame", "f.OnAfterFrame", "e.OnAfterFrame", "g.OnAfterFrame",
                                         "i.OnAfterFrame"));
}

TEST_F(FramePasses, BehaviourWaitingToStartKeepsItsPlaceWhileOthersComeAndGo) {
    Actor* p = Spawn("p");
    Actor* q = Spawn("q", false);
    Spawn("r");
    Frame();
    engine.Destroy(p->sceneObject());
    Frame();  // p's slot closes, q and r move up
    Spawn("s");
    RunFrames(engine, 3, engine.time().physicsStep);
    q->SetEnabled(true);
    EXPECT_THAT(NextFrame(), ElementsAre("r.OnPhysicsStep", "s.OnPhysicsStep",  //
                                         "q.OnFirstFrame",                         //
                                         "q.OnFrame", "r.OnFrame", "s.OnFrame", "q.OnAfterFrame", "r.OnAfterFrame",
                                         "s.OnAfterFrame"));
    // One that came after a waiting one starts first, but does not overtake it in the passes.
    Actor* t = Spawn("t", false);
    Spawn("u");
    Frame();
    engine.Destroy(q->sceneObject());
    Frame();
    t->SetEnabled(true);
    EXPECT_THAT(NextFrame(), ElementsAre("r.OnPhysicsStep", "s.OnPhysicsStep", "u.OnPhysicsStep",  //
                                         "t.OnFirstFrame",                                          //
                                         "r.OnFrame", "s.OnFrame", "t.OnFrame", "u.OnFrame",     //
                                         "r.OnAfterFrame", "s.OnAfterFrame", "t.OnAfterFrame", "u.OnAfterFrame"));
}

TEST_F(FramePasses, SceneResetKeepsTheObjectsKeptAcrossLoadsInTheirOrder) {
    Spawn("old1");
    Actor* kept = Spawn("kept");
    Spawn("old2");
    engine.KeepAcrossLoads(kept->sceneObject());
    Actor* waiting = Spawn("waiting", false);
    engine.KeepAcrossLoads(waiting->sceneObject());
    Frame();
    Journal().clear();
    engine.ResetScene("Next");
    EXPECT_THAT(Journal(), ElementsAre("old2.OnDestroy", "old1.OnDestroy"));
    Spawn("new");
    waiting->SetEnabled(true);
    EXPECT_THAT(NextFrame(), ElementsAre("kept.OnPhysicsStep",                           //
                                         "waiting.OnFirstFrame", "new.OnFirstFrame",                 //
                                         "kept.OnFrame", "waiting.OnFrame", "new.OnFrame",  //
                                         "kept.OnAfterFrame", "waiting.OnAfterFrame", "new.OnAfterFrame"));
}

TEST_F(FramePasses, BehaviourDeletedWithoutTheEngineIsNotCalledAgain) {
    // Made under an object while that is being destroyed, so the engine never destroys it: it goes
    // when its parent is deleted.
    Actor* dying = Spawn("dying");
    Spawn("after");
    Frame();
    dying->atDestroy = [&] { Spawn("late", true, dying->transform()); };
    engine.Destroy(dying->sceneObject());
    Frame();
    EXPECT_THAT(NextFrame(), ElementsAre("after.OnPhysicsStep", "after.OnFrame", "after.OnAfterFrame"));
    Spawn("more");
    RunFrames(engine, 2, engine.time().physicsStep);
    EXPECT_THAT(NextFrame(), ElementsAre("after.OnPhysicsStep", "more.OnPhysicsStep",  //
                                         "after.OnFrame", "more.OnFrame",             //
                                         "after.OnAfterFrame", "more.OnAfterFrame"));
}

}  // namespace
}  // namespace rs::testing
