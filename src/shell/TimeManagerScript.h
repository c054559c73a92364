#pragma once
// Slow-motion moments: drops the time scale to slowdownFactor at once, then lets it climb back to 1
// linearly in real time over slowdownLength seconds, or holds it while slow motion is activated.
#include "platform/core/Behaviour.h"

namespace rs {
class Fields;
}

class TimeManagerScript : public rs::Behaviour {
public:
    float slowdownFactor = 0.05f;  // time scale during slow motion [0..1]
    float slowdownLength = 2;      // real seconds to climb from 0 back to 1 [> 0; 0 or less snaps back]

    void Reflect(rs::Fields& f) override;
    void OnFirstFrame() override;
    void OnFrame() override;

    void DoSlowMotion();
    void ActivateSlowMo();
    void DeactivateSlowMo();

    bool IsSlowMoActive() const { return activeSlowMo; }

private:
    bool activeSlowMo = false;  // while set, the time scale is held
};
