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

// The tests drive an engine through scene loads, activation changes and steps, then compare the
// order of hooks that Recorder components wrote to a shared journal. Hooks caused by a direct
// call, such as SetActive or Instantiate, are checked before the next step, while Start and
// end-of-frame destruction need one. Clearing the journal between actions ties each expected list
// to a single cause. Other tests follow weak handles, lookups and transforms through the same
// calls.
class Lifecycle : public ::testing::Test {
protected:
    // The journal outlives each engine, so without this an exact list would include hooks from the
    // test before.
    void SetUp() override { Journal().clear(); }
    Engine engine;
};

// The three roots cover the cases that matter at load: an active parent with a child, an inactive
// object, and an active object whose behaviour is disabled.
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
    EXPECT_THAT(Journal(), ElementsAre("a.Awake", "a1.Awake", "b.Awake", "a.OnEnable", "a1.OnEnable"));
    Journal().clear();
    engine.Step(1 / 60.f);
    // Each hook runs over all behaviours before the next hook begins, so a1 starts before a gets
    // its first Update.
    EXPECT_THAT(Journal(), ElementsAre("a.Start", "a1.Start", "a.Update", "a1.Update", "a.LateUpdate", "a1.LateUpdate"));
}

TEST_F(Lifecycle, InactiveObjectIsCreatedWhenFirstActivatedAndStartsTheFrameAfter) {
    SceneLoader::LoadText(engine, kTwoObjects);
    engine.Step(1 / 60.f);
    Journal().clear();
    engine.FindById(3)->SetActive(true);
    // The object was loaded inactive, so its Awake was held back until now and runs inside
    // SetActive.
    EXPECT_THAT(Journal(), ElementsAre("off.Awake", "off.OnEnable"));
    Journal().clear();
    engine.Step(1 / 60.f);
    // The a and a1 objects also update in this frame; LifecycleOnly leaves such per-frame entries
    // out.
    EXPECT_THAT(LifecycleOnly(), ElementsAre("off.Start"));
}

TEST_F(Lifecycle, DeactivatingRunsDisableOnTheSubtreeAndStopsItsHooks) {
    SceneLoader::LoadText(engine, kTwoObjects);
    engine.Step(1 / 60.f);
    Journal().clear();
    engine.FindById(1)->SetActive(false);
    EXPECT_THAT(Journal(), ElementsAre("a.OnDisable", "a1.OnDisable"));
    Journal().clear();
    engine.Step(1 / 60.f);
    // Nothing else in the scene can write here: one object is inactive and b is disabled, so an
    // empty journal proves that both a and a1 are skipped.
    EXPECT_TRUE(Journal().empty());
    engine.FindById(1)->SetActive(true);
    // Re-activation enables again but neither re-creates nor re-starts.
    engine.Step(1 / 60.f);
    EXPECT_THAT(LifecycleOnly(), ElementsAre("a.OnEnable", "a1.OnEnable"));
}

TEST_F(Lifecycle, DisabledBehaviourStartsInTheFrameAfterItIsEnabled) {
    SceneLoader::LoadText(engine, kTwoObjects);
    // Several frames pass first to show that being disabled postpones Start and does not lose it.
    RunFrames(engine, 3);
    Journal().clear();
    engine.FindById(4)->GetComponent<Recorder>()->SetEnabled(true);
    EXPECT_THAT(Journal(), ElementsAre("b.OnEnable"));
    engine.Step(1 / 60.f);
    // The journal was not cleared after enabling, so the earlier b.OnEnable is still in front.
    EXPECT_EQ(LifecycleOnly(), (std::vector<std::string>{"b.OnEnable", "b.Start"}));
}

TEST_F(Lifecycle, CloneRunsItsAwakesThenEnablesBeforeReturningAndStartsNextFrame) {
    SceneLoader::LoadText(engine, R"({
      "objects": [ {"id": 1, "name": "Spawner"} ],
      "templates": [ { "id": 10, "name": "Car", "components": [ {"type": "Recorder", "fields": {"label": "car"}} ],
        "children": [ {"id": 11, "name": "Wheel", "components": [ {"type": "Recorder", "fields": {"label": "wheel"}} ]} ] } ]
    })");
    EXPECT_TRUE(Journal().empty()) << "templates get no hooks";
    engine.Step(1 / 60.f);
    GameObject* clone = engine.Instantiate(engine.FindById(10), Vec3(1, 2, 3), math::Identity());
    // The whole copied subtree wakes before any part of it is enabled, so an OnEnable can rely on
    // its relatives having run Awake.
    EXPECT_THAT(Journal(), ElementsAre("car.Awake", "wheel.Awake", "car.OnEnable", "wheel.OnEnable"));
    // Ids of copies must lie beyond those from the file, or lookups by id could confuse a copy
    // with a template.
    EXPECT_GT(clone->id(), 11);
    EXPECT_EQ(clone->transform()->position(), Vec3(1, 2, 3));
    Journal().clear();
    engine.Step(1 / 60.f);
    EXPECT_THAT(LifecycleOnly(), ElementsAre("car.Start", "wheel.Start"));
    // The two found are the clone's car and wheel.
    EXPECT_EQ(engine.FindObjectsOfType<Recorder>().size(), 2u) << "the template is not part of the scene";
}

TEST_F(Lifecycle, DestroyTakesEffectAtTheEndOfTheFrameAndHandlesReadNone) {
    SceneLoader::LoadText(engine, kTwoObjects);
    engine.Step(1 / 60.f);
    GameObject* a = engine.FindById(1);
    Ref<GameObject> ra = a;
    // This handle points at a component on a child, to show that destroying the parent clears
    // handles further down as well.
    Ref<Recorder> child = engine.FindById(2)->GetComponent<Recorder>();
    engine.Destroy(a);
    EXPECT_TRUE(ra) << "still there until the frame ends";
    // Destroy has only marked the object, so lookups still reach its children until the step.
    EXPECT_EQ(engine.FindById(2)->GetComponent<Recorder>(), child.Get());
    Journal().clear();
    engine.Step(1 / 60.f);
    EXPECT_FALSE(ra);
    EXPECT_FALSE(child);
    // A handle whose target died reads as none yet can still be told apart from one that was never
    // assigned.
    EXPECT_TRUE(ra.WasSet());
    auto j = LifecycleOnly();
    // The whole subtree is disabled before any OnDestroy runs, parent before child in both rounds.
    EXPECT_THAT(j, ElementsAre("a.OnDisable", "a1.OnDisable", "a.OnDestroy", "a1.OnDestroy"));
    EXPECT_EQ(engine.FindById(2), nullptr);
}

TEST_F(Lifecycle, DelayedDestroyCountsScaledTime) {
    GameObject* g = engine.CreateGameObject("Tip");
    Ref<GameObject> r = g;
    engine.Destroy(g, 0.5f);
    // With the scale at 0 a full second of frames passes without using up any of the 0.5 s delay.
    engine.time().timeScale = 0;
    RunFrames(engine, 60);
    EXPECT_TRUE(r) << "no game time has passed";
    engine.time().timeScale = 1;
    // 29 frames are 0.483 s and 31 are 0.517 s. The test steps over frame 30, where the sum meets
    // 0.5 s and float rounding would decide the result.
    RunFrames(engine, 29);
    EXPECT_TRUE(r);
    RunFrames(engine, 2);
    EXPECT_FALSE(r);
}

TEST_F(Lifecycle, DestroyingOneBehaviourLeavesTheObject) {
    GameObject* g = engine.CreateGameObject("Car");
    auto* rec = g->AddComponent<Recorder>();
    rec->label = "r";
    Ref<Recorder> ref = rec;
    // Passing the component and not its object limits the destruction to that component, again at
    // the end of the frame.
    engine.Destroy(rec);
    engine.Step(1 / 60.f);
    EXPECT_FALSE(ref);
    EXPECT_EQ(g->GetComponent<Recorder>(), nullptr);
    EXPECT_NE(engine.Find("Car"), nullptr);
}

TEST_F(Lifecycle, HandleToAReusedSlotStaysNone) {
    Ref<GameObject> stale = engine.CreateGameObject("First");
    engine.DestroyImmediate(stale.Get());
    GameObject* second = engine.CreateGameObject("Second");  // likely takes the freed slot
    EXPECT_FALSE(stale);
    // Even if the new object sits at the same address, the old handle must not come back to life
    // as a handle to it.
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
    GameObject* root = engine.FindById(1);
    GameObject* deep = engine.FindById(4);
    auto labels = [](const std::vector<Recorder*>& v) {
        std::vector<std::string> out;
        for (auto* r : v) out.push_back(r->label);
        return out;
    };
    EXPECT_THAT(labels(root->GetComponentsInChildren<Recorder>()), ElementsAre("root", "shown"));
    // The order is depth first, so the inactive child appears in its place in the hierarchy and
    // not at the end.
    EXPECT_THAT(labels(root->GetComponentsInChildren<Recorder>(true)), ElementsAre("root", "hidden", "shown"));
    // The object itself has no Recorder, so the search climbs to its parent.
    EXPECT_EQ(deep->GetComponentInParent<Recorder>()->label, "shown");
    // The inactive object carries the same tag and comes earlier in the file, yet it is passed
    // over.
    EXPECT_EQ(engine.FindWithTag("Staff"), deep);
    EXPECT_EQ(engine.FindGameObjectsWithTag("Staff").size(), 1u);
    EXPECT_EQ(engine.FindObjectsOfType<Recorder>().size(), 2u);
    EXPECT_EQ(engine.FindObjectsOfType<Recorder>(true).size(), 3u);
    // A path with slashes names each level from the root down.
    EXPECT_EQ(engine.Find("Root/Shown/Deep"), deep);
    EXPECT_EQ(engine.Find("Hidden"), nullptr);
}

TEST_F(Lifecycle, ReparentingKeepsWorldPoseOrLocalValuesAndFollowsActivity) {
    GameObject* a = engine.CreateGameObject("A");
    a->transform()->SetPosition({10, 0, 0});
    a->transform()->SetEulerAngles({0, 90, 0});
    GameObject* b = engine.CreateGameObject("B");
    b->transform()->SetPosition({10, 0, 5});
    // Passing true keeps the world pose, so the local values are recomputed; passing false, as for
    // c below, keeps the local values and lets the world pose move.
    b->transform()->SetParent(a->transform(), true);
    EXPECT_NEAR(glm::distance(b->transform()->position(), Vec3(10, 0, 5)), 0, 1e-4);
    // Parent yawed 90°: world +z offset 5 is local −x 5.
    EXPECT_NEAR(glm::distance(b->transform()->localPosition(), Vec3(-5, 0, 0)), 0, 1e-4);

    GameObject* c = engine.CreateGameObject("C");
    c->transform()->SetLocalPosition({0, 0, 1});
    c->transform()->SetParent(a->transform(), false);
    // The parent's yaw turns local +z into world +x, so one unit forward from x = 10 lands at 11.
    EXPECT_NEAR(glm::distance(c->transform()->position(), Vec3(11, 0, 0)), 0, 1e-4);

    auto* rec = c->AddComponent<Recorder>();
    rec->label = "c";
    a->SetActive(false);
    EXPECT_FALSE(c->activeInHierarchy());
    // Deactivating the parent disabled c too, and that entry is not wanted in the list below.
    Journal().clear();
    c->transform()->SetParent(nullptr, true);
    EXPECT_TRUE(c->activeInHierarchy());
    // Leaving the inactive parent makes c active again. It already woke when its component was
    // added, so only OnEnable follows.
    EXPECT_THAT(Journal(), ElementsAre("c.OnEnable"));
    EXPECT_EQ(a->transform()->childCount(), 1u);
}

TEST_F(Lifecycle, HookThatThrowsIsLoggedAndTheFrameGoesOn) {
    struct Thrower : Behaviour {
        void Update() override { throw std::runtime_error("boom"); }
    };
    LogCapture log;
    GameObject* g = engine.CreateGameObject("T");
    g->AddComponent<Thrower>();
    // This behaviour is created after the throwing one, so its Update comes later in the same pass
    // and would be lost if the exception ended the pass.
    auto* after = engine.CreateGameObject("R")->AddComponent<Recorder>();
    after->label = "r";
    Journal().clear();
    RunFrames(engine, 2);
    EXPECT_TRUE(log.Contains("boom"));
    // Two updates in two frames show that neither the rest of the pass nor the following frame was
    // skipped.
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "r.Update"), 2);
}

}  // namespace
}  // namespace rs::testing
