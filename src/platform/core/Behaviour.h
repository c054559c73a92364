#pragma once
// Behaviours: the game's classes, attached to scene objects and driven by the frame loop.
//
// Hook order (see the frame loop in Engine.h): Awake when the object is first active in the
// hierarchy; OnEnable each time the behaviour becomes enabled on an active object; Start once, in
// the frame after it was first enabled, before its first Update; then FixedUpdate per physics
// step, Update and LateUpdate per frame; OnDisable and OnDestroy on the way out. Hooks run only for
// enabled behaviours on objects active in the hierarchy.
#include <cstdint>
#include <string>
#include <vector>

#include "GameObject.h"
#include "Object.h"
#include "Routine.h"

namespace rs {

class Collider;
class Fields;

class Behaviour : public Object {
public:
    Behaviour() = default;
    ~Behaviour() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const { return gameObject_->transform(); }
    const std::string& name() const { return gameObject_->name(); }
    const std::string& tag() const { return gameObject_->tag(); }
    bool CompareTag(std::string_view t) const { return gameObject_->CompareTag(t); }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const { return enabled_ && gameObject_ && gameObject_->activeInHierarchy(); }

    // The registered type name ("Rigidbody", "Vexa_TowHook"); "?" for an unregistered type.
    const char* TypeName() const;

    // Lists the fields that scene files set, clones copy and state dumps show.
    virtual void Reflect(Fields&) {}
    // Checks field values a scene file set, before anything goes live: returns what is wrong
    // (naming the field), or an empty string. The loader turns a message into a located error.
    virtual std::string ValidateFields() const { return {}; }
    // "Name (Type)", as log lines name a behaviour.
    std::string ToString() const;

    // Hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider*) {}
    virtual void OnTriggerStay(Collider*) {}
    virtual void OnTriggerExit(Collider*) {}
    virtual void OnPointerDown() {}
    virtual void OnPointerUp() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

    // Lookups on the owning object (see GameObject).
    template <class T>
    T* GetComponent() const { return gameObject_->GetComponent<T>(); }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        return gameObject_->GetComponentInChildren<T>(includeInactive);
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        return gameObject_->GetComponentsInChildren<T>(includeInactive);
    }
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        return gameObject_->GetComponentInParent<T>(includeInactive);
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
        kFixedUpdateHook = 1 << 0,
        kUpdateHook = 1 << 1,
        kLateUpdateHook = 1 << 2,
        kTriggerEnterHook = 1 << 3,
        kTriggerStayHook = 1 << 4,
        kTriggerExitHook = 1 << 5,
        kAllHooks = (1 << 6) - 1,
    };
    bool Overrides(Hook hook) const { return (hooks_ & hook) != 0; }

private:
    friend class Engine;
    friend class GameObject;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not
    bool started_ = false;
    bool destroyRequested_ = false;
    bool hasRoutines_ = false;
    uint64_t enabledFrame_ = 0;   // frame of the first OnEnable; Start waits for a later frame
    int64_t liveIndex_ = -1;      // slot in the engine's update list
    uint16_t hooks_ = kAllHooks;  // Hook bits of its type, set on Awake
};

}  // namespace rs
