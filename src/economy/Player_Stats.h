#pragma once
// The player's spendable income, experience and level in the roadside game, kept in the preference
// store. Loads when the game controller announces the saved game, raises OnStatsLoaded, and mirrors
// every change of income into the money counter.
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Referable.h"

class Player_Stats : public rs::Behaviour {
public:
    static rs::Ref<Player_Stats> Instance;

    bool isInitialized = false;  // true once the saved values are loaded
    int income = 0;              // spendable money, not bounded
    int experience = 0;          // total experience earned
    int level = 1;               // 1..maxLevel
    static constexpr int maxLevel = 10;
    // Element k is the experience at which level k + 1 begins. At least maxLevel
    // values, each above the one before (ValidateFields).
    std::vector<int> levelThresholds{0, 100, 250, 500, 800, 1200, 1700, 2300, 3000, 3800};
    rs::Event<> OnStatsLoaded;
    rs::Event<> OnMoneyCollected;

    void Reflect(rs::Fields& f) override;
    std::string ValidateFields() const override;
    void OnCreate() override;
    void OnEnable() override;
    void OnFrame() override;

    void EarnIncome(int amount);
    void SpendIncome(int amount);
    void AddExperience(int exp);

private:
    void UpdateLevel();
    void UpdateExperienceUI();
    void SaveStats();
    void LoadStats();
};
