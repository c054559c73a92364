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
    std::function<void()> atStart, atFixedUpdate, atUpdate, atLateUpdate, atDestroy;
    void Start() override { Note("Start", atStart); }
    void FixedUpdate() override { Note("FixedUpdate", atFixedUpdate); }
    void Update() override { Note("Update", atUpdate); }
    void LateUpdate() override { Note("LateUpdate", atLateUpdate); }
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
        GameObject* g = engine.CreateGameObject(label, parent);
        auto* a = g->AddComponent<Actor>();
        a->label = label;
        a->SetEnabled(enabled);
        return a;
    }
    // One physics step a frame, so every frame has exactly one FixedUpdate pass.
    void Frame() { engine.Step(engine.time().fixedDeltaTime); }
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
    b->atFixedUpdate = [&] {
        engine.DestroyImmediate(d);
        Spawn("f");
    };
    a->atUpdate = [&] {
        engine.DestroyImmediate(c->gameObject());
        Spawn("e");
    };
    EXPECT_THAT(NextFrame(), ElementsAre("a.FixedUpdate", "b.FixedUpdate", "d.OnDestroy", "c.FixedUpdate",  //
                                         "a.Update", "c.OnDestroy", "b.Update",                            //
                                         "a.LateUpdate", "b.LateUpdate"));
    // The gaps close at the end of the frame; the newcomers start in the order they came, behind.
    EXPECT_THAT(NextFrame(), ElementsAre("a.FixedUpdate", "b.FixedUpdate",                                //
                                         "f.Start", "e.Start",                                            //
                                         "a.Update", "b.Update", "f.Update", "e.Update",                  //
                                         "a.LateUpdate", "b.LateUpdate", "f.LateUpdate", "e.LateUpdate"));
    // A Start that destroys a later one still waiting to start, and creates one more.
    engine.Destroy(a->gameObject());  // closes the first slot at the end of this frame
    Frame();
    Actor* g = Spawn("g");
    Actor* h = Spawn("h");
    g->atStart = [&] {
        engine.DestroyImmediate(h->gameObject());
        Spawn("i");
    };
    EXPECT_THAT(NextFrame(), ElementsAre("b.FixedUpdate", "f.FixedUpdate", "e.FixedUpdate",               //
                                         "g.Start", "h.OnDestroy",                                        //
                                         "b.Update", "f.Update", "e.Update", "g.Update",                  //
                                         "b.LateUpdate", "f.LateUpdate", "e.LateUpdate", "g.LateUpdate"));
    EXPECT_THAT(NextFrame(), ElementsAre("b.FixedUpdate", "f.FixedUpdate", "e.FixedUpdate", "g.FixedUpdate",
                                         "i.Start",                                                        //
                                         "b.Update", "f.Update", "e.Update", "g.Update", "i.Update",      //
                                         "b.LateUpdate", "f.LateUpdate", "e.LateUpdate", "g.LateUpdate",
                                         "i.LateUpdate"));
}

TEST_F(FramePasses, BehaviourWaitingToStartKeepsItsPlaceWhileOthersComeAndGo) {
    Actor* p = Spawn("p");
    Actor* q = Spawn("q", false);
    Spawn("r");
    Frame();
    engine.Destroy(p->gameObject());
    Frame();  // p's slot closes, q and r move up
    Spawn("s");
    RunFrames(engine, 3, engine.time().fixedDeltaTime);
    q->SetEnabled(true);
    EXPECT_THAT(NextFrame(), ElementsAre("r.FixedUpdate", "s.FixedUpdate",  //
                                         "q.Start",                         //
                                         "q.Update", "r.Update", "s.Update", "q.LateUpdate", "r.LateUpdate",
                                         "s.LateUpdate"));
    // One that came after a waiting one starts first, but does not overtake it in the passes.
    Actor* t = Spawn("t", false);
    Spawn("u");
    Frame();
    engine.Destroy(q->gameObject());
    Frame();
    t->SetEnabled(true);
    EXPECT_THAT(NextFrame(), ElementsAre("r.FixedUpdate", "s.FixedUpdate", "u.FixedUpdate",  //
                                         "t.Start",                                          //
                                         "r.Update", "s.Update", "t.Update", "u.Update",     //
                                         "r.LateUpdate", "s.LateUpdate", "t.LateUpdate", "u.LateUpdate"));
}

TEST_F(FramePasses, SceneResetKeepsTheObjectsKeptAcrossLoadsInTheirOrder) {
    Spawn("old1");
    Actor* kept = Spawn("kept");
    Spawn("old2");
    engine.DontDestroyOnLoad(kept->gameObject());
    Actor* waiting = Spawn("waiting", false);
    engine.DontDestroyOnLoad(waiting->gameObject());
    Frame();
    Journal().clear();
    engine.ResetScene("Next");
    EXPECT_THAT(Journal(), ElementsAre("old2.OnDestroy", "old1.OnDestroy"));
    Spawn("new");
    waiting->SetEnabled(true);
    EXPECT_THAT(NextFrame(), ElementsAre("kept.FixedUpdate",                           //
                                         "waiting.Start", "new.Start",                 //
                                         "kept.Update", "waiting.Update", "new.Update",  //
                                         "kept.LateUpdate", "waiting.LateUpdate", "new.LateUpdate"));
}

TEST_F(FramePasses, BehaviourDeletedWithoutTheEngineIsNotCalledAgain) {
    // Made under an object while that is being destroyed, so the engine never destroys it: it goes
    // when its parent is deleted.
    Actor* dying = Spawn("dying");
    Spawn("after");
    Frame();
    dying->atDestroy = [&] { Spawn("late", true, dying->transform()); };
    engine.Destroy(dying->gameObject());
    Frame();
    EXPECT_THAT(NextFrame(), ElementsAre("after.FixedUpdate", "after.Update", "after.LateUpdate"));
    Spawn("more");
    RunFrames(engine, 2, engine.time().fixedDeltaTime);
    EXPECT_THAT(NextFrame(), ElementsAre("after.FixedUpdate", "more.FixedUpdate",  //
                                         "after.Update", "more.Update",             //
                                         "after.LateUpdate", "more.LateUpdate"));
}

}  // namespace
}  // namespace rs::testing
