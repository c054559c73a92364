#pragma once
// Marks one lift model of a repair bay (one per upgrade level): the platform that carries the car
// and the animator that plays the lift's "Lift_Up" and "Lift_Idle" states. Data only.
#include <string>

#include "platform/anim/Animator.h"
#include "platform/core/Behaviour.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Referable.h"
#include "platform/core/Reflect.h"

class Service_Lift : public rs::Behaviour {
public:
    rs::Ref<rs::SceneObject> liftHolder;  // scene data; a docking car becomes its child
    rs::Ref<rs::Animator> anim;          // scene data

    void Reflect(rs::Fields& f) override;
    std::string ValidateFields() const override;
};
