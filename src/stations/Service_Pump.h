#pragma once
// The fuel station's pump: holder of the nozzle, with a trigger volume that is on from the moment
// a docked car asks for fuel until the nozzle is back. The first carrier through it takes the
// nozzle; until the nozzle returns nobody else can. Two markers: the docking area while a fuel
// car is on the tow hook, and the pop-up over the pump while the nozzle waits to be taken.
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Referable.h"
#include "platform/core/Reflect.h"
#include "platform/physics/BoxCollider.h"
#include "service/ServiceTypes.h"

namespace rs {
class Collider;
}

class Service_Pump : public rs::Behaviour {
public:
    // Scene data.
    rs::Ref<rs::SceneObject> pumpObj;  // the nozzle (a Fuel Service_Collectible); rests at local 0 under the pump
    rs::Ref<rs::SceneObject> triggerAreaIndicator;  // optional: the docking area, shown while a fuel car is on the hook
    rs::Ref<rs::SceneObject> indicatorPopUp;        // optional: over the pump, shown while the nozzle waits
    rs::Ref<rs::BoxCollider> col;                  // the pump's trigger volume (on the pump's own object)

    bool inUse = false;  // the nozzle is away, from being taken until it is returned

    void Reflect(rs::Fields& f) override;
    std::string ValidateFields() const override;
    void OnFirstFrame() override;
    void OnTriggerEnter(rs::Collider* other) override;
    void OnTriggerStay(rs::Collider* other) override;

    void ActivateArea(ServiceTypes type);
    void DeactivateArea(ServiceTypes type);
    // Arms (or disarms) the pump: its trigger volume and the pop-up; disarming also hides the area.
    void ToggleCollider(bool toggle);
    // The nozzle is back: free and disarmed.
    void ReturnPump();

private:
    // Hands the nozzle, if it is free, to a worker on `g` that came for it.
    void GiveToWorker(rs::SceneObject* g);
    static void SetShown(const rs::Ref<rs::SceneObject>& g, bool shown);
};
