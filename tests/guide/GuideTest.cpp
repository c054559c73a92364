// The newcomer's guide in the real garage: it follows the first job step by step (and a player who
// only follows its pointer gets through the job to the first purchase), it resumes a save where the
// garage stands, it can be skipped for good, and it gives one line for a later unlock. Also the
// welcome-back panel a returning player sees.
#include <cmath>

#include "garage/GarageFixture.h"
#include "guide/FirstJobGuide.h"
#include "guide/GarageHud.h"
#include "platform/core/Camera.h"
#include "platform/services/Clock.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"
#include "shell/UIController.h"

namespace garage_test {
namespace {

constexpr int64_t kGuideId = 1200;
constexpr int64_t kFirstZoneId = 300;
constexpr int64_t kCashStackId = 120002;

class GuideTest : public GarageTest {
protected:
    FirstJobGuide* Guide() { return Obj(kGuideId)->GetBehaviour<FirstJobGuide>(); }
    UIController* Ui() { return UIController::Instance; }
    void Play() {
        Ui()->DeactivateStartPanel();
        Frames(2);
    }
    bool Shown(const Ref<SceneObject>& g) { return g && g->activeInTree(); }

    // Where the guide points on the screen: the arrow's tip, or the edge arrow; none without either.
    std::optional<std::pair<Vec2, bool>> Pointer() {
        FirstJobGuide* g = Guide();
        if (g->pointer && g->pointer->sceneObject()->activeInTree())
            return std::pair{g->pointer->sceneObject()->GetBehaviour<UiRect>()->GetScreenPosition(), false};
        if (g->edgePointer && g->edgePointer->sceneObject()->activeInTree())
            return std::pair{g->edgePointer->sceneObject()->GetBehaviour<UiRect>()->GetScreenPosition(), true};
        return std::nullopt;
    }

    // A player who knows nothing but the pointer: pushes the stick from the truck towards it on
    // the screen, and lets go once the arrow's tip sits on the truck (aiming closer when the
    // arrow stays put there).
    void FollowPointer(int frames) {
        float stop = 26;
        Vec2 restedAt(-1);
        int restedFor = 0;
        for (int i = 0; i < frames && Guide()->step != FirstJobGuide::Step::Done; ++i) {
            Vec2 stick(0);
            if (auto p = Pointer()) {
                const Vec3 t = Camera::Main()->WorldToScreenPoint(TruckAt());
                const Vec2 d = p->first - Vec2(t.x, t.y);
                const float len = glm::length(d);
                if (p->second || len > stop) {
                    stick = d / std::max(len, 1e-3f);
                    if (glm::length(p->first - restedAt) > 40) stop = 26;
                } else {
                    if (glm::length(p->first - restedAt) > 12) restedAt = p->first, restedFor = 0;
                    if (++restedFor > 120 && stop > 8) stop -= 8, restedFor = 0;
                }
            }
            engine.input().SetJoystickOverride(stick == Vec2(0) ? std::nullopt : std::optional<Vec2>(stick));
            Frames(1);
        }
        engine.input().SetJoystickOverride(std::nullopt);
    }
};

TEST_F(GuideTest, FollowsTheFirstJobStepByStepAndSavesWhatIsDone) {
    Load();
    Frames(2);
    EXPECT_FALSE(Shown(Guide()->card)) << "nothing over the title";
    Play();
    ASSERT_EQ(Guide()->step, FirstJobGuide::Step::Hook);
    EXPECT_TRUE(Shown(Guide()->card));
    EXPECT_TRUE(Shown(Guide()->skipButton));

    Vexa_TowableObject* car = WaitForBrokenDown(ServiceTypes::Wheels, 60 * 20);
    ASSERT_TRUE(car);
    RunUntil([&] { return !Sequence()->isRoutineRunning; }, 60 * 10);
    Frames(1);
    EXPECT_EQ(Guide()->shownText, "Pull up beside the broken-down car");
    ASSERT_TRUE(Shown(Guide()->hookMarker)) << "the hook is shown while a car waits for it";
    const Vec3 hookAt = Hook()->attachableHook->transform()->position();
    EXPECT_LT(glm::length(Vec2(Guide()->hookMarker->transform()->position().x - hookAt.x,
                               Guide()->hookMarker->transform()->position().z - hookAt.z)),
              0.05f);
    EXPECT_TRUE(Pointer().has_value());

    ASSERT_TRUE(HookCar(car));
    Frames(1);
    EXPECT_EQ(Guide()->step, FirstJobGuide::Step::Tow);
    EXPECT_EQ(Guide()->shownText, "Tow it into the bay");
    EXPECT_FALSE(Shown(Guide()->hookMarker));

    ASSERT_TRUE(TowTo(car, Obj(kBay1Id)));
    Frames(1);
    EXPECT_EQ(Guide()->step, FirstJobGuide::Step::Tyres);
    EXPECT_EQ(Guide()->shownText, "Pick up tyres at the stack");
    EXPECT_EQ(Preferences::GetInt("GuideStep", -1), -1) << "the job's own steps are not worth keeping without its car";

    auto* hud = Obj(kGuideId)->GetBehaviour<GarageHud>();
    ASSERT_TRUE(LoadTyres(kTyres1Id));
    Frames(1);
    EXPECT_EQ(Guide()->step, FirstJobGuide::Step::Wheels);
    EXPECT_TRUE(Shown(hud->tyrePanel));
    EXPECT_EQ(hud->tyreText->text, "TYRES 4/4");
    ASSERT_TRUE(RunUntil([&] { return car->wheelsToReplaceCount == 4; }, 60 * 10));
    Frames(1);
    EXPECT_EQ(Guide()->shownText, "Fit the missing wheel (4 left)");

    FitTyres(kBay1Id);
    Frames(1);
    EXPECT_FALSE(Shown(hud->tyrePanel)) << "no count with nothing carried";
    EXPECT_EQ(Guide()->step, FirstJobGuide::Step::Tips);
    EXPECT_EQ(Preferences::GetInt("GuideStep", -1), static_cast<int>(FirstJobGuide::Step::Tips));

    // From here on a player who only follows the pointer: the tips, the cash, the first zone.
    bool payingShown = false;
    onFrame = [&] { payingShown = payingShown || (Shown(hud->payPanel) && hud->payText->text.rfind("WHEELS  $", 0) == 0); };
    FollowPointer(60 * 90);
    onFrame = nullptr;
    EXPECT_EQ(Guide()->step, FirstJobGuide::Step::Done);
    EXPECT_TRUE(Zone(kFirstZoneId)->isUnlocked) << "the first purchase, on the guide's pointer alone";
    EXPECT_TRUE(payingShown) << "the zone's price shows in the HUD while the truck covers it";
    EXPECT_EQ(Preferences::GetInt("GuideStep", -1), static_cast<int>(FirstJobGuide::Step::Done));
    Frames(1);
    EXPECT_EQ(Guide()->shownText, "Well done! Serve more cars to grow your garage");
    EXPECT_FALSE(Shown(Guide()->skipButton));
}

// A player who knows nothing but the pointer does the whole first job, from PLAY on.
TEST_F(GuideTest, APlayerFollowingOnlyThePointerReachesTheFirstPurchase) {
    Load();
    Frames(2);
    Play();
    const double start = Now();
    double firstMoney = -1;
    onFrame = [&] {
        if (firstMoney < 0 && Stats()->income > 0) firstMoney = Now() - start;
    };
    FollowPointer(60 * 150);
    onFrame = nullptr;
    EXPECT_EQ(Guide()->step, FirstJobGuide::Step::Done) << "stuck at \"" << Guide()->shownText << "\"";
    EXPECT_TRUE(Zone(kFirstZoneId)->isUnlocked);
    EXPECT_GT(firstMoney, 0);
    std::printf("pointer follower: first money %.1f s, first purchase %.1f s after PLAY\n", firstMoney, Now() - start);
}

// The step a save resumes at follows what its garage shows: a job half done starts again from the
// hook (its car is gone), later milestones hold.
TEST_F(GuideTest, ResumesWhereTheSavedGarageStands) {
    struct Case {
        int sequenceStep, savedStep;
        FirstJobGuide::Step expected;
    };
    const Case cases[] = {
        {0, 0, FirstJobGuide::Step::Hook}, {0, 3, FirstJobGuide::Step::Hook}, {1, 4, FirstJobGuide::Step::Tips},
        {2, 0, FirstJobGuide::Step::Cash}, {3, 1, FirstJobGuide::Step::Zone}, {3, 7, FirstJobGuide::Step::Done},
        {5, 0, FirstJobGuide::Step::Done}, {0, 99, FirstJobGuide::Step::Done},
    };
    for (const Case& c : cases) {
        Preferences::UseInMemory();
        Load([&] {
            Preferences::SetInt("CurrentSequenceStep", c.sequenceStep);
            Preferences::SetInt("GuideStep", c.savedStep);
        });
        Frames(3);
        EXPECT_EQ(Guide()->step, c.expected) << "sequence step " << c.sequenceStep << ", saved " << c.savedStep;
    }
}

TEST_F(GuideTest, SkippingEndsItForGood) {
    Load();
    Frames(2);
    Play();
    ASSERT_TRUE(Shown(Guide()->skipButton));
    Guide()->Skip();
    EXPECT_EQ(Preferences::GetInt("GuideStep", -1), static_cast<int>(FirstJobGuide::Step::Done));
    Frames(60 * 5);
    EXPECT_FALSE(Shown(Guide()->card)) << "the closing line goes after a few seconds";
    EXPECT_FALSE(Guide()->pointer->sceneObject()->activeInTree());
    EXPECT_FALSE(Guide()->edgePointer->sceneObject()->activeInTree());

    Preferences::Save();
    Load([] {});
    Frames(3);
    Play();
    EXPECT_EQ(Guide()->step, FirstJobGuide::Step::Done);
    EXPECT_FALSE(Shown(Guide()->card));
}

// A later unlock gets its line once, with the pointer on it; a reload does not repeat it.
TEST_F(GuideTest, ALaterUnlockGetsOneLineOnce) {
    auto seed = [] {
        Preferences::SetInt("CurrentSequenceStep", 4);
        Preferences::SetInt("GuideStep", 7);
        Preferences::SetInt("GuideLevelBar", 1);
    };
    Load(seed);
    Frames(2);
    Play();
    ASSERT_TRUE(RunUntil([&] { return Guide()->shownText == "New: GAS opens a fuel station for fuel cars"; }, 60 * 3));
    EXPECT_TRUE(Guide()->hasTarget);
    Frames(60 * 7);
    EXPECT_NE(Guide()->shownText, "New: GAS opens a fuel station for fuel cars");

    Load([] {});
    Frames(2);
    Play();
    bool again = false;
    onFrame = [&] { again = again || Guide()->shownText == "New: GAS opens a fuel station for fuel cars"; };
    Frames(60 * 3);
    onFrame = nullptr;
    EXPECT_FALSE(again);
}

// Back after 13 hours at step 1: the panel says what was earned and where it waits, and the
// credited stack — revealed only at step 2 otherwise — is on show at the counter.
TEST_F(GuideTest, WelcomeBackPanelAfterTimeAway) {
    Load([] {
        Preferences::SetInt("CurrentSequenceStep", 1);
        Preferences::SetString("LastPlayTime",
                               DateTime::FromUnixSeconds(DateTime::UtcNow().ToUnixSeconds() - 13 * 3600 - 300).ToString());
    });
    Frames(3);
    Play();
    ASSERT_TRUE(RunUntil([&] { return Shown(Ui()->welcomeBackPanel); }, 60 * 2));
    const std::string text = Ui()->welcomeBackText->text;
    EXPECT_NE(text.find("13 h 5 min"), std::string::npos) << text;
    EXPECT_NE(text.find("$720"), std::string::npos) << text;
    EXPECT_NE(text.find("counter"), std::string::npos) << text;
    EXPECT_TRUE(Obj(kCashStackId)->activeInTree()) << "the credited cash is in sight";
    EXPECT_EQ(Counter()->spawnedItemCount, CollectionPoint::kMaxItems);
    EXPECT_FALSE(Shown(Guide()->card)) << "the guide waits behind the panel";
    Ui()->CloseWelcomeBack();
    Frames(2);
    EXPECT_FALSE(Shown(Ui()->welcomeBackPanel));
    EXPECT_EQ(Guide()->shownText, "Your cash waits at the counter");
    EXPECT_TRUE(Guide()->hasTarget);
}

TEST(TimeAwayText, ReadsAsAPersonWouldSayIt) {
    struct Case {
        int64_t seconds;
        const char* text;
    };
    for (const Case& c : {Case{0, "1 min"}, Case{59, "1 min"}, Case{42 * 60 + 5, "42 min"}, Case{3600, "1 h"},
                          Case{13 * 3600 + 5 * 60, "13 h 5 min"}, Case{-30, "1 min"}})
        EXPECT_EQ(UIController::FormatTimeAway(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace garage_test
