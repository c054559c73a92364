#include "shell/SlowDownTrigger.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/Collider.h"
#include "shell/TimeManagerScript.h"

using namespace rs;

void SlowDownTrigger::Reflect(Fields& f) { f("objtag", objtag); }

void SlowDownTrigger::OnFirstFrame() { tm = FindFirst<TimeManagerScript>(); }

void SlowDownTrigger::OnTriggerEnter(Collider* other) {
    if (!other || !other->HasTag(objtag)) return;
    // Trigger hooks run in the physics steps, before first-frame hooks: an entry in the very first
    // frame arrives before OnFirstFrame has looked the manager up.
    if (!tm) tm = FindFirst<TimeManagerScript>();
    if (!tm) {
        Log::Error("SlowDownTrigger on \"" + sceneObject()->Path() + "\": no TimeManagerScript in the scene");
        return;
    }
    tm->DoSlowMotion();
}

RS_REGISTER_TYPE(SlowDownTrigger)
