// The frame loop's contract: hook order, first-frame timing, activation, destruction, weak handles
// and lookups.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Recorder.h"
#include "platform/scene/SceneLoader.h"
#include "support/TestSupport.h"

namespace rs::testing {
namespace {

using ::testing::ElementsAre;

// Drives a real Engine through loading, activation, cloning, destruction and re-parenting, and
// checks which hooks run and when. Recorder behaviours write "label.Hook" lines to the shared
// Journal. A typical test sets up a scene, clears the Journal so that set-up hooks don't count,
// makes one change or steps a frame, and compares what was written. Order matters in these
// comparisons, because ElementsAre matches the whole list in sequence.
class Lifecycle : public ::testing::Test {
protected:
    // The Journal outlives a single test, so lines left by an earlier one would break the exact
    // comparisons.
    void SetUp() override { Journal().clear(); }
    Engine engine;
};

// Covers the three starting states: an active parent with an active child, an inactive object, and
// an active object whose behaviour is disabled.
constexpr const char* kTwoObjects = R"({
  "objects": [
    { "id": 1, "name": "A", "components": [ {"type": "Recorder", "fields": {"label": "a"}} ],
      "children": [ { "id": 2, "name": "A1", "components": [ {"type": "Recorder", "fields": {"label": "a1"}} ] } ] },
    { "id": 3, "name": "Off", "active": false, "components": [ {"type": "Recorder", "fields": {"label": "off"}} ] },
    { "id": 4, "name": "B", "components": [ {"type": "Recorder", "enabled": false, "fields": {"label": "b"}} ] }
  ]})";

TEST_F(Lifecycle, LoadRunsEveryAwakeBeforeAnyEnableThenStartsInTheFirstFrame) {
    SceneLoader::LoadText(engine, kTwoObjects);
    // Inactive objects get nothing; a disabled behaviour is created but not enabled.
    EXPECT_THAT(Journal(), ElementsAre("a.OnCreate", "a1.OnCreate", "b.OnCreate", "a.OnEnable", "a1.OnEnable"));
    Journal().clear();
    engine.Step(1 / 60.f);
    // Each hook runs for all behaviours before the next hook begins, so a1 has started before a
    // gets its first OnFrame.
    EXPECT_THAT(Journal(), ElementsAre("a.OnFirstFrame", "a1.OnFirstFrame", "a.OnFrame", "a1.OnFrame", "a.OnAfterFrame", "a1.OnAfterFrame"));
}

TEST_F(Lifecycle, InactiveObjectIsCreatedWhenFirstActivatedAndStartsTheFrameAfter) {
    SceneLoader::LoadText(engine, kTwoObjects);
    engine.Step(1 / 60.f);
    Journal().clear();
    engine.FindById(3)->SetActive(true);
    // Both hooks run inside SetActive, before it returns; OnFirstFrame waits for the next Step.
    EXPECT_THAT(Journal(), ElementsAre("off.OnCreate", "off.OnEnable"));
    Journal().clear();
    engine.Step(1 / 60.f);
    // a and a1 run their frame hooks in this step too; LifecycleOnly leaves those out.
    EXPECT_THAT(LifecycleOnly(), ElementsAre("off.OnFirstFrame"));
}

TEST_F(Lifecycle, DeactivatingRunsDisableOnTheSubtreeAndStopsItsHooks) {
    SceneLoader::LoadText(engine, kTwoObjects);
    engine.Step(1 / 60.f);
    Journal().clear();
    engine.FindById(1)->SetActive(false);
    EXPECT_THAT(Journal(), ElementsAre("a.OnDisable", "a1.OnDisable"));
    Journal().clear();
    engine.Step(1 / 60.f);
    // Nothing may run at all: a and a1 are now inactive, "Off" never was active, and b is
    // disabled.
    EXPECT_TRUE(Journal().empty());
    engine.FindById(1)->SetActive(true);
    // Re-activation enables again but neither re-creates nor re-starts.
    engine.Step(1 / 60.f);
    EXPECT_THAT(LifecycleOnly(), ElementsAre("a.OnEnable", "a1.OnEnable"));
}

TEST_F(Lifecycle, DisabledBehaviourStartsInTheFrameAfterItIsEnabled) {
    SceneLoader::LoadText(engine, kTwoObjects);
    RunFrames(engine, 3);
    Journal().clear();
    engine.FindById(4)->GetBehaviour<Recorder>()->SetEnabled(true);
    // b had its OnCreate at load although it was disabled, so enabling it adds just OnEnable, even
    // after three frames.
    EXPECT_THAT(Journal(), ElementsAre("b.OnEnable"));
    engine.Step(1 / 60.f);
    EXPECT_EQ(LifecycleOnly(), (std::vector<std::string>{"b.OnEnable", "b.OnFirstFrame"}));
}

TEST_F(Lifecycle, CloneRunsItsAwakesThenEnablesBeforeReturningAndStartsNextFrame) {
    SceneLoader::LoadText(engine, R"({
      "objects": [ {"id": 1, "name": "Spawner"} ],
      "templates": [ { "id": 10, "name": "Car", "components": [ {"type": "Recorder", "fields": {"label": "car"}} ],
        "children": [ {"id": 11, "name": "Wheel", "components": [ {"type": "Recorder", "fields": {"label": "wheel"}} ]} ] } ]
    })");
    EXPECT_TRUE(Journal().empty()) << "templates get no hooks";
    engine.Step(1 / 60.f);
    SceneObject* clone = engine.Clone(engine.FindById(10), Vec3(1, 2, 3), math::Identity());
    EXPECT_THAT(Journal(), ElementsAre("car.OnCreate", "wheel.OnCreate", "car.OnEnable", "wheel.OnEnable"));
    // The file uses ids up to 11, so the copy must get a new one above them.
    EXPECT_GT(clone->id(), 11);
    EXPECT_EQ(clone->transform()->position(), Vec3(1, 2, 3));
    Journal().clear();
    engine.Step(1 / 60.f);
    EXPECT_THAT(LifecycleOnly(), ElementsAre("car.OnFirstFrame", "wheel.OnFirstFrame"));
    // The two found are the clone's car and wheel; counting the template's own would give four.
    EXPECT_EQ(engine.FindAll<Recorder>().size(), 2u) << "the template is not part of the scene";
}

TEST_F(Lifecycle, DestroyTakesEffectAtTheEndOfTheFrameAndHandlesReadNone) {
    SceneLoader::LoadText(engine, kTwoObjects);
    engine.Step(1 / 60.f);
    SceneObject* a = engine.FindById(1);
    Ref<SceneObject> ra = a;
    Ref<Recorder> child = engine.FindById(2)->GetBehaviour<Recorder>();
    // This only asks for destruction. The object, its child and all handles stay usable until the
    // Step below ends.
    engine.Destroy(a);
    EXPECT_TRUE(ra) << "still there until the frame ends";
    EXPECT_EQ(engine.FindById(2)->GetBehaviour<Recorder>(), child.Get());
    Journal().clear();
    engine.Step(1 / 60.f);
    EXPECT_FALSE(ra);
    EXPECT_FALSE(child);
    // WasSet stays true after the target is gone, although the handle itself now reads as none.
    EXPECT_TRUE(ra.WasSet());
    auto j = LifecycleOnly();
    // The whole subtree is disabled before any of it gets OnDestroy, and parents come before
    // children in both rounds.
    EXPECT_THAT(j, ElementsAre("a.OnDisable", "a1.OnDisable", "a.OnDestroy", "a1.OnDestroy"));
    EXPECT_EQ(engine.FindById(2), nullptr);
}

TEST_F(Lifecycle, DelayedDestroyCountsScaledTime) {
    SceneObject* g = engine.CreateSceneObject("Tip");
    Ref<SceneObject> r = g;
    engine.Destroy(g, 0.5f);
    engine.time().timeScale = 0;
    RunFrames(engine, 60);
    EXPECT_TRUE(r) << "no game time has passed";
    engine.time().timeScale = 1;
    // At 1/60 s a frame, 29 frames make 0.483 s and the two after them 0.517 s, either side of the
    // 0.5 s delay. Skipping the 30th frame, which lands on the limit, keeps float rounding out of
    // the result.
    RunFrames(engine, 29);
    EXPECT_TRUE(r);
    RunFrames(engine, 2);
    EXPECT_FALSE(r);
}

TEST_F(Lifecycle, DestroyingOneBehaviourLeavesTheObject) {
    SceneObject* g = engine.CreateSceneObject("Car");
    auto* rec = g->AddBehaviour<Recorder>();
    rec->label = "r";
    Ref<Recorder> ref = rec;
    // Destroying a behaviour also waits for the end of the frame, hence the Step before the
    // checks.
    engine.Destroy(rec);
    engine.Step(1 / 60.f);
    EXPECT_FALSE(ref);
    EXPECT_EQ(g->GetBehaviour<Recorder>(), nullptr);
    EXPECT_NE(engine.Find("Car"), nullptr);
}

TEST_F(Lifecycle, HandleToAReusedSlotStaysNone) {
    Ref<SceneObject> stale = engine.CreateSceneObject("First");
    engine.DestroyNow(stale.Get());
    SceneObject* second = engine.CreateSceneObject("Second");  // likely takes the freed slot
    EXPECT_FALSE(stale);
    // Must hold even if "Second" sits at the address "First" had, so a handle can't go by the
    // address alone.
    EXPECT_NE(stale.Get(), second);
}

TEST_F(Lifecycle, LookupsSeeOnlyActiveObjectsUnlessAsked) {
    SceneLoader::LoadText(engine, R"({ "objects": [
      { "id": 1, "name": "Root", "tag": "Player", "components": [ {"type": "Recorder", "fields": {"label": "root"}} ],
        "children": [
          { "id": 2, "name": "Hidden", "active": false, "tag": "Staff",
            "components": [ {"type": "Recorder", "fields": {"label": "hidden"}} ] },
          { "id": 3, "name": "Shown", "components": [ {"type": "Recorder", "fields": {"label": "shown"}} ],
            "children": [ { "id": 4, "name": "Deep", "tag": "Staff" } ] } ] } ] })");
    SceneObject* root = engine.FindById(1);
    SceneObject* deep = engine.FindById(4);
    auto labels = [](const std::vector<Recorder*>& v) {
        std::vector<std::string> out;
        for (auto* r : v) out.push_back(r->label);
        return out;
    };
    EXPECT_THAT(labels(root->GetBehavioursInDescendants<Recorder>()), ElementsAre("root", "shown"));
    // Passing true includes inactive objects. The order follows the tree, which puts "hidden"
    // before its later sibling "shown".
    EXPECT_THAT(labels(root->GetBehavioursInDescendants<Recorder>(true)), ElementsAre("root", "hidden", "shown"));
    // Deep has no Recorder of its own, so the search climbs to its parent and stops there, short
    // of "root".
    EXPECT_EQ(deep->GetBehaviourInAncestors<Recorder>()->label, "shown");
    // "Hidden" carries the same tag and comes earlier in the tree, but is passed over as inactive.
    EXPECT_EQ(engine.FindFirstWithTag("Staff"), deep);
    EXPECT_EQ(engine.FindAllWithTag("Staff").size(), 1u);
    EXPECT_EQ(engine.FindAll<Recorder>().size(), 2u);
    EXPECT_EQ(engine.FindAll<Recorder>(true).size(), 3u);
    EXPECT_EQ(engine.Find("Root/Shown/Deep"), deep);
    EXPECT_EQ(engine.Find("Hidden"), nullptr);
}

TEST_F(Lifecycle, ReparentingKeepsWorldPoseOrLocalValuesAndFollowsActivity) {
    SceneObject* a = engine.CreateSceneObject("A");
    a->transform()->SetPosition({10, 0, 0});
    a->transform()->SetEuler({0, 90, 0});
    SceneObject* b = engine.CreateSceneObject("B");
    b->transform()->SetPosition({10, 0, 5});
    // With true the world position is kept and the local one recomputed; with false, as for c
    // below, the local values stay and the world position changes.
    b->transform()->SetParent(a->transform(), true);
    EXPECT_NEAR(glm::distance(b->transform()->position(), Vec3(10, 0, 5)), 0, 1e-4);
    // Parent yawed 90°: world +z offset 5 is local −x 5.
    EXPECT_NEAR(glm::distance(b->transform()->localPosition(), Vec3(-5, 0, 0)), 0, 1e-4);

    SceneObject* c = engine.CreateSceneObject("C");
    c->transform()->SetLocalPosition({0, 0, 1});
    c->transform()->SetParent(a->transform(), false);
    // The parent's 90° yaw turns local +z into world +x, so (0, 0, 1) lands one unit beyond the
    // parent's x of 10.
    EXPECT_NEAR(glm::distance(c->transform()->position(), Vec3(11, 0, 0)), 0, 1e-4);

    // Added while the parent is still active, so OnCreate is already past when the Journal is
    // cleared below.
    auto* rec = c->AddBehaviour<Recorder>();
    rec->label = "c";
    a->SetActive(false);
    EXPECT_FALSE(c->activeInTree());
    Journal().clear();
    // c's own active flag was never cleared; only its parent held it inactive. Moving it to the
    // root therefore enables it at once, without a frame step.
    c->transform()->SetParent(nullptr, true);
    EXPECT_TRUE(c->activeInTree());
    EXPECT_THAT(Journal(), ElementsAre("c.OnEnable"));
    EXPECT_EQ(a->transform()->childCount(), 1u);
}

TEST_F(Lifecycle, HookThatThrowsIsLoggedAndTheFrameGoesOn) {
    struct Thrower : Behaviour {
        void OnFrame() override { throw std::runtime_error("boom"); }
    };
    LogCapture log;
    SceneObject* g = engine.CreateSceneObject("T");
    // Created before the Recorder, so its throw comes earlier in the OnFrame pass and would cut
    // off "r" if it ended the pass.
    g->AddBehaviour<Thrower>();
    auto* after = engine.CreateSceneObject("R")->AddBehaviour<Recorder>();
    after->label = "r";
    Journal().clear();
    RunFrames(engine, 2);
    EXPECT_TRUE(log.Contains("boom"));
    // Two calls in two frames show that neither the rest of the pass nor the next frame was lost.
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "r.OnFrame"), 2);
}

}  // namespace
}  // namespace rs::testing
