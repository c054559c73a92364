#pragma once
// Turns its object gradually towards a target after every frame: each frame it covers
// m_Speed × the frame step of the remaining angle (about a sixth at 10 and 60 frames per second).
#include "platform/core/Behaviour.h"
#include "platform/core/Referable.h"

class LookAtScript : public rs::Behaviour {
public:
    rs::Ref<rs::SceneObject> m_Target;  // none: stay as it is
    float m_Speed = 10;                // 1/s

    void Reflect(rs::Fields& f) override;
    void OnAfterFrame() override;
};
