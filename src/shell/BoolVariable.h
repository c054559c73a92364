#pragma once
// A flag shared by reference between the behaviours of a scene. It starts every load cleared, so a
// flag raised in one session never leaks into the next.
#include "platform/core/Asset.h"

class BoolVariable : public rs::Asset {
public:
    bool Value = false;

    void Reflect(rs::Fields& f) override;
    void OnLoaded() override;
};
