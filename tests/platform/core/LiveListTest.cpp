// The engine's live list of one behaviour type: who is in it (created, not destroyed; inactive
// objects' behaviours too; derived types), in which order (creation), and that it follows every
// way behaviours come and go — in the same frame, across the end-of-frame compaction, during a
// walk, by cloning, over a scene reset, and when one is deleted without the engine destroying it.
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"

namespace rs::testing {
namespace {

using ::testing::ElementsAre;

struct ListedCar : Behaviour {
    std::string label;
    std::function<void()> atDestroy;
    void Reflect(Fields& f) override { f("label", label); }
    void OnDestroy() override {
        if (atDestroy) atDestroy();
    }
};
struct ListedTruck : ListedCar {};
struct Bystander : Behaviour {};
RS_REGISTER_TYPE(ListedCar)
RS_REGISTER_TYPE(ListedTruck)
RS_REGISTER_TYPE(Bystander)

class LiveListTest : public ::testing::Test {
protected:
    template <class T = ListedCar>
    T* Spawn(const std::string& label, Transform* parent = nullptr) {
        SceneObject* g = engine.CreateSceneObject(label, parent);
        g->AddBehaviour<Bystander>();
        T* c = g->AddBehaviour<T>();
        c->label = label;
        return c;
    }
    template <class T = ListedCar>
    std::vector<std::string> Labels() {
        std::vector<std::string> out;
        auto list = engine.Live<T>();
        for (T* c : list) out.push_back(c->label);
        EXPECT_EQ(list.size(), out.size());
        return out;
    }
    void Frame() { engine.Step(engine.time().physicsStep); }

    Engine engine;
};

TEST_F(LiveListTest, CreationOrderDerivedTypesAndAListFirstAskedForLate) {
    Spawn("a");
    Spawn<ListedTruck>("t1");
    // Asked for now, the list is made from what is live; from here on it is kept.
    EXPECT_THAT(Labels<ListedTruck>(), ElementsAre("t1"));
    Spawn("b");
    Spawn<ListedTruck>("t2");
    // First asked for only now: made from the live list with everything before it.
    EXPECT_THAT(Labels(), ElementsAre("a", "t1", "b", "t2"));
    EXPECT_THAT(Labels<ListedTruck>(), ElementsAre("t1", "t2"));
    EXPECT_EQ(engine.Live<Bystander>().size(), 4u);
    // Creation order, not scene order: re-parenting and moving to the front move no entry.
    engine.Find("a")->transform()->SetParent(engine.Find("t2")->transform());
    engine.Find("b")->transform()->SetAsFirstSibling();
    EXPECT_THAT(Labels(), ElementsAre("a", "t1", "b", "t2"));
}

TEST_F(LiveListTest, DestructionInTheSameFrameAndAfterTheListClosesItsGaps) {
    for (const char* l : {"a", "b", "c", "d", "e", "f"}) Spawn(l);
    EXPECT_EQ(engine.Live<ListedCar>().size(), 6u);
    Frame();
    // Asked for destruction: still there until the end of the frame.
    engine.Destroy(engine.Find("b"));
    engine.Destroy(engine.Find("d")->GetBehaviour<ListedCar>());
    EXPECT_THAT(Labels(), ElementsAre("a", "b", "c", "d", "e", "f"));
    // Destroyed at once: gone at once, as is a car below a destroyed object.
    Spawn("e1", engine.Find("e")->transform());
    engine.DestroyNow(engine.Find("e"));
    EXPECT_THAT(Labels(), ElementsAre("a", "b", "c", "d", "f"));
    Frame();
    EXPECT_THAT(Labels(), ElementsAre("a", "c", "f"));
    // After the gaps have closed every entry is still found when its car goes.
    Spawn("g");
    engine.DestroyNow(engine.Find("f"));
    engine.DestroyNow(engine.Find("a"));
    EXPECT_THAT(Labels(), ElementsAre("c", "g"));
    Frame();
    engine.DestroyNow(engine.Find("g"));
    EXPECT_THAT(Labels(), ElementsAre("c"));
}

TEST_F(LiveListTest, AWalkSkipsCarsDestroyedDuringItAndLeavesNewOnesToTheNextWalk) {
    for (const char* l : {"a", "b", "c"}) Spawn(l);
    std::vector<std::string> seen;
    for (ListedCar* car : engine.Live<ListedCar>()) {
        seen.push_back(car->label);
        if (car->label == "a") {
            engine.DestroyNow(engine.Find("b"));
            for (int i = 0; i < 64; ++i) Spawn("new");  // enough to move the list's storage
        }
    }
    EXPECT_THAT(seen, ElementsAre("a", "c"));
    EXPECT_EQ(engine.Live<ListedCar>().size(), 66u);
}

TEST_F(LiveListTest, InactiveObjectsCarsAreListedOnceCreatedAndKeepTheirPlace) {
    Spawn("a");
    SceneObject* b = Spawn("b")->sceneObject();
    Spawn("c");
    // Deactivated: still live, at its place, also when active again.
    b->SetActive(false);
    EXPECT_THAT(Labels(), ElementsAre("a", "b", "c"));
    b->SetActive(true);
    EXPECT_THAT(Labels(), ElementsAre("a", "b", "c"));
    // A car put on an inactive object has no OnCreate yet: listed when the object first wakes.
    SceneObject* sleeper = engine.CreateSceneObject("sleeper");
    sleeper->SetActive(false);
    sleeper->AddBehaviour<ListedCar>()->label = "sleeper";
    Spawn("d");
    EXPECT_THAT(Labels(), ElementsAre("a", "b", "c", "d"));
    sleeper->SetActive(true);
    EXPECT_THAT(Labels(), ElementsAre("a", "b", "c", "d", "sleeper"));
    // Disabled behaviours are live too.
    engine.Find("a")->GetBehaviour<ListedCar>()->SetEnabled(false);
    EXPECT_THAT(Labels(), ElementsAre("a", "b", "c", "d", "sleeper"));
}

TEST_F(LiveListTest, ClonesJoinAtTheEndAndTheirInactivePartsWhenTheyWake) {
    ListedCar* original = Spawn("orig");
    ListedCar* hidden = Spawn("hidden", original->transform());
    hidden->sceneObject()->SetActive(false);
    Spawn<ListedTruck>("truck", original->transform());
    Spawn("later");
    SceneObject* copy = engine.Clone(original->sceneObject());
    EXPECT_THAT(Labels(), ElementsAre("orig", "hidden", "truck", "later", "orig", "truck"));
    EXPECT_THAT(Labels<ListedTruck>(), ElementsAre("truck", "truck"));
    copy->transform()->Find("hidden")->sceneObject()->SetActive(true);
    EXPECT_THAT(Labels(), ElementsAre("orig", "hidden", "truck", "later", "orig", "truck", "hidden"));
    engine.DestroyNow(copy);
    EXPECT_THAT(Labels(), ElementsAre("orig", "hidden", "truck", "later"));
}

TEST_F(LiveListTest, AResetSceneEmptiesItButForObjectsKeptAcrossLoads) {
    Spawn("a");
    engine.KeepAcrossLoads(Spawn("kept")->sceneObject());
    Spawn("b");
    EXPECT_THAT(Labels(), ElementsAre("a", "kept", "b"));
    engine.ResetScene("Next");
    EXPECT_THAT(Labels(), ElementsAre("kept"));
    Spawn("c");
    Frame();
    EXPECT_THAT(Labels(), ElementsAre("kept", "c"));
}

TEST_F(LiveListTest, ACarDeletedWithoutTheEngineLeavesTheList) {
    // Made under an object while that is being destroyed, so the engine never destroys it: it is
    // deleted with its parent, and leaves the list from its destructor.
    ListedCar* dying = Spawn("dying");
    Spawn("after");
    dying->atDestroy = [&] { Spawn("late", dying->transform()); };
    engine.Destroy(dying->sceneObject());
    Frame();
    EXPECT_THAT(Labels(), ElementsAre("after"));
    Spawn("more");
    Frame();
    EXPECT_THAT(Labels(), ElementsAre("after", "more"));
    engine.DestroyNow(engine.Find("more"));
    EXPECT_THAT(Labels(), ElementsAre("after"));
}

}  // namespace
}  // namespace rs::testing
