#pragma once
// Spins a wheel model as fast as a reference object (the vehicle carrying it) moves: its rotator
// turns by as many degrees per physics step as the reference moved in metres per second over the
// last frame. A frame without time passing (time scale 0) keeps the previous speed.
#include "platform/core/Behaviour.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Math.h"
#include "platform/core/Referable.h"
#include "platform/core/Reflect.h"
#include "service/ObjectRotatorScript.h"

class Vexa_WheelRotation : public rs::Behaviour {
public:
    rs::Ref<rs::SceneObject> referenceObject;  // scene data: whose motion drives the wheel

    // Run-time state.
    rs::Vec3 previousPosition{0};  // the reference's world position at the previous frame
    float speed = 0;               // m/s over the last frame
    rs::Ref<ObjectRotatorScript> rotator;  // on the same object, found on creation

    void Reflect(rs::Fields& f) override;
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;

    float GetCurrentSpeed() const { return speed; }
};
