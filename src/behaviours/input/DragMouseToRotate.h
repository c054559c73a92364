#pragma once
// Spins its object about its own y axis while the pointer is dragged anywhere on the screen:
// −0.4 degrees per pixel to the right or upward (a diagonal drag adds both). A press the UI took
// spins nothing.
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

class DragMouseToRotate : public rs::Behaviour {
public:
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    float _sensitivity = 0.4f;     // degrees per pixel
    rs::Vec3 _mouseReference{0};   // pointer position last frame (pixels)
    rs::Vec3 _mouseOffset{0};      // pointer travel this frame (pixels)
    rs::Vec3 _rotation{0};         // Euler angles applied this frame (degrees)
    bool _isRotating = false;
};
