/*
 * Runs the shell's screens: it switches panels, writes the level label and money counter, lights
 * the stars at the end of a level and spawns pop-up texts. GameController holds the money;
 * IncrementMoney books income there at once, and a routine then only animates the label towards
 * the result. Pop-ups are clones of template texts placed under expressionStaticHolder, whose
 * child count limits some of them. Timed effects are routines that resume in later frames, so
 * references that may have emptied during a wait are tested again before use.
 */
#include "shell/UIController.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Reflect.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "platform/fx/ParticleEffect.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "shell/GameController.h"
#include "shell/GameManager.h"

using namespace rs;

Ref<UIController> UIController::Instance;

namespace {
// An empty reference counts as inactive, so callers may use the object directly once this returns
// true.
bool ActiveInHierarchy(const Ref<SceneObject>& g) { return g && g->activeInTree(); }

void SetActive(const Ref<SceneObject>& g, bool on) {
    if (g)
        g->SetActive(on);
    else
        Log::Error("Reference object not assigned.");
}

// Two decimals with a full stop whatever the machine's locale, so labels read alike everywhere.
std::string TwoDecimals(float value) {
    // The longest fixed float has a sign, 39 digits, a point and two decimals, 43 characters in
    // all, so the buffer fits any value and the error code needs no check. to_chars writes no
    // terminator; the string's end comes from r.ptr.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
    return std::string(buf, r.ptr);
}

// An entry drawn from [0, count) of a list that must not be empty; -1 (reported) when it is.
int Pick(size_t size, int count, const char* what) {
    if (size == 0) {
        Log::Error(std::string("UIController: ") + what + " is empty");
        return -1;
    }
    // The upper bound is exclusive. It is passed apart from the size so that a caller can keep
    // entries at the end of the list out of the draw.
    return Random::Range(0, count);
}

void PlayState(SceneObject* g, const char* state) {
    if (Animator* a = g ? g->GetBehaviourInDescendants<Animator>(true) : nullptr)
        a->Play(state);
    else
        Log::Error(std::string("no Animator to play \"") + state + "\"" + (g ? " on \"" + g->Path() + "\"" : ""));
}
}  // namespace

void UIController::Reflect(Fields& f) {
    f("manager", manager)("gc", gc)("startPanel", startPanel)("hudPanel", hudPanel)("hudBonusPanel", hudBonusPanel)(
        "settingsPanel", settingsPanel)("sfxBtn", sfxBtn)("vibrationBtn", vibrationBtn)(
        "levelCompleteScorePanel", levelCompleteScorePanel)("levelCompleteStarsPanel", levelCompleteStarsPanel)(
        "endStarsHolder", endStarsHolder)("confettiBurst", confettiBurst)("gameOverPanel", gameOverPanel)(
        "fadePanel", fadePanel)("totalMoneyPanel", totalMoneyPanel)("totalMoneyTxt", totalMoneyTxt)(
        "levelText", levelText)("playerLevelText", playerLevelText)("progressBarFill", progressBarFill)(
        "guideBtn", guideBtn)("gdprBtn", gdprBtn)("expressionStaticHolder", expressionStaticHolder)(
        "expressionTxtPositive", expressionTxtPositive)("expressionStaticTxt", expressionStaticTxt)(
        "cashExpression", cashExpression)("expressionTextsPositive", expressionTextsPositive)(
        "expressionTextsNegative", expressionTextsNegative)("expressionPerfectTexts", expressionPerfectTexts)(
        "expressionColors", expressionColors)("expressionPerfectColors", expressionPerfectColors)(
        "onStartScreenDisabled", onStartScreenDisabled);
}

void UIController::OnCreate() {
    Instance = this;
    manager = GetBehaviourInAncestors<GameManager>();
    gc = manager ? manager->GetBehaviourInDescendants<GameController>() : nullptr;
    // Empties the listener list, so listeners have to be added after this has run.
    onStartScreenDisabled = Event<>();
}

// ---- level label and money counter -----------------------------------------------------------

void UIController::UpdateLevelStats() {
    // GameController calls this on its first frame after loading the saved data, so the label and
    // counter start from the saved values.
    GameController* g = GameController::Instance.Get();
    if (!g) return;
    if (levelText) levelText->text = "LEVEL " + std::to_string(g->currentLevel);
    if (totalMoneyTxt) ShowMoney(g->currentMoney);
}

// Needs totalMoneyTxt to be set; each caller tests it first.
void UIController::ShowMoney(int amount) { totalMoneyTxt->text = "$" + FormatAmount(amount); }

void UIController::IncrementMoney(int income, float delay) {
    GameController* g = gc.Get();
    if (!g) {
        Log::Error("UIController: no GameController in the shell to hold the money");
        return;
    }
    // Read before the income is booked, because the label counts up from the old amount.
    const int startMoney = g->currentMoney;
    // The money changes now and the label only after the delay, so a save made during the
    // animation already stores the new amount.
    g->IncrementMoney(income);
    StartRoutine(UpdateTotalMoney(income, startMoney, delay));
}

Routine UIController::UpdateTotalMoney(int income, int startMoney, float delay) {
    co_await WaitSeconds(delay);
    // Count to the clamped sum: at the limits the label then agrees with the money actually held.
    const int target = static_cast<int>(
        std::clamp<int64_t>(static_cast<int64_t>(startMoney) + income, 0, GameController::kMoneyLimit));
    // Taken from the clamped target: a start of 9999900 with an income of 500 gives a target of
    // 9999999 and a change of 99.
    const float change = static_cast<float>(static_cast<int64_t>(target) - startMoney);
    float t = 0;
    if (totalMoneyTxt) totalMoneyTxt->fontSize = kCountingFontSize;
    while (t < 1) {
        // Twice the step, so the count takes about half a second of scaled time.
        t += 2 * Time::step();
        // A quarter sine wave, fast at first and slow at the end: at t = 0.5 the label has covered
        // about 71% of the change. The clamp keeps a long last step, where t passes 2 and the sine
        // turns negative, from counting below the start.
        const float e = std::clamp(std::sin(t * 90.0f * math::kDeg2Rad), 0.0f, 1.0f);
        if (totalMoneyTxt) ShowMoney(static_cast<int>(static_cast<float>(startMoney) + change * e));
        co_await WaitFrame();
    }
    if (!totalMoneyTxt) co_return;
    totalMoneyTxt->fontSize = kMoneyFontSize;
    // The last step can overshoot: at t = 1.1 the sine is about 0.99, which would leave the label
    // short of the target. This writes the exact figure.
    ShowMoney(target);
}

std::string UIController::FormatAmount(int amount) {
    // The largest unit is tested first: 1500000 gives 1.50mn, 1250 gives 1.25k and 999 stays as it
    // is. Negative amounts fall through to plain digits.
    if (amount >= 1000000) return TwoDecimals(static_cast<float>(amount) / 1000000.0f) + "mn";
    if (amount >= 1000) return TwoDecimals(static_cast<float>(amount) / 1000.0f) + "k";
    return std::to_string(amount);
}

// ---- panels ----------------------------------------------------------------------------------

void UIController::ActivateLevelComplete(bool starsPanel, int stars) {
    if (ActiveInHierarchy(hudPanel)) hudPanel->SetActive(false);
    // The star count matters only for the stars panel; the score panel appears without a routine.
    if (!starsPanel) {
        SetActive(levelCompleteScorePanel, true);
        return;
    }
    SetActive(levelCompleteStarsPanel, true);
    StartRoutine(UpdateLevelCompleteScreen(stars));
}

Routine UIController::UpdateLevelCompleteScreen(int stars) {
    if (confettiBurst) confettiBurst->Play();
    co_await WaitSeconds(0.5f);
    for (int i = 0; i < 3; ++i) {
        // Stars light in child order until the count is used up: with stars = 2, slots 0 and 1
        // light and the routine ends at i = 2. Zero or less lights none, and more than 3 lights
        // all three.
        if (stars < i + 1) co_return;
        Transform* slot = endStarsHolder ? endStarsHolder->transform()->GetChild(static_cast<size_t>(i)) : nullptr;
        // A missing slot or star is reported and the loop goes on, so the remaining stars still
        // light.
        if (Transform* lit = slot ? slot->GetChild(1) : nullptr)
            lit->sceneObject()->SetActive(true);
        else
            Log::Error(Cat("UIController: star slot ", i, " has no lit star (child 1)"));
        co_await WaitSeconds(0.2f);
    }
}

void UIController::ActivateGameOverPanel() {
    if (ActiveInHierarchy(hudPanel)) hudPanel->SetActive(false);
    SetActive(gameOverPanel, true);
}

void UIController::ActivateStartScreen() {
    // With the start panel already showing, the HUD is left as it is.
    if (!startPanel || startPanel->activeInTree()) return;
    startPanel->SetActive(true);
    if (ActiveInHierarchy(hudPanel)) hudPanel->SetActive(false);
}

void UIController::DeactivateStartPanel() {
    SetActive(startPanel, false);
    GameManager* m = manager.Get();
    const Ref<SceneObject>& hud = m && m->isBonus ? hudBonusPanel : hudPanel;
    if (hud) hud->SetActive(true);
    // Raised last, so listeners find the start panel closed and the HUD already switched on.
    onStartScreenDisabled.Invoke();
}

void UIController::ActivateSettingsPanel() {
    if (ActiveInHierarchy(startPanel)) startPanel->SetActive(false);
    SetActive(sfxBtn, true);
    SetActive(settingsPanel, true);
}

void UIController::DeactivateSettingsPanel() {
    // Closing the settings leads back to the start screen, which ActivateSettingsPanel hid.
    if (startPanel && !startPanel->activeInTree()) startPanel->SetActive(true);
    SetActive(settingsPanel, false);
}

void UIController::ActivateFadeScreen() { SetActive(fadePanel, true); }

void UIController::ActivateTotalMoneyPanel() { SetActive(totalMoneyPanel, true); }

// ---- guide button ----------------------------------------------------------------------------

void UIController::ActivateGuideButton() {
    if (hasGuideAppeared) return;
    // Set before the button shows, so later calls return above and start no second closing
    // routine.
    hasGuideAppeared = true;
    SetActive(guideBtn, true);
    StartRoutine(DeactivateGuideButton(10));
}

Routine UIController::DeactivateGuideButton(float delay) {
    if (!ActiveInHierarchy(guideBtn)) co_return;
    co_await WaitSeconds(delay);
    if (!guideBtn) co_return;
    PlayState(guideBtn, "Quorl_Guide_Close");
    // Gives the closing animation half a second before the button is hidden.
    co_await WaitSeconds(0.5f);
    if (guideBtn) guideBtn->SetActive(false);
}

// ---- pop-ups ---------------------------------------------------------------------------------

Text* UIController::SpawnUnderHolder(const Ref<Text>& templateText) {
    if (!expressionStaticHolder || !templateText) {
        Log::Error("Reference object not assigned.");
        return nullptr;
    }
    // The clone becomes a child of the holder, and that is what the childCount tests of the
    // pop-ups count.
    SceneObject* clone = Clone(templateText->sceneObject(), expressionStaticHolder->transform());
    return clone ? clone->GetBehaviourInDescendants<Text>(true) : nullptr;
}

void UIController::SpawnExpressionPositive() {
    // Dropped silently while the holder has any child, so these texts do not pile up. The negative
    // and static expressions make no such test.
    if (!expressionStaticHolder || expressionStaticHolder->transform()->childCount() > 0) return;
    Text* t = SpawnUnderHolder(expressionTxtPositive);
    if (!t) return;
    const int n = static_cast<int>(expressionTextsPositive.size());
    if (int k = Pick(expressionTextsPositive.size(), n, "expressionTextsPositive"); k >= 0)
        t->text = expressionTextsPositive[static_cast<size_t>(k)];
    // The last colour is kept for the static expressions.
    const int colours = static_cast<int>(expressionColors.size());
    // With four colours the draw covers indices 0 to 2.
    if (int c = Pick(expressionColors.size(), colours - 1, "expressionColors"); c >= 0)
        t->color = expressionColors[static_cast<size_t>(c)];
}

void UIController::SpawnExpressionNegative() {
    // Uses the positive template too; only the text and the red colour set it apart.
    Text* t = SpawnUnderHolder(expressionTxtPositive);
    if (!t) return;
    const int n = static_cast<int>(expressionTextsNegative.size());
    if (int k = Pick(expressionTextsNegative.size(), n, "expressionTextsNegative"); k >= 0)
        t->text = expressionTextsNegative[static_cast<size_t>(k)];
    t->color = Color(1, 0, 0, 1);
}

void UIController::SpawnStaticExpressionPositive(bool isPerfect) {
    Text* t = SpawnUnderHolder(expressionStaticTxt);
    if (!t) return;
    if (isPerfect) {
        if (!expressionPerfectTexts.empty())
            t->text = expressionPerfectTexts[static_cast<size_t>(
                std::clamp(perfectCounter, 0, static_cast<int>(expressionPerfectTexts.size()) - 1))];
        else
            Log::Error("UIController: expressionPerfectTexts is empty");
        if (!expressionPerfectColors.empty())
            t->color = expressionPerfectColors[static_cast<size_t>(
                std::clamp(perfectCounter, 0, static_cast<int>(expressionPerfectColors.size()) - 1))];
        else
            Log::Error("UIController: expressionPerfectColors is empty");
        // Raised after both lookups, so text and colour belong to the same step of the streak.
        ++perfectCounter;
        PlayState(t->sceneObject(), "ExpStatic_AppearPerfect");
        return;
    }
    const int n = static_cast<int>(expressionTextsPositive.size());
    if (int k = Pick(expressionTextsPositive.size(), n, "expressionTextsPositive"); k >= 0)
        t->text = expressionTextsPositive[static_cast<size_t>(k)];
    const int colours = static_cast<int>(expressionColors.size());
    if (int c = Pick(expressionColors.size(), colours, "expressionColors"); c >= 0)
        t->color = expressionColors[static_cast<size_t>(c)];
    // An ordinary static expression ends the streak, and the next perfect starts again from the
    // first text.
    perfectCounter = 0;
}

void UIController::ShowWelcomeBack(int amount) {
    Text* t = SpawnUnderHolder(expressionStaticTxt);
    if (!t) return;
    t->text = "Welcome back! +$" + FormatAmount(amount);
    PlayState(t->sceneObject(), "ExpStatic_AppearPerfect");
    Destroy(t->sceneObject(), 3.0f);
}

Routine UIController::SpawnPositiveCash(int amount, Vec3 startPos, Vec3 endPos, float mult) {
    // mult is the flight speed: 2 makes the trip last half a second of scaled time.
    return FlyCash(amount, startPos, endPos, mult, 9, false);
}

Routine UIController::SpawnNegativeCash(int amount, Vec3 startPos, Vec3 endPos) {
    return FlyCash(amount, startPos, endPos, 2, 2, true);
}

// Moves a cash pop-up from startPos to endPos over 1 / speed seconds, growing to about 1 and then
// shrinking to nothing, and removes it. Dropped when the holder has more than maxChildren.
Routine UIController::FlyCash(int amount, Vec3 startPos, Vec3 endPos, float speed, size_t maxChildren,
                              bool negative) {
    // The limit is tested before spawning, so with maxChildren 9 a holder with nine children still
    // takes a tenth.
    if (!expressionStaticHolder || expressionStaticHolder->transform()->childCount() > maxChildren) co_return;
    // Written as a negation so that NaN, which fails every comparison, is refused as well.
    if (!(speed > 0)) {
        // It would never arrive, and would block the holder for good.
        Log::Error(Cat("UIController: a cash pop-up needs a speed above 0, got ", speed));
        co_return;
    }
    Text* t = SpawnUnderHolder(cashExpression);
    if (!t) co_return;
    // A weak handle to test after each wait, since the plain pointers t and tr give no sign that
    // the object is gone.
    Ref<SceneObject> popUp = t->sceneObject();
    t->text = "$" + std::to_string(amount);
    if (negative) t->color = Color(1, 0, 0, 1);
    Transform* tr = popUp->transform();
    tr->SetPosition(startPos);
    float progress = 0;
    do {
        progress += Time::step() * speed;
        // Clamped so that the last step lands exactly on endPos, at scale 0, however long the
        // frame was.
        const float s = std::clamp(progress, 0.0f, 1.0f);
        tr->SetPosition(math::Lerp(startPos, endPos, s));
        // The scale is 0.75 at progress 0.25 on the way up, and 0.375 at progress 0.75 on the way
        // down.
        tr->SetLocalScale(Vec3(progress < 0.5f ? 0.5f + s * (1.5f - 0.5f) : 1.5f * (1 - s)));
        co_await WaitFrame();
        if (!popUp) co_return;  // removed by someone else meanwhile
    } while (progress < 1);
    // No wait lies between the last test of popUp and this line, so the handle still holds the
    // object.
    Destroy(popUp.Get());
}

// ---- settings buttons ------------------------------------------------------------------------

void UIController::OnSFXButton() {
    // The manager flips the setting, updates the marker and stores the value; without one the
    // press does nothing.
    if (manager) manager->ToggleSFX();
}

void UIController::OnVibrateButton() {
    if (manager) manager->ToggleVibrations();
}

void UIController::CheckGDPR() {}
void UIController::ShowGDPR() {}

RS_REGISTER_TYPE(UIController)
RS_REGISTER_METHOD(UIController, UpdateLevelStats)
RS_REGISTER_METHOD(UIController, ActivateGameOverPanel)
RS_REGISTER_METHOD(UIController, ActivateStartScreen)
RS_REGISTER_METHOD(UIController, DeactivateStartPanel)
RS_REGISTER_METHOD(UIController, ActivateSettingsPanel)
RS_REGISTER_METHOD(UIController, DeactivateSettingsPanel)
RS_REGISTER_METHOD(UIController, ActivateFadeScreen)
RS_REGISTER_METHOD(UIController, ActivateTotalMoneyPanel)
RS_REGISTER_METHOD(UIController, ActivateGuideButton)
RS_REGISTER_METHOD(UIController, SpawnExpressionPositive)
RS_REGISTER_METHOD(UIController, SpawnExpressionNegative)
RS_REGISTER_METHOD(UIController, SpawnStaticExpressionPositive)
RS_REGISTER_METHOD(UIController, OnSFXButton)
RS_REGISTER_METHOD(UIController, OnVibrateButton)
RS_REGISTER_METHOD(UIController, CheckGDPR)
RS_REGISTER_METHOD(UIController, ShowGDPR)
