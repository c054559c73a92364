#pragma once
// The repair bay for cars that need wheels. A wheels car docks on the bay's lift and slides into
// place; the bay raises the lift with the car on it and the car throws off its old wheels; once the
// last new wheel is fitted the bay lowers the lift and sends the car away. The lift model (and its
// speed) follow the level of the bay's upgrade zone: one raise or lowering lasts
// 5 ÷ (level index + 1) whole seconds — 5, 2, 1, 1, 1, then 0 from index 5 on.
//
// The bay counts as busy (its Service_Type in use) for the whole stay of a car, from docking until
// the car has left the lowered lift, so no second car docks on a lift that is still lowering and no
// upgrade swaps the lift model from under a car.
#include "platform/anim/Animator.h"
#include "platform/core/Behaviour.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Referable.h"
#include "platform/core/Reflect.h"
#include "platform/core/Routine.h"
#include "platform/physics/BoxCollider.h"
#include "service/ServiceTypes.h"
#include "service/Service_Type.h"

class UnlockableUpgrades;
class Vexa_TowableObject;

class Vexa_RepairStation : public rs::Behaviour {
public:
    rs::Ref<UnlockableUpgrades> upgradeController;  // scene data: the bay's upgrade zone
    rs::Ref<rs::SceneObject> lift;         // the current lift model's holder (set by UpdateLift); cars dock on it
    rs::Ref<rs::Animator> liftAnim;       // the current lift model's animator
    rs::Ref<Service_Type> serviceType;    // on the bay's own object, found on creation
    rs::Ref<rs::SceneObject> indicatorPopup;  // scene data: shown while a wheels car is on the hook
    rs::Ref<rs::BoxCollider> col;         // scene data: enabled from the start of a repair until the lift is down

    void Reflect(rs::Fields& f) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnFirstFrame() override;

    // The car has slid into place: raise the lift.
    void StartRepair(Vexa_TowableObject* to);
    // The last wheel is fitted: lower the lift and send the car off.
    void FinishRepair(Vexa_TowableObject* to);
    // A wheels car has docked on the lift: the bay is busy from now until that car has left.
    void StationDocked();

    void ActivateIndicatorPopup(ServiceTypes type);
    void DeactivateIndicatorPopup(ServiceTypes type);

    // Seconds of one raise or lowering at the current level.
    int LiftDuration() const;

private:
    void UpdateLift();
    rs::Routine _StartRepair(rs::Ref<Vexa_TowableObject> to);
    rs::Routine _FinishRepair(rs::Ref<Vexa_TowableObject> to);
    void SetMeter(Vexa_TowableObject* to, float removed, bool shown) const;
    void PlayLift(const char* state, float normalizedTime) const;

    bool listening_ = false;  // the run-time listeners are added once, however often the bay is enabled
};
