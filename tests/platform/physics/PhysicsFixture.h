#pragma once
// Small physics scenes built in code: an engine stepping exactly one physics step per frame, boxes,
// bodies, and a behaviour that writes down the trigger and pointer hooks it receives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/RigidBody.h"
#include "support/TestSupport.h"

namespace rs::testing {

// Writes down every trigger and pointer hook, as "enter Wall@3" (hook, other collider's object,
// physics step).
class HookLog : public Behaviour {
public:
    std::vector<std::string> lines;
    std::vector<Collider*> others;
    int enters = 0, stays = 0, exits = 0, downs = 0, ups = 0;

    void OnTriggerEnter(Collider* c) override { Note("enter", c, enters); }
    void OnTriggerStay(Collider* c) override { Note("stay", c, stays); }
    void OnTriggerLeave(Collider* c) override { Note("exit", c, exits); }
    void OnPress() override { ++downs; }
    void OnRelease() override { ++ups; }
    std::vector<int> StepsOf(const std::string& hook) const {
        std::vector<int> out;
        for (const auto& l : lines)
            if (l.rfind(hook + " ", 0) == 0) out.push_back(std::stoi(l.substr(l.find('@') + 1)));
        return out;
    }

private:
    void Note(const char* hook, Collider* c, int& counter) {
        ++counter;
        others.push_back(c);
        lines.push_back(std::string(hook) + " " + c->sceneObject()->name() + "@" +
                        std::to_string(static_cast<long long>(engine().time().fixedTime / 0.02 + 0.5)));
    }
};

class PhysicsScene : public ::testing::Test {
protected:
    static constexpr float kStep = 0.02f;

    PhysicsScene() { engine.time().physicsStep = kStep; }

    // One frame of exactly one physics step.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine.Step(kStep);
    }

    SceneObject* Referable(const std::string& name, Vec3 position, SceneObject* parent = nullptr) {
        SceneObject* g = engine.CreateSceneObject(name, parent ? parent->transform() : nullptr);
        g->transform()->SetPosition(position);
        return g;
    }

    BoxCollider* Box(SceneObject* g, Vec3 size, bool trigger = false, Vec3 center = Vec3(0)) {
        auto* box = g->AddBehaviour<BoxCollider>();
        box->size = size;
        box->center = center;
        box->isTrigger = trigger;
        return box;
    }

    RigidBody* Body(SceneObject* g, bool kinematic = false, bool gravity = true) {
        auto* rb = g->AddBehaviour<RigidBody>();
        rb->isKinematic = kinematic;
        rb->useGravity = gravity;
        return rb;
    }

    // A 20 m square plate whose top is at y = 0.
    SceneObject* Floor() {
        SceneObject* g = Referable("Floor", {0, -0.5f, 0});
        Box(g, {20, 1, 20});
        return g;
    }

    PhysicsSystem& physics() { return engine.GetSystem<PhysicsSystem>(); }

    Engine engine;
};

inline std::vector<int> Steps(int first, int last) {
    std::vector<int> out;
    for (int i = first; i <= last; ++i) out.push_back(i);
    return out;
}

}  // namespace rs::testing
