/*
 * Runs a fuel stop from docking to release. StationDocked marks the station occupied and
 * EnablePump arms the pump and remembers the car. StartPumping then seats the nozzle in the tank
 * and starts _Pump, which drives the car's meter and ends in EndPump. That sends the car away and
 * starts _ResetPump, which frees the station once the nozzle's glide has run its time. The steps
 * share currentCustomer and the pump, and each looks them up again and passes over whatever has
 * gone.
 */
#include "stations/Station_Fuel.h"

#include "platform/core/Engine.h"
#include "platform/core/Event.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/RadialSegmentedMeter.h"
#include "service/Service_Collectible.h"
#include "service/Vexa_PlayerServiceController.h"
#include "service/Vexa_TowableObject.h"
#include "stations/Service_GasTank.h"
#include "stations/Service_Pump.h"

using namespace rs;

namespace {
// Where the nozzle sits in the filler point.
const Vec3 kInTankPosition{-0.4f, 0.1f, -0.8f};
const Vec3 kInTankEuler{0, 145, -90};
constexpr float kReturnSpeed = 3.0f;  // the nozzle glides home in 1/3 s
}  // namespace

void Station_Fuel::Reflect(Fields& f) {
    f("pump", pump)("currentCustomer", currentCustomer)("serviceType", serviceType);
}

void Station_Fuel::OnCreate() { serviceType = GetBehaviour<Service_Type>(); }

void Station_Fuel::OnFirstFrame() {
    pump = GetBehaviourInDescendants<Service_Pump>();
    if (Service_Pump* p = pump.Get())
        p->ToggleCollider(false);
    else
        Log::Error(Cat("Station_Fuel on \"", sceneObject()->Path(),
                       "\": no Service_Pump on it or below it; no car can be fuelled here"));
}

// Follows pump, then pumpObj, then the collectible on it, and yields none as soon as one link is
// missing, so callers must test the result. It is looked up on each call rather than stored.
Service_Collectible* Station_Fuel::Nozzle() const {
    const Service_Pump* p = pump.Get();
    SceneObject* nozzle = p ? p->pumpObj.Get() : nullptr;
    return nozzle ? nozzle->GetBehaviour<Service_Collectible>() : nullptr;
}

void Station_Fuel::EnablePump(Vexa_TowableObject* customer) {
    if (Service_Pump* p = pump.Get()) p->ToggleCollider(true);
    currentCustomer = customer;
}

void Station_Fuel::StationDocked() {
    if (Service_Type* s = serviceType.Get()) s->inUse = true;
}

// Parenting comes before the local position and rotation, because both are measured from the tank.
// The routine is started at the end, when the meter has already been set to empty and made
// visible.
void Station_Fuel::StartPumping(Transform* tank) {
    Service_Collectible* nozzle = Nozzle();
    if (nozzle && tank) {
        Transform* t = nozzle->transform();
        t->SetParent(tank, true);
        t->SetLocalPosition(kInTankPosition);
        t->SetLocalEuler(kInTankEuler);
    }
    // Whoever brought it, the player no longer holds this nozzle. A nozzle of another station that
    // the player happens to hold stays in hand.
    if (Vexa_PlayerServiceController* carrier = Vexa_PlayerServiceController::Instance)
        if (carrier->currentHoldingPump.Get() == nozzle) carrier->currentHoldingPump = nullptr;
    if (Vexa_TowableObject* car = currentCustomer.Get())
        if (RadialSegmentedMeter* meter = car->fuelMeter.Get()) {
            // removedSegments is the missing share of the ring: 1 shows it empty, 0 full.
            meter->removedSegments = 1;
            meter->sceneObject()->SetActive(true);
        }
    StartRoutine(_Pump());
}

Routine Station_Fuel::_Pump() {
    float t = 0;
    for (;;) {
        t += Time::step();
        // Clamped because the last step usually overshoots pumpSeconds. At t = 2.5 s, p is 0.25
        // and the meter still lacks 0.75; at 10.02 s, p stays 1 and it lacks nothing.
        const float p = math::Clamp01(t / pumpSeconds);
        if (Vexa_TowableObject* car = currentCustomer.Get())
            if (RadialSegmentedMeter* meter = car->fuelMeter.Get()) meter->removedSegments = 1 - p;
        // The wait stands between the meter update and the end test, so the full ring lasts one
        // frame before EndPump hides it.
        co_await WaitFrame{};
        if (t >= pumpSeconds) break;
    }
    EndPump();
}

void Station_Fuel::EndPump() {
    Vexa_TowableObject* car = currentCustomer.Get();
    if (car) car->WalkAway();
    Service_Pump* p = pump.Get();
    // The nozzle must hang under the pump again before _ResetPump starts, since that routine reads
    // its local pose as the start of the glide and takes local zero as home.
    if (Service_Collectible* nozzle = Nozzle(); nozzle && p) nozzle->transform()->SetParent(p->transform(), true);
    if (p) p->ReturnPump();
    if (car) {
        if (Service_GasTank* tank = car->gasTank.Get())
            if (SceneObject* marker = tank->indicator.Get()) marker->SetActive(false);
        if (RadialSegmentedMeter* meter = car->fuelMeter.Get()) meter->sceneObject()->SetActive(false);
    }
    StartRoutine(_ResetPump());
}

// Time runs on even without a nozzle, or when it is destroyed on the way, so inUse is cleared in
// either case. The test for the end comes before the step: with frames of 0.1 s, t goes 0.3, 0.6,
// 0.9, 1.2, and the fifth pass frees the station.
Routine Station_Fuel::_ResetPump() {
    float t = 0;
    Service_Collectible* nozzle = Nozzle();
    Transform* n = nozzle ? nozzle->transform() : nullptr;
    const Vec3 startPosition = n ? n->localPosition() : Vec3(0);
    const Quat startRotation = n ? n->localRotation() : math::Identity();
    // Held as a reference across the waits and asked again each frame, because a plain pointer
    // could outlive the nozzle.
    Ref<Service_Collectible> held = nozzle;
    for (;;) {
        if (t >= 1) {
            if (Service_Type* s = serviceType.Get()) s->inUse = false;
            co_return;
        }
        t += kReturnSpeed * Time::step();
        if (Service_Collectible* live = held.Get()) {
            live->transform()->SetLocalPosition(math::Lerp(startPosition, Vec3(0), t));
            live->transform()->SetLocalRotation(math::Lerp(startRotation, math::Identity(), t));
        }
        co_await WaitFrame{};
    }
}

RS_REGISTER_TYPE(Station_Fuel)
RS_REGISTER_METHOD(Station_Fuel, StationDocked)
RS_REGISTER_METHOD(Station_Fuel, EndPump)
