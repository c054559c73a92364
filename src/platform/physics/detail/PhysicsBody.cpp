/*
 * Wraps one Bullet rigid body and its compound shape, and remembers settings that Bullet's own
 * state would lose. Mass, gravity use and frozen axes are stored first, and their setters touch
 * Bullet only while the body is dynamic; ApplyKindOutOfWorld replays them when the kind changes.
 * Pose changes made here also refresh the broadphase box and end in SyncColliders, because
 * raycasts and trigger tests use separate query objects. PhysicsWorld creates the body, steps it,
 * and takes it out of the dynamics world before deleting it.
 */
#include "platform/physics/detail/PhysicsBody.h"

#include "platform/core/Check.h"
#include "platform/core/Log.h"

#include "platform/physics/detail/BulletMath.h"
#include "platform/physics/detail/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace rs::detail {

namespace {

// Per-axis multiplier: with only y frozen it is (1, 0, 1), so a velocity of (2, 3, 4) becomes (2,
// 0, 4).
btVector3 Factor(glm::bvec3 frozen) { return {frozen.x ? 0.0f : 1.0f, frozen.y ? 0.0f : 1.0f, frozen.z ? 0.0f : 1.0f}; }

bool IsZero(glm::vec3 v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

}  // namespace

PhysicsBody::PhysicsBody(PhysicsWorld& world, const BodyDesc& desc)
    : world_(world), kind_(desc.kind), mass_(desc.mass), useGravity_(desc.useGravity) {
    userData = desc.userData;
    compound_ = std::make_unique<btCompoundShape>(/*enableDynamicAabbTree=*/true, 0);
    btRigidBody::btRigidBodyConstructionInfo info(mass_, nullptr, compound_.get());
    body_ = std::make_unique<btRigidBody>(info);
    body_->setUserPointer(this);
    body_->setCenterOfMassTransform(ToBt(desc.pose));
    body_->setSleepingThresholds(PhysicsWorld::kSleepLinear, PhysicsWorld::kSleepAngular);
    body_->setDamping(std::clamp(desc.linearDamping, 0.0f, 1.0f), std::clamp(desc.angularDamping, 0.0f, 1.0f));
    // Must precede addRigidBody, which picks the collision filter from the flags set here.
    ApplyKindOutOfWorld();
    world_.dynamics_->addRigidBody(body_.get());
}

// Defaulted here, where the Bullet types are complete. body_ is declared after compound_, so it
// dies before the shape it points to.
PhysicsBody::~PhysicsBody() = default;

void PhysicsBody::ApplyKindOutOfWorld() {
    if (kind_ == PhysicsBodyKind::Kinematic) {
        body_->setMassProps(0, btVector3(0, 0, 0));
        body_->setCollisionFlags(body_->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        // A sleeping kinematic body would be skipped when Bullet derives velocities from its
        // movement, and would stop pushing.
        body_->forceActivationState(DISABLE_DEACTIVATION);
        body_->setLinearVelocity(btVector3(0, 0, 0));
        body_->setAngularVelocity(btVector3(0, 0, 0));
        body_->setLinearFactor(btVector3(1, 1, 1));
        body_->setAngularFactor(btVector3(1, 1, 1));
    } else {
        body_->setCollisionFlags(body_->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        // Forced, because plain setActivationState cannot leave DISABLE_DEACTIVATION.
        body_->forceActivationState(ACTIVE_TAG);
        body_->setDeactivationTime(0);
        UpdateMassProps();
        body_->setLinearFactor(Factor(frozenPosition_));
        body_->setAngularFactor(Factor(frozenRotation_));
    }
    body_->updateInertiaTensor();
    if (useGravity_) {
        body_->setFlags(body_->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        // Comes after the mass is set: Bullet multiplies the acceleration by the current mass to
        // get the stored force.
        body_->setGravity(ToBt(world_.gravity_));
    } else {
        body_->setFlags(body_->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body_->setGravity(btVector3(0, 0, 0));
    }
    wasActive_ = true;
}

void PhysicsBody::UpdateMassProps() {
    if (kind_ != PhysicsBodyKind::Dynamic) return;
    // A body without solid colliders still turns, like a 1 m cube.
    btVector3 inertia(mass_ / 6.0f, mass_ / 6.0f, mass_ / 6.0f);
    if (compound_->getNumChildShapes() > 0) {
        // Bullet's compound inertia is that of its bounding box: rough, but stable for game props.
        compound_->calculateLocalInertia(mass_, inertia);
        // A degenerate (flat or thin) compound would get an axis it cannot turn about.
        const btScalar floor = mass_ * 1e-3f;
        // For 12 kg the floor is 0.012 kg·m²: an axis computed as 0.0008 is raised to it, one at 4
        // stays.
        inertia.setMax(btVector3(floor, floor, floor));
    }
    const btVector3 gravity = body_->getGravity();
    body_->setMassProps(mass_, inertia);
    body_->setGravity(gravity);  // Bullet stores gravity as a force, so it must follow the mass
    // Refreshes the world-space inverse inertia, so torques added before the next step already use
    // the new values.
    body_->updateInertiaTensor();
}

// The dynamic branch leaves velocities alone, so a body released from kinematic motion carries on
// at the speed of its last step.
void PhysicsBody::SetKind(PhysicsBodyKind kind) {
    if (kind == kind_) return;
    kind_ = kind;
    world_.dynamics_->removeRigidBody(body_.get());
    ApplyKindOutOfWorld();
    world_.dynamics_->addRigidBody(body_.get());
    SyncColliders();
}

// On a kinematic body this only records the mass; SetKind applies it on the return to dynamic.
void PhysicsBody::SetMass(float kg) {
    // RigidBody keeps its declared limit (above 0) before it gets here.
    RS_ASSERT(kg > 0.0f && std::isfinite(kg), Cat("physics body: mass must be > 0 kg, got ", kg));
    mass_ = kg;
    UpdateMassProps();
}

void PhysicsBody::SetUseGravity(bool on) {
    if (on == useGravity_) return;
    useGravity_ = on;
    if (kind_ != PhysicsBodyKind::Dynamic) return;
    if (on) {
        body_->setFlags(body_->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body_->setGravity(ToBt(world_.gravity_));
        // A sleeper must wake to start falling; switching gravity off gives it no reason to move.
        WakeIfAsleep();
    } else {
        body_->setFlags(body_->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body_->setGravity(btVector3(0, 0, 0));
    }
}

void PhysicsBody::SetDamping(float linear, float angular) {
    body_->setDamping(std::clamp(linear, 0.0f, 1.0f), std::clamp(angular, 0.0f, 1.0f));
}

void PhysicsBody::SetFreeze(glm::bvec3 position, glm::bvec3 rotation) {
    frozenPosition_ = position;
    frozenRotation_ = rotation;
    if (kind_ != PhysicsBodyKind::Dynamic) return;
    body_->setLinearFactor(Factor(position));
    body_->setAngularFactor(Factor(rotation));
    // The factors only filter forces and impulses, so velocity already present on a frozen axis
    // has to be removed by hand.
    body_->setLinearVelocity(body_->getLinearVelocity() * Factor(position));
    body_->setAngularVelocity(body_->getAngularVelocity() * Factor(rotation));
}

PhysicsPose PhysicsBody::Pose() const { return ToPose(body_->getWorldTransform()); }

void PhysicsBody::Teleport(const PhysicsPose& pose) {
    body_->setCenterOfMassTransform(ToBt(pose));  // also resets the interpolation pose: no push velocity
    if (kind_ == PhysicsBodyKind::Dynamic) body_->activate(true);
    world_.dynamics_->updateSingleAabb(body_.get());
    SyncColliders();
}

// Going from x = 1 to x = 1.1 before a 0.02 s step gives a push velocity of 5 m/s. Of several
// calls between two steps, only the last pose counts.
void PhysicsBody::MoveKinematic(const PhysicsPose& pose) {
    if (kind_ != PhysicsBodyKind::Kinematic) {
        Teleport(pose);
        return;
    }
    // No motion state: Bullet derives the push velocity from this pose and the last step's.
    body_->setWorldTransform(ToBt(pose));
    world_.dynamics_->updateSingleAabb(body_.get());
    SyncColliders();
}

glm::vec3 PhysicsBody::Velocity() const {
    if (IsSleeping()) return glm::vec3(0.0f);
    return ToGlm(body_->getLinearVelocity());
}

glm::vec3 PhysicsBody::AngularVelocity() const {
    if (IsSleeping()) return glm::vec3(0.0f);
    return ToGlm(body_->getAngularVelocity());
}

void PhysicsBody::SetVelocity(glm::vec3 v) {
    if (kind_ != PhysicsBodyKind::Dynamic) return;
    body_->setLinearVelocity(ToBt(v) * Factor(frozenPosition_));
    // Tests the requested value, not the filtered one: a velocity purely along a frozen axis still
    // wakes the body.
    if (!IsZero(v)) WakeIfAsleep();
}

void PhysicsBody::SetAngularVelocity(glm::vec3 w) {
    if (kind_ != PhysicsBodyKind::Dynamic) return;
    body_->setAngularVelocity(ToBt(w) * Factor(frozenRotation_));
    if (!IsZero(w)) WakeIfAsleep();
}

// With 2 kg and a force of 10 along one free axis: Force gives 5 m/s², Acceleration 10 m/s²,
// Impulse 5 m/s and VelocityChange 10 m/s.
void PhysicsBody::AddForce(glm::vec3 force, PhysicsForceMode mode) {
    if (kind_ != PhysicsBodyKind::Dynamic || IsZero(force)) return;
    const btVector3 f = ToBt(force);
    switch (mode) {
        case PhysicsForceMode::Force:
            body_->applyCentralForce(f);
            break;
        case PhysicsForceMode::Acceleration:
            body_->applyCentralForce(f * mass_);
            break;
        case PhysicsForceMode::Impulse:
            body_->applyCentralImpulse(f);
            break;
        case PhysicsForceMode::VelocityChange:
            // setLinearVelocity ignores the linear factor, unlike the force and impulse calls, so
            // the freeze is applied here.
            body_->setLinearVelocity(body_->getLinearVelocity() + f * Factor(frozenPosition_));
            break;
    }
    WakeIfAsleep();
}

void PhysicsBody::AddTorque(glm::vec3 torque, PhysicsForceMode mode) {
    if (kind_ != PhysicsBodyKind::Dynamic || IsZero(torque)) return;
    const btVector3 t = ToBt(torque);
    switch (mode) {
        case PhysicsForceMode::Force:
            body_->applyTorque(t);
            break;
        case PhysicsForceMode::Acceleration:
            // Multiplies by the world inertia, which Bullet's inverse inertia cancels during the
            // step. The floor in UpdateMassProps keeps this matrix invertible.
            body_->applyTorque(body_->getInvInertiaTensorWorld().inverse() * t);
            break;
        case PhysicsForceMode::Impulse:
            body_->applyTorqueImpulse(t);
            break;
        case PhysicsForceMode::VelocityChange:
            body_->setAngularVelocity(body_->getAngularVelocity() + t * Factor(frozenRotation_));
            break;
    }
    WakeIfAsleep();
}

bool PhysicsBody::IsSleeping() const { return kind_ == PhysicsBodyKind::Dynamic && !body_->isActive(); }

// Unlike WakeIfAsleep, this restarts the sleep countdown even when the body is already awake.
void PhysicsBody::WakeUp() {
    if (kind_ == PhysicsBodyKind::Dynamic) body_->activate(true);
}

void PhysicsBody::Sleep() {
    if (kind_ != PhysicsBodyKind::Dynamic) return;
    body_->setActivationState(ISLAND_SLEEPING);
    // Bullet would clear these only a step later, and an earlier wake-up would resume the old
    // motion.
    body_->setLinearVelocity(btVector3(0, 0, 0));
    body_->setAngularVelocity(btVector3(0, 0, 0));
}

void PhysicsBody::WakeIfAsleep() {
    // Waking an awake body would restart its sleep countdown; a body that keeps being nudged by
    // small velocity edits must still be able to fall asleep.
    if (kind_ == PhysicsBodyKind::Dynamic && !body_->isActive()) body_->activate(true);
}

void PhysicsBody::ShapeChanged() {
    // Comes first because the inertia is computed from this bounding box.
    compound_->recalculateLocalAabb();
    UpdateMassProps();
    // There is no proxy while the body is outside the world; adding it later computes a fresh box.
    if (btBroadphaseProxy* proxy = body_->getBroadphaseHandle()) {
        world_.dynamics_->updateSingleAabb(body_.get());
        // Keeps the pairs but drops their cached algorithms and contact points, which were built
        // for the old child shapes.
        world_.broadphase_->getOverlappingPairCache()->cleanProxyFromPairs(proxy, world_.dispatcher_.get());
    }
    WakeIfAsleep();
}

void PhysicsBody::SyncColliders() {
    // Covers triggers too, which are not in the compound and would otherwise stay behind.
    for (PhysicsCollider* c : colliders_) c->SyncQuery();
}

}  // namespace rs::detail
