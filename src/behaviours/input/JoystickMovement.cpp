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
    // Dropping y before normalizing keeps a pitched camera from slowing the character or pushing
    // it into the ground.
    v.y = 0;
    const float len = glm::length(v);
    return len > 1e-5f ? v / len : Vec3(0);
}
}  // namespace

void JoystickMovement::Reflect(Fields& f) {
    f("speed", speed).AtLeast(0)("turnRate", turnRate).AtLeast(0)("maxYVelocity", maxYVelocity)("isMoving", isMoving);
    // Run-time state, for the state dump and the inspector.
    f.Private("isPressed", isPressed).Private("vel", vel).Private("joyStick", joyStick).Private("rb", rb);
}

void JoystickMovement::OnFirstFrame() {
    joyStick = FindFirst<Joystick>();
    rb = GetBehaviour<RigidBody>();
}

void JoystickMovement::OnFrame() {
    // A scripted position, the driving keys or a pad's stick hold the stick as a finger would.
    const Joystick* stick = joyStick.Get();
    const bool scripted = Input::State().joystickOverride().has_value() || (stick && stick->deviceHeld());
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
    RigidBody* body = rb.Get();
    // Without input the character holds its ground: a knock from a car or a wall must not send it
    // sliding on. Only a real slide is cut, so a body at rest still falls asleep and reads still.
    if (body && !moved && DrivenByVelocity(*body)) {
        const Vec3 v = body->velocity();
        if (v.x * v.x + v.z * v.z > kHoldSpeed * kHoldSpeed) body->SetVelocity({0, v.y, 0});
    }
    isMoving = body && (moved || glm::length(body->velocity()) != 0);
}

// A dynamic body is driven through its velocity, so the physics stops it at walls, trees and cars
// instead of jumping it into them; a kinematic one (or none) is placed.
bool JoystickMovement::DrivenByVelocity(const RigidBody& body) { return !body.isKinematic && !body.drivenExternally(); }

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
    RigidBody* body = rb.Get();
    if (body && DrivenByVelocity(*body)) {
        const float fall = body->velocity().y;
        body->SetVelocity({d.x * speed, fall, d.z * speed});
        return true;
    }
    const Vec3 step = d * speed * Time::physicsStep();
    if (body)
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
