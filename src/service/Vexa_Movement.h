#pragma once
// One-finger driving for the tow truck: holding the pointer down drives forward, dragging sideways
// while holding steers (the yaw turns with the pointer's horizontal motion), and letting go lets
// the truck coast to a stop. Steering turns the transform; driving is a force on the rigid body.
//
// The zones read "standing still" from the JoystickMovement on the player's truck. When this
// mover drives instead (the joystick mover disabled on the truck), it keeps that flag up to date.
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Referable.h"
#include "platform/core/Reflect.h"
#include "platform/physics/RigidBody.h"

class Vexa_Movement : public rs::Behaviour {
public:
    float acceleration = 1000;   // N along the truck's forward while accelerating
    float turnSensitivity = 200; // degrees of yaw per pixel of horizontal drag per second of frame time
    float maxSpeed = 20;         // m/s at or above which no more force is applied
    rs::Ref<rs::RigidBody> rb;   // the truck's body; looked up on its own object when not set

    // Run-time state.
    rs::Vec3 lastMousePos{0};    // pixels, at the previous frame of the drag
    bool isAccelerating = false; // from press to release

    // Velocity damping per physics step while the pointer is up.
    static constexpr float kCoastFactor = 0.95f;

    void Reflect(rs::Fields& f) override;
    std::string ValidateFields() const override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnPhysicsStep() override;
};
