#pragma once
// An object the player grabs by pressing on it: while the pointer is held the object (or another
// `target`) sits under the pointer on the chosen world axes, limited per axis; its box collider
// may grow while held (easier to keep hold of); and a short, fast drag counts as a flick and
// raises `onFlick` with where the object was at the press.
#include "behaviours/input/GrabFlickEvent.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Referable.h"

namespace rs {
class BoxCollider;
class RigidBody;
}  // namespace rs

class GrabObjectToMove : public rs::Behaviour {
public:
    bool xAxis = true, yAxis = false, zAxis = true;  // world axes that follow the pointer
    float sensitivity = 1;          // scales the pointer's screen coordinates before they become a world point
    bool isDragged = false;         // from the press on the object until its release
    rs::Ref<rs::SceneObject> target; // what is moved and limited; none: this object (set on the first frame)
    rs::Ref<rs::RigidBody> rb;      // the object's own body, taken on the first frame
    rs::Vec3 mOffset{0};            // object position minus the pointer's world point at the press
    float mZCoord = 0;              // the object's distance in front of the camera at the press (m)
    bool clampXPos = false, clampYPos = false, clampZPos = false;  // which world axes are limited
    float clampXMin = 0, clampYMin = 0, clampZMin = 0;
    float clampXMax = 0, clampYMax = 0, clampZMax = 0;
    bool scaleColliderOnDrag = false;    // resize the box collider while held
    rs::Vec3 initialColliderScale{0};    // the box collider's size on the first frame
    rs::Ref<rs::BoxCollider> col;        // the object's own box collider (with scaleColliderOnDrag)
    rs::Vec3 onDragColliderScale{0};     // the box collider's size while held
    float flickHoldThreshold = 0.2f;     // s: the longest hold that can still be a flick
    float flickdistanceThreshold = 150;  // pixels: the shortest pointer travel that is a flick
    GrabFlickEvent onFlick;
    rs::Vec3 mouseStartPos{0};      // screen pixels, at the press
    rs::Vec3 mouseCurPos{0};        // screen pixels, on the last frame of the hold
    rs::Vec3 objectStartPos{0};     // world, at the press
    float touchDuration = 0;        // s held so far

    void Reflect(rs::Fields& f) override;
    std::string ValidateFields() const override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnPhysicsStep() override;
    void OnPress() override;
    void OnRelease() override;

private:
    rs::Vec3 GetMouseAsWorldPoint() const;
    void ClampPositions();
    void TakeReferences();
    void PlaceUnderPointer(rs::Transform& moved);

    bool referencesTaken_ = false;
};
