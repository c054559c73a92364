#pragma once
// Turns its object about an axis by a fixed angle on every physics step: about the centre of its
// collider's world bounds (its own or an active descendant's) round the world axis `dir`, or, with
// no collider, about its own local axis `dir`.
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Reflect.h"

class ObjectRotatorScript : public rs::Behaviour {
public:
    float turnRate = 1;        // degrees per physics step
    rs::Vec3 dir{0, 1, 0};     // axis of the turn; a zero axis turns nothing

    void Reflect(rs::Fields& f) override;
    void OnPhysicsStep() override;
};
