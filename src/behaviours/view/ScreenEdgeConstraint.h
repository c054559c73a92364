#pragma once
// Pins its object to the screen edge while its own position is off screen (edges count as off),
// at its depth and keeping its own z; returns it to where it started once that position is
// strictly inside the screen again.
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Referable.h"

namespace rs {
class Camera;
}

class ScreenEdgeConstraint : public rs::Behaviour {
public:
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    rs::Ref<rs::Camera> mainCamera;
    rs::Vec3 originalPosition{0};
    bool isOffScreen = false;
};
