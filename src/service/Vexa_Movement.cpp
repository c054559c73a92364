/*
 * Turns pointer input into steering and driving, split between two callbacks. The frame callback
 * reads the pointer, rotates the transform and records whether the truck should accelerate; the
 * physics callback turns that flag into a force or into damping. isAccelerating is the only link
 * between them.
 */
#include "service/Vexa_Movement.h"

#include <cmath>

#include "behaviours/input/JoystickMovement.h"
#include "platform/core/Log.h"
#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"

using namespace rs;

void Vexa_Movement::Reflect(Fields& f) {
    f("acceleration", acceleration)("turnSensitivity", turnSensitivity)("maxSpeed", maxSpeed)("rb", rb);
}

std::string Vexa_Movement::ValidateFields() const {
    if (!std::isfinite(acceleration)) return "field \"acceleration\": must be a finite force";
    if (!std::isfinite(turnSensitivity)) return "field \"turnSensitivity\": must be finite";
    // Written as a negated >= so that NaN, which fails every comparison, is rejected along with
    // negative values.
    if (!(maxSpeed >= 0)) return Cat("field \"maxSpeed\": must be >= 0, got ", maxSpeed);
    return {};
}

void Vexa_Movement::OnFirstFrame() {
    if (!rb) rb = GetBehaviour<RigidBody>();
}

void Vexa_Movement::OnFrame() {
    if (Input::PointerPressed()) {
        isAccelerating = true;
        lastMousePos = Input::pointerPosition();
    }
    if (Input::PointerHeld()) {
        const Vec3 now = Input::pointerPosition();
        // A drag of 10 pixels in a 0.02 s frame at sensitivity 200 turns the truck 10 × 200 × 0.02
        // = 40 degrees.
        const float yaw = (now.x - lastMousePos.x) * turnSensitivity * Time::step();
        transform()->Rotate(Vec3(0, yaw, 0), /*worldSpace=*/true);
        lastMousePos = now;
    }
    if (Input::PointerReleased()) isAccelerating = false;
}

void Vexa_Movement::OnPhysicsStep() {
    RigidBody* body = rb.Get();
    if (!body) return;
    const Vec3 v = body->velocity();
    // Coasting shrinks the velocity by a fixed share per step: 10 m/s becomes 9.5, then 9.025.
    if (!isAccelerating)
        body->SetVelocity(kCoastFactor * v);
    else if (glm::length(v) < maxSpeed)
        body->AddForce(acceleration * transform()->forward());

    // A body at rest sleeps and reads exactly zero, so coasting to a stop ends in "not moving".
    if (JoystickMovement* joystick = GetBehaviour<JoystickMovement>(); joystick && !joystick->enabledInTree())
        joystick->isMoving = glm::length(body->velocity()) != 0;
}

RS_REGISTER_TYPE(Vexa_Movement)
