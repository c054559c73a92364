#include "service/Vexa_TowHook.h"

#include "platform/core/Engine.h"
#include "platform/core/Event.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "service/Service_Type.h"
#include "service/Vexa_PlayerServiceController.h"
#include "service/Vexa_RepairStation.h"
#include "service/Vexa_TowableObject.h"
#include "service/detail/ServicePeers.h"

using namespace rs;

namespace {
// Phase 2 turns the car to face away from the truck at a rate that grows with the angle left.
constexpr float kMinRotationSpeed = 0.5f;
constexpr float kMaxRotationSpeed = 5.0f;
constexpr float kReferenceAngle = 180.0f;  // degrees
const Vec3 kTowedLocalPosition{0.1f, -0.4f, 0};
const Vec3 kTowedLocalEuler{20, 90, 0};
}  // namespace

void Vexa_TowHook::Reflect(Fields& f) {
    f("attachableHook", attachableHook)("attachableMidPoint", attachableMidPoint)("alarmLight", alarmLight);
    // Run-time state, for the state dump and the inspector.
    f.Private("attachedObject", attachedObject).Private("originalLocalPos", originalLocalPos)
        .Private("isHooked", isHooked).Private("currentState", currentState);
}

// alarmLight is not reported, as the code checks it before each use.
std::string Vexa_TowHook::ValidateFields() const {
    if (!attachableHook) return "field \"attachableHook\": not set (the hook body that holds the car)";
    if (!attachableMidPoint) return "field \"attachableMidPoint\": not set (where the car is lifted to)";
    return {};
}

void Vexa_TowHook::OnFirstFrame() {
    if (attachableHook) originalLocalPos = attachableHook->transform()->localPosition();
}

void Vexa_TowHook::OnTriggerEnter(Collider* other) { TryGrab(other); }

// A car is touched once but may not be grabbable then (the hook busy with another, the car still
// on its way to its breakdown point): it is grabbed on a later step while it stays in the zone.
void Vexa_TowHook::OnTriggerStay(Collider* other) { TryGrab(other); }

void Vexa_TowHook::TryGrab(Collider* other) {
    if (isHooked || IsAttaching() || !other) return;
    Vexa_TowableObject* car = other->sceneObject()->GetBehaviour<Vexa_TowableObject>();
    if (!car || !car->WaitsForTheHook()) return;
    car->isHooked = true;
    attaching_ = car->sceneObject();
    attachRoutine_ = StartRoutine(_AttachToObject(car->sceneObject()));
    if (ParticleEffect* light = alarmLight.Get()) light->Play();
    if (Vexa_PlayerServiceController* carrier = Vexa_PlayerServiceController::Instance)
        carrier->onHook.Invoke(car->type);
    currentState = States::Towing;
}

void Vexa_TowHook::SetHookKinematic(bool kinematic) const {
    RigidBody* body = attachableHook ? attachableHook->GetBehaviour<RigidBody>() : nullptr;
    if (!body) return;
    body->isKinematic = kinematic;
    if (kinematic) return;
    // Placed frame by frame, the body would keep the speed of its last placing, which grows with
    // the frame step: it hangs on again moving with the truck, not flung off.
    const RigidBody* truck = GetBehaviourInAncestors<RigidBody>();
    body->SetVelocity(truck ? truck->velocity() : Vec3(0));
    body->SetAngularVelocity(Vec3(0));
}

Routine Vexa_TowHook::_AttachToObject(Ref<SceneObject> go) {
    Transform* hook = attachableHook ? attachableHook->transform() : nullptr;
    Vexa_TowableObject* car = go ? go->GetBehaviour<Vexa_TowableObject>() : nullptr;
    if (!hook || !car) co_return;

    // Phase 1: the hook body flies to the car's target point, following it if it moves.
    SetHookKinematic(true);
    float t = 0;
    Vec3 start = hook->position();
    Vec3 phase2Start = start;
    while (t < 1) {
        t += 2 * Time::step();
        const Vec3 target = car->targetPoint ? car->targetPoint->transform()->position() : go->transform()->position();
        hook->SetPosition(math::Lerp(start, target, t));
        phase2Start = hook->position();
        co_await WaitFrame{};
        if (!go) {
            AbandonGrab();
            co_return;
        }
    }

    isHooked = true;
    attachedObject = go;
    Transform* carT = go->transform();
    carT->SetParent(hook, true);
    t = 0;
    const Vec3 carLocalStart = carT->localPosition();
    car->GetHooked();
    const Vec3 offset = carT->position() - hook->position();

    // Phase 2: the car is lifted to the hanging point and turns to face away from the truck.
    Vec3 phase3HookStart = hook->localPosition();
    while (t < 1) {
        t += Time::step();
        hook->SetPosition(math::Lerp(phase2Start, attachableMidPoint ? attachableMidPoint->transform()->position()
                                                                     : phase2Start,
                                     t));
        carT->SetPosition(hook->position() + offset);
        const Quat target = math::LookRotation(-transform()->forward());
        const float rate = math::Clamp(math::Angle(target, carT->rotation()) / kReferenceAngle, kMinRotationSpeed,
                                       kMaxRotationSpeed);
        carT->SetRotation(math::Slerp(carT->rotation(), target, rate * Time::step()));
        phase3HookStart = hook->localPosition();
        co_await WaitFrame{};
        if (!go) {
            AbandonGrab();
            co_return;
        }
    }

    // Towed, the car is carried by the hierarchy alone.
    t = 0;
    if (RigidBody* body = car->GetRB()) Destroy(body);
    const Quat carRotationStart = carT->localRotation();
    const Quat carRotationEnd = math::Euler(kTowedLocalEuler);

    // Phase 3: hook body back to rest, car into the towing pose.
    while (t < 1) {
        t += 2 * Time::step();
        hook->SetLocalPosition(math::Lerp(phase3HookStart, originalLocalPos, t));
        carT->SetLocalPosition(math::Lerp(carLocalStart, kTowedLocalPosition, t));
        carT->SetLocalRotation(math::Lerp(carRotationStart, carRotationEnd, t));
        co_await WaitFrame{};
        if (!go) {
            AbandonGrab();
            co_return;
        }
    }
    car->ToggleBodyTrigger(false);
    SetHookKinematic(false);
    attaching_.Reset();
}

void Vexa_TowHook::SettleAttachNow() {
    if (!IsAttaching()) return;
    attachRoutine_.Stop();
    if (attachableHook) attachableHook->transform()->SetLocalPosition(originalLocalPos);
    if (Vexa_TowableObject* car = attaching_ ? attaching_->GetBehaviour<Vexa_TowableObject>() : nullptr) {
        // As after the second phase: the towed car has no body of its own.
        if (RigidBody* body = car->GetRB()) Destroy(body);
        car->ToggleBodyTrigger(false);
    }
    SetHookKinematic(false);
    attaching_.Reset();
}

// Called from inside the routine, so it does not stop it; the caller must return right after.
void Vexa_TowHook::AbandonGrab() {
    if (attachableHook) attachableHook->transform()->SetLocalPosition(originalLocalPos);
    SetHookKinematic(false);
    attaching_.Reset();
    DetachObject();
}

void Vexa_TowHook::OnTriggerLeave(Collider* other) {
    if (!other) return;
    SceneObject* station = other->sceneObject();
    if (!station->GetBehaviour<Vexa_RepairStation>() && !peers::IsFuelStation(station)) return;
    if (!isHooked) return;
    Vexa_TowableObject* car = attachedObject ? attachedObject->GetBehaviour<Vexa_TowableObject>() : nullptr;
    if (!car || car->isDocked) return;
    Service_Type* kind = station->GetBehaviour<Service_Type>();
    if (!kind || kind->inUse || kind->type != car->type) return;

    SettleAttachNow();
    car->transform()->SetParent(nullptr);
    car->DockAtStation(station->transform());
    DetachObject();
}

void Vexa_TowHook::DetachObject() {
    isHooked = false;
    currentState = States::Moving;
    if (ParticleEffect* light = alarmLight.Get()) light->Stop();
}

RS_REGISTER_TYPE(Vexa_TowHook)
