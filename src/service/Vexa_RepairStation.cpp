/*
 * Runs the bay's lift through two routines, one raising it under a docked car and one lowering it
 * again. StationDocked marks the station in use, StartRepair runs the raise and ends by having the
 * car begin its service, and FinishRepair runs the lowering, sends the car off and frees the
 * station. Both routines drive the animation and the car's meter from one progress value.
 * UpdateLift chooses the model they animate, on the first frame and from the upgrade zone's
 * listener.
 */
#include "service/Vexa_RepairStation.h"

#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Event.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/RadialSegmentedMeter.h"
#include "service/Service_Lift.h"
#include "service/Vexa_PlayerServiceController.h"
#include "service/Vexa_TowableObject.h"
#include "service/detail/ServicePeers.h"

using namespace rs;

namespace {
constexpr float kPauseBeforeRaise = 1.0f;  // s
constexpr int kSlowestLiftSeconds = 5;
}  // namespace

void Vexa_RepairStation::Reflect(Fields& f) {
    peers::ReflectUpgradeZone(f, "upgradeController", upgradeController);
    f("lift", lift)("liftAnim", liftAnim)("serviceType", serviceType)("indicatorPopup", indicatorPopup)("col", col);
}

// A bay without a Service_Type still runs: each use tests the reference first, and the busy flag
// is then not kept.
void Vexa_RepairStation::OnCreate() { serviceType = GetBehaviour<Service_Type>(); }

void Vexa_RepairStation::OnEnable() {
    if (listening_) return;
    listening_ = true;
    peers::ListenToUpgrade(upgradeController, this, [this] { UpdateLift(); });
    // The controller has to exist at the first enabling, because listening_ is already set and
    // later enablings return before this point.
    if (Vexa_PlayerServiceController* carrier = Vexa_PlayerServiceController::Instance) {
        carrier->onHook.AddListener(this, &Vexa_RepairStation::ActivateIndicatorPopup);
        carrier->onHookRelease.AddListener(this, &Vexa_RepairStation::DeactivateIndicatorPopup);
    }
}

void Vexa_RepairStation::OnFirstFrame() { UpdateLift(); }

// Both operands are int, so the remainder is dropped: at level index 2, 5 / 3 gives 1. The result
// can be 0, so a caller must test it before dividing by it.
int Vexa_RepairStation::LiftDuration() const {
    return kSlowestLiftSeconds / (peers::UpgradeLevel(upgradeController) + 1);
}

// Points lift and liftAnim at the current level's model. When no model is found, both keep their
// former values.
void Vexa_RepairStation::UpdateLift() {
    // Without an upgrade zone the bay has a single lift model among its own children.
    SceneObject* level = upgradeController.WasSet() ? peers::UpgradeCurrentObject(upgradeController) : sceneObject();
    Service_Lift* model = level ? level->GetBehaviourInDescendants<Service_Lift>(true) : nullptr;
    if (!model) {
        Log::Error(Cat("Vexa_RepairStation on \"", sceneObject()->Path(), "\": no Service_Lift in the current level"));
        return;
    }
    SceneObject* oldHolder = lift.Get();
    SceneObject* newHolder = model->liftHolder.Get();
    // A car still on the old model moves over with its pose, instead of vanishing with that model.
    if (oldHolder && newHolder && oldHolder != newHolder) {
        // Collected first and moved afterwards, because SetParent takes children out of the list
        // this loop is indexing.
        std::vector<Transform*> cars;
        for (size_t i = 0; i < oldHolder->transform()->childCount(); ++i) {
            Transform* c = oldHolder->transform()->GetChild(i);
            if (c->sceneObject()->GetBehaviour<Vexa_TowableObject>()) cars.push_back(c);
        }
        for (Transform* c : cars) c->SetParent(newHolder->transform(), false);
    }
    lift = newHolder;
    liftAnim = model->anim;
}

// The tow hook refuses a station that is in use, so this closes the bay during the car's slide,
// before StartRepair runs.
void Vexa_RepairStation::StationDocked() {
    if (Service_Type* s = serviceType.Get()) s->inUse = true;
}

void Vexa_RepairStation::StartRepair(Vexa_TowableObject* to) {
    StartRoutine(_StartRepair(to));
    if (Service_Type* s = serviceType.Get()) s->inUse = true;
}

void Vexa_RepairStation::FinishRepair(Vexa_TowableObject* to) {
    // Still busy while lowering: the car is on the lift until _FinishRepair sends it away.
    StartRoutine(_FinishRepair(to));
}

// Does nothing for a null car or one without a meter, so the routines can keep calling it after
// the car is gone.
void Vexa_RepairStation::SetMeter(Vexa_TowableObject* to, float removed, bool shown) const {
    RadialSegmentedMeter* meter = to ? to->wheelsMeter.Get() : nullptr;
    if (!meter) return;
    meter->removedSegments = removed;
    meter->sceneObject()->SetActive(shown);
}

void Vexa_RepairStation::PlayLift(const char* state, float normalizedTime) const {
    // The lift follows the routine's progress rather than playing freely; past the ends it holds.
    if (Animator* a = liftAnim.Get()) a->Play(state, -1, math::Clamp01(normalizedTime));
}

// The car is held as a Ref and looked up again after each wait, since it can be destroyed
// meanwhile; the lift then still completes its movement.
Routine Vexa_RepairStation::_StartRepair(Ref<Vexa_TowableObject> to) {
    if (BoxCollider* c = col.Get()) c->SetEnabled(true);
    co_await WaitSeconds(kPauseBeforeRaise);
    // The hook destroys the body of a car it has towed, so for such a car GetRB gives null and
    // nothing happens here.
    if (Vexa_TowableObject* car = to.Get())
        if (RigidBody* body = car->GetRB()) body->isKinematic = true;
    float t = 0;
    // Read once, so the speed stays the same for the whole movement.
    const int duration = LiftDuration();
    PlayLift("Lift_Up", 0);
    SetMeter(to.Get(), 1, true);
    // With a duration of 2 and a step of 0.02 s, t grows by 0.01 a frame, so the raise takes about
    // 100 frames while the meter runs from 1 down to 0.
    while (t < 1) {
        // A duration of 0 finishes in a single step.
        t += duration > 0 ? Time::step() / static_cast<float>(duration) : math::kInfinity;
        SetMeter(to.Get(), 1 - math::Clamp01(t), true);
        PlayLift("Lift_Up", t);
        co_await WaitFrame{};
    }
    SetMeter(to.Get(), 1, false);
    // Called only once the lift is up: for a wheels car this throws off the old wheels and sets
    // the count that ReplaceWheel checks.
    if (Vexa_TowableObject* car = to.Get()) car->InitiateService();
}

Routine Vexa_RepairStation::_FinishRepair(Ref<Vexa_TowableObject> to) {
    float t = 0;
    const int duration = LiftDuration();
    SetMeter(to.Get(), 1, true);
    while (t < 1) {
        t += duration > 0 ? Time::step() / static_cast<float>(duration) : math::kInfinity;
        // Lowering is the raise played backwards: t = 0.25 shows the pose at 0.75. The last step
        // can pass 1, and PlayLift clamps the negative result to 0.
        PlayLift("Lift_Up", 1 - t);
        SetMeter(to.Get(), 1 - math::Clamp01(t), true);
        co_await WaitFrame{};
    }
    PlayLift("Lift_Idle", 0);
    SetMeter(to.Get(), 1, false);
    if (BoxCollider* c = col.Get()) c->SetEnabled(false);
    if (Vexa_TowableObject* car = to.Get()) car->WalkAway();
    // Cleared last, after WalkAway has taken the car off the lift, and also when the car no longer
    // exists, so a lost car does not keep the bay busy.
    if (Service_Type* s = serviceType.Get()) s->inUse = false;
}

// The hook events fire for cars of either kind, so the type is tested here.
void Vexa_RepairStation::ActivateIndicatorPopup(ServiceTypes type) {
    if (type == ServiceTypes::Wheels && indicatorPopup) indicatorPopup->SetActive(true);
}

void Vexa_RepairStation::DeactivateIndicatorPopup(ServiceTypes type) {
    if (type == ServiceTypes::Wheels && indicatorPopup) indicatorPopup->SetActive(false);
}

RS_REGISTER_TYPE(Vexa_RepairStation)
RS_REGISTER_METHOD(Vexa_RepairStation, ActivateIndicatorPopup)
RS_REGISTER_METHOD(Vexa_RepairStation, DeactivateIndicatorPopup)
