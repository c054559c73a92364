/*
 * Drags an object with the pointer by keeping the offset between them that was measured at the
 * press. OnPress stores the camera depth, that offset and the start points, and turns the body's
 * physics on. While isDragged is set, OnFrame moves the target if rb is empty; otherwise
 * OnPhysicsStep moves the body, and both then apply the axis limits. OnFrame also records the hold
 * time and the last pointer position, which OnRelease compares with the flick thresholds before it
 * clears them.
 */
#include "behaviours/input/GrabObjectToMove.h"

#include <cmath>

#include "platform/core/Camera.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"

using namespace rs;

RS_REGISTER_TYPE(GrabObjectToMove)

void GrabObjectToMove::Reflect(Fields& f) {
    f("xAxis", xAxis)("yAxis", yAxis)("zAxis", zAxis)("sensitivity", sensitivity)("isDragged", isDragged)(
        "target", target)("rb", rb)("mOffset", mOffset)("mZCoord", mZCoord)("clampXPos", clampXPos)(
        "clampYPos", clampYPos)("clampZPos", clampZPos)("clampXMin", clampXMin)("clampYMin", clampYMin)(
        "clampZMin", clampZMin)("clampXMax", clampXMax)("clampYMax", clampYMax)("clampZMax", clampZMax)(
        "scaleColliderOnDrag", scaleColliderOnDrag)("initialColliderScale", initialColliderScale)("col", col)(
        "onDragColliderScale", onDragColliderScale)("flickHoldThreshold", flickHoldThreshold).AtLeast(0)(
        "flickdistanceThreshold", flickdistanceThreshold).AtLeast(0)("onFlick", onFlick)("mouseStartPos", mouseStartPos)(
        "mouseCurPos", mouseCurPos)("objectStartPos", objectStartPos)("touchDuration", touchDuration);
}

std::string GrabObjectToMove::ValidateFields() const {
    // A NaN or infinite factor would pass through the scaled screen point into the object's
    // position.
    if (!std::isfinite(sensitivity)) return Cat("field \"sensitivity\": must be a finite number, got ", sensitivity);
    return {};
}

void GrabObjectToMove::OnFirstFrame() { TakeReferences(); }

// On the first frame, or at a press that comes before it (the pointer stage runs before OnFirstFrame).
void GrabObjectToMove::TakeReferences() {
    // Both OnPress and OnFirstFrame call this, and only the first call may act: a second one
    // during a hold would store the enlarged collider size as the initial one.
    if (referencesTaken_) return;
    referencesTaken_ = true;
    if (!target) target = sceneObject();
    // A body found on this object replaces an rb set in the scene; if there is none, the scene's
    // value stays.
    if (auto* body = GetBehaviour<RigidBody>()) rb = body;
    if (scaleColliderOnDrag) {
        col = GetBehaviour<BoxCollider>();
        if (BoxCollider* box = col.Get())
            initialColliderScale = box->size;
        else
            Log::Error(Cat("GrabObjectToMove on \"", sceneObject()->Path(),
                           "\": scaleColliderOnDrag is set but the object has no box collider"));
    }
}

Vec3 GrabObjectToMove::GetMouseAsWorldPoint() const {
    const Vec3 p = Input::pointerPosition();
    Camera* cam = Camera::Main();
    // Without a camera the result is the object's own position, so the offset taken at a press is
    // zero.
    if (!cam) return transform()->position();
    return cam->ScreenToWorldPoint({p.x * sensitivity, p.y * sensitivity, mZCoord});
}

void GrabObjectToMove::OnPress() {
    TakeReferences();
    Camera* cam = Camera::Main();
    mZCoord = cam ? cam->WorldToScreenPoint(transform()->position()).z : 0.0f;
    // mZCoord has to be set before this line, because GetMouseAsWorldPoint reads it. With the
    // object at x 5 and the pointer's world point at x 4.7 the offset is 0.3, so a pointer at 6
    // later puts the object at 6.3 instead of centring it on the pointer.
    mOffset = transform()->position() - GetMouseAsWorldPoint();
    mouseStartPos = Input::pointerPosition();
    objectStartPos = transform()->position();
    isDragged = true;
    if (BoxCollider* box = scaleColliderOnDrag ? col.Get() : nullptr) box->size = onDragColliderScale;
    // Physics acts on the body only during the hold; OnRelease makes it kinematic again.
    if (RigidBody* body = rb.Get()) body->isKinematic = false;
}

void GrabObjectToMove::OnRelease() {
    isDragged = false;
    const float travel = glm::length(mouseCurPos - mouseStartPos);
    // Both limits are inclusive. With the default thresholds, 150 pixels in 0.2 s is a flick,
    // while 100 pixels in 0.1 s is too short and 300 pixels in 0.5 s too slow. This must run
    // before the lines below reset the time and the points.
    if (touchDuration <= flickHoldThreshold && travel >= flickdistanceThreshold) onFlick.Invoke(objectStartPos);
    touchDuration = 0;
    mouseStartPos = mouseCurPos = Vec3(0);
    if (BoxCollider* box = scaleColliderOnDrag ? col.Get() : nullptr) box->size = initialColliderScale;
    if (RigidBody* body = rb.Get()) body->isKinematic = true;
}

void GrabObjectToMove::PlaceUnderPointer(Transform& moved) {
    const Vec3 aim = GetMouseAsWorldPoint() + mOffset;
    // Starting from the current position leaves the axes that don't follow the pointer untouched.
    Vec3 p = moved.position();
    if (xAxis) p.x = aim.x;
    if (yAxis) p.y = aim.y;
    if (zAxis) p.z = aim.z;
    moved.SetPosition(p);
}

void GrabObjectToMove::OnFrame() {
    if (!isDragged) return;
    if (!rb) {
        if (SceneObject* t = target.Get()) {
            PlaceUnderPointer(*t->transform());
            ClampPositions();
        }
    }
    // Counted for objects with a body too, since the flick test needs the hold time in both cases.
    touchDuration += Time::step();
    mouseCurPos = Input::pointerPosition();
}

void GrabObjectToMove::OnPhysicsStep() {
    if (!isDragged || !rb) return;
    // Writing the transform teleports the body this step. The pointer decides the followed axes,
    // so speed along them (gravity building up over a long hold) would only pull the body away
    // from the pointer in every step; along the other axes physics goes on as usual.
    PlaceUnderPointer(*rb->transform());
    ClampPositions();
    Vec3 v = rb->velocity();
    if (xAxis) v.x = 0;
    if (yAxis) v.y = 0;
    if (zAxis) v.z = 0;
    rb->SetVelocity(v);
}

void GrabObjectToMove::ClampPositions() {
    SceneObject* t = target.Get();
    if (!t) return;
    Vec3 p = t->transform()->position();
    const bool on[3] = {clampXPos, clampYPos, clampZPos};
    const float mins[3] = {clampXMin, clampYMin, clampZMin};
    const float maxs[3] = {clampXMax, clampYMax, clampZMax};
    bool changed = false;
    for (int axis = 0; axis < 3; ++axis) {
        if (!on[axis]) continue;
        // A value equal to a bound is left alone. With limits -2 and 3, a position of 4.5 becomes
        // 3 and one of -2 stays.
        if (p[axis] < mins[axis]) {
            p[axis] = mins[axis];
            changed = true;
        } else if (p[axis] > maxs[axis]) {
            p[axis] = maxs[axis];
            changed = true;
        }
    }
    // The transform is written only when an axis was cut, so a position within the limits causes
    // no extra write.
    if (changed) t->transform()->SetPosition(p);
}
