// Cloning redirects references inside the copied subtree and keeps those pointing outside.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Recorder.h"
#include "platform/scene/SceneLoader.h"
#include "support/TestSupport.h"

namespace rs::testing {
namespace {

// Loads a small scene whose references cross the template's border in both kinds, clones the
// template and checks where each reference lands. Ids 10 and 11 are the template's root and child,
// id 1 an object outside it. Object references, component references, lists and persistent event
// targets must all follow the same rule. The second test covers cloning under a parent, where
// placement comes from the template and not from arguments.
TEST(Clone, RemapsInnerReferencesAndKeepsOuterOnes) {
    Engine engine;
    SceneLoader::LoadText(engine, R"({
      "objects": [ { "id": 1, "name": "Garage", "components": [ {"type": "Recorder", "fields": {"label": "garage"}} ] } ],
      "templates": [ { "id": 10, "name": "Car",
          "components": [ {"type": "Recorder", "fields": {
              "label": "car", "other": 11, "peer": 11, "list": [11, 1, 10], "count": 3,
              "onPoke": [ {"target": 11, "type": "Recorder", "method": "Poke"},
                          {"target": 1, "type": "Recorder", "method": "Poke"} ] }} ],
          "children": [ { "id": 11, "name": "Wheel", "components": [ {"type": "Recorder", "fields": {
              "label": "wheel", "other": 1, "peer": 10 }} ] } ] } ] })");
    SceneObject* tmpl = engine.FindById(10);
    SceneObject* garage = engine.FindById(1);
    SceneObject* clone = engine.Clone(tmpl, Vec3(0), math::Identity());
    SceneObject* wheel = clone->transform()->GetChild(0)->sceneObject();
    auto* car = clone->GetBehaviour<Recorder>();
    auto* w = wheel->GetBehaviour<Recorder>();

    EXPECT_EQ(car->other.Get(), wheel);
    // The peer field holds a component, so id 11 resolves to the Recorder on that object.
    EXPECT_EQ(car->peer.Get(), w);
    ASSERT_EQ(car->list.size(), 3u);
    // The list 11, 1, 10 mixes child, outsider and root, and must keep its order.
    EXPECT_EQ(car->list[0].Get(), wheel);
    EXPECT_EQ(car->list[1].Get(), garage);
    EXPECT_EQ(car->list[2].Get(), clone);
    EXPECT_EQ(car->count, 3);
    EXPECT_EQ(w->other.Get(), garage);
    // A reference going up from child to root must be redirected too.
    EXPECT_EQ(w->peer.Get(), car);
    EXPECT_EQ(car->onPoke.persistent[0].target.Get(), wheel);
    EXPECT_EQ(car->onPoke.persistent[1].target.Get(), garage);

    // The template itself is untouched and the two copies are independent.
    auto* original = tmpl->GetBehaviour<Recorder>();
    EXPECT_EQ(original->other.Get(), engine.FindById(11));
    SceneObject* second = engine.Clone(tmpl, Vec3(0), math::Identity());
    // Each clone refers to its own wheel, not to the first clone's.
    EXPECT_NE(second->GetBehaviour<Recorder>()->other.Get(), wheel);
    EXPECT_NE(second->id(), clone->id());
}

TEST(Clone, UnderAParentKeepsTheTemplatesLocalTransform) {
    Engine engine;
    SceneLoader::LoadText(engine, R"({
      "objects": [ { "id": 1, "name": "Hold", "transform": {"position": [5, 1, 0], "rotation": [0, 90, 0]} } ],
      "templates": [ { "id": 10, "name": "Tyre", "transform": {"position": [0, 0.4, 0]} } ] })");
    SceneObject* hold = engine.FindById(1);
    SceneObject* tyre = engine.Clone(engine.FindById(10), hold->transform());
    EXPECT_EQ(tyre->transform()->parent(), hold->transform());
    // The local offset (0, 0.4, 0) lies along the parent's axis of rotation, so the 90 degree turn
    // leaves it alone: (5, 1, 0) plus it gives (5, 1.4, 0).
    EXPECT_NEAR(glm::distance(tyre->transform()->position(), Vec3(5, 1.4f, 0)), 0, 1e-5);
}

}  // namespace
}  // namespace rs::testing
