#pragma once
// Destroys its own object after a delay, on request (a scene event, another behaviour).
#include "platform/core/Behaviour.h"

class DestroyScript : public rs::Behaviour {
public:
    // Destroys this object after `timer` seconds of game time (0 or less: at the end of the frame).
    void Destroy(float timer);
};
