/*
 * Steers a camera rig and its field of view so that a group of targets stays in the picture. Each
 * physics step runs Move before Zoom, and that order matters: Move refreshes desiredPosition_,
 * from which FindRequiredSize measures the targets. The smoothing speeds live in fields between
 * steps, and SetStartPositionAndSize clears them when it jumps instead of gliding.
 */
#include "CameraControllerRig.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Camera.h"
#include "platform/core/Event.h"
#include "platform/core/Reflect.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"

using namespace rs;

RS_REGISTER_TYPE(CameraControllerRig)
RS_REGISTER_METHOD(CameraControllerRig, SetStartPositionAndSize)

void CameraControllerRig::Reflect(Fields& f) {
    f("dampTime", dampTime)("screenEdgeBuffer", screenEdgeBuffer)("minZoomSize", minZoomSize)("targets", targets)(
        "playerStartCamOffsetX", playerStartCamOffsetX)("playerStartCamOffsetY", playerStartCamOffsetY)(
        "playerStartCamOffsetZ", playerStartCamOffsetZ)("moveX", moveX);
}

void CameraControllerRig::OnCreate() { m_Camera = GetBehaviourInDescendants<Camera>(true); }

// A source that is unset or returns null falls back to the rig's own targets. The list comes back
// by reference, so it must outlive the caller's loop.
const std::vector<Ref<SceneObject>>& CameraControllerRig::ActiveList() const {
    if (targetSource_)
        if (const auto* list = targetSource_()) return *list;
    return targets;
}

void CameraControllerRig::OnPhysicsStep() {
    const float dt = Time::physicsStep();
    Move(dt);
    Zoom(dt);
}

void CameraControllerRig::FindAveragePosition() {
    Vec3 sum(0);
    int n = 0;
    for (const Ref<SceneObject>& t : ActiveList())
        if (SceneObject* g = t.Get(); g && g->active()) {
            sum += g->transform()->position();
            ++n;
        }
    // With no active target the centre is the world origin, which also avoids dividing by 0.
    Vec3 centre = n > 0 ? sum / static_cast<float>(n) : Vec3(0);
    desiredPosition_ = centre + Vec3(playerStartCamOffsetX, playerStartCamOffsetY, -playerStartCamOffsetZ);
}

void CameraControllerRig::Move(float dt) {
    FindAveragePosition();
    moveToPosition_ = desiredPosition_;
    // Only the goal of the movement changes; desiredPosition_ keeps the group's x, and the zoom
    // still measures from there.
    if (!moveX) moveToPosition_.x = transform()->position().x;
    transform()->SetPosition(
        math::SmoothDamp(transform()->position(), moveToPosition_, moveVelocity_, dampTime, math::kInfinity, dt));
}

float CameraControllerRig::FindRequiredSize() const {
    Camera* cam = m_Camera.Get();
    const float aspect = cam ? cam->aspect() : 1.0f;
    const Vec3 desiredLocal = transform()->InverseTransformPoint(desiredPosition_);
    float size = 0;
    for (const Ref<SceneObject>& t : ActiveList())
        if (SceneObject* g = t.Get(); g && g->active()) {
            Vec3 d = transform()->InverseTransformPoint(g->transform()->position()) - desiredLocal;
            size = std::max(size, std::fabs(d.y));
            // Sideways distance is converted to the height that shows it: at an aspect of 2, 8
            // units across need a size of 4.
            size = std::max(size, std::fabs(d.x) / aspect);
        }
    return std::max(size + screenEdgeBuffer, minZoomSize);
}

void CameraControllerRig::Zoom(float dt) {
    Camera* cam = m_Camera.Get();
    if (!cam) return;
    // With the default buffer of 4, targets needing 5 give 9 and a goal of 69. A need of 0 gives
    // 4, which minZoomSize lifts to 6.5, so the goal is 66.5.
    cam->fieldOfView =
        math::SmoothDamp(cam->fieldOfView, 60.0f + FindRequiredSize(), zoomSpeed_, dampTime, math::kInfinity, dt);
}

void CameraControllerRig::SetStartPositionAndSize() {
    FindAveragePosition();
    transform()->SetPosition(desiredPosition_ + Vec3(0, playerStartCamOffsetY, -playerStartCamOffsetZ));
    moveVelocity_ = Vec3(0);
    // Frame the targets at once with the same measure the per-step zoom uses.
    if (Camera* cam = m_Camera.Get()) {
        cam->fieldOfView = 60.0f + FindRequiredSize();
        zoomSpeed_ = 0;
    }
}
