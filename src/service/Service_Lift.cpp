/*
 * Exposes a lift model's platform and animator to scene data; validation insists on the platform
 * alone.
 */
#include "service/Service_Lift.h"

#include "platform/core/TypeRegistry.h"

void Service_Lift::Reflect(rs::Fields& f) { f("liftHolder", liftHolder)("anim", anim); }

std::string Service_Lift::ValidateFields() const {
    if (!liftHolder) return "field \"liftHolder\": not set (the platform a docked car sits on)";
    return {};
}

RS_REGISTER_TYPE(Service_Lift)
