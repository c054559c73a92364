#pragma once
// A customer car's fuel filler point. A carrier that brings this car's fuel station's nozzle into
// its trigger volume while the car is docked there starts the pumping; the marker shows while the
// player carries that nozzle towards it.
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/core/Reflect.h"
#include "service/ServiceTypes.h"

namespace rs {
class Collider;
}
class Service_Collectible;
class Station_Fuel;

class Service_GasTank : public rs::Behaviour {
public:
    rs::Ref<rs::GameObject> indicator;  // optional marker on the filler point

    void Reflect(rs::Fields& f) override;
    void OnEnable() override;
    void OnTriggerEnter(rs::Collider* other) override;

    // The player took a nozzle: mark this filler point if it is the one that nozzle serves.
    void EnableGas(ServiceTypes type);

private:
    // The fuel station this car is docked at, when `nozzle` is that station's; else none.
    Station_Fuel* StationServedBy(const Service_Collectible* nozzle) const;

    bool listening_ = false;  // the run-time listener is added once, however often the tank is enabled
};
