#pragma once
// A customer car's fuel filler point. A carrier with this car's fuel station's nozzle inside its
// trigger volume while the car is docked there starts the pumping, whether it came in with the
// nozzle or took the nozzle while already inside; the marker shows while the player carries that
// nozzle towards it.
#include "platform/core/Behaviour.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Referable.h"
#include "platform/core/Reflect.h"
#include "service/ServiceTypes.h"

namespace rs {
class Collider;
}
class Service_Collectible;
class Station_Fuel;
class Vexa_TowableObject;

class Service_GasTank : public rs::Behaviour {
public:
    rs::Ref<rs::SceneObject> indicator;  // optional marker on the filler point

    void Reflect(rs::Fields& f) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnTriggerEnter(rs::Collider* other) override;
    void OnTriggerStay(rs::Collider* other) override;

    // The player took a nozzle: mark this filler point if it is the one that nozzle serves.
    void EnableGas(ServiceTypes type);

private:
    // `other` is in the volume: if its carrier holds the nozzle that fills this car, pump.
    void StartFuellingFrom(rs::Collider* other);
    // The car is docked at a fuel station whose nozzle is neither home nor in a filler, so someone
    // carries it: only then can a carrier already in the volume bring anything. Cheap enough for
    // every physics step of every pair in the volume.
    bool NozzleCarried();
    // The fuel station this car is docked at, when `nozzle` is that station's; else none.
    Station_Fuel* StationServedBy(const Service_Collectible* nozzle) const;

    bool listening_ = false;  // the run-time listener is added once, however often the tank is enabled
    rs::Ref<Vexa_TowableObject> car_;        // the car this filler belongs to, found on creation
    rs::Ref<rs::SceneObject> stationLookedAt_;  // the station car_ was docked at when last looked at
    rs::Ref<Station_Fuel> stationFuel_;        // its fuel station, if it is one
};
