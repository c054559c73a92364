/*
 * Lets a test read back the order in which hooks reached several objects: they all append to the
 * one list behind Journal(), and label tells the writers apart. That list lives as long as the
 * process, so entries stay until someone clears them. Reflect exposes the fields by name, while
 * Poke and Add give events something to call.
 */
#pragma once
// A behaviour that writes every hook it receives into a shared journal, as "name.Hook".
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Reflect.h"

namespace rs::testing {

std::vector<std::string>& Journal();

class Recorder : public Behaviour {
public:
    std::string label = "?";
    Ref<SceneObject> other;
    Ref<Recorder> peer;
    std::vector<Ref<SceneObject>> list;
    int count = 0;
    Event<> onPoke;
    Event<int> onValue;

    void Reflect(Fields& f) override {
        f("label", label)("other", other)("peer", peer)("list", list)("count", count)("onPoke", onPoke)(
            "onValue", onValue);
    }
    // An empty string means the fields are accepted; a count of -1 returns the message, 0 passes.
    std::string ValidateFields() const override {
        return count < 0 ? "field \"count\": must not be negative" : "";
    }
    void OnCreate() override { Note("OnCreate"); }
    void OnEnable() override { Note("OnEnable"); }
    void OnFirstFrame() override { Note("OnFirstFrame"); }
    void OnFrame() override { Note("OnFrame"); }
    void OnAfterFrame() override { Note("OnAfterFrame"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void Poke() { Journal().push_back(label + ".Poke"); }
    // Leaves no journal entry; its effect is read from count.
    void Add(int v) { count += v; }

private:
    void Note(const char* hook) { Journal().push_back(label + "." + hook); }
};

// Only the hooks that matter for ordering, without the per-frame noise.
std::vector<std::string> LifecycleOnly();

}  // namespace rs::testing
