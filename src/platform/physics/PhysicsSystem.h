#pragma once
// The physics service in the frame loop. At each physics step (after the OnPhysicsStep hooks) it
// brings the simulation in line with what game code did (body and collider settings, moved
// transforms, regrouped colliders), runs exactly one simulation step, writes dynamic bodies' poses
// to their transforms and then calls the trigger hooks. In the pointer stage it turns a press on a
// collider into OnPress on that collider's object and that press's release into OnRelease.
//
// Behaviours register themselves while enabled on active objects; game code uses the behaviours
// and the Physics facade rather than this class.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Referable.h"
#include "platform/core/System.h"
#include "platform/physics/Physics.h"

namespace rs {

namespace detail {
class PhysicsWorld;
struct PhysicsPose;
struct TriggerEvent;
}  // namespace detail
class Behaviour;
class CharacterJoint;
class Collider;
class SceneObject;
class RigidBody;

class PhysicsSystem final : public EngineSystem {
public:
    explicit PhysicsSystem(Engine& engine);
    ~PhysicsSystem() override;

    // The physics system of the running engine, made on first use.
    static PhysicsSystem& Current();

    void FixedStep(float dt) override;
    void PointerStage() override;
    void OnParentChanged(SceneObject& g) override;

    Vec3 gravity() const;
    void SetGravity(const Vec3& g);
    bool queriesHitTriggers = true;

    void SyncTransforms();
    std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, bool hitTriggers);

    // The object a pointer press is being held on, if any.
    SceneObject* pressedObject() const { return pressed_.Get(); }

    // The Bullet wrapper underneath, for the module's own tests and benches.
    detail::PhysicsWorld& world() { return *world_; }

    // From the behaviours' OnEnable / OnDisable.
    void Register(RigidBody& body);
    void Unregister(RigidBody& body);
    void Register(Collider& collider);
    void Unregister(Collider& collider);
    void Register(CharacterJoint& joint);
    void Unregister(CharacterJoint& joint);

    // The body a collider on `g` would belong to now: the first one in the world on `g` or its
    // nearest ancestor.
    static RigidBody* BodyFor(const SceneObject& g);

private:
    void ResolveMembership();
    // Unregistering leaves a hole (a removal costs the same with ten colliders or thirty
    // thousand); the lists close up, keeping their order, before they are next walked.
    void CloseUpLists();
    void SetOwner(Collider& c, RigidBody* owner);
    void SyncBody(RigidBody& rb);
    void SyncCollider(Collider& c);
    void SyncJoint(CharacterJoint& j);
    void DropJointsOf(const RigidBody& rb);
    void WriteBack();
    void DispatchTriggers();
    void SendPointer(SceneObject& g, bool down);
    // What a collider's Bullet collider was last given.
    static detail::PhysicsPose AppliedPose(const Collider& c);
    static void SetAppliedPose(Collider& c, const detail::PhysicsPose& pose);

    std::unique_ptr<detail::PhysicsWorld> world_;
    std::vector<RigidBody*> bodies_;  // parents before children once membership is resolved
    std::vector<Collider*> colliders_;
    std::vector<CharacterJoint*> joints_;
    size_t holes_ = 0;  // in bodies_ and colliders_
    bool membershipDirty_ = false;
    std::vector<Ref<Behaviour>> targets_;  // scratch for the trigger hooks
    std::vector<detail::TriggerEvent> dispatching_;  // this step's trigger events, kept apart from the world's
    Ref<SceneObject> pressed_;
    uint64_t pressFrame_ = 0;
};

}  // namespace rs
