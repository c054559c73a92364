/*
 * Registers the shared float asset and reflects it as "Value".
 */
#include "shell/FloatVariable.h"

#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"

void FloatVariable::Reflect(rs::Fields& f) { f("Value", Value); }

RS_REGISTER_TYPE(FloatVariable)
