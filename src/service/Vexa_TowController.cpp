/*
 * Resolves the cursor and its rope once, then hands the cursor a new length on each physics step.
 */
#include "service/Vexa_TowController.h"

#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"

using namespace rs;

void Vexa_TowController::Reflect(Fields& f) { f("startPoint", startPoint)("endPoint", endPoint); }

void Vexa_TowController::OnFirstFrame() {
    cursor = GetBehaviourInDescendants<RopeCursor>();
    if (!cursor) {
        Log::Error(Cat("Vexa_TowController on \"", sceneObject()->Path(), "\": no RopeCursor among its children"));
        return;
    }
    rope = cursor->GetBehaviour<Rope>();
    // Fallback when the cursor's object has no Rope. With neither found, initLength stays 0 and
    // the length set equals the bare distance.
    if (!rope) rope = cursor->target();
    if (Rope* r = rope.Get()) initLength = r->length();
}

void Vexa_TowController::OnPhysicsStep() {
    RopeCursor* c = cursor.Get();
    if (!c || !startPoint || !endPoint) return;
    distance = glm::distance(startPoint->transform()->position(), endPoint->transform()->position());
    c->ChangeLength(distance + initLength);
}

RS_REGISTER_TYPE(Vexa_TowController)
