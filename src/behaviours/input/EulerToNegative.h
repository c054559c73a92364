#pragma once
// Reads an Euler angle from [0, 360) as a signed one in (−180, 180].
#include "platform/core/Behaviour.h"

class EulerToNegative : public rs::Behaviour {
public:
    // Above 180 gives angle − 360; anything else comes back unchanged (degrees).
    static float Convert(float _angle);
};
