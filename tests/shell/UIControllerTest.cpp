// The shell's user interface: amount formats, the money counter, the star sequence, the guide
// button, panels, pop-up expressions and cash pop-ups, and image presses.
#include <gtest/gtest.h>

#include <set>

#include "ShellFixture.h"
#include "platform/anim/Animator.h"
#include "platform/core/Time.h"
#include "platform/fx/ParticleEffect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "shell/GameController.h"
#include "shell/GameManager.h"
#include "shell/UIController.h"

namespace rs::testing {
namespace {

// The numbers are object ids: 30 to 44 are defined in kUiChildren, 90 to 92 in kTemplates, and
// they must stay in step. The list lengths matter to the tests: two positive colours show that the
// last is never picked, and three perfect texts show what happens past the end. The ToggleSFX
// binding is there to be dropped; if it survived, closing the start panel would flip canSFX.
const char* kUiFields = R"(
    "startPanel": 30, "hudPanel": 31, "hudBonusPanel": 32, "settingsPanel": 33,
    "levelCompleteScorePanel": 34, "levelCompleteStarsPanel": 35, "endStarsHolder": 36, "confettiBurst": 37,
    "gameOverPanel": 38, "fadePanel": 39, "totalMoneyPanel": 40, "totalMoneyTxt": 41, "levelText": 42,
    "guideBtn": 43, "expressionStaticHolder": 44,
    "expressionTxtPositive": 90, "expressionStaticTxt": 91, "cashExpression": 92,
    "expressionTextsPositive": ["Nice", "Great"], "expressionTextsNegative": ["Oops"],
    "expressionPerfectTexts": ["Perfect", "Double", "Triple"],
    "expressionColors": ["#00ff00", "#0000ff"], "expressionPerfectColors": ["#111111", "#222222", "#333333"],
    "onStartScreenDisabled": [ {"target": 1, "type": "GameManager", "method": "ToggleSFX"} ])";

// A slot takes three ids in a row: StarSlot(50) makes slot 50, frame 51 and lit star 52. Slots
// therefore need ids at least 3 apart, and the lit star has to stay the second child.
std::string StarSlot(int id) {
    return "{\"id\": " + std::to_string(id) + ", \"name\": \"Slot\", \"children\": [ {\"id\": " +
           std::to_string(id + 1) + ", \"name\": \"Frame\"}, {\"id\": " + std::to_string(id + 2) +
           ", \"name\": \"Lit\", \"active\": false} ] }";
}

// Panels that a test expects to appear start inactive, so that seeing them active proves the call;
// only the start panel begins visible. The confetti does not play on creation for the same reason.
// The Close state's length of 0.5 s sets when the guide button disappears.
const std::string kUiChildren = R"(
    {"id": 30, "name": "OnFirstFrame"}, {"id": 31, "name": "HUD", "active": false}, {"id": 32, "name": "BonusHUD", "active": false},
    {"id": 33, "name": "Settings", "active": false}, {"id": 34, "name": "Score", "active": false},
    {"id": 35, "name": "Stars", "active": false},
    {"id": 36, "name": "StarSlots", "children": [ )" + StarSlot(50) + ", " + StarSlot(60) + ", " + StarSlot(70) + R"( ]},
    {"id": 37, "name": "Confetti", "components": [ {"type": "ParticleEffect",
        "fields": {"playOnCreate": false, "looping": false, "duration": 2}} ]},
    {"id": 38, "name": "GameOver", "active": false}, {"id": 39, "name": "Fade", "active": false},
    {"id": 40, "name": "MoneyPanel", "active": false},
    {"id": 41, "name": "Money", "components": [ {"type": "Text", "fields": {"fontSize": 60}} ]},
    {"id": 42, "name": "Level", "components": [ {"type": "Text"} ]},
    {"id": 43, "name": "Guide", "active": false, "components": [ {"type": "Animator", "fields": {"states": [
        {"name": "Quorl_Guide_Open", "tracks": [{"property": "localScale.x", "keys": [[0, 1]]}]},
        {"name": "Quorl_Guide_Close", "length": 0.5, "tracks": [{"property": "localScale.x", "keys": [[0, 1], [0.5, 0]]}]} ]}} ]},
    {"id": 44, "name": "Expressions"})";

// These are spawned from, not placed in the scene, so the expression holder starts empty. The two
// animator states differ by name, which is how the tests tell a perfect expression from a plain
// one.
const char* kTemplates = R"(
    {"id": 90, "name": "Expression", "components": [ {"type": "Text", "fields": {"text": "?"}} ]},
    {"id": 91, "name": "StaticExpression", "components": [ {"type": "Text"}, {"type": "Animator", "fields": {"states": [
        {"name": "ExpStatic_Appear", "tracks": [{"property": "localScale.x", "keys": [[0, 1]]}]},
        {"name": "ExpStatic_AppearPerfect", "tracks": [{"property": "localScale.x", "keys": [[0, 1.2]]}]} ]}} ]},
    {"id": 92, "name": "Cash", "components": [ {"type": "Text"} ]})";

// Runs each test on a fresh shell with every panel, label and template wired up. Spawned pop-ups
// are observed through the holder, object 44, rather than through return values.
class UiShell : public ::testing::Test {
protected:
    UiShell() : s(ShellJson({.uiFields = kUiFields, .uiChildren = kUiChildren, .templates = kTemplates})) {}
    void SetUp() override {
        // The singletons and the link from the UI to its controller are read only after one frame
        // has run. A failed ASSERT here keeps the test body from running on null pointers.
        s.Frames(1);
        ui = UIController::Instance.Get();
        gc = GameController::Instance.Get();
        ASSERT_TRUE(ui && gc);
        ASSERT_EQ(ui->gc.Get(), gc);
    }
    Text* TextOf(int64_t id) { return s.Obj(id)->GetBehaviour<Text>(); }
    bool Active(int64_t id) { return s.Obj(id)->active(); }
    Transform* Holder() { return s.Obj(44)->transform(); }
    // New pop-ups are appended, so index 0 is the oldest one still alive and the indices shift
    // down when one vanishes.
    Text* Pop(size_t i) { return Holder()->GetChild(i)->sceneObject()->GetBehaviour<Text>(); }
    // Needs the immediate destroy: the loop ends only because each pass lowers the child count.
    void ClearHolder() {
        while (Holder()->childCount()) s.engine.DestroyNow(Holder()->GetChild(0)->sceneObject());
    }
    // Adding 0.5 before the cast rounds to the nearest frame. A difference such as 0.55 - 0.45 may
    // fall just under 0.1, and plain truncation could then run 5 frames instead of 6.
    void Seconds(float seconds) { s.Frames(static_cast<int>(seconds * 60 + 0.5f)); }

    ShellScene s;
    UIController* ui = nullptr;
    GameController* gc = nullptr;
};

TEST(FormatAmount, ShortFormsWithTwoDecimalsAndAFullStop) {
    // The unit is chosen from the amount before rounding, so 999999 reads "1000.00k" and not
    // "1.00mn", while 9999999 rounds up to "10.00mn". Negative amounts are never shortened.
    const std::pair<int, const char*> cases[] = {
        {999, "999"},       {1000, "1.00k"},        {999999, "1000.00k"}, {1000000, "1.00mn"},
        {2500000, "2.50mn"}, {-5000, "-5000"},      {0, "0"},             {1900, "1.90k"},
        {2150, "2.15k"},     {9999999, "10.00mn"},
    };
    for (auto [amount, text] : cases) EXPECT_EQ(UIController::FormatAmount(amount), text) << amount;
}

TEST_F(UiShell, FirstFrameShowsLevelAndMoney) {
    EXPECT_EQ(TextOf(42)->text, "LEVEL 1");
    EXPECT_EQ(TextOf(41)->text, "$0");
}

TEST_F(UiShell, MoneyCounterCountsUpInHalfASecondAndEndsOnTheTargetAtSize60) {
    gc->currentMoney = 1900;
    // The second argument is the delay in seconds before the label starts to count; the balance
    // itself does not wait for it.
    ui->IncrementMoney(250, 0);
    EXPECT_EQ(gc->currentMoney, 2150);  // at once
    std::vector<std::string> shown;
    int frames = 0;
    while (frames < 60) {
        s.Frames(1);
        ++frames;
        // Font size is the only sign of the end: 70 while counting, 60 when done. Breaking before
        // the push keeps the final label out of `shown`.
        if (TextOf(41)->fontSize == 60.0f) break;
        EXPECT_EQ(TextOf(41)->fontSize, 70.0f);
        shown.push_back(TextOf(41)->text);
    }
    EXPECT_NEAR(frames / 60.0f, 0.5f, 3 / 60.0f);
    EXPECT_EQ(TextOf(41)->text, "$2.15k");
    // Every label on the way reads $x.xxk, rising from $1.90k, fast at first and slowing down.
    ASSERT_GT(shown.size(), 10u);
    std::vector<float> k;
    // Drops the "$", and stof stops at the "k": "$1.90k" gives 1.90. This works because the whole
    // count stays in the thousands.
    for (const auto& text : shown) k.push_back(std::stof(text.substr(1)));
    EXPECT_GE(k.front(), 1.90f);
    // Equal neighbours are allowed, as two decimals of a thousand hide steps smaller than 10.
    for (size_t i = 1; i < k.size(); ++i) EXPECT_GE(k[i], k[i - 1]) << shown[i];
    // Compares the first step with one close to the end, which must be smaller if the count slows
    // down.
    EXPECT_GT(k[1] - k[0], k[k.size() - 2] - k[k.size() - 3]);
}

TEST_F(UiShell, MoneyCounterAtTheLimitsEndsOnTheClampedAmount) {
    struct Case {
        int start, income;
        const char* label;
    };
    // 3 - 5 would be negative and stops at 0; 9999999 + 5000000 would read "$15.00mn" without the
    // upper limit; 100 - 40 stays within both limits.
    for (Case c : {Case{3, -5, "$0"}, Case{9999999, 5000000, "$10.00mn"}, Case{100, -40, "$60"}}) {
        gc->currentMoney = c.start;
        ui->IncrementMoney(c.income, 0.25f);
        // 10 frames are about 0.17 s, short of the 0.25 s delay. The second that follows covers
        // the rest of the delay and the half-second count.
        s.Frames(10);
        EXPECT_EQ(TextOf(41)->fontSize, 60.0f) << "the delay has not passed yet";
        Seconds(1);
        EXPECT_EQ(TextOf(41)->text, c.label) << c.start << " + " << c.income;
    }
}

TEST_F(UiShell, StarsLightOneByOneUpToThreeAfterTheConfetti) {
    struct Case {
        int stars;
        int lit[4];  // lit stars at 0.45, 0.55, 0.75 and 0.95 s
    };
    for (Case c : {Case{0, {0, 0, 0, 0}}, Case{3, {0, 1, 2, 3}}, Case{5, {0, 1, 2, 3}}, Case{2, {0, 1, 2, 2}}}) {
        // All cases share one scene, so the lit stars and both panels are put back before each
        // run.
        for (int id : {52, 62, 72}) s.Obj(id)->SetActive(false);
        s.Obj(31)->SetActive(true);
        s.Obj(35)->SetActive(false);
        ui->ActivateLevelComplete(true, c.stars);
        EXPECT_FALSE(Active(31));
        EXPECT_TRUE(Active(35));
        EXPECT_FALSE(Active(34));
        EXPECT_TRUE(s.Obj(37)->GetBehaviour<ParticleEffect>()->isPlaying());
        float at = 0;
        for (int k = 0; k < 4; ++k) {
            // Gives 0.45, 0.55, 0.75 and 0.95 s. The samples lie on either side of the moments
            // when stars light, so a shift of a frame or two does not change a count.
            const float next = k == 0 ? 0.45f : 0.35f + 0.2f * static_cast<float>(k);
            // Runs only the time since the last sample: 27, 6, 12 and 12 frames.
            Seconds(next - at);
            at = next;
            // Each bool counts as 0 or 1, so the sum is the number of lit stars. Five stars still
            // light only the three slots there are.
            EXPECT_EQ(Active(52) + Active(62) + Active(72), c.lit[k]) << c.stars << " stars at " << at << " s";
        }
    }
    // Goes through the controller this time, and `false` leads to the score panel, which the loop
    // above never opened.
    gc->LevelComplete(false, 3);
    EXPECT_TRUE(Active(34));
}

TEST_F(UiShell, GuideButtonShowsOnceClosesAfterTenSecondsAndNeverAgain) {
    ui->ActivateGuideButton();
    EXPECT_TRUE(Active(43));
    auto* anim = s.Obj(43)->GetBehaviour<Animator>();
    // Just short of the 10 s wait; the next 0.2 s step over it.
    Seconds(9.9f);
    EXPECT_FALSE(anim->GetCurrentStateInfo().IsName("Quorl_Guide_Close"));
    Seconds(0.2f);
    EXPECT_TRUE(anim->GetCurrentStateInfo().IsName("Quorl_Guide_Close"));
    EXPECT_TRUE(Active(43));
    // Brings the total to 10.6 s, past the 10 s wait plus the 0.5 s closing animation. Until that
    // has played out the button stays active.
    Seconds(0.5f);
    EXPECT_FALSE(Active(43));
    ui->ActivateGuideButton();
    EXPECT_FALSE(Active(43));
}

TEST_F(UiShell, PanelsSwitchAndTheStartPanelChoosesTheHudAndDropsFileListeners) {
    auto* manager = s.Get<GameManager>();
    int closed = 0;
    // Added after creation, so it outlives the clearing of the listeners bound in the file and
    // counts the panel's closing.
    ui->onStartScreenDisabled.AddListener([&] { ++closed; });
    ui->ActivateSettingsPanel();
    EXPECT_FALSE(Active(30));
    EXPECT_TRUE(Active(33));
    ui->DeactivateSettingsPanel();
    EXPECT_TRUE(Active(30));
    EXPECT_FALSE(Active(33));

    ui->DeactivateStartPanel();
    EXPECT_FALSE(Active(30));
    EXPECT_TRUE(Active(31));
    EXPECT_FALSE(Active(32));
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(manager->canSFX) << "the listener bound in the file was dropped on creation";

    ui->ActivateStartScreen();
    EXPECT_TRUE(Active(30));
    EXPECT_FALSE(Active(31));
    // The flag is read when the start panel closes, so setting it now is enough to switch to the
    // bonus HUD.
    manager->isBonus = true;
    ui->DeactivateStartPanel();
    EXPECT_TRUE(Active(32));
    EXPECT_FALSE(Active(31));

    // Shown again by hand, or the check that game over hides it would pass without proving
    // anything.
    s.Obj(31)->SetActive(true);
    ui->ActivateGameOverPanel();
    EXPECT_FALSE(Active(31));
    EXPECT_TRUE(Active(38));
    ui->ActivateFadeScreen();
    ui->ActivateTotalMoneyPanel();
    EXPECT_TRUE(Active(39));
    EXPECT_TRUE(Active(40));
}

TEST_F(UiShell, PerfectExpressionsStepThroughTheirListsAndAPlainOneResetsThem) {
    const char* expected[] = {"Perfect", "Double", "Triple", "Triple", "Triple"};
    const Color colours[] = {Color(0x11 / 255.0f, 0x11 / 255.0f, 0x11 / 255.0f), Color(0x22 / 255.0f, 0x22 / 255.0f, 0x22 / 255.0f),
                             Color(0x33 / 255.0f, 0x33 / 255.0f, 0x33 / 255.0f)};
    for (size_t i = 0; i < 5; ++i) {
        ui->SpawnStaticExpressionPositive(true);
        // Nothing is cleared between spawns, so the i-th pop-up is the one just made; unlike plain
        // expressions, these do not wait for an empty holder.
        Text* t = Pop(i);
        EXPECT_EQ(t->text, expected[i]);
        // From the third on, text and colour stay at the last entry. Red alone tells the three
        // greys apart.
        EXPECT_NEAR(t->color.r, colours[std::min<size_t>(i, 2)].r, 1e-3f);
        EXPECT_TRUE(t->GetBehaviour<Animator>()->GetCurrentStateInfo().IsName("ExpStatic_AppearPerfect"));
    }
    ui->SpawnStaticExpressionPositive(false);
    EXPECT_EQ(ui->PerfectCount(), 0);
    // Plain texts are picked from the list in no fixed order, so either one is right.
    EXPECT_TRUE(Pop(5)->text == "Nice" || Pop(5)->text == "Great");
    EXPECT_TRUE(Pop(5)->GetBehaviour<Animator>()->GetCurrentStateInfo().IsName("ExpStatic_Appear"));
    ui->SpawnStaticExpressionPositive(true);
    EXPECT_EQ(Pop(6)->text, "Perfect");
}

TEST_F(UiShell, PlainExpressionsNeedAnEmptyHolderAndNeverTakeTheLastColour) {
    std::set<std::string> texts;
    // Enough rounds for both texts to turn up, and for the blue at the end of the colour list to
    // show itself if it could be picked.
    for (int i = 0; i < 30; ++i) {
        ui->SpawnExpressionPositive();
        ui->SpawnExpressionPositive();  // blocked by the first
        ASSERT_EQ(Holder()->childCount(), 1u);
        texts.insert(Pop(0)->text);
        EXPECT_EQ(Pop(0)->color, Color(0, 1, 0, 1));
        // Without this the next round's first spawn would be blocked as well.
        ClearHolder();
    }
    EXPECT_EQ(texts, (std::set<std::string>{"Nice", "Great"}));
    ui->SpawnExpressionNegative();
    ui->SpawnExpressionNegative();  // no limit
    ASSERT_EQ(Holder()->childCount(), 2u);
    EXPECT_EQ(Pop(1)->text, "Oops");
    // Red is not in the fixture's positive colour list; negative expressions do not draw on it.
    EXPECT_EQ(Pop(1)->color, Color(1, 0, 0, 1));
}

TEST_F(UiShell, CashPopUpsFlyGrowShrinkAndVanishWithinTheirLimits) {
    const Vec3 from{0, 0, 0}, to{100, 200, 0};
    // The last argument is the speed: progress grows by 2 × 1/60 a frame and reaches 1 after 30
    // frames. The routine runs its first step inside StartRoutine, so the pop-up exists and has
    // moved by 100 / 30 before another frame passes.
    ui->StartRoutine(ui->SpawnPositiveCash(25, from, to, 2));  // half a second
    ASSERT_EQ(Holder()->childCount(), 1u);
    Text* pop = Pop(0);
    EXPECT_EQ(pop->text, "$25");
    Transform* t = pop->transform();
    EXPECT_NEAR(t->position().x, 100 / 30.0f, 1e-3f) << "moved in the frame of the call";
    s.Frames(14);  // t = 15 × 2 / 60 = 0.5
    EXPECT_NEAR(t->position().y, 100, 1e-2f);
    EXPECT_NEAR(t->localScale().x, 0.75f, 1e-3f);
    // Makes 31 steps with the one at the call, one more than the flight needs. From here only the
    // child count is read, as `pop` and `t` belong to an object that is gone.
    s.Frames(16);
    EXPECT_EQ(Holder()->childCount(), 0u);

    ui->StartRoutine(ui->SpawnNegativeCash(40, from, to));
    EXPECT_EQ(Pop(0)->text, "$40");
    EXPECT_EQ(Pop(0)->color, Color(1, 0, 0, 1));
    s.Frames(31);
    EXPECT_EQ(Holder()->childCount(), 0u);

    // Positive: up to 10 at once; negative: none once more than 2 exist.
    for (int i = 0; i < 12; ++i) ui->StartRoutine(ui->SpawnPositiveCash(1, from, to, 1));
    // Twelve were asked for; the last two found ten in the holder and were refused.
    EXPECT_EQ(Holder()->childCount(), 10u);
    ui->StartRoutine(ui->SpawnNegativeCash(1, from, to));
    EXPECT_EQ(Holder()->childCount(), 10u);
    ClearHolder();
    for (int i = 0; i < 5; ++i) ui->StartRoutine(ui->SpawnNegativeCash(1, from, to));
    // The count is checked before each spawn: 0, 1 and 2 let one through, 3 does not, so three
    // remain.
    EXPECT_EQ(Holder()->childCount(), 3u);

    // Has to exist before the refused spawn, whose message it checks.
    LogCapture log;
    ClearHolder();
    ui->StartRoutine(ui->SpawnPositiveCash(1, from, to, 0));
    EXPECT_EQ(Holder()->childCount(), 0u) << "a pop-up that could never arrive is refused";
    EXPECT_TRUE(log.Contains("speed above 0"));
}

TEST(OnImageClickTest, APressOnTheImageInvokesItsListNotARelease) {
    // The listener targets object 3, the UI inside the shell, although the image sits under a
    // separate canvas. Its OnSFXButton flips canSFX, so every unwanted extra call would show as a
    // flip back.
    ShellScene s(ShellJson({.rootObjects = R"(
      { "id": 80, "name": "Canvas", "components": [ {"type": "Canvas"} ], "children": [
        { "id": 81, "name": "Sound", "components": [
            {"type": "UiRect", "fields": {"sizeDelta": [200, 200]}},
            {"type": "Image"},
            {"type": "OnImageClick", "fields": {"onClick": [ {"target": 3, "type": "UIController", "method": "OnSFXButton"} ]}} ] } ] })"}));
    s.Frames(1);
    auto* manager = s.Get<GameManager>();
    s.engine.input().PointerPress({270, 480});
    // The press takes effect when the frame runs, not when it is queued on the input.
    s.Frames(1);
    EXPECT_FALSE(manager->canSFX);
    EXPECT_TRUE(s.Obj(12)->active());
    s.engine.input().PointerRelease({270, 480});
    s.Frames(1);
    // Had the release invoked the list too, the sound would be on again.
    EXPECT_FALSE(manager->canSFX);
    s.engine.input().PointerPress({10, 10});  // off the image
    s.Frames(1);
    // Still off, so the press beside the image did not reach the listener.
    EXPECT_FALSE(manager->canSFX);
}

}  // namespace
}  // namespace rs::testing
