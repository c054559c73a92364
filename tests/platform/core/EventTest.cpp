// Event lists: order, dead listeners, listeners added while invoking, and bindings from files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Recorder.h"
#include "platform/scene/SceneLoader.h"
#include "support/TestSupport.h"

namespace rs::testing {
namespace {

// Checks which listeners an Event calls and with what value. The tests add listeners tied to an
// owning behaviour, free ones, and ones bound by a scene file, then call Invoke and look at what
// ran. An owner's destruction is what silences its listeners, and a listener added while Invoke is
// running waits for the next call.
TEST(Events, SkipsListenersWhoseOwnerIsGoneButCallsDisabledAndInactiveOnes) {
    Engine engine;
    Event<int> e;
    std::vector<std::string> calls;
    auto* a = engine.CreateSceneObject("A")->AddBehaviour<Recorder>();
    auto* b = engine.CreateSceneObject("B")->AddBehaviour<Recorder>();
    auto* c = engine.CreateSceneObject("C")->AddBehaviour<Recorder>();
    e.AddListener(a, [&](int v) { calls.push_back("a" + std::to_string(v)); });
    // A member function takes the event's value itself, so Invoke(5) reaches b as Add(5) and shows
    // in b->count, not in calls.
    e.AddListener(b, &Recorder::Add);
    e.AddListener(c, [&](int) { calls.push_back("c"); });
    e.AddListener([&](int) { calls.push_back("free"); });
    c->SetEnabled(false);
    c->sceneObject()->SetActive(false);
    engine.DestroyNow(a->sceneObject());
    e.Invoke(5);
    EXPECT_EQ(calls, (std::vector<std::string>{"c", "free"}));
    EXPECT_EQ(b->count, 5);
}

TEST(Events, ListenerAddedDuringInvokeRunsFromTheNextInvocation) {
    Engine engine;
    Event<> e;
    int late = 0;
    // The outer listener adds one more on every Invoke. The second call therefore runs just the
    // one added by the first, giving late == 1; a third would run two and give 3.
    e.AddListener([&] { e.AddListener([&] { ++late; }); });
    e.Invoke();
    EXPECT_EQ(late, 0);
    e.Invoke();
    EXPECT_EQ(late, 1);
}

TEST(Events, FileBoundListenersCallRegisteredMethodsWithTheEventOrAConstantArgument) {
    Engine engine;
    Journal().clear();
    // An entry without "arg" passes on the event's own value; one with "arg" passes that constant
    // instead. This lets onPoke, which carries no value, call SetActive(false).
    SceneLoader::LoadText(engine, R"({ "objects": [
      { "id": 1, "name": "Source", "components": [ {"type": "Recorder", "fields": {"label": "src",
          "onPoke": [ {"target": 2, "type": "Recorder", "method": "Poke"},
                      {"target": 3, "type": "SceneObject", "method": "SetActive", "arg": false} ],
          "onValue": [ {"target": 2, "type": "Recorder", "method": "Add"},
                       {"target": 2, "type": "Recorder", "method": "Add", "arg": 100} ] }} ] },
      { "id": 2, "name": "Sink", "components": [ {"type": "Recorder", "fields": {"label": "sink"}} ] },
      { "id": 3, "name": "Lamp" } ] })");
    auto* src = engine.FindById(1)->GetBehaviour<Recorder>();
    auto* sink = engine.FindById(2)->GetBehaviour<Recorder>();
    src->onPoke.Invoke();
    EXPECT_EQ(Journal().back(), "sink.Poke");
    EXPECT_FALSE(engine.FindById(3)->active());
    src->onValue.Invoke(7);
    // The first entry adds the invoked 7 and the second its constant 100, which makes 107.
    EXPECT_EQ(sink->count, 107);
    engine.DestroyNow(sink->sceneObject());
    src->onValue.Invoke(7);  // the dead target is skipped
}

}  // namespace
}  // namespace rs::testing
