/*
 * Runs a zone that opens either by the player's level or by payment. OnCreate loads the zone's
 * saved state, and Initialize, on OnStatsLoaded, settles level zones and sets meshes and label.
 * For an income zone, OnTriggerStay starts SpendIncomeForUnlock, which pays through Player_Stats
 * once per frame and calls Unlock when nothing is left to pay. Leaving the zone stops the routine,
 * but what was paid stays saved.
 */
#include "Unlockable.h"

#include "behaviours/input/JoystickMovement.h"
#include "economy/Player_Stats.h"
#include "economy/SequenceManager.h"
#include "platform/core/TypeRegistry.h"
#include "platform/fx/ParticleEffect.h"
#include "platform/physics/Collider.h"
#include "platform/render/WorldText.h"
#include "platform/services/PreferenceStore.h"
#include "service/Vexa_GameController.h"
#include "service/Vexa_PlayerServiceController.h"

using namespace rs;

RS_REGISTER_TYPE(Unlockable)

namespace {
// Indexes the name table by the enum's value, so the names given to RS_ENUM_NAMES must keep the
// order of the enumerators.
const char* CategoryName(Unlockable::UnlockCategory c) {
    return EnumNames<Unlockable::UnlockCategory>::names[static_cast<size_t>(c)];
}

// The truck standing still: its carrier is on the collider's object, and its joystick mover says
// it is not moving.
bool IsPlayerAtRest(Collider* other) {
    SceneObject* g = other ? other->sceneObject() : nullptr;
    if (!g || !g->GetBehaviour<Vexa_PlayerServiceController>()) return false;
    JoystickMovement* mover = g->GetBehaviour<JoystickMovement>();
    return mover && !mover->isMoving;
}
}  // namespace

void Unlockable::Reflect(Fields& f) {
    f("unlockType", unlockType)("category", category)("unlockValue", unlockValue)("lockedMeshObject", lockedMeshObject)(
        "unlockedMeshObject", unlockedMeshObject)("unlockCriteriaText", unlockCriteriaText)("isUnlocked", isUnlocked)(
        "unlockStateKey", unlockStateKey)("remainingValueKey", remainingValueKey)("unlockFX", unlockFX);
}

// The keys come from the object's id, for example "Unlockable_42_unlocked", so a changed id would
// lose the saved progress. The state is loaded here already because SequenceManager reads
// isUnlocked when the stats arrive.
void Unlockable::OnCreate() {
    const std::string id = std::to_string(sceneObject()->id());
    unlockStateKey = "Unlockable_" + id + "_unlocked";
    remainingValueKey = "Unlockable_" + id + "_remainingValue";
    LoadUnlockState();
}

void Unlockable::OnEnable() {
    if (Player_Stats* stats = Player_Stats::Instance.Get())
        stats->OnStatsLoaded.AddListener(this, &Unlockable::Initialize);
}

void Unlockable::Initialize() {
    CheckUnlockStatus();
    UpdateUnlockCriteriaText();
}

void Unlockable::LoadUnlockState() {
    isUnlocked = Preferences::GetInt(unlockStateKey, 0) == 1;
    // Without a saved value the scene's own price stands. A price of 250 with 40 paid loads as
    // 210.
    unlockValue = isUnlocked ? 0 : Preferences::GetInt(remainingValueKey, unlockValue);
}

// Only level zones are decided afresh here; income zones keep the loaded state. A level zone saved
// as open loads with value 0, so the comparison holds and it stays open. Experience, effect and
// sequence step belong to Unlock and are not repeated on load.
void Unlockable::CheckUnlockStatus() {
    if (unlockType == UnlockType::Level && Player_Stats::Instance)
        isUnlocked = Player_Stats::Instance->level >= unlockValue;
    if (SceneObject* g = lockedMeshObject.Get()) g->SetActive(!isUnlocked);
    if (SceneObject* g = unlockedMeshObject.Get()) g->SetActive(isUnlocked);
    if (isUnlocked && category == UnlockCategory::GAS)
        if (Vexa_GameController* d = Vexa_GameController::Instance.Get(); d && !d->fuelUnlocked) d->fuelUnlocked = true;
    SaveUnlockState();
}

std::string Unlockable::PriceLabel() const { return std::string(CategoryName(category)) + " $" + std::to_string(unlockValue); }

void Unlockable::SetLabel(const std::string& text) {
    if (WorldText* t = unlockCriteriaText.Get()) t->text = text;
}

void Unlockable::UpdateUnlockCriteriaText() {
    if (isUnlocked)
        SetLabel("Unlocked");
    else if (unlockType == UnlockType::Income)
        SetLabel(PriceLabel());
    else
        SetLabel("Unlock at Level " + std::to_string(unlockValue));
}

void Unlockable::SaveUnlockState() {
    Preferences::SetInt(unlockStateKey, isUnlocked ? 1 : 0);
    Preferences::SetInt(remainingValueKey, unlockValue);
    Preferences::Save();
}

// The flag allows one routine per visit. It stays set when the income runs out, so payment resumes
// only after the truck has left and come to rest here again.
void Unlockable::OnTriggerStay(Collider* other) {
    if (isUnlocked || unlockType != UnlockType::Income || spendingStarted_) return;
    if (!IsPlayerAtRest(other)) return;
    spendingStarted_ = true;
    _Spending = StartRoutine(SpendIncomeForUnlock());
}

// Other colliders leaving are ignored, so they don't interrupt the truck's payment.
void Unlockable::OnTriggerLeave(Collider* other) {
    if (unlockType != UnlockType::Income || !other || !other->sceneObject()->GetBehaviour<Vexa_PlayerServiceController>())
        return;
    _Spending.Stop();
    _Spending.Reset();
    spendingStarted_ = false;
}

Routine Unlockable::SpendIncomeForUnlock() {
    for (;;) {
        Player_Stats* stats = Player_Stats::Instance.Get();
        if (!stats || stats->income <= 0 || unlockValue <= 0) break;
        int amount = 1;
        // From 100 up, a payment is the largest amount from 5 down to 1 that the income covers;
        // below that it is 1. With enough income, 102 goes to 97 in one frame and then falls by 1
        // per frame.
        if (unlockValue >= 100) {
            for (int a = 5; a >= 1; --a)
                if (stats->income >= a && unlockValue >= a) {
                    amount = a;
                    break;
                }
        }
        stats->SpendIncome(amount);
        unlockValue -= amount;
        SetLabel(PriceLabel());
        // Income and remaining price both change before the wait, so a stop between frames can't
        // separate them.
        SaveUnlockState();
        co_await WaitFrame{};
    }
    // Also reached when the income runs out, and then the zone stays locked. If the truck leaves
    // during the wait after the last payment, 0 is already saved, and the next rest in the zone
    // unlocks it without another payment.
    if (unlockValue <= 0) Unlock();
}

void Unlockable::Unlock() {
    isUnlocked = true;
    if (SceneObject* g = lockedMeshObject.Get()) g->SetActive(false);
    if (SceneObject* g = unlockedMeshObject.Get()) g->SetActive(true);
    SetLabel("Unlocked");
    if (Player_Stats* stats = Player_Stats::Instance.Get()) stats->AddExperience(20);
    if (category == UnlockCategory::GAS)
        if (Vexa_GameController* d = Vexa_GameController::Instance.Get(); d && !d->fuelUnlocked) {
            d->fuelUnlocked = true;
            d->SpawnObject();
        }
    if (SequenceManager* seq = SequenceManager::Instance.Get()) {
        const int step = seq->currentStepIndex;
        // Buying a zone completes only these steps. At step 5, for instance, the sequence waits
        // for UnlockableUpgrades instead.
        if (step == 3 || step == 4 || (step >= 8 && step <= 11)) seq->CompleteSequenceStep(step);
    }
    SaveUnlockState();
    if (ParticleEffect* fx = unlockFX.Get()) fx->Play();
}
