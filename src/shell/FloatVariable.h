#pragma once
// A float shared by reference between the behaviours of a scene: one writes it, the others read it.
#include "platform/core/Asset.h"

class FloatVariable : public rs::Asset {
public:
    float Value = 0;

    void Reflect(rs::Fields& f) override;
};
