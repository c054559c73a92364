#pragma once
// The tow hook behind the truck. When its trigger volume (on the hook assembly's own object)
// touches a customer car, it grabs the car in three phases: the hook body flies to the car's
// target point (0.5 s), lifts the car to the hanging point (1 s), and settles it in the towing
// pose (0.5 s). Carrying the car, it hands it over when it leaves the trigger volume of a free
// station of the car's kind: the car docks there and the hook is free again.
//
// Only a car broken down at its point is grabbed, not one driving by on its way there or away. The
// hook holds one car at a time: a car touched while a grab is under way or a car is held is left
// alone for then, and grabbed as soon as the hook is free if it is still in the zone (so is a car
// that breaks down inside it). A car docked before its grab has settled is handed over at once
// (the rest of the grab is skipped).
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Math.h"
#include "platform/core/Referable.h"
#include "platform/core/Reflect.h"
#include "platform/core/Routine.h"
#include "platform/fx/ParticleEffect.h"

namespace rs {
class Collider;
}

class Vexa_TowHook : public rs::Behaviour {
public:
    enum class States { Moving = 0, Towing = 1, Climbing = 2 };

    // Scene data.
    rs::Ref<rs::SceneObject> attachableHook;      // the hook body (with its own rigid body) that holds the car
    rs::Ref<rs::SceneObject> attachableMidPoint;  // where the car is lifted to in the second phase
    rs::Ref<rs::ParticleEffect> alarmLight;      // flashes from the grab until the car docks

    // Run-time state.
    rs::Ref<rs::SceneObject> attachedObject;  // the car last grabbed; kept after release
    rs::Vec3 originalLocalPos{0};            // rest position of the hook body, recorded on the first frame
    bool isHooked = false;                   // holding a car: from the end of the grab's first phase until docking
    States currentState = States::Moving;    // Towing from the grab, Moving after release

    void Reflect(rs::Fields& f) override;
    std::string ValidateFields() const override;
    void OnFirstFrame() override;
    void OnTriggerEnter(rs::Collider* other) override;
    void OnTriggerStay(rs::Collider* other) override;
    void OnTriggerLeave(rs::Collider* other) override;

    // True while a grab's three phases are running.
    bool IsAttaching() const { return attachRoutine_.IsRunning(); }

private:
    // The grab test, for a collider in the zone: grabs its car if the hook is free and the car
    // waits for it.
    void TryGrab(rs::Collider* other);
    rs::Routine _AttachToObject(rs::Ref<rs::SceneObject> go);
    void DetachObject();
    // Ends a grab that is still running, leaving hook and car as its end would.
    void SettleAttachNow();
    // The car of a running grab was destroyed: the hook goes back to rest, free.
    void AbandonGrab();
    void SetHookKinematic(bool kinematic) const;

    rs::RoutineHandle attachRoutine_;
    rs::Ref<rs::SceneObject> attaching_;  // the car of the running grab
};

RS_ENUM_NAMES(Vexa_TowHook::States, "Moving", "Towing", "Climbing")
