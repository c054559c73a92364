#pragma once

#include "platform/physics/detail/PhysicsTypes.h"

#include <glm/vec3.hpp>

#include <memory>
#include <vector>

class btRigidBody;
class btCompoundShape;

namespace rs::detail {

class PhysicsWorld;
class PhysicsJoint;

// One Bullet rigid body whose shape is a compound: every solid collider that belongs to the body is
// a child of it at its offset from the body frame. Trigger colliders ride along without being part of
// the compound (Bullet can only switch contact response off per object, not per child).
// The body frame is the owning object's origin; the body turns about that point.
class PhysicsBody {
public:
    PhysicsBody(const PhysicsBody&) = delete;
    PhysicsBody& operator=(const PhysicsBody&) = delete;
    ~PhysicsBody();

    PhysicsBodyKind Kind() const { return kind_; }
    void SetKind(PhysicsBodyKind kind);

    float Mass() const { return mass_; }
    void SetMass(float kg);  // above 0 (asserted)

    bool UseGravity() const { return useGravity_; }
    void SetUseGravity(bool on);

    void SetDamping(float linear, float angular);  // each clamped to 0..1

    // Freezes world axes: a frozen position axis neither moves nor gains velocity, a frozen rotation
    // axis does not turn.
    void SetFreeze(glm::bvec3 position, glm::bvec3 rotation);
    glm::bvec3 FrozenPosition() const { return frozenPosition_; }
    glm::bvec3 FrozenRotation() const { return frozenRotation_; }

    PhysicsPose Pose() const;
    // Jumps to a pose at once; a dynamic body keeps its velocity and wakes up.
    void Teleport(const PhysicsPose& pose);
    // Kinematic bodies: be at this pose after the next step, moving there so that dynamic bodies in the
    // way are pushed. On a dynamic body this is a teleport.
    void MoveKinematic(const PhysicsPose& pose);

    // m/s and rad/s in world axes. A sleeping body reads exactly zero; a kinematic body reads the
    // motion of its last step.
    glm::vec3 Velocity() const;
    glm::vec3 AngularVelocity() const;
    // Ignored on kinematic bodies. A non-zero value wakes the body; zero leaves a sleeper asleep.
    void SetVelocity(glm::vec3 v);
    void SetAngularVelocity(glm::vec3 w);
    void AddForce(glm::vec3 force, PhysicsForceMode mode);
    void AddTorque(glm::vec3 torque, PhysicsForceMode mode);

    bool IsSleeping() const;
    void WakeUp();
    void Sleep();

    const std::vector<PhysicsCollider*>& Colliders() const { return colliders_; }
    const std::vector<PhysicsJoint*>& Joints() const { return joints_; }
    btRigidBody& Bullet() { return *body_; }
    const btRigidBody& Bullet() const { return *body_; }

    void* userData = nullptr;

private:
    friend class PhysicsWorld;
    friend class PhysicsCollider;
    friend class PhysicsJoint;

    PhysicsBody(PhysicsWorld& world, const BodyDesc& desc);

    // Applies kind, mass and gravity to the Bullet body; it must be out of the world while this runs,
    // because Bullet picks the broadphase filter of a body when it is added.
    void ApplyKindOutOfWorld();
    // After the compound changed: new inertia, AABB and contact cache.
    void ShapeChanged();
    void UpdateMassProps();
    // Copies the body pose onto the query objects of its colliders.
    void SyncColliders();
    void WakeIfAsleep();

    PhysicsWorld& world_;
    std::unique_ptr<btCompoundShape> compound_;
    std::unique_ptr<btRigidBody> body_;
    PhysicsBodyKind kind_;
    float mass_;
    bool useGravity_;
    glm::bvec3 frozenPosition_{false};
    glm::bvec3 frozenRotation_{false};
    bool wasActive_ = true;  // awake at the last collider sync, so a body that just fell asleep syncs once more
    std::vector<PhysicsCollider*> colliders_;
    std::vector<PhysicsJoint*> joints_;
    std::size_t slot_ = 0;  // index in the world's body list
};

}  // namespace rs::detail
