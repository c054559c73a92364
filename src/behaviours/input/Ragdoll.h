#pragma once
// Switches a jointed body between animated (every rigid body kinematic, every collider a trigger)
// and limp (simulated bodies that collide). Starts animated.
#include "platform/core/Behaviour.h"
#include "platform/core/Referable.h"

class Ragdoll : public rs::Behaviour {
public:
    rs::Ref<rs::SceneObject> root;  // the body's root; none: this object

    void Reflect(rs::Fields& f) override;
    void OnFirstFrame() override;
    void OnFrame() override {}

    void DeactivateRagdoll();
    void ActivateRagdoll();

private:
    void SetLimp(bool limp);
};
