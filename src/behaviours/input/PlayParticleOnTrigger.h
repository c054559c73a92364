#pragma once
// Plays a particle effect when a collider with the chosen tag enters this object's trigger.
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Referable.h"

namespace rs {
class ParticleEffect;
}

class PlayParticleOnTrigger : public rs::Behaviour {
public:
    std::string objectTag = "Player";
    rs::Ref<rs::ParticleEffect> ps;

    void Reflect(rs::Fields& f) override;
    void OnTriggerEnter(rs::Collider* other) override;
};
