/*
 * Registers the flag asset, whose load hook overwrites Value with false.
 */
#include "shell/BoolVariable.h"

#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"

void BoolVariable::Reflect(rs::Fields& f) { f("Value", Value); }

void BoolVariable::OnLoaded() { Value = false; }

RS_REGISTER_TYPE(BoolVariable)
