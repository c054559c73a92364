#pragma once
// Moves and turns a 3D character (the player's tow truck) relative to the camera from the axes of
// the on-screen joystick while the pointer is held: any deflection moves at full `speed` along the
// stick's direction on the ground, and the character turns smoothly to face that way. Releasing
// the pointer stops the body at once. `isMoving` tells the unlock and upgrade zones whether the
// truck stands still (they take payment only then).
//
// A scripted stick position (input scripts, tests), the driving keys and a pad's stick stand for a
// finger on the stick: each counts as the pointer held for as long as it is held.
//
// A dynamic body moves through its velocity (the physics keeps it out of walls and other bodies,
// at any frame rate); a kinematic body or an object without one is placed by position.
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Referable.h"
#include "platform/core/Reflect.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/Joystick.h"

class JoystickMovement : public rs::Behaviour {
public:
    float speed = 10;          // m/s at any deflection
    float turnRate = 0.8f;     // s, smoothing time of the turn towards the stick's direction
    bool isPressed = false;    // the pointer is held
    float vel = 0;             // deg/s, state of the turn smoothing
    rs::Ref<rs::Joystick> joyStick;  // the first on-screen joystick, found on the first frame
    rs::Ref<rs::RigidBody> rb;       // the character's own body, taken on the first frame
    float maxYVelocity = 2;    // m/s; kept for scene data, nothing uses it
    bool isMoving = false;     // the body moved or has a velocity other than zero on the last physics step

    void Reflect(rs::Fields& f) override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnPhysicsStep() override;

private:
    // Returns whether the character was moved.
    bool MoveCharacter();
    void RotateCharacter();
    rs::Vec2 Axes() const;
    static bool DrivenByVelocity(const rs::RigidBody& body);
    static constexpr float kHoldSpeed = 0.05f;  // m/s of sideways drift cut while there is no input

    bool scripted_ = false;  // a scripted stick position held the stick last frame
};
