#pragma once
// Removes a pop-up clone a while after it appears, so the pop-up holder (whose child count limits
// the pop-ups) empties again. On a template kept out of sight it never runs.
#include "platform/core/Behaviour.h"
#include "platform/core/Reflect.h"

class PopUpLifetime : public rs::Behaviour {
public:
    float seconds = 1.5f;  // s of game time on show, > 0

    void Reflect(rs::Fields& f) override { f("seconds", seconds); }
    void OnEnable() override;
};
