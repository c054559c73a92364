#pragma once
// Turns its object every frame so that its forward axis points at the current main camera, with
// world up as up.
#include "platform/core/Behaviour.h"

class SpriteBillboard : public rs::Behaviour {
public:
    void OnFrame() override;
};
