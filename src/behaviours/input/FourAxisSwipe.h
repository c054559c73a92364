#pragma once
// Classifies the last swipe of the pointer as up (0), right (90), down (180) or left (270) degrees.
// A swipe near a diagonal, a tap, or a press the UI took leaves the last value as it was.
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

class FourAxisSwipe : public rs::Behaviour {
public:
    rs::Vec2 firstPressPos{0};   // screen pixels at the press
    rs::Vec2 secondPressPos{0};  // screen pixels at the release
    rs::Vec2 currentSwipe{0};    // the swipe's direction, unit length (zero for a tap)
    float swipeAngle = 0;        // degrees: 0 up, 90 right, 180 down, 270 left

    void Reflect(rs::Fields& f) override;
    void OnFrame() override;

    void Swipe();
};
