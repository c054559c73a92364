/*
 * Flips the physics flags of a whole hierarchy between two states, with both public switches going
 * through SetLimp.
 */
#include "behaviours/input/Ragdoll.h"

#include "platform/core/Event.h"
#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"

using namespace rs;

RS_REGISTER_TYPE(Ragdoll)
RS_REGISTER_METHOD(Ragdoll, ActivateRagdoll)
RS_REGISTER_METHOD(Ragdoll, DeactivateRagdoll)

void Ragdoll::Reflect(Fields& f) { f("root", root); }

// Overrides whatever kinematic and trigger flags the parts were given in the scene.
void Ragdoll::OnFirstFrame() { DeactivateRagdoll(); }

void Ragdoll::DeactivateRagdoll() { SetLimp(false); }
void Ragdoll::ActivateRagdoll() { SetLimp(true); }

void Ragdoll::SetLimp(bool limp) {
    SceneObject* r = root ? root.Get() : sceneObject();
    // The root and its active descendants.
    for (RigidBody* rb : r->GetBehavioursInDescendants<RigidBody>()) rb->isKinematic = !limp;
    // Flags are set on all colliders found, so one meant as a trigger also turns solid when the
    // body goes limp.
    for (Collider* c : r->GetBehavioursInDescendants<Collider>()) c->isTrigger = !limp;
}
