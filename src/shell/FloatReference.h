#pragma once
// A float field that holds either its own constant or a shared FloatVariable. Writing through a
// shared reference changes the value for every holder of that variable.
#include "platform/core/Referable.h"

namespace rs {
class Fields;
}
class FloatVariable;

struct FloatReference {
    bool useConstant = true;
    float ConstantValue = 0;
    rs::Ref<FloatVariable> Variable;

    // The constant, or the shared variable's value. A shared reference without a variable logs an
    // error and falls back to the constant rather than failing.
    float Value() const;
    void SetValue(float value);

    void Reflect(rs::Fields& f);
};
