/*
 * Carries one customer car through its visit: driving in, breaking down, being towed, docking,
 * being serviced and leaving. Arrival, seen in OnFrame, leads to Breakdown or Vanish; the hook
 * calls GetHooked and later DockAtStation, whose slide ends in SetReadyToService and passes the
 * car to its station. For a wheels car the bay calls InitiateService once the lift is up,
 * ReplaceWheel counts the fittings, and WalkAway sends the car off. The flags canBreakdown and
 * hasPaid decide what an arrival means, so each stage must leave them right for the next.
 */
#include "service/Vexa_TowableObject.h"

#include "platform/core/Engine.h"
#include "platform/core/Event.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshRenderer.h"
#include "service/Vexa_GameController.h"
#include "service/Vexa_PlayerServiceController.h"
#include "service/Vexa_RepairStation.h"
#include "service/detail/ServicePeers.h"

using namespace rs;

namespace {
constexpr float kSlideSeconds = 0.5f;
constexpr float kHappySeconds = 3.0f;
constexpr float kTossedWheelSeconds = 5.0f;
// Given to the body that SetRB creates; the hook destroys the car's first one during the tow.
constexpr float kRebuiltBodyMass = 1000.0f;  // kg
// The docking poses are local to the parent chosen in DockAtStation: the station for fuel, the
// lift holder for wheels.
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

void Vexa_TowableObject::OnCreate() {
    rb = GetBehaviour<RigidBody>();
    agent = GetBehaviour<NavigationAgent>();
    anim = GetBehaviour<Animator>();
}

void Vexa_TowableObject::OnFirstFrame() { Initialize(); }

// Arrival test, made only while the agent is enabled and has its path. Breakdown disables the
// agent, so it is not repeated on the next frame. An arrival with neither flag set, as at the
// Cashier before payment, does nothing and the car waits there.
void Vexa_TowableObject::OnFrame() {
    NavigationAgent* a = agent.Get();
    if (!a || !a->enabledInTree() || a->pathPending() || a->remainingDistance() > a->stoppingDistance) return;
    if (canBreakdown)
        Breakdown();
    else if (hasPaid)
        Vanish();
}

// The child order of wheelsHolder becomes the wheel index, and wheelsPrompts must follow the same
// order. The list is cleared first so that entries already in it are not doubled.
void Vexa_TowableObject::Initialize() {
    wheels.clear();
    if (SceneObject* holder = wheelsHolder.Get())
        for (size_t i = 0; i < holder->transform()->childCount(); ++i)
            wheels.emplace_back(holder->transform()->GetChild(i)->sceneObject());

    if (colorPalettes.empty()) return;
    // The upper bound is size(), so p is a valid index only because Range leaves that bound out.
    const int p = Random::Range(0, static_cast<int>(colorPalettes.size()));
    const Texture* palette = colorPalettes[static_cast<size_t>(p)].Get();
    for (const Ref<MeshRenderer>& part : carParts) {
        MeshRenderer* r = part.Get();
        if (!r) continue;
        // The renderer's own instances, so the template's shared materials keep their paint.
        const std::vector<Material*>& mats = r->materials();
        // At most the first two material slots are painted; a renderer with one material gets only
        // slot 0.
        for (size_t slot = 0; slot < 2 && slot < mats.size(); ++slot) mats[slot]->SetTexture("_BaseMap", palette);
    }
}

// With a point, the car drives there to break down. Without one, pointIndex is ignored and the car
// heads for the Cashier if its service is done, otherwise for the Finish. That second path leaves
// canBreakdown alone and relies on it being false already.
void Vexa_TowableObject::ActivateAgent(SceneObject* point, int pointIndex) {
    NavigationAgent* a = agent.Get();
    if (!a) {
        Log::Error(Cat("Vexa_TowableObject on \"", sceneObject()->Path(), "\": no NavigationAgent to drive with"));
        return;
    }
    // Breakdown and GetHooked switch the agent off, and OnFrame ignores a disabled one, so it has
    // to be on again before the drive.
    a->SetEnabled(true);
    if (point) {
        destination = point->transform()->position();
        canBreakdown = true;
        breakdownSlotIndex = pointIndex;
    } else {
        SceneObject* to = Tagged(isStaffTaskCompleted ? "Cashier" : "Finish");
        if (!to) return;
        destination = to->transform()->position();
    }
    a->SetDestination(destination);
}

// The trigger flag alone is not enough: the hook sets isHooked as it starts a grab, and nothing in
// this class clears isHooked or isDocked, so a serviced car driving away is refused too.
bool Vexa_TowableObject::WaitsForTheHook() const {
    if (isHooked || isDocked || canBreakdown) return false;
    // The root box turns into a trigger when the car breaks down.
    const BoxCollider* box = GetBehaviour<BoxCollider>();
    return box && box->isTrigger;
}

// Puts the car in the state WaitsForTheHook looks for, without the prompts, smoke and sequence
// steps of Breakdown.
void Vexa_TowableObject::WaitForTheHook() {
    DeactivateAgent();
    canBreakdown = false;
    ToggleTrigger(true);
}

RigidBody* Vexa_TowableObject::GetRB() const { return rb.Get(); }

// Adds a body only when there is none, as after a tow, so an existing body keeps its own mass.
RigidBody* Vexa_TowableObject::SetRB() {
    if (!rb) {
        RigidBody* body = sceneObject()->AddBehaviour<RigidBody>();
        body->mass = kRebuiltBodyMass;
        rb = body;
    }
    return rb.Get();
}

void Vexa_TowableObject::Breakdown() {
    DeactivateAgent();
    // Let go by the agent the body would roll on at its arrival speed; a broken-down car stops.
    if (RigidBody* body = rb.Get()) {
        body->SetVelocity(Vec3(0));
        body->SetAngularVelocity(Vec3(0));
    }
    // This and clearing canBreakdown belong together: WaitsForTheHook needs both before the hook
    // may take the car.
    ToggleTrigger(true);
    canBreakdown = false;
    SetShown(hookAreaIndicator, true);
    SetShown(requirementPrompt, true);
    if (peers::CurrentSequenceStep() == 0) {
        // The car is added to the next step before the current one is completed, so it is already
        // there when the completion takes effect. The fuel case below keeps the same order.
        peers::AddToSequenceStepAt(1, sceneObject());
        peers::CompleteSequenceStep(0);
    }
    if (type == ServiceTypes::Fuel && peers::CurrentSequenceStep() == 6) {
        peers::AddToSequenceStepAt(7, sceneObject());
        peers::CompleteSequenceStep(6);
    }
    if (ParticleEffect* s = smoke.Get()) s->Play();
}

// Called by the hook at the end of its first phase. The body stops answering to gravity and
// forces, because from here the hook places the car itself.
void Vexa_TowableObject::GetHooked() {
    if (RigidBody* body = GetRB()) {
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
    // Cleared before the dispatcher is told, so a second call passes -1 instead of releasing the
    // same slot twice.
    breakdownSlotIndex = -1;
    if (Vexa_GameController* dispatcher = Vexa_GameController::Instance) dispatcher->ReleasePoint(type, slot);
}

// Attaches the car to its station and starts the slide into place. With a null station the car
// still counts as docked, but no slide starts and no service follows.
void Vexa_TowableObject::DockAtStation(Transform* station) {
    isDocked = true;
    if (RigidBody* body = rb.Get()) body->isKinematic = true;
    dockedStation = station ? station->sceneObject() : nullptr;
    if (station && type == ServiceTypes::Fuel) {
        // The parent is set before MoveTo starts, because MoveTo reads its starting pose in the
        // parent's local space. The wheels branch depends on the same order.
        transform()->SetParent(station);
        StartRoutine(MoveTo(kFuelDockPosition, kFuelDockEuler));
        peers::FuelStationDocked(station->sceneObject());
    } else if (station && type == ServiceTypes::Wheels) {
        Vexa_RepairStation* bay = station->sceneObject()->GetBehaviour<Vexa_RepairStation>();
        SceneObject* lift = bay ? bay->lift.Get() : nullptr;
        if (!lift)
            Log::Error(Cat("Vexa_TowableObject on \"", sceneObject()->Path(), "\": the bay \"",
                           station->sceneObject()->Path(), "\" has no lift; docking on the bay itself"));
        transform()->SetParent(lift ? lift->transform() : station);
        StartRoutine(MoveTo(kLiftDockPosition, kLiftDockEuler));
        if (bay) {
            // Fixed at docking for the tips paid later: level index 2 gives 3 here, and SpawnTip
            // then drops 3 * 3 = 9.
            repairLevel = peers::UpgradeLevel(bay->upgradeController) + 1;
            bay->StationDocked();
        }
    }
    // Sent for both kinds of car; the bay listens to it to hide its popup.
    if (Vexa_PlayerServiceController* carrier = Vexa_PlayerServiceController::Instance)
        carrier->onHookRelease.Invoke(type);
    if (ParticleEffect* s = smokeTrail.Get()) s->Stop();
    if (ParticleEffect* s = smoke.Get()) s->Stop();
}

// Slides the car to a local pose in half a second: a step of 0.02 s adds 0.04, so it takes about
// 25 frames. Clamping k makes the last frame land exactly on the end pose instead of past it.
Routine Vexa_TowableObject::MoveTo(Vec3 endPosition, Vec3 endEuler) {
    Transform* t = transform();
    const Vec3 startPosition = t->localPosition();
    const Quat startRotation = math::Euler(t->localEuler());
    const Quat endRotation = math::Euler(endEuler);
    float progress = 0;
    while (progress < 1) {
        progress += Time::step() / kSlideSeconds;
        const float k = math::Clamp01(progress);
        t->SetLocalPosition(math::Lerp(startPosition, endPosition, k));
        t->SetLocalRotation(math::Lerp(startRotation, endRotation, k));
        co_await WaitFrame{};
    }
    // Service starts only here, once the slide is over, so the lift does not begin to move under a
    // car still sliding.
    SetReadyToService();
}

// Without a docked station the car stays where it is and no service begins.
void Vexa_TowableObject::SetReadyToService() {
    SceneObject* station = dockedStation.Get();
    if (!station) return;
    if (type == ServiceTypes::Fuel) {
        peers::FuelStationEnablePump(station, this);
    } else if (type == ServiceTypes::Wheels) {
        if (Vexa_RepairStation* bay = station->GetBehaviour<Vexa_RepairStation>()) bay->StartRepair(this);
    }
}

void Vexa_TowableObject::DeactivateAgent() {
    if (NavigationAgent* a = agent.Get()) a->SetEnabled(false);
}

void Vexa_TowableObject::ToggleTrigger(bool toggle) {
    if (BoxCollider* box = GetBehaviour<BoxCollider>()) box->isTrigger = toggle;
}

// Acts on the box of bodyMesh, whereas ToggleTrigger acts on the root box that WaitsForTheHook
// reads. It is a trigger from GetHooked until the hook has settled the car.
void Vexa_TowableObject::ToggleBodyTrigger(bool toggle) {
    if (BoxCollider* box = bodyMesh ? bodyMesh->GetBehaviour<BoxCollider>() : nullptr) box->isTrigger = toggle;
}

void Vexa_TowableObject::InitiateService() {
    if (type == ServiceTypes::Wheels) TossWheels();
}

// Throws off each wheel still present. An empty entry is skipped without shifting the others, so i
// stays the wheel's own index for RemoveWheel and the prompts.
void Vexa_TowableObject::TossWheels() {
    for (size_t i = 0; i < wheels.size(); ++i) {
        SceneObject* wheel = wheels[i].Get();
        if (!wheel) continue;
        Transform* wt = wheel->transform();
        // The old wheel drops away as a loose copy; the slot itself stays on the car, empty.
        SceneObject* loose = Clone(wheel, wt->position(), wt->rotation());
        if (loose) {
            // The copy needs the full world scale as its own: a wheel of 0.5 under a car scaled by
            // 2 gets 1.
            loose->transform()->SetLocalScale(wt->worldScale());
            peers::StripWheelSlot(loose);
            auto* box = loose->AddBehaviour<BoxCollider>();
            box->isTrigger = false;
            // Fit the box to the wheel's mesh, so it rolls off rather than resting on a unit cube.
            if (auto* shown = loose->GetBehaviour<MeshRenderer>(); shown && shown->drawnMesh()) {
                const Bounds& b = shown->drawnMesh()->bounds();
                // A mesh with zero extents would give a box without volume, so the default box is
                // kept then.
                if (b.extents != Vec3(0)) {
                    box->center = b.center;
                    box->size = b.size();
                }
            }
            loose->AddBehaviour<RigidBody>();
            Destroy(loose, kTossedWheelSeconds);
        }
        peers::RemoveWheel(wheel, static_cast<int>(i));
        // Counted even if no loose copy could be made, since the slot has been emptied either way.
        // ReplaceWheel waits for this number of fittings.
        ++wheelsToReplaceCount;
        if (i < wheelsPrompts.size()) SetShown(wheelsPrompts[i], true);
    }
}

// With four wheels thrown off, the fourth fitting starts the lowering; a fifth only hides its
// prompt, because isStaffTaskCompleted is set by then.
void Vexa_TowableObject::ReplaceWheel(int i) {
    ++wheelsReplacedCount;
    // Finish once: a fitting before the wheels came off, or after the repair was finished, must
    // not lower the lift (again) under the car.
    if (wheelsToReplaceCount > 0 && wheelsReplacedCount >= wheelsToReplaceCount && !isStaffTaskCompleted) {
        SceneObject* station = dockedStation.Get();
        if (Vexa_RepairStation* bay = station ? station->GetBehaviour<Vexa_RepairStation>() : nullptr)
            bay->FinishRepair(this);
        // Has to be set before WalkAway, which reads it through ActivateAgent to choose the
        // Cashier. The bay's routine waits at least one frame before that call, so setting it here
        // is early enough.
        isStaffTaskCompleted = true;
    }
    if (i >= 0 && static_cast<size_t>(i) < wheelsPrompts.size()) SetShown(wheelsPrompts[static_cast<size_t>(i)], false);
}

// Called once service is over. The car leaves its parent first, so that it no longer moves with
// the lift or station, then gets a body again and a destination.
void Vexa_TowableObject::WalkAway() {
    transform()->SetParent(nullptr);
    SetRB()->isKinematic = false;
    ActivateAgent(nullptr, -1);
    SpawnTip();
    if (Animator* a = anim.Get()) a->CrossFade("Vexa_TowableObject_Happy", 1.0f);
    StartRoutine(_HappyEnding());
    if (type == ServiceTypes::Fuel && peers::CurrentSequenceStep() == 7) peers::CompleteSequenceStep(7);
}

// Drops three tips per repairLevel: level 2 gives 6, level 0 none. A missing template is logged
// only when tips were due.
void Vexa_TowableObject::SpawnTip() {
    Vexa_GameController* dispatcher = Vexa_GameController::Instance;
    SceneObject* templ = dispatcher ? dispatcher->collectibleMoneyTemplate.Get() : nullptr;
    if (!templ) {
        if (repairLevel > 0)
            Log::Error(Cat("Vexa_TowableObject on \"", sceneObject()->Path(),
                           "\": no money template on the dispatcher; no tips dropped"));
        return;
    }
    const Vec3 at = transform()->position();
    for (int i = 0; i < 3 * repairLevel; ++i) {
        SceneObject* tip = Clone(templ);
        if (!tip) continue;
        const Vec2 u = Random::PointInUnitCircle();
        // The circle has radius 2 and its centre is 2 off the car on both axes, so tips land
        // between 0 and 4 units away along x and z, to one side of the car.
        tip->transform()->SetPosition({at.x + 2 + 2 * u.x, at.y, at.z + 2 + 2 * u.y});
        tip->transform()->SetLocalScale(tip->transform()->localScale() * 2.0f);
    }
}

// Reuses the requirement prompt with the happy sprite for three seconds. The former sprite is not
// put back.
Routine Vexa_TowableObject::_HappyEnding() {
    if (SpriteRenderer* icon = requirementIconRenderer.Get()) icon->sprite = happyIcon;
    SetShown(requirementPrompt, true);
    co_await WaitSeconds(kHappySeconds);
    SetShown(requirementPrompt, false);
}

// Sends the car on to the Finish and sets hasPaid, which makes its next arrival end in Vanish.
// Without an object tagged Finish the flag is still set, so the car vanishes where its current
// drive ends.
void Vexa_TowableObject::PayAtCounter() {
    if (SceneObject* finish = Tagged("Finish")) {
        destination = finish->transform()->position();
        if (NavigationAgent* a = agent.Get(); a && a->enabledInTree()) a->SetDestination(destination);
    }
    hasPaid = true;
}

void Vexa_TowableObject::Vanish() { Destroy(sceneObject()); }

void Vexa_TowableObject::SetShown(const Ref<SceneObject>& g, bool shown) const {
    if (SceneObject* o = g.Get()) o->SetActive(shown);
}

// Logs a missing tag and returns null, so callers must test the result.
SceneObject* Vexa_TowableObject::Tagged(const char* tag) const {
    SceneObject* g = Engine::Current().FindFirstWithTag(tag);
    if (!g) Log::Error(Cat("Vexa_TowableObject on \"", sceneObject()->Path(), "\": no object tagged \"", tag, "\""));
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
