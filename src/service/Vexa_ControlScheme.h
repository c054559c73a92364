#pragma once
// On the player's truck: drives it the way the control setting says (ControlSettings). The stick
// scheme enables the truck's JoystickMovement and disables its Vexa_Movement; the pointer scheme
// the other way round, and hides the on-screen stick. The keys and a pad drive through the stick
// in either scheme: under the pointer scheme the stick mover takes over while they are held and
// hands back once it has stopped the truck.
#include "platform/core/Behaviour.h"
#include "platform/core/Referable.h"
#include "platform/core/Reflect.h"
#include "shell/ControlSettings.h"

class JoystickMovement;
class Vexa_Movement;
namespace rs {
class Joystick;
}

class Vexa_ControlScheme : public rs::Behaviour {
public:
    rs::Ref<JoystickMovement> stickMover;    // on this object, found on creation
    rs::Ref<Vexa_Movement> pointerMover;     // on this object, found on creation
    rs::Ref<rs::Joystick> stick;             // the first on-screen stick, found on creation
    ControlScheme applied = ControlScheme::Stick;  // the scheme the movers are set for

    void Reflect(rs::Fields& f) override;
    void OnCreate() override;
    void OnFrame() override;

private:
    void Apply(ControlScheme scheme);
    bool devicesDriving_ = false;  // the stick mover drives for the keys under the pointer scheme
};
