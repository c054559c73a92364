// Income, experience and level: loading, earning, spending and the experience bar.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "EconomyFixture.h"
#include "economy/Player_Stats.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "shell/GameController.h"

namespace rs::testing {
namespace {

// Runs the player's income, experience and level inside a scene built from JSON text, and checks
// both the numbers and what the UI shows. A test hands its saved values to the fixture, which
// builds the scene, stores the values and runs one frame in which the stats are read. The test
// then calls the stats or presses a key and looks at the fields, the bar (30), the label (31), the
// preferences or the log. The threshold test at the end loads its own scene, because there the
// load itself has to throw.
struct Stats {
    explicit Stats(std::initializer_list<std::pair<const char*, int>> saved = {}) : shell(ShellJson(WithStats())) {
        // Must come before the frame below: values stored after it would miss the load and leave
        // the stats at their defaults.
        for (auto& [k, v] : saved) Preferences::SetInt(k, v);
        shell.Frames(1);  // the controller's first frame loads the stats
    }
    Player_Stats* stats() { return shell.Get<Player_Stats>(); }
    float fill() { return shell.Obj(30)->GetBehaviour<Image>()->fillAmount; }
    std::string label() { return shell.Obj(31)->GetBehaviour<Text>()->text; }
    ShellScene shell;
};

TEST(PlayerStats, FreshInstallLoadsDefaultsAndAnnouncesIt) {
    // Capture starts before the fixture is built, since the message is logged inside its
    // constructor.
    LogCapture log;
    Stats s;
    EXPECT_TRUE(s.stats()->isInitialized);
    EXPECT_EQ(s.stats()->income, 0);
    EXPECT_EQ(s.stats()->experience, 0);
    EXPECT_EQ(s.stats()->level, 1);
    EXPECT_EQ(s.label(), "1");
    EXPECT_FLOAT_EQ(s.fill(), 0.0f);
    EXPECT_TRUE(log.Contains("Stats (Player_Stats) has initialized"));
}

TEST(PlayerStats, SavedIncomeReplacesTheShellsMoney) {
    // The two saved amounts differ (340 and 5), so the check shows which one wins.
    Stats s({{"Income", 340}, {"currentLevel", 1}, {"currentMoney", 5}});
    EXPECT_EQ(s.stats()->income, 340);
    EXPECT_EQ(GameController::Instance->currentMoney, 340);
}

TEST(PlayerStats, ExperienceRaisesLevelsThroughTheTableAndFillsTheBar) {
    struct Case {
        int savedLevel, savedExperience, add;
        int level;
        float fill;
    };
    const Case cases[] = {
        {1, 0, 250, 3, 0.0f},       // both 100 and 250 reached: (250 − 250) / (500 − 250)
        {2, 155, 20, 2, 0.5f},      // (175 − 100) / (250 − 100)
        {9, 3790, 20, 10, 1.0f},    // the top level shows a full bar
        {10, 3900, 20, 10, 1.0f},   // nothing counts at the top
    };
    // Both keys are written for each row, so no row depends on what the one before it saved.
    for (const Case& c : cases) {
        Stats s({{"Level", c.savedLevel}, {"Experience", c.savedExperience}});
        s.stats()->AddExperience(c.add);
        EXPECT_EQ(s.stats()->level, c.level) << c.savedExperience << " + " << c.add;
        EXPECT_FLOAT_EQ(s.fill(), c.fill) << c.savedExperience << " + " << c.add;
        EXPECT_EQ(s.label(), std::to_string(c.level));
        EXPECT_EQ(Preferences::GetInt("Level"), c.level);
    }
    Stats top({{"Level", 10}, {"Experience", 3900}});
    top.stats()->AddExperience(20);
    EXPECT_EQ(top.stats()->experience, 3900);
}

TEST(PlayerStats, SpendingMoreThanTheIncomeIsRefused) {
    // 49 is one short of the price; the 1 earned below makes exactly 50, which may be spent down
    // to 0.
    Stats s({{"Income", 49}});
    LogCapture log;
    s.stats()->SpendIncome(50);
    EXPECT_EQ(s.stats()->income, 49);
    EXPECT_TRUE(log.Contains("Not enough income to spend"));
    s.stats()->EarnIncome(1);
    s.stats()->SpendIncome(50);
    EXPECT_EQ(s.stats()->income, 0);
    EXPECT_EQ(Preferences::GetInt("Income", -1), 0);
}

TEST(PlayerStats, EarningRaisesMoneyCollectedAndTheHKeyAddsTheDevelopersBonus) {
    Stats s;
    int raised = 0;
    s.stats()->OnMoneyCollected.AddListener([&] { ++raised; });
    s.stats()->EarnIncome(10);
    EXPECT_EQ(raised, 1);
    s.shell.engine.input().KeyPress(Key::H);
    s.shell.Frames(1);
    // 10 earned above plus 9999 for the key press.
    EXPECT_EQ(s.stats()->income, 10009);
    EXPECT_EQ(raised, 2);
}

TEST(PlayerStats, ADamagedSavedLevelIsKeptInsideTheTable) {
    for (int saved : {0, -3, 11, 99}) {
        Stats s({{"Level", saved}});
        EXPECT_GE(s.stats()->level, 1);
        EXPECT_LE(s.stats()->level, 10);
    }
}

TEST(PlayerStats, AThresholdTableTooShortIsAnErrorAtLoad) {
    Engine engine;
    Preferences::UseInMemory();
    // The first table has three entries; the second has ten, but falls from 100 to 90.
    for (const char* table : {"[0, 100, 250]", "[0, 100, 90, 500, 800, 1200, 1700, 2300, 3000, 3800]"}) {
        try {
            SceneLoader::LoadText(engine, std::string(R"({ "objects": [ { "id": 5, "name": "Stats", "components": [
                {"type": "Player_Stats", "fields": {"levelThresholds": )") + table + "}} ] } ] }",
                                  "garage.json");
            ADD_FAILURE() << table;
        } catch (const SceneError& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr("levelThresholds"));
            EXPECT_THAT(e.what(), ::testing::HasSubstr("\"Stats\""));
        }
    }
}

}  // namespace
}  // namespace rs::testing
