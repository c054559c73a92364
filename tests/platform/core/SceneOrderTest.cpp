// Scene order as the engine walks it (VisitAll), asked of two objects at a time and of a set:
// checked against the walk itself over a small hierarchy as it is built, re-parented, re-ordered
// and partly kept across loads.
#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/SceneOrder.h"
#include "platform/scene/SceneLoader.h"

namespace rs::testing {
namespace {

using ::testing::ElementsAreArray;

// Scene roots A, B, C; P kept across loads before C was made, so it is walked after C.
//   A ─ A1 ─ A1a          B ─ B1          C (inactive) ─ C1          P ─ P1
//     └ A2
class SceneOrderTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"A", "B"}) Make(name, "");
        Make("A1", "A");
        Make("A1a", "A1");
        Make("A2", "A");
        Make("B1", "B");
        Make("P", "");
        Make("P1", "P");
        engine.KeepAcrossLoads(objects["P"]);
        Make("C", "");
        Make("C1", "C");
        objects["C"]->SetActive(false);
    }
    SceneObject* Make(const std::string& name, const std::string& parent) {
        return objects[name] = engine.CreateSceneObject(name, parent.empty() ? nullptr : objects[parent]->transform());
    }
    void Reparent(const std::string& name, const std::string& parent) {
        objects[name]->transform()->SetParent(parent.empty() ? nullptr : objects[parent]->transform());
    }
    // The engine's own walk, inactive objects included.
    std::vector<std::string> Walk() {
        std::vector<std::string> names;
        engine.VisitAll(true, [&](SceneObject* g) {
            names.push_back(g->name());
            return true;
        });
        return names;
    }
    // Every pair and a shuffled sort agree with the walk.
    void ExpectOrderFollowsTheWalk() {
        const std::vector<std::string> walk = Walk();
        for (size_t i = 0; i < walk.size(); ++i)
            for (size_t j = 0; j < walk.size(); ++j)
                EXPECT_EQ(ComesBefore(engine, *objects[walk[i]], *objects[walk[j]]), i < j)
                    << walk[i] << " before " << walk[j];
        std::vector<SceneObject*> set;
        for (auto& [name, g] : objects) set.push_back(g);
        std::shuffle(set.begin(), set.end(), std::mt19937(7));
        SortInSceneOrder(engine, set);
        std::vector<std::string> sorted;
        for (SceneObject* g : set) sorted.push_back(g->name());
        EXPECT_THAT(sorted, ElementsAreArray(walk));
    }

    Engine engine;
    std::map<std::string, SceneObject*> objects;
};

TEST_F(SceneOrderTest, DepthCountsAncestorsAndFollowsReparenting) {
    const std::vector<std::pair<std::string, int>> table = {
        {"A", 0}, {"A1", 1}, {"A1a", 2}, {"A2", 1}, {"B1", 1}, {"P", 0}, {"P1", 1}, {"C1", 1}};
    for (const auto& [name, depth] : table) EXPECT_EQ(Depth(*objects[name]), depth) << name;
    Reparent("A1", "B1");
    EXPECT_EQ(Depth(*objects["A1a"]), 3);
    Reparent("A1", "");
    EXPECT_EQ(Depth(*objects["A1a"]), 1);
}

TEST_F(SceneOrderTest, ComesBeforeAndSortFollowTheEnginesWalkAsTheHierarchyChanges) {
    struct Step {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> walk;
    };
    const std::vector<Step> steps = {
        {"as built: kept roots after every scene root, whenever they were kept",
         [] {},
         {"A", "A1", "A1a", "A2", "B", "B1", "C", "C1", "P", "P1"}},
        {"a subtree moved under a later object, behind its children",
         [&] { Reparent("A1", "B"); },
         {"A", "A2", "B", "B1", "A1", "A1a", "C", "C1", "P", "P1"}},
        {"children and roots re-ordered",
         [&] {
             objects["A1"]->transform()->SetAsFirstSibling();
             objects["C"]->transform()->SetAsFirstSibling();
         },
         {"C", "C1", "A", "A2", "B", "A1", "A1a", "B1", "P", "P1"}},
        {"a kept child moved into the scene goes to the end of the scene roots",
         [&] { Reparent("P1", ""); },
         {"C", "C1", "A", "A2", "B", "A1", "A1a", "B1", "P1", "P"}},
        {"a second root kept across loads goes after the first",
         [&] { engine.KeepAcrossLoads(objects["A"]); },
         {"C", "C1", "B", "A1", "A1a", "B1", "P1", "P", "A", "A2"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        ASSERT_THAT(Walk(), ElementsAreArray(step.walk));
        ExpectOrderFollowsTheWalk();
    }
}

TEST_F(SceneOrderTest, ObjectsOutsideTheLiveSceneComeAfterEveryLiveOne) {
    // Built but never made live: in none of the engine's root lists.
    const std::unique_ptr<Scene> built =
        SceneLoader::BuildFromText(engine, R"({"objects": [{"id": 1, "name": "Loose"}]})", "loose", {});
    SceneObject& loose = *built->roots().front();
    EXPECT_TRUE(ComesBefore(engine, *objects["P1"], loose));
    EXPECT_FALSE(ComesBefore(engine, loose, *objects["A"]));
    std::vector<SceneObject*> set = {&loose, objects["P"], objects["A"]};
    SortInSceneOrder(engine, set);
    EXPECT_THAT(set, ElementsAreArray({objects["A"], objects["P"], &loose}));
}

}  // namespace
}  // namespace rs::testing
