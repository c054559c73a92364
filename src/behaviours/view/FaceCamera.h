#pragma once
// Turns its object to face the main camera (remembered on the first frame) after every frame, with
// world up as up: prompt bubbles and labels that always read straight on.
#include "platform/core/Behaviour.h"
#include "platform/core/Referable.h"

namespace rs {
class Camera;
}

class FaceCamera : public rs::Behaviour {
public:
    void OnFirstFrame() override;
    void OnAfterFrame() override;

private:
    rs::Ref<rs::Camera> targetCamera;
};
