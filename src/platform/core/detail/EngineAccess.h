#pragma once
// The engine's plumbing for the platform parts that build scenes, keep objects and behaviours in
// step with it, or run hooks on its behalf. Each call takes an EngineKey, which
// only the classes named below can make, so game code (which sees Engine.h alone) cannot reach
// past the frame loop's contract.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"

namespace rs {

class Animator;
class PhysicsSystem;
class RoutineHandle;
class SceneLoader;
class UiSystem;

namespace detail {

class RoutineScheduler;

class EngineKey {
    EngineKey() = default;
    // Core: objects, transforms and behaviours tell their engine what changed; handles reach the
    // scheduler.
    friend class rs::SceneObject;
    friend class rs::Transform;
    friend class rs::Behaviour;
    friend class rs::RoutineHandle;
    // Builds scenes and makes them live.
    friend class rs::SceneLoader;
    // Run behaviours' hooks (trigger, pointer, UI events) the way the frame loop does.
    friend class rs::PhysicsSystem;
    friend class rs::UiSystem;
    // Caches bindings keyed on the hierarchy's version.
    friend class rs::Animator;
};

struct EngineAccess {
    // ---- building (scene loader) ----
    // An object that is not live yet: no hooks run until StartUp. Root objects go to the scene's
    // roots (or its templates).
    static SceneObject* NewBuildObject(EngineKey, Engine& e, Scene& target, std::string name, SceneObject* parent,
                                       bool asTemplate) {
        return e.NewBuildObject(target, std::move(name), parent, asTemplate);
    }
    // Makes built roots live: every OnCreate (active objects, depth-first in order), then every
    // OnEnable. Nothing runs for templates.
    static void StartUp(EngineKey, Engine& e, const std::vector<SceneObject*>& roots) { e.StartUp(roots); }
    // Replaces the current scene with `next` (already built, not started); keeps persistent objects.
    static void SwapScene(EngineKey, Engine& e, std::unique_ptr<Scene> next) { e.SwapScene(std::move(next)); }
    static void NotifySceneLoaded(EngineKey, Engine& e) { e.NotifySceneLoaded(); }

    // ---- objects and behaviours report changes to the engine that made them ----
    static void OnActiveChanged(EngineKey, SceneObject& g, bool nowActive) {
        g.engine().OnActiveChanged(g, nowActive);
    }
    static void OnParentChanged(EngineKey, SceneObject& g, bool wasActive) {
        g.engine().OnParentChanged(g, wasActive);
    }
    static std::vector<std::unique_ptr<SceneObject>>& RootListFor(EngineKey, const SceneObject& g) {
        return g.engine().RootListFor(g);
    }
    static void OnBehaviourAttached(EngineKey, Behaviour& b) { b.engine().OnBehaviourAttached(b); }
    static void OnBehaviourEnabledChanged(EngineKey, Behaviour& b) { b.engine().OnBehaviourEnabledChanged(b); }
    // A behaviour deleted without being destroyed through the engine leaves its live slot.
    static void OnBehaviourDeleted(EngineKey, Behaviour& b) { b.engine().OnBehaviourDeleted(b); }
    static RoutineScheduler& Routines(EngineKey, Engine& e) { return *e.routines_; }

    // ---- hooks run by systems ----
    // Calls a hook, logging (not propagating) anything it throws.
    template <class Fn>
    static void SafeCall(EngineKey, Engine& e, Behaviour& b, const char* hook, Fn&& fn) {
        e.SafeCall(b, hook, std::forward<Fn>(fn));
    }

    // ---- the hierarchy ----
    // Bumped on every re-parenting, so mirrors of the hierarchy can tell they are stale.
    static uint64_t HierarchyVersion(EngineKey, const Engine& e) { return e.hierarchyVersion_; }
};

}  // namespace detail
}  // namespace rs
