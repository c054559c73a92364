/*
 * Sells the levels of one piece of equipment one after another. OnCreate restores the level and
 * the part payment, and Initialize shows the matching object once the player's stats are loaded.
 * OnTriggerStay then starts SpendIncomeForUpgrade, which takes 1 per frame through Player_Stats
 * and hands over to UpgradeLevel when the price is met. UpgradeLevel switches the objects, gives
 * experience and reports to SequenceManager.
 */
#include "UnlockableUpgrades.h"

#include <algorithm>

#include "behaviours/input/JoystickMovement.h"
#include "economy/Player_Stats.h"
#include "economy/SequenceManager.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/fx/ParticleEffect.h"
#include "platform/physics/Collider.h"
#include "platform/render/WorldText.h"
#include "platform/services/PreferenceStore.h"
#include "service/Service_Type.h"
#include "service/Vexa_PlayerServiceController.h"
#include "service/Vexa_RepairStation.h"
#include "stations/Station_Fuel.h"

using namespace rs;

RS_REGISTER_TYPE(UnlockableUpgrades)

void UnlockableUpgrades::Reflect(Fields& f) {
    f("unlockValues", unlockValues)("levelObjects", levelObjects)("unlockCriteriaText", unlockCriteriaText)(
        "currentLevel", currentLevel)("amountSpentTowardsNextLevel", amountSpentTowardsNextLevel)(
        "levelStateKey", levelStateKey)("amountSpentKey", amountSpentKey)("OnUpgrade", OnUpgrade)("upgradeFX", upgradeFX);
}

void UnlockableUpgrades::OnCreate() {
    const std::string id = std::to_string(sceneObject()->id());
    levelStateKey = "UnlockableUpgrades_" + id + "_level";
    amountSpentKey = "UnlockableUpgrades_" + id + "_amountSpent";
    const int last = std::max(static_cast<int>(levelObjects.size()) - 1, 0);
    // A saved level beyond the objects is pulled back: 7 with four objects becomes 3. With no
    // objects the level is 0.
    currentLevel = std::clamp(Preferences::GetInt(levelStateKey, 0), 0, last);
    amountSpentTowardsNextLevel = std::max(Preferences::GetInt(amountSpentKey, 0), 0);
}

// If the stats are not loaded yet, their event starts the zone. If they are, that event has
// already passed, and OnFirstFrame initializes the zone instead, as for one that is first
// activated at a later step.
void UnlockableUpgrades::OnEnable() {
    Player_Stats* stats = Player_Stats::Instance.Get();
    if (stats && !stats->isInitialized) stats->OnStatsLoaded.AddListener(this, &UnlockableUpgrades::Initialize);
}

void UnlockableUpgrades::OnFirstFrame() {
    if (Player_Stats* stats = Player_Stats::Instance.Get(); stats && stats->isInitialized) Initialize();
}

void UnlockableUpgrades::Initialize() {
    UpdateLevelObjects();
    UpdateUnlockCriteriaText();
    Log::Info(ToString() + " has initialized");
}

SceneObject* UnlockableUpgrades::GetCurrentObject() const {
    return currentLevel >= 0 && currentLevel < static_cast<int>(levelObjects.size())
               ? levelObjects[static_cast<size_t>(currentLevel)].Get()
               : nullptr;
}

// A level outside the table costs 0, so SpendIncomeForUpgrade goes straight on to UpgradeLevel
// without taking income.
int UnlockableUpgrades::PriceOf(int level) const {
    return level >= 0 && level < static_cast<int>(unlockValues.size()) ? unlockValues[static_cast<size_t>(level)] : 0;
}

void UnlockableUpgrades::UpdateLevelObjects() {
    for (size_t i = 0; i < levelObjects.size(); ++i)
        if (SceneObject* g = levelObjects[i].Get()) g->SetActive(static_cast<int>(i) == currentLevel);
    // With three objects, level 2 is the last (2 + 1 == 3) and the zone switches itself off. This
    // holds on load too, so a fully upgraded zone doesn't come back.
    if (currentLevel + 1 == static_cast<int>(levelObjects.size())) sceneObject()->SetActive(false);
    // Raised on load as well as after an upgrade, so listeners also hear of the restored level.
    OnUpgrade.Invoke();
}

void UnlockableUpgrades::UpdateUnlockCriteriaText() {
    WorldText* label = unlockCriteriaText.Get();
    if (!label) return;
    if (!HasNextLevel())
        label->text = "Fully Upgraded";
    else
        label->text = "Level " + std::to_string(currentLevel + 2) + ": $" +
                      std::to_string(PriceOf(currentLevel + 1) - amountSpentTowardsNextLevel);
}

void UnlockableUpgrades::SaveState() {
    Preferences::SetInt(levelStateKey, currentLevel);
    Preferences::SetInt(amountSpentKey, amountSpentTowardsNextLevel);
    Preferences::Save();
}

// Looks for either kind of station above the zone; a missing station or marker counts as not busy.
// OnTriggerStay asks again until payment starts, so a waiting truck can begin once the station is
// free.
bool UnlockableUpgrades::StationBusy() const {
    if (auto* bay = GetBehaviourInAncestors<Vexa_RepairStation>(true))
        if (Service_Type* marker = bay->serviceType.Get(); marker && marker->inUse) return true;
    if (auto* fuel = GetBehaviourInAncestors<Station_Fuel>(true))
        if (Service_Type* marker = fuel->serviceType.Get(); marker && marker->inUse) return true;
    return false;
}

void UnlockableUpgrades::OnTriggerStay(Collider* other) {
    if (!HasNextLevel() || spendingStarted_ || !other) return;
    SceneObject* g = other->sceneObject();
    if (!g->GetBehaviour<Vexa_PlayerServiceController>()) return;
    JoystickMovement* mover = g->GetBehaviour<JoystickMovement>();
    if (!mover || mover->isMoving || StationBusy()) return;
    // Stays set until the truck leaves, so each visit buys at most one level.
    spendingStarted_ = true;
    _Spending = StartRoutine(SpendIncomeForUpgrade());
}

// Only the truck's leaving stops the payment. The amount paid so far is already saved and counts
// on the next visit.
void UnlockableUpgrades::OnTriggerLeave(Collider* other) {
    if (!other || !other->sceneObject()->GetBehaviour<Vexa_PlayerServiceController>()) return;
    _Spending.Stop();
    _Spending.Reset();
    spendingStarted_ = false;
}

Routine UnlockableUpgrades::SpendIncomeForUpgrade() {
    // The two counters move in opposite directions and keep adding up to the price: 50 with 20
    // paid leaves 30, which takes 30 payments.
    int required = PriceOf(currentLevel + 1) - amountSpentTowardsNextLevel;
    for (;;) {
        Player_Stats* stats = Player_Stats::Instance.Get();
        if (!stats || stats->income <= 0 || required <= 0) break;
        stats->SpendIncome(1);
        --required;
        ++amountSpentTowardsNextLevel;
        if (WorldText* label = unlockCriteriaText.Get())
            label->text = "Level " + std::to_string(currentLevel + 2) + ": $" + std::to_string(required);
        // Saved before the wait, so a stop between frames loses no payment that Player_Stats has
        // already taken.
        SaveState();
        co_await WaitFrame{};
    }
    // False when the income ran out first; the zone then keeps its part payment. A price already
    // paid in full gets here without another payment.
    if (required <= 0) UpgradeLevel();
}

void UnlockableUpgrades::UpgradeLevel() {
    if (!HasNextLevel()) return;
    ++currentLevel;
    // Reset before the label is rebuilt, because the label subtracts this amount from the next
    // level's price.
    amountSpentTowardsNextLevel = 0;
    UpdateLevelObjects();
    UpdateUnlockCriteriaText();
    if (Player_Stats* stats = Player_Stats::Instance.Get()) stats->AddExperience(20);
    // SequenceManager ignores this unless step 5 is the current one, so upgrades at other times
    // don't move the sequence.
    if (SequenceManager* seq = SequenceManager::Instance.Get()) seq->CompleteSequenceStep(5);
    SaveState();
    if (ParticleEffect* fx = upgradeFX.Get()) fx->Play();
}
