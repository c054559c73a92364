#pragma once
// The fuel station: a car that needs fuel docks here, the station arms its pump, a carrier (the
// player's truck or a staff worker) takes the nozzle to the car's filler point, and the car's fuel
// meter fills over 10 s of game time. Then the car drives off to pay, the nozzle glides home in a
// third of a second and only then is the station free for the next car.
#include "platform/core/Behaviour.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Referable.h"
#include "platform/core/Reflect.h"
#include "platform/core/Routine.h"
#include "service/Service_Type.h"

class Service_Collectible;
class Service_Pump;
class Vexa_TowableObject;

class Station_Fuel : public rs::Behaviour {
public:
    static constexpr float pumpSeconds = 10.0f;  // s of game time to fill a car

    rs::Ref<Service_Pump> pump;                   // the first pump on or below the station, found on the first frame
    rs::Ref<Vexa_TowableObject> currentCustomer;  // the car being served; set by EnablePump
    rs::Ref<Service_Type> serviceType;            // the station's marker, found on creation; inUse = occupied

    void Reflect(rs::Fields& f) override;
    void OnCreate() override;
    void OnFirstFrame() override;

    // The docked car is in place and asks for fuel: arm the pump.
    void EnablePump(Vexa_TowableObject* customer);
    // The nozzle reached a filler point (`tank`, on the car docked here): put it in and pump.
    void StartPumping(rs::Transform* tank);
    // A car has docked: the station is occupied until the nozzle is home again.
    void StationDocked();
    // Pumping is over: send the car off and bring the nozzle home.
    void EndPump();

    // This station's nozzle (on its pump's pumpObj); none without a pump.
    Service_Collectible* Nozzle() const;

private:
    rs::Routine _Pump();
    rs::Routine _ResetPump();
};
