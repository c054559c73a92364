/*
 * Each frame divides the distance the reference moved by the time step and hands the result to the
 * rotator on the same object; 2 m in 0.5 s gives a turnRate of 4.
 */
#include "service/Vexa_WheelRotation.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"

using namespace rs;

void Vexa_WheelRotation::Reflect(Fields& f) { f("referenceObject", referenceObject); }

void Vexa_WheelRotation::OnCreate() { rotator = GetBehaviour<ObjectRotatorScript>(); }

void Vexa_WheelRotation::OnFirstFrame() {
    if (!referenceObject) {
        Log::Error("Reference object not assigned.");
        return;
    }
    // Without this start value the first measurement would take the distance from the world origin
    // as movement.
    previousPosition = referenceObject->transform()->position();
}

void Vexa_WheelRotation::OnFrame() {
    if (SceneObject* ref = referenceObject.Get()) {
        const Vec3 p = ref->transform()->position();
        // No time passed: the speed cannot be measured, so the wheel keeps turning as it did.
        if (const float dt = Time::step(); dt > 0) speed = glm::distance(p, previousPosition) / dt;
        // Stored even when dt is 0, so a move made while time stands still is not counted as speed
        // later.
        previousPosition = p;
    }
    if (ObjectRotatorScript* r = rotator.Get()) r->turnRate = speed;
}

RS_REGISTER_TYPE(Vexa_WheelRotation)
