// Event lists: order, dead listeners, listeners added while invoking, and bindings from files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Recorder.h"
#include "platform/scene/SceneLoader.h"
#include "support/TestSupport.h"

namespace rs::testing {
namespace {

// The tests fill an event from code or from a scene file, invoke it, and read the effects from a
// call list, a counter or the Recorder journal. A listener may be tied to an owner or stand free;
// the owner's existence decides whether it is called, not its enabled or active state.
TEST(Events, SkipsListenersWhoseOwnerIsGoneButCallsDisabledAndInactiveOnes) {
    Engine engine;
    Event<int> e;
    std::vector<std::string> calls;
    auto* a = engine.CreateGameObject("A")->AddComponent<Recorder>();
    auto* b = engine.CreateGameObject("B")->AddComponent<Recorder>();
    auto* c = engine.CreateGameObject("C")->AddComponent<Recorder>();
    e.AddListener(a, [&](int v) { calls.push_back("a" + std::to_string(v)); });
    e.AddListener(b, &Recorder::Add);
    e.AddListener(c, [&](int) { calls.push_back("c"); });
    e.AddListener([&](int) { calls.push_back("free"); });
    c->SetEnabled(false);
    c->gameObject()->SetActive(false);
    // The owner dies before the invocation, so its lambda must not run and "a5" must be missing
    // from the list.
    engine.DestroyImmediate(a->gameObject());
    e.Invoke(5);
    EXPECT_EQ(calls, (std::vector<std::string>{"c", "free"}));
    EXPECT_EQ(b->count, 5);
}

TEST(Events, ListenerAddedDuringInvokeRunsFromTheNextInvocation) {
    Engine engine;
    Event<> e;
    int late = 0;
    // The outer listener grows the list that is being walked, and does so on each invocation.
    e.AddListener([&] { e.AddListener([&] { ++late; }); });
    e.Invoke();
    EXPECT_EQ(late, 0);
    e.Invoke();
    // The second Invoke runs the listener added by the first but not the one it adds itself, so
    // the count is 1 and not 2.
    EXPECT_EQ(late, 1);
}

TEST(Events, FileBoundListenersCallRegisteredMethodsWithTheEventOrAConstantArgument) {
    Engine engine;
    // The journal is shared between tests, so entries from earlier ones are dropped first.
    Journal().clear();
    SceneLoader::LoadText(engine, R"({ "objects": [
      { "id": 1, "name": "Source", "components": [ {"type": "Recorder", "fields": {"label": "src",
          "onPoke": [ {"target": 2, "type": "Recorder", "method": "Poke"},
                      {"target": 3, "type": "GameObject", "method": "SetActive", "arg": false} ],
          "onValue": [ {"target": 2, "type": "Recorder", "method": "Add"},
                       {"target": 2, "type": "Recorder", "method": "Add", "arg": 100} ] }} ] },
      { "id": 2, "name": "Sink", "components": [ {"type": "Recorder", "fields": {"label": "sink"}} ] },
      { "id": 3, "name": "Lamp" } ] })");
    auto* src = engine.FindById(1)->GetComponent<Recorder>();
    auto* sink = engine.FindById(2)->GetComponent<Recorder>();
    src->onPoke.Invoke();
    EXPECT_EQ(Journal().back(), "sink.Poke");
    EXPECT_FALSE(engine.FindById(3)->activeSelf());
    src->onValue.Invoke(7);
    // The binding without "arg" passes on the event's 7, and the one with it passes 100 instead,
    // so the sum is 107.
    EXPECT_EQ(sink->count, 107);
    engine.DestroyImmediate(sink->gameObject());
    src->onValue.Invoke(7);  // the dead target is skipped
}

}  // namespace
}  // namespace rs::testing
