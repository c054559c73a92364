#pragma once
// Engine systems: the platform services that take part in the frame loop (physics, navigation,
// animation, particles, rendering). Each overrides the stages it needs; the engine calls them in
// ascending `order()` within a stage. Core knows none of them by name.
#include <cstdint>

namespace rs {

class Engine;
class SceneObject;
class Scene;

class EngineSystem {
public:
    explicit EngineSystem(Engine& engine) : engine_(engine) {}
    virtual ~EngineSystem() = default;
    EngineSystem(const EngineSystem&) = delete;
    EngineSystem& operator=(const EngineSystem&) = delete;

    virtual int order() const { return 0; }

    // Frame step 1: after the OnPhysicsStep hooks of one physics step (simulate, then trigger hooks).
    virtual void FixedStep(float /*dt*/) {}
    // Step 2: pointer press / release hooks on colliders.
    virtual void PointerStage() {}
    // Step 4: navigation agents move.
    virtual void NavigationStage(float /*dt*/) {}
    // Step 6: animation states advance and apply, particles simulate.
    virtual void AnimationStage(float /*dt*/) {}
    // Step 8: draw.
    virtual void RenderStage() {}
    // A new scene has been built and made current: its objects exist (and can be scanned, e.g. for
    // walkable geometry) but their OnCreate / OnEnable hooks run right after this returns.
    virtual void OnSceneLoaded(Scene&) {}
    // Before the objects of the outgoing scene are destroyed.
    virtual void OnSceneUnloading(Scene&) {}
    // An object moved to another parent (or to the root); its subtree may belong to other bodies now.
    virtual void OnParentChanged(SceneObject&) {}

protected:
    Engine& engine() const { return engine_; }

private:
    Engine& engine_;
};

}  // namespace rs
