#include "stations/Service_Pump.h"

#include "platform/core/Event.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/Collider.h"
#include "service/Service_Collectible.h"
#include "service/Vexa_PlayerServiceController.h"
#include "stations/Staff_Controller.h"

using namespace rs;

void Service_Pump::Reflect(Fields& f) {
    f("pumpObj", pumpObj)("triggerAreaIndicator", triggerAreaIndicator)("indicatorPopUp", indicatorPopUp)(
        "inUse", inUse)("col", col);
}

std::string Service_Pump::ValidateFields() const {
    if (!pumpObj) return "field \"pumpObj\": not set (the nozzle)";
    const Service_Collectible* item = pumpObj->GetBehaviour<Service_Collectible>();
    if (!item || item->itemType != ServiceTypes::Fuel)
        return "field \"pumpObj\": object \"" + pumpObj->name() + "\" has no Service_Collectible of type Fuel";
    if (!col) return "field \"col\": not set (the pump's trigger volume)";
    if (col->sceneObject() != sceneObject())
        return "field \"col\": the trigger volume must be on the pump's own object, not on \"" +
               col->sceneObject()->name() + "\"";
    return {};
}

void Service_Pump::OnFirstFrame() {
    if (Vexa_PlayerServiceController* carrier = Vexa_PlayerServiceController::Instance) {
        carrier->onHook.AddListener(this, &Service_Pump::ActivateArea);
        carrier->onHookRelease.AddListener(this, &Service_Pump::DeactivateArea);
    }
}

void Service_Pump::SetShown(const Ref<SceneObject>& g, bool shown) {
    if (SceneObject* o = g.Get()) o->SetActive(shown);
}

void Service_Pump::ActivateArea(ServiceTypes type) {
    if (type == ServiceTypes::Fuel) SetShown(triggerAreaIndicator, true);
}

void Service_Pump::DeactivateArea(ServiceTypes type) {
    if (type == ServiceTypes::Fuel) SetShown(triggerAreaIndicator, false);
}

void Service_Pump::ToggleCollider(bool toggle) {
    if (BoxCollider* c = col.Get()) c->SetEnabled(toggle);
    SetShown(indicatorPopUp, toggle);
    if (!toggle) SetShown(triggerAreaIndicator, false);
}

void Service_Pump::ReturnPump() {
    inUse = false;
    ToggleCollider(false);
}

void Service_Pump::OnTriggerEnter(Collider* other) {
    // Armed only between EnablePump and the nozzle's return, whatever else is on this object.
    const BoxCollider* c = col.Get();
    if (!other || !c || !c->enabled()) return;
    SceneObject* g = other->sceneObject();
    Service_Collectible* nozzle = pumpObj ? pumpObj->GetBehaviour<Service_Collectible>() : nullptr;
    if (auto* player = g->GetBehaviour<Vexa_PlayerServiceController>()) {
        if (inUse) return;
        // A player already holding a nozzle (another station's) cannot take this one; the pump must
        // not count it as away.
        if (!player->currentHoldingPump) {
            inUse = true;
            player->GetItemToCarry(nozzle);
            SetShown(indicatorPopUp, false);
        }
    }
    GiveToWorker(g);
}

void Service_Pump::OnTriggerStay(Collider* other) {
    // A worker may be sent for the nozzle while it already stands in the volume (it was passing on
    // another task when its car was finished); no new entry comes, so it is served here.
    const BoxCollider* c = col.Get();
    if (!other || !c || !c->enabled() || inUse) return;
    GiveToWorker(other->sceneObject());
}

void Service_Pump::GiveToWorker(SceneObject* g) {
    // Only a worker that came for this pump's car takes the nozzle: one passing by on another task
    // would carry it off to a car that cannot use it.
    auto* staff = g->GetBehaviour<Staff_Controller>();
    if (!staff || inUse || !staff->IsFetchingNozzleFrom(this)) return;
    inUse = true;
    staff->GetItemToCarry(pumpObj ? pumpObj->GetBehaviour<Service_Collectible>() : nullptr);
    staff->DeliverFuel();
    SetShown(indicatorPopUp, false);
}

RS_REGISTER_TYPE(Service_Pump)
RS_REGISTER_METHOD(Service_Pump, ActivateArea)
RS_REGISTER_METHOD(Service_Pump, DeactivateArea)
RS_REGISTER_METHOD(Service_Pump, ToggleCollider)
RS_REGISTER_METHOD(Service_Pump, ReturnPump)
