/*
 * Reads and writes go to the constant or to the shared variable, as useConstant decides; both
 * paths use one lookup that logs a missing variable.
 */
#include "shell/FloatReference.h"

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "shell/FloatVariable.h"

using namespace rs;

namespace {
FloatVariable* SharedOrReport(const Ref<FloatVariable>& variable) {
    FloatVariable* v = variable.Get();
    if (!v) Log::Error("FloatReference: useConstant is off but no Variable is assigned; using ConstantValue");
    return v;
}
}  // namespace

float FloatReference::Value() const {
    if (useConstant) return ConstantValue;
    FloatVariable* v = SharedOrReport(Variable);
    return v ? v->Value : ConstantValue;
}

void FloatReference::SetValue(float value) {
    if (!useConstant)
        if (FloatVariable* v = SharedOrReport(Variable)) {
            v->Value = value;
            return;
        }
    // Also reached when the variable is missing, so a following Value() returns what was just
    // written.
    ConstantValue = value;
}

void FloatReference::Reflect(Fields& f) { f("useConstant", useConstant)("ConstantValue", ConstantValue)("Variable", Variable); }
