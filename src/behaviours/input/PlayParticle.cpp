/*
 * Starts a routine for each request, which waits and then plays the effect.
 */
#include "behaviours/input/PlayParticle.h"

#include "platform/core/Event.h"
#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"
#include "platform/fx/ParticleEffect.h"

using namespace rs;

RS_REGISTER_TYPE(PlayParticle)
RS_REGISTER_METHOD(PlayParticle, Play)

void PlayParticle::Reflect(Fields& f) { f("ps", ps); }

void PlayParticle::Play(float delay) { StartRoutine(PlayPs(delay)); }

Routine PlayParticle::PlayPs(float delay) {
    co_await WaitSeconds(delay);
    // ps is read after the wait, so the effect set at that moment is the one played.
    if (ParticleEffect* p = ps.Get()) p->Play();
}
