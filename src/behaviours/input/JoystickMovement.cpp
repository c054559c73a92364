#include "behaviours/input/JoystickMovement.h"

#include <cmath>

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"

using namespace rs;

namespace {
// Flattened onto the ground; a direction of length 0.00001 or less reads as none.
Vec3 Flat(Vec3 v) {
    v.y = 0;
    const float len = glm::length(v);
    return len > 1e-5f ? v / len : Vec3(0);
}
}  // namespace

void JoystickMovement::Reflect(Fields& f) {
    f("speed", speed)("turnRate", turnRate)("maxYVelocity", maxYVelocity)("isMoving", isMoving);
}

std::string JoystickMovement::ValidateFields() const {
    if (!(speed >= 0) || !std::isfinite(speed)) return Cat("field \"speed\": must be >= 0 m/s, got ", speed);
    if (!(turnRate >= 0) || !std::isfinite(turnRate)) return Cat("field \"turnRate\": must be >= 0 s, got ", turnRate);
    return {};
}

void JoystickMovement::OnFirstFrame() {
    joyStick = FindFirst<Joystick>();
    rb = GetBehaviour<RigidBody>();
}

void JoystickMovement::OnFrame() {
    const bool scripted = Input::State().joystickOverride().has_value();
    if (Input::PointerPressed() || (scripted && !scripted_)) {
        isPressed = true;
    } else if (Input::PointerReleased() || (!scripted && scripted_ && !Input::PointerHeld())) {
        isPressed = false;
        if (RigidBody* body = rb.Get()) body->SetVelocity(Vec3(0));
    }
    scripted_ = scripted;
}

void JoystickMovement::OnPhysicsStep() {
    bool moved = false;
    if (isPressed) {
        moved = MoveCharacter();
        RotateCharacter();
    }
    // A dynamic body moved by MovePosition jumps without a velocity, so a step that moved it
    // counts as moving too.
    RigidBody* body = rb.Get();
    isMoving = body && (moved || glm::length(body->velocity()) != 0);
}

Vec2 JoystickMovement::Axes() const {
    if (Joystick* j = joyStick.Get()) return j->Direction();
    // No stick on screen: a scripted position still drives.
    return Input::State().joystickOverride().value_or(Vec2(0));
}

bool JoystickMovement::MoveCharacter() {
    const Vec2 axes = Axes();
    Camera* cam = Camera::Main();
    const Vec3 forward = Flat(cam ? cam->transform()->forward() : math::kForward);
    const Vec3 right = Flat(cam ? cam->transform()->right() : math::kRight);
    const Vec3 d = math::Normalized(axes.y * forward + axes.x * right);
    if (d == Vec3(0)) return false;
    const Vec3 step = d * speed * Time::physicsStep();
    if (RigidBody* body = rb.Get())
        body->MovePosition(body->position() + step);
    else
        transform()->SetPosition(transform()->position() + step);
    return true;
}

void JoystickMovement::RotateCharacter() {
    const Vec2 axes = Axes();
    Camera* cam = Camera::Main();
    const float cameraYaw = cam ? cam->transform()->euler().y : 0.0f;
    const float desired = std::atan2(axes.x, axes.y) * math::kRad2Deg + cameraYaw;
    const Vec3 euler = transform()->euler();
    const float delta = math::DeltaAngle(euler.y, desired);
    const float yaw = math::SmoothDamp(euler.y, euler.y + delta, vel, turnRate, math::kInfinity, Time::physicsStep());
    transform()->SetEuler({euler.x, yaw, 0});
}

RS_REGISTER_TYPE(JoystickMovement)
