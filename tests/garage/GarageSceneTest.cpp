// The garage scene as a player finds it: a fresh game shows step 0 only, with every later step's
// objects hidden and every zone locked; a saved game comes back as it was left; and the scene runs
// ten thousand frames without a complaint.
#include "GarageFixture.h"

#include "autoplay/Screen.h"
#include "platform/ui/UiRect.h"

#include "platform/render/WorldText.h"
#include "platform/ui/Text.h"
#include "shell/UIController.h"

namespace garage_test {
namespace {

std::string Label(Unlockable* zone) {
    const std::string* text = nullptr;
    zone->sceneObject()->VisitSubtree(true, [&](const SceneObject* g) {
        if (auto* t = g->GetBehaviour<WorldText>(); t && g->name() == "Label") text = &t->text;
        return text == nullptr;
    });
    return text ? *text : std::string();
}

TEST_F(GarageTest, ANewGameShowsStepZeroOnly) {
    Load();
    Frames(3);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
    for (const std::string& line : log.lines()) EXPECT_EQ(line.find("warning"), std::string::npos) << line;

    ASSERT_EQ(Step(), 0);
    const auto& steps = Sequence()->sequenceSteps;
    ASSERT_EQ(steps.size(), 12u);
    for (size_t k = 0; k < steps.size(); ++k) {
        EXPECT_EQ(steps[k].index, static_cast<int>(k));
        for (const auto& obj : steps[k].objects)
            EXPECT_EQ(obj->active(), k == 0) << "step " << k << ": " << obj->Path();
    }
    // Zones wait, priced, their prices rising along the steps.
    int lastPrice = 0;
    for (const ZoneStep& z : kZones) {
        Unlockable* zone = Zone(z.id);
        EXPECT_FALSE(zone->isUnlocked) << z.id;
        EXPECT_GT(zone->unlockValue, lastPrice) << z.id;
        lastPrice = zone->unlockValue;
    }
    EXPECT_EQ(Label(Zone(300)), "WHEELS $150");
    EXPECT_EQ(Label(Zone(1050)), "Unlock at Level 4");
    EXPECT_FALSE(Vexa_GameController::Instance->fuelUnlocked);
    // Bay 1 stands on its first lift model; its upgrade zone offers the second.
    EXPECT_EQ(Upgrade(kBay1UpgradeId)->currentLevel, 0);
    EXPECT_EQ(Bay(kBay1Id)->lift.Get(), Obj(100010003)) << "the first lift's holder";
    EXPECT_FALSE(Obj(100011)->active());
    // The shell: the start panel over the garage, the HUD behind it, no money yet.
    UIController* ui = UIController::Instance;
    EXPECT_TRUE(ui->startPanel->active());
    EXPECT_FALSE(ui->hudPanel->active());
    EXPECT_EQ(ui->totalMoneyTxt->text, "$0");
    EXPECT_EQ(ui->playerLevelText->text, "1");
}

struct Save {
    const char* name;
    int step;
    std::vector<int> unlocked;   // zones bought
    int fuelRemaining;           // what is left to pay on zone 400 (-1: untouched)
    int bay1Level;
};

void PrintTo(const Save& save, std::ostream* os) { *os << save.name; }

class ResumeTest : public GarageTest, public ::testing::WithParamInterface<Save> {};

TEST_P(ResumeTest, ASavedGameComesBackAsItWasLeft) {
    const Save& save = GetParam();
    Load([&] {
        Preferences::SetInt("CurrentSequenceStep", save.step);
        Preferences::SetInt("Income", 77);
        for (int id : save.unlocked) {
            Preferences::SetInt("Unlockable_" + std::to_string(id) + "_unlocked", 1);
            Preferences::SetInt("Unlockable_" + std::to_string(id) + "_remainingValue", 0);
        }
        if (save.fuelRemaining >= 0) Preferences::SetInt("Unlockable_400_remainingValue", save.fuelRemaining);
        Preferences::SetInt("UnlockableUpgrades_100030_level", save.bay1Level);
    });
    Frames(3);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
    ASSERT_EQ(Step(), save.step);
    EXPECT_EQ(Stats()->income, 77);
    EXPECT_FALSE(Sequence()->isRoutineRunning) << "no camera sweep for steps already seen";
    for (const auto& st : Sequence()->sequenceSteps)
        for (const auto& obj : st.objects) EXPECT_EQ(obj->active(), st.index <= save.step) << obj->Path();
    for (const ZoneStep& z : kZones) {
        const bool bought = std::find(save.unlocked.begin(), save.unlocked.end(), z.id) != save.unlocked.end();
        Unlockable* zone = Zone(z.id);
        EXPECT_EQ(zone->isUnlocked, bought) << z.id;
        EXPECT_EQ(zone->lockedMeshObject->active(), !bought) << z.id;
        EXPECT_EQ(zone->unlockedMeshObject->active(), bought) << z.id;
    }
    const bool fuel = std::find(save.unlocked.begin(), save.unlocked.end(), 400) != save.unlocked.end();
    EXPECT_EQ(Vexa_GameController::Instance->fuelUnlocked, fuel);
    if (save.fuelRemaining >= 0) {
        EXPECT_EQ(Label(Zone(400)), "GAS $" + std::to_string(save.fuelRemaining));
    }
    // The bay works on the lift model of its saved level.
    const int64_t lift = 100010 + save.bay1Level;
    EXPECT_EQ(Bay(kBay1Id)->lift.Get(), Obj(lift * 1000 + 3));
    EXPECT_TRUE(Obj(lift)->active());
}

INSTANTIATE_TEST_SUITE_P(Saves, ResumeTest,
                         ::testing::Values(Save{"WheelsZoneBought", 4, {300}, 120, 0},
                                           Save{"AfterTheFuelCar", 8, {300, 400}, -1, 2},
                                           Save{"LastStep", 11, {300, 400, 800, 900, 1000}, -1, 3}),
                         [](const ::testing::TestParamInfo<Save>& p) { return std::string(p.param.name); });

// The title offers the puzzle, and the puzzle a way back, each a tap away.
// A save whose step lags behind a bought zone (the fuel zone bought, the step at 2): the step goes
// on past the zone's step, so the fuel station the player paid for is shown, and the fuel cars
// that come go to a station that is there.
TEST_F(GarageTest, ASavedBoughtZoneIsShownWhateverTheSavedStep) {
    Load([] {
        Preferences::SetInt("CurrentSequenceStep", 2);
        Preferences::SetInt("Unlockable_400_unlocked", 1);
        Preferences::SetInt("Unlockable_400_remainingValue", 0);
    });
    Frames(3);
    EXPECT_EQ(Step(), 5);
    EXPECT_TRUE(log.Contains("going on at step 5"));
    EXPECT_TRUE(Obj(kFuel1Id)->activeInTree()) << "the bought fuel station is hidden";
    EXPECT_TRUE(Vexa_GameController::Instance->fuelUnlocked);
    EXPECT_FALSE(Zone(300)->isUnlocked) << "the zones of the steps passed over stay for sale";
    EXPECT_TRUE(Obj(300)->activeInTree());
}

TEST_F(GarageTest, TheTitleSwitchesToThePuzzleAndThePuzzleBack) {
    Load();
    Frames(2);
    auto tap = [&](const char* label) {
        UiRect* button = VisibleButton(engine, label);
        if (!button) return false;
        const Vec2 at = button->GetScreenRect().center();
        engine.input().PointerPress(at);
        Frames(1);
        engine.input().PointerRelease(at);
        Frames(3);
        return true;
    };
    ASSERT_TRUE(tap("JELLY ROLL")) << "no mode button on the title";
    EXPECT_EQ(BuildList::activeSceneBuildIndex(), 2);
    ASSERT_TRUE(tap("GARAGE")) << "no way back in the puzzle";
    EXPECT_EQ(BuildList::activeSceneBuildIndex(), kGarage);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(GarageTest, RunsTenThousandFramesWithoutAComplaint) {
    Load();
    Frames(10000);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
    // The first customer still waits in its lay-by; nobody fell through the world.
    EXPECT_EQ(Step(), 1);
    for (auto* car : Cars()) EXPECT_GT(car->transform()->position().y, -0.5f);
    EXPECT_GT(TruckAt().y, -0.5f);
}

}  // namespace
}  // namespace garage_test
