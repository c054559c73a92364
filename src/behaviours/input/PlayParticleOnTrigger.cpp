/*
 * Filters trigger entries by tag and starts the effect for those that match.
 */
#include "behaviours/input/PlayParticleOnTrigger.h"

#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"
#include "platform/fx/ParticleEffect.h"
#include "platform/physics/Collider.h"

using namespace rs;

RS_REGISTER_TYPE(PlayParticleOnTrigger)

void PlayParticleOnTrigger::Reflect(Fields& f) { f("objectTag", objectTag)("ps", ps); }

void PlayParticleOnTrigger::OnTriggerEnter(Collider* other) {
    // The tag is compared on the collider's own object, not on its parents.
    if (!other || !other->sceneObject()->HasTag(objectTag)) return;
    if (ParticleEffect* p = ps.Get()) p->Play();
}
