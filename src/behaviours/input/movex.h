#pragma once
// Moves its object along +x at a steady speed while it bobs up and down on a sine about the height
// it started at.
#include "platform/core/Behaviour.h"

class movex : public rs::Behaviour {
public:
    float speed = 1;   // m/s along world x
    float yspeed = 1;  // rad/s of the bobbing (1: one bob every 2π s, amplitude 1 m)
    float oldY = 0;    // the height on the first frame (m)

    void Reflect(rs::Fields& f) override;
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;
};
