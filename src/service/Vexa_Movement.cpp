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
    // Run-time state, for the state dump and the inspector.
    f.Private("lastMousePos", lastMousePos).Private("isAccelerating", isAccelerating);
}

std::string Vexa_Movement::ValidateFields() const {
    if (!std::isfinite(acceleration)) return "field \"acceleration\": must be a finite force";
    if (!std::isfinite(turnSensitivity)) return "field \"turnSensitivity\": must be finite";
    if (!(maxSpeed >= 0)) return Cat("field \"maxSpeed\": must be >= 0, got ", maxSpeed);
    return {};
}

void Vexa_Movement::Start() {
    if (!rb) rb = GetComponent<Rigidbody>();
}

void Vexa_Movement::Update() {
    if (Input::GetMouseButtonDown(0)) {
        isAccelerating = true;
        lastMousePos = Input::mousePosition();
    }
    if (Input::GetMouseButton(0)) {
        const Vec3 now = Input::mousePosition();
        const float yaw = (now.x - lastMousePos.x) * turnSensitivity * Time::deltaTime();
        transform()->Rotate(Vec3(0, yaw, 0), /*worldSpace=*/true);
        lastMousePos = now;
    }
    if (Input::GetMouseButtonUp(0)) isAccelerating = false;
}

void Vexa_Movement::FixedUpdate() {
    Rigidbody* body = rb.Get();
    if (!body) return;
    const Vec3 v = body->velocity();
    if (!isAccelerating)
        body->SetVelocity(kCoastFactor * v);
    else if (glm::length(v) < maxSpeed)
        body->AddForce(acceleration * transform()->forward());

    // A body at rest sleeps and reads exactly zero, so coasting to a stop ends in "not moving".
    if (JoystickMovement* joystick = GetComponent<JoystickMovement>(); joystick && !joystick->isActiveAndEnabled())
        joystick->isMoving = glm::length(body->velocity()) != 0;
}

RS_REGISTER_TYPE(Vexa_Movement)
