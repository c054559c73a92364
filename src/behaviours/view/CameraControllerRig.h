#pragma once
// Keeps a group of objects in view: every physics step the rig glides towards the centre of its
// active targets (plus a start offset) and the camera's field of view widens or narrows so that all
// of them fit, both with critically damped smoothing.
#include <functional>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Referable.h"

namespace rs {
class Camera;
}

class CameraControllerRig : public rs::Behaviour {
public:
    float dampTime = 0.2f;          // smooth time of position and zoom (s)
    float screenEdgeBuffer = 4.0f;  // added to the size the targets need
    float minZoomSize = 6.5f;       // lower bound of that size
    std::vector<rs::Ref<rs::SceneObject>> targets;
    float playerStartCamOffsetX = 0, playerStartCamOffsetY = 0, playerStartCamOffsetZ = 0;
    bool moveX = true;              // false: keep the rig's own x

    // Where the targets are read from; empty means `targets`. The progression sequence lends the
    // rig a step's own list for a highlight and gives the previous source back afterwards.
    using TargetSource = std::function<const std::vector<rs::Ref<rs::SceneObject>>*()>;
    void SetTargetSource(TargetSource source) { targetSource_ = std::move(source); }
    const TargetSource& targetSource() const { return targetSource_; }

    void Reflect(rs::Fields& f) override;
    void OnCreate() override;
    void OnPhysicsStep() override;
    void SetStartPositionAndSize();

    rs::Vec3 desiredPosition() const { return desiredPosition_; }

private:
    const std::vector<rs::Ref<rs::SceneObject>>& ActiveList() const;
    void Move(float dt);
    void Zoom(float dt);
    void FindAveragePosition();
    float FindRequiredSize() const;

    rs::Ref<rs::Camera> m_Camera;
    float zoomSpeed_ = 0;
    rs::Vec3 moveVelocity_{0};
    rs::Vec3 desiredPosition_{0};
    rs::Vec3 moveToPosition_{0};
    TargetSource targetSource_;
};
