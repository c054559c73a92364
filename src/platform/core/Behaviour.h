#pragma once
// Behaviours: the game's classes, attached to scene objects and driven by the frame loop.
//
// Hook order (see the frame loop in Engine.h): OnCreate when the object is first active in the
// hierarchy; OnEnable each time the behaviour becomes enabled on an active object; OnFirstFrame once, in
// the frame after it was first enabled, before its first OnFrame; then OnPhysicsStep per physics
// step, OnFrame and OnAfterFrame per frame; OnDisable and OnDestroy on the way out. Hooks run only for
// enabled behaviours on objects active in the hierarchy.
#include <cstdint>
#include <string>
#include <vector>

#include "SceneObject.h"
#include "Referable.h"
#include "Routine.h"

namespace rs {

class Collider;
class Fields;

class Behaviour : public Referable {
public:
    Behaviour() = default;
    ~Behaviour() override;

    SceneObject* sceneObject() const { return sceneObject_; }
    // The engine of its object: the one whose systems, time and hooks it belongs to.
    Engine& engine() const { return sceneObject_->engine(); }
    Transform* transform() const { return sceneObject_->transform(); }
    const std::string& name() const { return sceneObject_->name(); }
    const std::string& tag() const { return sceneObject_->tag(); }
    bool HasTag(std::string_view t) const { return sceneObject_->HasTag(t); }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool enabledInTree() const { return enabled_ && sceneObject_ && sceneObject_->activeInTree(); }

    // The registered type name ("RigidBody", "Vexa_TowHook"); "?" for an unregistered type.
    const char* TypeName() const;

    // Lists the fields that scene files set, clones copy and state dumps show.
    virtual void Reflect(Fields&) {}
    // Checks field values a scene file set, before anything goes live: returns what is wrong
    // (naming the field), or an empty string. The loader turns a message into a located error.
    virtual std::string ValidateFields() const { return {}; }
    // "Name (Type)", as log lines name a behaviour.
    std::string ToString() const;

    // Hooks.
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnFirstFrame() {}
    virtual void OnPhysicsStep() {}
    virtual void OnFrame() {}
    virtual void OnAfterFrame() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider*) {}
    virtual void OnTriggerStay(Collider*) {}
    virtual void OnTriggerLeave(Collider*) {}
    virtual void OnPress() {}
    virtual void OnRelease() {}
    virtual void OnPause(bool /*paused*/) {}
    virtual void OnQuit() {}

    // Lookups on the owning object (see SceneObject).
    template <class T>
    T* GetBehaviour() const { return sceneObject_->GetBehaviour<T>(); }
    template <class T>
    T* GetBehaviourInDescendants(bool includeInactive = false) const {
        return sceneObject_->GetBehaviourInDescendants<T>(includeInactive);
    }
    template <class T>
    std::vector<T*> GetBehavioursInDescendants(bool includeInactive = false) const {
        return sceneObject_->GetBehavioursInDescendants<T>(includeInactive);
    }
    template <class T>
    T* GetBehaviourInAncestors(bool includeInactive = false) const {
        return sceneObject_->GetBehaviourInAncestors<T>(includeInactive);
    }

    // Timed routines owned by this behaviour. Starting one on an inactive object is refused with an
    // error and returns an empty handle.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle& handle);
    void StopAllRoutines();

    bool wasStarted() const { return started_; }

    // Hooks the frame loop calls on every live behaviour. A type that keeps the base's empty one
    // gains nothing from the call, so the engine and the physics skip it; the registry tells which
    // a type overrides (an unregistered type counts as overriding them all).
    enum Hook : uint16_t {
        kPhysicsStepHook = 1 << 0,
        kFrameHook = 1 << 1,
        kAfterFrameHook = 1 << 2,
        kTriggerEnterHook = 1 << 3,
        kTriggerStayHook = 1 << 4,
        kTriggerLeaveHook = 1 << 5,
        kAllHooks = (1 << 6) - 1,
    };
    bool Overrides(Hook hook) const { return (hooks_ & hook) != 0; }

private:
    friend class Engine;
    friend class SceneObject;
    SceneObject* sceneObject_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not
    bool started_ = false;
    bool destroyRequested_ = false;
    bool hasRoutines_ = false;
    uint64_t enabledFrame_ = 0;   // frame of the first OnEnable; OnFirstFrame waits for a later frame
    int64_t liveIndex_ = -1;      // slot in the engine's update list
    uint16_t hooks_ = kAllHooks;  // Hook bits of its type, set on OnCreate
};

}  // namespace rs
