#include "stations/Service_GasTank.h"

#include "platform/core/Event.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/Collider.h"
#include "service/Service_Collectible.h"
#include "service/Vexa_PlayerServiceController.h"
#include "service/Vexa_TowableObject.h"
#include "stations/Service_Pump.h"
#include "stations/Staff_Controller.h"
#include "stations/Station_Fuel.h"

using namespace rs;

void Service_GasTank::Reflect(Fields& f) { f("indicator", indicator); }

void Service_GasTank::OnCreate() { car_ = GetBehaviourInAncestors<Vexa_TowableObject>(); }

void Service_GasTank::OnEnable() {
    if (listening_) return;
    if (Vexa_PlayerServiceController* carrier = Vexa_PlayerServiceController::Instance) {
        listening_ = true;
        carrier->onPumpTaken.AddListener(this, &Service_GasTank::EnableGas);
    }
}

Station_Fuel* Service_GasTank::StationServedBy(const Service_Collectible* nozzle) const {
    // A docked car is a child of its fuel station; a car anywhere else has none above it.
    Station_Fuel* station = GetBehaviourInAncestors<Station_Fuel>();
    return station && nozzle && station->Nozzle() == nozzle ? station : nullptr;
}

void Service_GasTank::EnableGas(ServiceTypes type) {
    if (type != ServiceTypes::Fuel) return;
    auto* car = GetBehaviourInAncestors<Vexa_TowableObject>();
    Vexa_PlayerServiceController* carrier = Vexa_PlayerServiceController::Instance;
    // Only the car that the taken nozzle can fill is marked: a marker on a car at the repair bay, or
    // at another fuel station, would point the player where the nozzle does nothing.
    if (!car || !car->isDocked || !carrier || !StationServedBy(carrier->currentHoldingPump.Get())) return;
    if (SceneObject* marker = indicator.Get()) marker->SetActive(true);
}

void Service_GasTank::OnTriggerEnter(Collider* other) { StartFuellingFrom(other); }

void Service_GasTank::OnTriggerStay(Collider* other) {
    // A carrier may take the nozzle while it already stands in the volume (the pump's volume
    // reaches over the filler, or both are entered on one step with this one handled first): no
    // new entry comes, so look again on every step. Once the nozzle is in, nobody holds it.
    if (NozzleCarried()) StartFuellingFrom(other);
}

bool Service_GasTank::NozzleCarried() {
    const Vexa_TowableObject* car = car_.Get();
    if (!car || !car->isDocked) return false;
    SceneObject* station = car->dockedStation.Get();
    if (!station) return false;
    if (stationLookedAt_.Get() != station) {
        stationLookedAt_ = station;
        stationFuel_ = station->GetBehaviour<Station_Fuel>();
    }
    const Station_Fuel* fuel = stationFuel_.Get();
    const Service_Pump* pump = fuel ? fuel->pump.Get() : nullptr;
    const SceneObject* nozzle = pump ? pump->pumpObj.Get() : nullptr;
    if (!nozzle) return false;
    const Transform* at = nozzle->transform()->parent();
    return at != pump->transform() && at != transform();
}

void Service_GasTank::StartFuellingFrom(Collider* other) {
    // The carrier tests come first; the car is looked up only once pumping starts.
    if (!other) return;
    SceneObject* g = other->sceneObject();
    auto markServed = [this] {
        if (auto* car = GetBehaviourInAncestors<Vexa_TowableObject>()) car->isStaffTaskCompleted = true;
    };
    if (auto* player = g->GetBehaviour<Vexa_PlayerServiceController>(); player && player->currentHoldingPump) {
        if (Station_Fuel* station = StationServedBy(player->currentHoldingPump.Get())) {
            station->StartPumping(transform());
            markServed();
        }
    }
    if (auto* staff = g->GetBehaviour<Staff_Controller>(); staff && staff->currentHoldingPump) {
        if (Station_Fuel* station = StationServedBy(staff->currentHoldingPump.Get())) {
            station->StartPumping(transform());
            markServed();
            staff->FinishPump();
        }
    }
}

RS_REGISTER_TYPE(Service_GasTank)
RS_REGISTER_METHOD(Service_GasTank, EnableGas)
