/*
 * Holds the player's income, experience and level, and keeps the preference store, the money
 * counter and the experience bar in step with them. LoadStats runs on the game controller's
 * OnLevelLoad and ends by raising OnStatsLoaded, which the unlock zones and the step sequence wait
 * for. Later changes go through EarnIncome, SpendIncome or AddExperience, which change the value
 * first, then the display, then save.
 */
#include "Player_Stats.h"

#include <algorithm>

#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"
#include "platform/services/PreferenceStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "shell/GameController.h"
#include "shell/UIController.h"

using namespace rs;

RS_REGISTER_TYPE(Player_Stats)
RS_REGISTER_METHOD(Player_Stats, EarnIncome)
RS_REGISTER_METHOD(Player_Stats, SpendIncome)
RS_REGISTER_METHOD(Player_Stats, AddExperience)

Ref<Player_Stats> Player_Stats::Instance;

void Player_Stats::Reflect(Fields& f) {
    f("isInitialized", isInitialized)("income", income)("experience", experience)("level", level)(
        "levelThresholds", levelThresholds)("OnStatsLoaded", OnStatsLoaded)("OnMoneyCollected", OnMoneyCollected);
}

// An empty result means the fields pass. The strict rise keeps UpdateExperienceUI from dividing by
// zero, and the minimum size gives each level below maxLevel a next threshold.
std::string Player_Stats::ValidateFields() const {
    if (levelThresholds.size() < static_cast<size_t>(maxLevel))
        return "field \"levelThresholds\": needs at least " + std::to_string(maxLevel) + " values, has " +
               std::to_string(levelThresholds.size());
    for (size_t i = 1; i < levelThresholds.size(); ++i)
        if (levelThresholds[i] <= levelThresholds[i - 1])
            return "field \"levelThresholds\": values must rise (element " + std::to_string(i) + " does not)";
    return {};
}

void Player_Stats::OnCreate() { Instance = this; }

void Player_Stats::OnEnable() {
    if (GameController* gc = GameController::Instance.Get()) gc->OnLevelLoad.AddListener(this, &Player_Stats::LoadStats);
}

void Player_Stats::OnFrame() {
    if (Input::KeyPressed(Key::H)) EarnIncome(9999);
}

void Player_Stats::EarnIncome(int amount) {
    income += amount;
    if (UIController* ui = UIController::Instance.Get()) ui->IncrementMoney(amount, 0);
    OnMoneyCollected.Invoke();
    SaveStats();
}

// Takes the whole amount or nothing; an amount equal to the income is accepted and leaves 0. A
// refusal is only logged, so the zones' spending routines check the income before they call.
void Player_Stats::SpendIncome(int amount) {
    if (income < amount) {
        Log::Info("Not enough income to spend");
        return;
    }
    income -= amount;
    if (UIController* ui = UIController::Instance.Get()) ui->IncrementMoney(-amount, 0);
    SaveStats();
}

void Player_Stats::AddExperience(int exp) {
    if (level >= maxLevel) return;
    experience += exp;
    UpdateLevel();
    UpdateExperienceUI();
    SaveStats();
}

// A loop, because one gain may cross several thresholds. With the default table, level 2 and 260
// experience pass element 2 (250) and give level 3; element 3 (500) then stops it.
void Player_Stats::UpdateLevel() {
    while (level < maxLevel && static_cast<size_t>(level) < levelThresholds.size() &&
           experience >= levelThresholds[static_cast<size_t>(level)])
        ++level;
}

void Player_Stats::UpdateExperienceUI() {
    UIController* ui = UIController::Instance.Get();
    if (!ui) return;
    float fill = 1.0f;  // the top level has no next threshold: the bar shows full
    if (level < maxLevel && static_cast<size_t>(level) < levelThresholds.size() && level >= 1) {
        float low = static_cast<float>(levelThresholds[static_cast<size_t>(level - 1)]);
        float high = static_cast<float>(levelThresholds[static_cast<size_t>(level)]);
        // Level 3 with 260 experience lies between 250 and 500, so the bar shows 10 / 250 = 0.04.
        fill = (static_cast<float>(experience) - low) / (high - low);
    }
    if (Image* bar = ui->progressBarFill.Get()) bar->fillAmount = fill;
    if (Text* label = ui->playerLevelText.Get()) label->text = std::to_string(level);
}

void Player_Stats::SaveStats() {
    Preferences::SetInt("Income", income);
    Preferences::SetInt("Experience", experience);
    Preferences::SetInt("Level", level);
    Preferences::Save();
    if (GameController* gc = GameController::Instance.Get()) gc->SaveGameData();
}

void Player_Stats::LoadStats() {
    income = Preferences::GetInt("Income", 0);
    experience = Preferences::GetInt("Experience", 0);
    // A level outside the table (an edited or damaged save) would index past it.
    level = std::clamp(Preferences::GetInt("Level", 1), 1, maxLevel);
    UpdateExperienceUI();
    if (GameController* gc = GameController::Instance.Get()) gc->currentMoney = income;
    if (UIController* ui = UIController::Instance.Get()) ui->UpdateLevelStats();
    // Raised after income and level are set, because listeners read both: level zones compare the
    // level and SequenceManager reports the income.
    OnStatsLoaded.Invoke();
    isInitialized = true;
    Log::Info(ToString() + " has initialized");
}
