#include "service/Vexa_TowableObject.h"

#include "platform/core/Engine.h"
#include "platform/core/Event.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshFilter.h"
#include "service/Vexa_GameController.h"
#include "service/Vexa_PlayerServiceController.h"
#include "service/Vexa_RepairStation.h"
#include "service/detail/ServicePeers.h"

using namespace rs;

namespace {
constexpr float kSlideSeconds = 0.5f;
constexpr float kHappySeconds = 3.0f;
constexpr float kTossedWheelSeconds = 5.0f;
constexpr float kRebuiltBodyMass = 1000.0f;  // kg
const Vec3 kFuelDockPosition{0, 0, 1.5f};
const Vec3 kFuelDockEuler{0, 180, 0};
const Vec3 kLiftDockPosition{-11, 0, 0};
const Vec3 kLiftDockEuler{0, 90, 90};
}  // namespace

void Vexa_TowableObject::Reflect(Fields& f) {
    f("type", type)("targetPoint", targetPoint)("isHooked", isHooked)("bodyMesh", bodyMesh)(
        "dockedStation", dockedStation)("isDocked", isDocked)("isStaffTaskCompleted", isStaffTaskCompleted)(
        "hasPaid", hasPaid)("colorPalettes", colorPalettes)("carParts", carParts)("repairLevel", repairLevel)(
        "requirementPrompt", requirementPrompt)("requirementIconRenderer", requirementIconRenderer)(
        "happyIcon", happyIcon)("hookAreaIndicator", hookAreaIndicator)("wheelsHolder", wheelsHolder)(
        "wheels", wheels)("wheelsPrompts", wheelsPrompts)("wheelsMeter", wheelsMeter);
    peers::ReflectGasTank(f, "gasTank", gasTank);
    f("fuelMeter", fuelMeter)("smoke", smoke)("smokeTrail", smokeTrail);
    // Run-time state, for the state dump and the inspector.
    f.Private("canBreakdown", canBreakdown).Private("breakdownSlotIndex", breakdownSlotIndex)
        .Private("destination", destination).Private("wheelsToReplaceCount", wheelsToReplaceCount)
        .Private("wheelsReplacedCount", wheelsReplacedCount).Private("rb", rb).Private("agent", agent)
        .Private("anim", anim);
}

void Vexa_TowableObject::Awake() {
    rb = GetComponent<Rigidbody>();
    agent = GetComponent<NavMeshAgent>();
    anim = GetComponent<Animator>();
}

void Vexa_TowableObject::Start() { Initialize(); }

void Vexa_TowableObject::Update() {
    NavMeshAgent* a = agent.Get();
    if (!a || !a->isActiveAndEnabled() || a->pathPending() || a->remainingDistance() > a->stoppingDistance) return;
    if (canBreakdown)
        Breakdown();
    else if (hasPaid)
        Vanish();
}

void Vexa_TowableObject::Initialize() {
    wheels.clear();
    if (GameObject* holder = wheelsHolder.Get())
        for (size_t i = 0; i < holder->transform()->childCount(); ++i)
            wheels.emplace_back(holder->transform()->GetChild(i)->gameObject());

    if (colorPalettes.empty()) return;
    const int p = Random::Range(0, static_cast<int>(colorPalettes.size()));
    const Texture* palette = colorPalettes[static_cast<size_t>(p)].Get();
    for (const Ref<MeshRenderer>& part : carParts) {
        MeshRenderer* r = part.Get();
        if (!r) continue;
        // The renderer's own instances, so the template's shared materials keep their paint.
        const std::vector<Material*>& mats = r->materials();
        for (size_t slot = 0; slot < 2 && slot < mats.size(); ++slot) mats[slot]->SetTexture("_BaseMap", palette);
    }
}

void Vexa_TowableObject::ActivateAgent(GameObject* point, int pointIndex) {
    NavMeshAgent* a = agent.Get();
    if (!a) {
        Log::Error(Cat("Vexa_TowableObject on \"", gameObject()->Path(), "\": no NavMeshAgent to drive with"));
        return;
    }
    a->SetEnabled(true);
    if (point) {
        destination = point->transform()->position();
        canBreakdown = true;
        breakdownSlotIndex = pointIndex;
    } else {
        GameObject* to = Tagged(isStaffTaskCompleted ? "Cashier" : "Finish");
        if (!to) return;
        destination = to->transform()->position();
    }
    a->SetDestination(destination);
}

Rigidbody* Vexa_TowableObject::GetRB() const { return rb.Get(); }

Rigidbody* Vexa_TowableObject::SetRB() {
    if (!rb) {
        Rigidbody* body = gameObject()->AddComponent<Rigidbody>();
        body->mass = kRebuiltBodyMass;
        rb = body;
    }
    return rb.Get();
}

void Vexa_TowableObject::Breakdown() {
    DeactivateAgent();
    // Let go by the agent the body would roll on at its arrival speed; a broken-down car stops.
    if (Rigidbody* body = rb.Get()) {
        body->SetVelocity(Vec3(0));
        body->SetAngularVelocity(Vec3(0));
    }
    ToggleTrigger(true);
    canBreakdown = false;
    SetShown(hookAreaIndicator, true);
    SetShown(requirementPrompt, true);
    if (peers::CurrentSequenceStep() == 0) {
        peers::AddToSequenceStepAt(1, gameObject());
        peers::CompleteSequenceStep(0);
    }
    if (type == ServiceTypes::Fuel && peers::CurrentSequenceStep() == 6) {
        peers::AddToSequenceStepAt(7, gameObject());
        peers::CompleteSequenceStep(6);
    }
    if (ParticleSystem* s = smoke.Get()) s->Play();
}

void Vexa_TowableObject::GetHooked() {
    if (Rigidbody* body = GetRB()) {
        body->useGravity = false;
        body->isKinematic = true;
    }
    DeactivateAgent();
    ToggleBodyTrigger(true);
    SetShown(requirementPrompt, false);
    SetShown(hookAreaIndicator, false);
    // A car grabbed on its way to the point must not break down later wherever it next arrives.
    canBreakdown = false;
    const int slot = breakdownSlotIndex;
    breakdownSlotIndex = -1;
    if (Vexa_GameController* dispatcher = Vexa_GameController::Instance) dispatcher->ReleasePoint(type, slot);
}

void Vexa_TowableObject::DockAtStation(Transform* station) {
    isDocked = true;
    if (Rigidbody* body = rb.Get()) body->isKinematic = true;
    dockedStation = station ? station->gameObject() : nullptr;
    if (station && type == ServiceTypes::Fuel) {
        transform()->SetParent(station);
        StartRoutine(MoveTo(kFuelDockPosition, kFuelDockEuler));
        peers::FuelStationDocked(station->gameObject());
    } else if (station && type == ServiceTypes::Wheels) {
        Vexa_RepairStation* bay = station->gameObject()->GetComponent<Vexa_RepairStation>();
        GameObject* lift = bay ? bay->lift.Get() : nullptr;
        if (!lift)
            Log::Error(Cat("Vexa_TowableObject on \"", gameObject()->Path(), "\": the bay \"",
                           station->gameObject()->Path(), "\" has no lift; docking on the bay itself"));
        transform()->SetParent(lift ? lift->transform() : station);
        StartRoutine(MoveTo(kLiftDockPosition, kLiftDockEuler));
        if (bay) {
            repairLevel = peers::UpgradeLevel(bay->upgradeController) + 1;
            bay->StationDocked();
        }
    }
    if (Vexa_PlayerServiceController* carrier = Vexa_PlayerServiceController::Instance)
        carrier->onHookRelease.Invoke(type);
    if (ParticleSystem* s = smokeTrail.Get()) s->Stop();
    if (ParticleSystem* s = smoke.Get()) s->Stop();
}

Routine Vexa_TowableObject::MoveTo(Vec3 endPosition, Vec3 endEuler) {
    Transform* t = transform();
    const Vec3 startPosition = t->localPosition();
    const Quat startRotation = math::Euler(t->localEulerAngles());
    const Quat endRotation = math::Euler(endEuler);
    float progress = 0;
    while (progress < 1) {
        progress += Time::deltaTime() / kSlideSeconds;
        const float k = math::Clamp01(progress);
        t->SetLocalPosition(math::Lerp(startPosition, endPosition, k));
        t->SetLocalRotation(math::Lerp(startRotation, endRotation, k));
        co_await WaitFrame{};
    }
    SetReadyToService();
}

void Vexa_TowableObject::SetReadyToService() {
    GameObject* station = dockedStation.Get();
    if (!station) return;
    if (type == ServiceTypes::Fuel) {
        peers::FuelStationEnablePump(station, this);
    } else if (type == ServiceTypes::Wheels) {
        if (Vexa_RepairStation* bay = station->GetComponent<Vexa_RepairStation>()) bay->StartRepair(this);
    }
}

void Vexa_TowableObject::DeactivateAgent() {
    if (NavMeshAgent* a = agent.Get()) a->SetEnabled(false);
}

void Vexa_TowableObject::ToggleTrigger(bool toggle) {
    if (BoxCollider* box = GetComponent<BoxCollider>()) box->isTrigger = toggle;
}

void Vexa_TowableObject::ToggleBodyTrigger(bool toggle) {
    if (BoxCollider* box = bodyMesh ? bodyMesh->GetComponent<BoxCollider>() : nullptr) box->isTrigger = toggle;
}

void Vexa_TowableObject::InitiateService() {
    if (type == ServiceTypes::Wheels) TossWheels();
}

void Vexa_TowableObject::TossWheels() {
    for (size_t i = 0; i < wheels.size(); ++i) {
        GameObject* wheel = wheels[i].Get();
        if (!wheel) continue;
        Transform* wt = wheel->transform();
        // The old wheel drops away as a loose copy; the slot itself stays on the car, empty.
        GameObject* loose = Instantiate(wheel, wt->position(), wt->rotation());
        if (loose) {
            loose->transform()->SetLocalScale(wt->lossyScale());
            peers::StripWheelSlot(loose);
            auto* box = loose->AddComponent<BoxCollider>();
            box->isTrigger = false;
            // Fit the box to the wheel's mesh, so it rolls off rather than resting on a unit cube.
            if (auto* filter = loose->GetComponent<MeshFilter>(); filter && filter->drawnMesh()) {
                const Bounds& b = filter->drawnMesh()->bounds();
                if (b.extents != Vec3(0)) {
                    box->center = b.center;
                    box->size = b.size();
                }
            }
            loose->AddComponent<Rigidbody>();
            Destroy(loose, kTossedWheelSeconds);
        }
        peers::RemoveWheel(wheel, static_cast<int>(i));
        ++wheelsToReplaceCount;
        if (i < wheelsPrompts.size()) SetShown(wheelsPrompts[i], true);
    }
}

void Vexa_TowableObject::ReplaceWheel(int i) {
    ++wheelsReplacedCount;
    // Finish once: a fitting before the wheels came off, or after the repair was finished, must
    // not lower the lift (again) under the car.
    if (wheelsToReplaceCount > 0 && wheelsReplacedCount >= wheelsToReplaceCount && !isStaffTaskCompleted) {
        GameObject* station = dockedStation.Get();
        if (Vexa_RepairStation* bay = station ? station->GetComponent<Vexa_RepairStation>() : nullptr)
            bay->FinishRepair(this);
        isStaffTaskCompleted = true;
    }
    if (i >= 0 && static_cast<size_t>(i) < wheelsPrompts.size()) SetShown(wheelsPrompts[static_cast<size_t>(i)], false);
}

void Vexa_TowableObject::WalkAway() {
    transform()->SetParent(nullptr);
    SetRB()->isKinematic = false;
    ActivateAgent(nullptr, -1);
    SpawnTip();
    if (Animator* a = anim.Get()) a->CrossFade("Vexa_TowableObject_Happy", 1.0f);
    StartRoutine(_HappyEnding());
    if (type == ServiceTypes::Fuel && peers::CurrentSequenceStep() == 7) peers::CompleteSequenceStep(7);
}

void Vexa_TowableObject::SpawnTip() {
    Vexa_GameController* dispatcher = Vexa_GameController::Instance;
    GameObject* templ = dispatcher ? dispatcher->collectibleMoneyTemplate.Get() : nullptr;
    if (!templ) {
        if (repairLevel > 0)
            Log::Error(Cat("Vexa_TowableObject on \"", gameObject()->Path(),
                           "\": no money template on the dispatcher; no tips dropped"));
        return;
    }
    const Vec3 at = transform()->position();
    for (int i = 0; i < 3 * repairLevel; ++i) {
        GameObject* tip = Instantiate(templ);
        if (!tip) continue;
        const Vec2 u = Random::insideUnitCircle();
        tip->transform()->SetPosition({at.x + 2 + 2 * u.x, at.y, at.z + 2 + 2 * u.y});
        tip->transform()->SetLocalScale(tip->transform()->localScale() * 2.0f);
    }
}

Routine Vexa_TowableObject::_HappyEnding() {
    if (SpriteRenderer* icon = requirementIconRenderer.Get()) icon->sprite = happyIcon;
    SetShown(requirementPrompt, true);
    co_await WaitForSeconds(kHappySeconds);
    SetShown(requirementPrompt, false);
}

void Vexa_TowableObject::PayAtCounter() {
    if (GameObject* finish = Tagged("Finish")) {
        destination = finish->transform()->position();
        if (NavMeshAgent* a = agent.Get(); a && a->isActiveAndEnabled()) a->SetDestination(destination);
    }
    hasPaid = true;
}

void Vexa_TowableObject::Vanish() { Destroy(gameObject()); }

void Vexa_TowableObject::SetShown(const Ref<GameObject>& g, bool shown) const {
    if (GameObject* o = g.Get()) o->SetActive(shown);
}

GameObject* Vexa_TowableObject::Tagged(const char* tag) const {
    GameObject* g = Engine::Current().FindWithTag(tag);
    if (!g) Log::Error(Cat("Vexa_TowableObject on \"", gameObject()->Path(), "\": no object tagged \"", tag, "\""));
    return g;
}

RS_REGISTER_TYPE(Vexa_TowableObject)
RS_REGISTER_METHOD(Vexa_TowableObject, GetHooked)
RS_REGISTER_METHOD(Vexa_TowableObject, DeactivateAgent)
RS_REGISTER_METHOD(Vexa_TowableObject, ToggleBodyTrigger)
RS_REGISTER_METHOD(Vexa_TowableObject, InitiateService)
RS_REGISTER_METHOD(Vexa_TowableObject, ReplaceWheel)
RS_REGISTER_METHOD(Vexa_TowableObject, WalkAway)
RS_REGISTER_METHOD(Vexa_TowableObject, PayAtCounter)
