#pragma once
// The service a customer car needs, a station gives or a carried item serves. Shared by the whole
// roadside loop; the player carrier also names it as Vexa_PlayerServiceController::ServiceTypes.
#include "platform/core/Reflect.h"

enum class ServiceTypes {
    Wheels = 0,  // new tyres, at the repair bay
    Fuel = 1,    // the pump nozzle, at the fuel station
    Engine = 2,  // declared for later; no customer, station or item of this kind exists
};

RS_ENUM_NAMES(ServiceTypes, "Wheels", "Fuel", "Engine")
