/*
 * Builds a Bullet cone-twist constraint from two anchor frames and three checked limits. The joint
 * owns the constraint but only points to its bodies. PhysicsWorld adds the constraint to the
 * dynamics world, and removes it there before deleting the joint.
 */
#include "platform/physics/detail/PhysicsJoint.h"

#include "platform/core/Check.h"
#include "platform/core/Log.h"

#include "platform/physics/detail/BulletMath.h"
#include "platform/physics/detail/PhysicsBody.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace rs::detail {

namespace {

// NaN fails both comparisons, so it is rejected like an out-of-range angle.
float Limit(float radians, const char* name) {
    constexpr float kPi = 3.14159265f;
    RS_ASSERT(radians >= 0.0f && radians <= kPi,
              Cat("character joint: ", name, " limit must be in 0..π rad, got ", radians));
    return radians;
}

}  // namespace

PhysicsJoint::PhysicsJoint(PhysicsWorld&, const JointDesc& desc) : body_(desc.body), connected_(desc.connected) {
    const float swing1 = Limit(desc.swing1, "swing1");
    const float swing2 = Limit(desc.swing2, "swing2");
    const float twist = Limit(desc.twist, "twist");
    // Anchored to the world: Bullet's shared fixed body, with the second frame given in world space.
    btRigidBody& other = connected_ ? connected_->Bullet() : btTypedConstraint::getFixedBody();
    // Each body's frame is also its centre-of-mass frame, so the anchor poses need no offset.
    constraint_ = std::make_unique<btConeTwistConstraint>(body_->Bullet(), other, ToBt(desc.frameInBody),
                                                          ToBt(desc.frameInConnected));
    constraint_->setLimit(swing1, swing2, twist);
}

PhysicsJoint::~PhysicsJoint() = default;

}  // namespace rs::detail
