#pragma once
// One wheel position on a customer car. While it holds a wheel its box (the slot's trigger
// volume) is off. When the car throws off its old wheels the slot is emptied: the wheel mesh is
// hidden and the trigger armed. A carrier that touches an empty slot with a tyre fits it — one
// carried tyre is used up, the wheel shows again and the car counts the replacement; a worker
// that touches it without a tyre is sent to fetch some.
#include "platform/core/Behaviour.h"
#include "platform/core/Referable.h"
#include "platform/core/Reflect.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshRenderer.h"

namespace rs {
class Collider;
}

class Service_Wheel : public rs::Behaviour {
public:
    rs::Ref<rs::BoxCollider> col;  // the slot's own trigger box, found on creation; off while a wheel is in
    rs::Ref<rs::MeshRenderer> r;   // the slot's own wheel mesh, found on creation; hidden while empty
    bool isReplaced = false;       // a new wheel has been fitted; never reset
    int index = 0;                 // the slot's index in its car's wheels list, given by RemoveWheel

    void Reflect(rs::Fields& f) override;
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnTriggerEnter(rs::Collider* other) override;

    // The car threw off this slot's wheel: empty the slot and arm it.
    void RemoveWheel(int i);
    // A new wheel goes in: disarm, show it, and tell the car.
    void ReplaceWheel();

    // Empty and waiting for a tyre.
    bool IsArmed() const;
};
