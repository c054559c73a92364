#pragma once
// Drags its object with the pointer: a press anywhere on the screen grabs the object at its
// current screen depth, and while the pointer is held the object follows it smoothly on the chosen
// world axes, optionally kept inside per-axis limits. Moves the object's rigid body when it has
// one, else its transform. A press the UI took grabs nothing.
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Referable.h"

namespace rs {
class RigidBody;
}

class DragMouseToMove : public rs::Behaviour {
public:
    bool xAxis = true, yAxis = false, zAxis = true;  // world axes that follow the pointer
    float sensitivity = 1;          // scales the pointer's screen coordinates before they become a world point
    float hasMinDragThreshold = 0;  // kept for scene data; nothing reads it
    float minDragThreshold = 0;     // kept for scene data; nothing reads it
    // World limits per axis; an axis whose minimum and maximum are both 0 is free.
    float xClampMin = 0, yClampMin = 0, zClampMin = 0;
    float xClampMax = 0, yClampMax = 0, zClampMax = 0;
    bool isDragged = false;         // from a press until its release
    rs::Vec3 initialPos{0};         // position on the first frame; nothing reads it
    float initialSensitivity = 0;   // `sensitivity` on the first frame; nothing reads it
    float curSensitivity = 0;       // the sensitivity the grab offset was computed with
    bool canLookAt = false;         // kept for scene data; nothing reads it
    bool canMove = true;            // false: holding the pointer moves nothing
    rs::Ref<rs::RigidBody> rb;      // the object's own body, taken on the first frame
    rs::Vec3 mOffset{0};            // object position minus the pointer's world point at the grab
    float mZCoord = 0;              // the object's distance in front of the camera at the grab (m)
    rs::Vec3 velo{0};               // state of the smoothing (m/s), shared by the three axes
    float smoothTime = 0.05f;       // s

    void Reflect(rs::Fields& f) override;
    std::string ValidateFields() const override;
    void OnFirstFrame() override;
    void OnFrame() override;

    // Grabs again at the pointer's current position, so a change of sensitivity makes no jump.
    void ResetPosition();

private:
    rs::Vec3 GetMouseAsWorldPoint() const;
    void Grab();
    void Follow();
};
