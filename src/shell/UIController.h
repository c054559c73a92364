#pragma once
// The shell's user interface: switches the panels (start, HUD, settings, level complete, game over,
// fade), shows the level number and the money counter, animates the counter when money changes,
// formats amounts, plays the level-complete stars, shows the guide button once per scene and spawns
// pop-up texts (praise expressions, floating cash). Forwards the settings buttons to GameManager.
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Math.h"
#include "platform/core/Referable.h"
#include "platform/core/Routine.h"

namespace rs {
class Image;
class ParticleEffect;
class Text;
}  // namespace rs
class GameController;
class GameManager;

class UIController : public rs::Behaviour {
public:
    static constexpr float kCountingFontSize = 70;  // canvas units, while the counter runs
    static constexpr float kMoneyFontSize = 60;     // canvas units, at rest

    static rs::Ref<UIController> Instance;

    rs::Ref<GameManager> manager;  // found on creation: this object or its nearest ancestor
    rs::Ref<GameController> gc;    // found on creation: below the manager
    rs::Ref<rs::SceneObject> startPanel;
    rs::Ref<rs::SceneObject> hudPanel, hudBonusPanel;  // either may be absent
    rs::Ref<rs::SceneObject> settingsPanel;
    rs::Ref<rs::SceneObject> sfxBtn, vibrationBtn;  // child 1 of each is its off marker
    rs::Ref<rs::SceneObject> levelCompleteScorePanel, levelCompleteStarsPanel;
    rs::Ref<rs::SceneObject> endStarsHolder;  // child i is star slot i; child 1 of a slot is its lit star
    rs::Ref<rs::ParticleEffect> confettiBurst;  // played when the stars panel opens
    rs::Ref<rs::SceneObject> gameOverPanel;
    rs::Ref<rs::SceneObject> fadePanel;
    rs::Ref<rs::SceneObject> totalMoneyPanel;
    rs::Ref<rs::Text> totalMoneyTxt;   // the money counter; may be absent
    rs::Ref<rs::Text> levelText;       // "LEVEL n"; may be absent
    rs::Ref<rs::Text> playerLevelText;  // written by the player's stats
    rs::Ref<rs::Image> progressBarFill;  // written by the game modes, fill 0..1
    rs::Ref<rs::SceneObject> guideBtn;    // with an Animator that has "Quorl_Guide_Close"
    rs::Ref<rs::SceneObject> gdprBtn;     // privacy button; this game collects nothing to ask about
    rs::Ref<rs::SceneObject> expressionStaticHolder;  // parent of every pop-up; its child count limits them
    rs::Ref<rs::Text> expressionTxtPositive;  // templates: plain expression,
    rs::Ref<rs::Text> expressionStaticTxt;    // static expression (Animator with "ExpStatic_AppearPerfect"),
    rs::Ref<rs::Text> cashExpression;         // cash pop-up
    std::vector<std::string> expressionTextsPositive, expressionTextsNegative, expressionPerfectTexts;
    std::vector<rs::Color> expressionColors, expressionPerfectColors;
    rs::Event<> onStartScreenDisabled;  // emptied on creation; run-time listeners only

    void Reflect(rs::Fields& f) override;
    void OnCreate() override;

    void UpdateLevelStats();
    // Changes the money at once (within 0..GameController::kMoneyLimit) and counts the label there.
    void IncrementMoney(int income, float delay);
    rs::Routine UpdateTotalMoney(int income, int startMoney, float delay);
    // 999 → "999", 1000 → "1.00k", 2500000 → "2.50mn"; always with a full stop.
    static std::string FormatAmount(int amount);

    void ActivateLevelComplete(bool starsPanel, int stars);
    rs::Routine UpdateLevelCompleteScreen(int stars);
    void ActivateGameOverPanel();
    void ActivateStartScreen();
    void DeactivateStartPanel();
    void ActivateSettingsPanel();
    void DeactivateSettingsPanel();
    void ActivateFadeScreen();
    void ActivateTotalMoneyPanel();
    void ActivateGuideButton();
    rs::Routine DeactivateGuideButton(float delay);

    void SpawnExpressionPositive();
    void SpawnExpressionNegative();
    void SpawnStaticExpressionPositive(bool isPerfect);
    // A short greeting after time away: "Welcome back! +$<amount>", gone after a few seconds.
    void ShowWelcomeBack(int amount);
    // Timed routines the caller starts; positions are in the UI's world space. `mult` > 0 is the
    // speed: the pop-up lasts 1 / mult seconds of scaled time.
    rs::Routine SpawnPositiveCash(int amount, rs::Vec3 startPos, rs::Vec3 endPos, float mult);
    rs::Routine SpawnNegativeCash(int amount, rs::Vec3 startPos, rs::Vec3 endPos);

    void OnSFXButton();
    void OnVibrateButton();
    // Privacy-button handlers, kept so scenes can bind them; the game has no consent to manage.
    void CheckGDPR();
    void ShowGDPR();

    int PerfectCount() const { return perfectCounter; }

private:
    rs::Text* SpawnUnderHolder(const rs::Ref<rs::Text>& templateText);
    rs::Routine FlyCash(int amount, rs::Vec3 startPos, rs::Vec3 endPos, float speed, size_t maxChildren,
                        bool negative);
    void ShowMoney(int amount);

    bool hasGuideAppeared = false;
    int perfectCounter = 0;
};
