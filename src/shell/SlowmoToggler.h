#pragma once
// Switches the game between normal speed and quarter speed; the fixed physics step is left alone.
#include "platform/core/Behaviour.h"

class SlowmoToggler : public rs::Behaviour {
public:
    void Slowmo(bool slowmo);
};
