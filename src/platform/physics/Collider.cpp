/*
 * Ties a collider's life to its listing in the physics system; registering also finds its body and
 * builds its shape straight away.
 */
#include "platform/physics/Collider.h"

#include "platform/core/Check.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsSystem.h"

namespace rs {

Collider::~Collider() {
    if (system_) system_->Unregister(*this);
}

void Collider::OnEnable() {
    system_ = &engine().GetSystem<PhysicsSystem>();
    system_->Register(*this);
}

void Collider::OnDisable() {
    if (system_) system_->Unregister(*this);
    system_ = nullptr;
}

RigidBody* Collider::attachedRigidBody() const {
    // Walked afresh: right even between a regrouping and the next physics step.
    return system_ ? PhysicsSystem::BodyFor(*sceneObject()) : nullptr;
}

// Only the latest message is remembered, so a repeat is dropped but messages A, B, A give three
// reports.
void Collider::ReportOnce(const std::string& message) const {
    if (message == lastReport_) return;
    lastReport_ = message;
    Report(*this, message);
}

}  // namespace rs
