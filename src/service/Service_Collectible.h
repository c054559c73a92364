#pragma once
// Marker on a carryable service item: a tyre from the tyre station or the fuel pump's nozzle.
#include "platform/core/Behaviour.h"
#include "platform/core/Reflect.h"
#include "service/ServiceTypes.h"

class Service_Collectible : public rs::Behaviour {
public:
    ServiceTypes itemType = ServiceTypes::Wheels;  // scene data: Wheels for a tyre, Fuel for the nozzle

    // Run-time state.
    bool inUse = false;  // set by GetCollected

    void Reflect(rs::Fields& f) override;

    // Nothing in the game calls it; scene data may bind it.
    void GetCollected();
};
