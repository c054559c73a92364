#pragma once
// An upgrade zone: buys successive levels of one piece of equipment (each level its own object;
// exactly the current one shows) one unit of income per frame while the truck stands still in it.
// Level and amount paid are saved at every payment; at the last level the zone itself goes away.
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Referable.h"
#include "platform/core/Reflect.h"
#include "platform/core/Routine.h"

namespace rs {
class ParticleEffect;
class WorldText;
}  // namespace rs

class UnlockableUpgrades : public rs::Behaviour {
public:
    std::vector<int> unlockValues;                  // [L]: price of level L from L − 1; [0] unused
    std::vector<rs::Ref<rs::SceneObject>> levelObjects;  // one per level, from 0
    rs::Ref<rs::WorldText> unlockCriteriaText;
    int currentLevel = 0;                  // loaded on creation
    int amountSpentTowardsNextLevel = 0;   // loaded on creation
    std::string levelStateKey;
    std::string amountSpentKey;
    rs::Event<> OnUpgrade;
    rs::Ref<rs::ParticleEffect> upgradeFX;

    void Reflect(rs::Fields& f) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnFirstFrame() override;
    void OnTriggerStay(rs::Collider* other) override;
    void OnTriggerLeave(rs::Collider* other) override;

    int GetCurrentLevel() const { return currentLevel; }
    rs::SceneObject* GetCurrentObject() const;
    const rs::RoutineHandle& spending() const { return _Spending; }

private:
    void Initialize();
    void UpdateLevelObjects();
    void UpdateUnlockCriteriaText();
    void SaveState();
    rs::Routine SpendIncomeForUpgrade();
    void UpgradeLevel();
    int PriceOf(int level) const;
    bool HasNextLevel() const { return currentLevel + 1 < static_cast<int>(levelObjects.size()); }
    bool StationBusy() const;

    rs::RoutineHandle _Spending;
    bool spendingStarted_ = false;
    bool initialized_ = false;
};
