#pragma once
// A 32-bit integer shared by reference between the behaviours of a scene.
#include "platform/core/Asset.h"

class IntVariable : public rs::Asset {
public:
    int Value = 0;

    void Reflect(rs::Fields& f) override;
};
