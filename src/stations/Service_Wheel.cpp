/*
 * Keeps one wheel slot's state in two places, the box's enabled flag and isReplaced, and lets a
 * trigger entry fill the slot only while both say it is open. RemoveWheel opens it; a carrier's
 * entry leads to ReplaceWheel, which closes it and reports the stored index to the car.
 */
#include "stations/Service_Wheel.h"

#include "platform/core/Event.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/Collider.h"
#include "service/Vexa_PlayerServiceController.h"
#include "service/Vexa_TowableObject.h"
#include "stations/Staff_Controller.h"

using namespace rs;

void Service_Wheel::Reflect(Fields& f) { f("col", col)("r", r)("isReplaced", isReplaced)("index", index); }

void Service_Wheel::OnCreate() {
    col = GetBehaviour<BoxCollider>();
    r = GetBehaviour<MeshRenderer>();
}

void Service_Wheel::OnFirstFrame() {
    // RemoveWheel has to come after this, or the box it armed is switched off again.
    if (BoxCollider* c = col.Get()) c->SetEnabled(false);
}

bool Service_Wheel::IsArmed() const {
    const BoxCollider* c = col.Get();
    return c && c->enabled() && !isReplaced;
}

void Service_Wheel::RemoveWheel(int i) {
    index = i;
    if (BoxCollider* c = col.Get()) c->SetEnabled(true);
    if (MeshRenderer* m = r.Get()) m->SetEnabled(false);
}

void Service_Wheel::OnTriggerEnter(Collider* other) {
    // Only an empty slot takes a tyre. Checked here as well as by the disabled box, so that another
    // collider on the slot's object, or a second carrier in the same physics step, fits nothing.
    if (!other || !IsArmed()) return;
    SceneObject* g = other->sceneObject();
    if (g->HasTag("Player")) {
        auto* player = g->GetBehaviour<Vexa_PlayerServiceController>();
        if (player && player->HasItem(ServiceTypes::Wheels)) ReplaceWheel();
    }
    // Asked again because the player branch may just have filled the slot.
    if (g->HasTag("Staff") && IsArmed()) {
        Log::Info("staff entered wheel");
        if (auto* staff = g->GetBehaviour<Staff_Controller>()) {
            // HasItem destroys the tyre it finds, so it is called only once the slot is known to
            // be open.
            if (staff->HasItem(ServiceTypes::Wheels))
                ReplaceWheel();
            else
                staff->GetWheels();
        }
    }
}

void Service_Wheel::ReplaceWheel() {
    if (BoxCollider* c = col.Get()) c->SetEnabled(false);
    if (MeshRenderer* m = r.Get()) m->SetEnabled(true);
    // Ends the wait in Staff_Controller::TakeWheelsService, which keeps walking to this slot until
    // the flag is set.
    isReplaced = true;
    if (auto* car = GetBehaviourInAncestors<Vexa_TowableObject>()) car->ReplaceWheel(index);
}

RS_REGISTER_TYPE(Service_Wheel)
RS_REGISTER_METHOD(Service_Wheel, RemoveWheel)
RS_REGISTER_METHOD(Service_Wheel, ReplaceWheel)
