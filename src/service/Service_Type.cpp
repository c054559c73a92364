/*
 * Exposes a station's kind and busy flag to scene data.
 */
#include "service/Service_Type.h"

#include "platform/core/TypeRegistry.h"

void Service_Type::Reflect(rs::Fields& f) { f("type", type)("inUse", inUse); }

RS_REGISTER_TYPE(Service_Type)
