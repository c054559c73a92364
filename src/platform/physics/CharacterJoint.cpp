/*
 * Keeps the joint listed with the physics system while it is enabled. The Bullet joint is made by
 * PhysicsSystem::SyncJoint, which compares these fields with the built ones and remakes it on a
 * difference.
 */
#include "platform/physics/CharacterJoint.h"

#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/RigidBody.h"

namespace rs {

void CharacterJoint::Reflect(Fields& f) {
    f("connectedBody", connectedBody)("anchor", anchor)("axis", axis)("swingAxis", swingAxis);
    f("twistLimit", twistLimit).Within(0, 180)("swing1Limit", swing1Limit).Within(0, 180);
    f("swing2Limit", swing2Limit).Within(0, 180);
}

void CharacterJoint::OnEnable() {
    system_ = &engine().GetSystem<PhysicsSystem>();
    system_->Register(*this);
}

void CharacterJoint::OnDisable() {
    // Unregister also destroys the Bullet joint.
    if (system_) system_->Unregister(*this);
    system_ = nullptr;
}

CharacterJoint::~CharacterJoint() {
    if (system_) system_->Unregister(*this);
}

RS_REGISTER_TYPE(CharacterJoint)

}  // namespace rs
