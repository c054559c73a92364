#pragma once
// An unlock zone: a locked placeholder with a label until its condition is met, then the unlocked
// content. A level zone opens by itself when the player's level has reached its value at load; an
// income zone is bought by standing still in it while income flows in frame by frame. Progress is
// saved at every payment under the zone's stable id.
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Referable.h"
#include "platform/core/Reflect.h"
#include "platform/core/Routine.h"

namespace rs {
class ParticleEffect;
class WorldText;
}  // namespace rs

class Unlockable : public rs::Behaviour {
public:
    enum class UnlockType { Level = 0, Income = 1 };
    enum class UnlockCategory { WHEELS = 0, GAS = 1, HELPER = 2 };

    UnlockType unlockType = UnlockType::Level;
    UnlockCategory category = UnlockCategory::WHEELS;
    // Level zone: the required level. Income zone: the price, then what is still to pay (saved).
    int unlockValue = 0;
    rs::Ref<rs::SceneObject> lockedMeshObject;
    rs::Ref<rs::SceneObject> unlockedMeshObject;
    rs::Ref<rs::WorldText> unlockCriteriaText;
    bool isUnlocked = false;
    std::string unlockStateKey;
    std::string remainingValueKey;
    rs::Ref<rs::ParticleEffect> unlockFX;

    void Reflect(rs::Fields& f) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnTriggerStay(rs::Collider* other) override;
    void OnTriggerLeave(rs::Collider* other) override;

    const rs::RoutineHandle& spending() const { return _Spending; }

private:
    void Initialize();
    void LoadUnlockState();
    void CheckUnlockStatus();
    void UpdateUnlockCriteriaText();
    void SetLabel(const std::string& text);
    void SaveUnlockState();
    rs::Routine SpendIncomeForUnlock();
    void Unlock();
    std::string PriceLabel() const;

    rs::RoutineHandle _Spending;
    bool spendingStarted_ = false;  // a routine was started since the player last left
};

RS_ENUM_NAMES(Unlockable::UnlockType, "Level", "Income")
RS_ENUM_NAMES(Unlockable::UnlockCategory, "WHEELS", "GAS", "HELPER")
