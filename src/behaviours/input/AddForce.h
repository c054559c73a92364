#pragma once
// Development toy: pressing V kicks the object's rigid body with `force` as an impulse.
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

class AddForce : public rs::Behaviour {
public:
    rs::Vec3 force{0};  // N·s, world axes

    void Reflect(rs::Fields& f) override;
    void OnFrame() override;
};
