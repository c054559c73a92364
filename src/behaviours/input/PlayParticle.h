#pragma once
// Plays a particle effect after a delay, on request.
#include "platform/core/Behaviour.h"
#include "platform/core/Referable.h"
#include "platform/core/Routine.h"

namespace rs {
class ParticleEffect;
}

class PlayParticle : public rs::Behaviour {
public:
    rs::Ref<rs::ParticleEffect> ps;

    void Reflect(rs::Fields& f) override;

    // Plays `ps` after `delay` seconds of game time.
    void Play(float delay);

private:
    rs::Routine PlayPs(float delay);
};
