/*
 * Registers the object list asset and reflects it as "Notes".
 */
#include "shell/ListVariable.h"

#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"

void ListVariable::Reflect(rs::Fields& f) { f("Notes", Notes); }

RS_REGISTER_TYPE(ListVariable)
