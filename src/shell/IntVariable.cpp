/*
 * Registers the shared integer asset and reflects it as "Value".
 */
#include "shell/IntVariable.h"

#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"

void IntVariable::Reflect(rs::Fields& f) { f("Value", Value); }

RS_REGISTER_TYPE(IntVariable)
