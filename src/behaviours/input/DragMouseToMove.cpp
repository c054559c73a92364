/*
 * Turns pointer movement into smoothed, limited movement of the object. A press makes Grab store
 * the object's screen depth and its offset from the pointer's world point; while held, Follow adds
 * that offset to the current point, smooths towards it axis by axis, applies the limits and writes
 * the transform. Depth, offset and sensitivity belong together, so OnFrame grabs again whenever
 * the sensitivity has changed.
 */
#include "behaviours/input/DragMouseToMove.h"

#include <cmath>

#include "platform/core/Camera.h"
#include "platform/core/Event.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/RigidBody.h"

using namespace rs;

RS_REGISTER_TYPE(DragMouseToMove)
RS_REGISTER_METHOD(DragMouseToMove, ResetPosition)

void DragMouseToMove::Reflect(Fields& f) {
    f("xAxis", xAxis)("yAxis", yAxis)("zAxis", zAxis)("sensitivity", sensitivity)(
        "hasMinDragThreshold", hasMinDragThreshold)("minDragThreshold", minDragThreshold)("xClampMin", xClampMin)(
        "yClampMin", yClampMin)("zClampMin", zClampMin)("xClampMax", xClampMax)("yClampMax", yClampMax)(
        "zClampMax", zClampMax)("isDragged", isDragged)("initialPos", initialPos)(
        "initialSensitivity", initialSensitivity)("curSensitivity", curSensitivity)("canLookAt", canLookAt)(
        "canMove", canMove)("rb", rb)("mOffset", mOffset)("mZCoord", mZCoord)("velo", velo);
    f("smoothTime", smoothTime).AtLeast(0);
}

std::string DragMouseToMove::ValidateFields() const {
    // A NaN never equals curSensitivity, so OnFrame would grab again every frame and never reach
    // the drag.
    if (!std::isfinite(sensitivity)) return Cat("field \"sensitivity\": must be a finite number, got ", sensitivity);
    return {};
}

void DragMouseToMove::OnFirstFrame() {
    if (auto* body = GetBehaviour<RigidBody>()) rb = body;
    initialPos = transform()->position();
    // Starting equal keeps the first OnFrame from seeing a change of sensitivity.
    initialSensitivity = curSensitivity = sensitivity;
}

Vec3 DragMouseToMove::GetMouseAsWorldPoint() const {
    const Vec3 p = Input::pointerPosition();
    Camera* cam = Camera::Main();
    // With no camera the object's own position stands in, which makes the grab offset zero and
    // gives a drag nowhere to go.
    if (!cam) return transform()->position();
    return cam->ScreenToWorldPoint({p.x * sensitivity, p.y * sensitivity, mZCoord});
}

void DragMouseToMove::Grab() {
    Camera* cam = Camera::Main();
    // The depth must be set before the next line, because GetMouseAsWorldPoint reads it.
    mZCoord = cam ? cam->WorldToScreenPoint(transform()->position()).z : 0.0f;
    // With the object at x = 4 and the pointer's point at 3.5 the offset is 0.5, so moving the
    // point to 5 aims at 5.5 and the object doesn't jump to the pointer.
    mOffset = transform()->position() - GetMouseAsWorldPoint();
}

void DragMouseToMove::ResetPosition() {
    Grab();
    curSensitivity = sensitivity;
}

void DragMouseToMove::OnFrame() {
    if (sensitivity != curSensitivity) {
        ResetPosition();
        return;
    }
    InputState& in = Input::State();
    if (Input::PointerPressed()) {
        if (in.pointerOverUi()) return;  // a press on a button is not a grab
        Grab();
        isDragged = true;
    } else if (Input::PointerHeld() && canMove) {
        // Only a grab of our own has a depth and an offset worth following.
        if (isDragged) Follow();
    } else if (Input::PointerReleased()) {
        isDragged = false;
        if (RigidBody* body = rb.Get()) body->SetVelocity(Vec3(0));
    }
}

void DragMouseToMove::Follow() {
    // The transform is the freshest pose in both cases: a body writes its pose there after every
    // physics step, and the body's own pose lags a teleport until the next step.
    Vec3 pos = transform()->position();
    const Vec3 aim = GetMouseAsWorldPoint() + mOffset;
    const float dt = Time::step();
    const bool follows[3] = {xAxis, yAxis, zAxis};
    for (int axis = 0; axis < 3; ++axis) {
        if (!follows[axis]) continue;
        // The target differs from pos on one axis only, and each pass starts from the result of
        // the one before.
        Vec3 target = pos;
        target[axis] = aim[axis];
        pos = math::SmoothDamp(pos, target, velo, smoothTime, math::kInfinity, dt);
    }
    const float mins[3] = {xClampMin, yClampMin, zClampMin};
    const float maxs[3] = {xClampMax, yClampMax, zClampMax};
    for (int axis = 0; axis < 3; ++axis) {
        // Limits are applied after smoothing, so an aim beyond them cannot carry the object out:
        // with -2 to 3, a position of 3.4 becomes 3.
        if (mins[axis] == 0 && maxs[axis] == 0) continue;
        if (pos[axis] < mins[axis])
            pos[axis] = mins[axis];
        else if (pos[axis] > maxs[axis])
            pos[axis] = maxs[axis];
    }
    transform()->SetPosition(pos);  // teleports a body at the next physics step
}
