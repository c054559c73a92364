/*
 * Adds one fixed turn per physics step, so the speed follows the physics rate and not the frame
 * rate: 1 degree takes 360 steps for a full turn.
 */
#include "service/ObjectRotatorScript.h"

#include "platform/core/TypeRegistry.h"
#include "platform/physics/Collider.h"

using namespace rs;

void ObjectRotatorScript::Reflect(Fields& f) { f("turnRate", turnRate)("dir", dir); }

void ObjectRotatorScript::OnPhysicsStep() {
    // A zero axis cannot be normalized.
    if (dir == Vec3(0) || turnRate == 0) return;
    Transform* t = transform();
    if (Collider* c = GetBehaviourInDescendants<Collider>()) {
        t->RotateAround(c->bounds().center, dir, turnRate);
    } else {
        t->SetLocalRotation(t->localRotation() * math::AngleAxis(turnRate, glm::normalize(dir)));
    }
}

RS_REGISTER_TYPE(ObjectRotatorScript)
