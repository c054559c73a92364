// The game controller and its settings: first and later runs, the boot scene's hand-over to the
// last played scene, the next-level rule, the money clamp and the development keys.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <set>

#include "ShellFixture.h"
#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/physics/Physics.h"
#include "platform/scene/BuildList.h"
#include "shell/FloatVariable.h"
#include "shell/GameController.h"
#include "shell/GameManager.h"
#include "shell/UIController.h"

namespace rs::testing {
namespace {

using Replay = GameController::ReplayStates;

// A build of real scene files: 0 boot (shell with a LevelLoader beside the controller), 1..3
// playable scenes with the shell alone.
class BuildOnDisk : public ::testing::Test {
protected:
    // The store is switched to memory before any scene is loaded, since the controllers save in
    // their first frame and the first-run test has to begin without keys.
    void SetUp() override {
        Preferences::UseInMemory();
        auto scenes = dir.path() / "scenes";
        std::filesystem::create_directories(scenes);
        Write(scenes / "build.json", R"({"scenes": ["boot", "one", "two", "three"]})");
        Write(scenes / "boot.json", Shell("boot", R"(, {"type": "LevelLoader"})"));
        for (const char* s : {"one", "two", "three"}) Write(scenes / (std::string(s) + ".json"), Shell(s, ""));
        BuildList::Install(engine, dir.path());
    }
    void TearDown() override { Preferences::UseInMemory(); }

    // besideController is pasted straight after the controller's component inside the JSON array,
    // so it has to begin with a comma or be empty.
    static std::string Shell(const std::string& name, const std::string& besideController) {
        return R"({ "name": ")" + name + R"(", "assets": [ {"id": "t", "type": "FloatVariable"} ],
          "objects": [ { "id": 1, "name": "Shell", "components": [ {"type": "GameManager"} ], "children": [
            { "id": 2, "name": "Controller", "components": [
              {"type": "GameController", "fields": {"timeElapsed": "t"}})" + besideController + " ] } ] } ] }";
    }
    static void Write(const std::filesystem::path& p, const std::string& text) { std::ofstream(p) << text; }
    int Active() { return engine.scene().buildIndex; }

    // Declared before the engine, hence destroyed after it: the folder object outlives the engine
    // that loads scenes from it.
    TempDir dir;
    Engine engine;
};

TEST_F(BuildOnDisk, FirstRunSavesTheSceneValuesAndBootGoesToSceneOne) {
    BuildList::LoadSceneNow(engine, 0);
    RunFrames(engine, 1);
    // The default of -1 tells a missing key from a stored 0, which matters for currentMoney and
    // highScore. LastScene is 1 although the run began in scene 0.
    for (auto [key, value] : {std::pair{"currentLevel", 1}, {"progressedLevels", 1}, {"currentMoney", 0},
                              {"highScore", 0}, {"LastScene", 1}})
        EXPECT_EQ(Preferences::GetInt(key, -1), value) << key;
    // Both settings stay on and nothing is written for them.
    EXPECT_FALSE(Preferences::HasKey("canSFX"));
    EXPECT_FALSE(Preferences::HasKey("canVibrate"));
    EXPECT_EQ(Active(), 1);
    GameManager* manager = engine.FindFirst<GameManager>();
    EXPECT_TRUE(manager->canSFX);
    EXPECT_TRUE(manager->canVibrate);
}

TEST_F(BuildOnDisk, BootReturnsToTheLastPlayedSceneAndNeverRecordsItself) {
    BuildList::LoadSceneNow(engine, 3);
    RunFrames(engine, 1);
    EXPECT_EQ(Preferences::GetInt("LastScene"), 3);  // a first run started in scene 3 remembers 3
    BuildList::LoadSceneNow(engine, 2);
    RunFrames(engine, 1);
    EXPECT_EQ(Preferences::GetInt("LastScene"), 2);
    BuildList::LoadSceneNow(engine, 0);
    // One frame is enough for the hand-over itself; the second lets the scene it led to run as
    // well before LastScene is checked.
    RunFrames(engine, 2);
    EXPECT_EQ(Active(), 2);
    EXPECT_EQ(Preferences::GetInt("LastScene"), 2);
}

TEST_F(BuildOnDisk, BootWithAStaleLastSceneGoesToSceneOneInsteadOfLooping) {
    LogCapture log;
    // The build has indices 0 to 3: 0 is the boot scene, which would hand over to itself for ever,
    // 4 lies one past the end and -2 is negative.
    for (int stale : {0, 4, -2}) {
        Preferences::SetInt("LastScene", stale);
        BuildList::LoadSceneNow(engine, 0);
        RunFrames(engine, 1);
        EXPECT_EQ(Active(), 1) << stale;
    }
    EXPECT_TRUE(log.Contains("\"LastScene\" holds 4"));
}

TEST(GameControllerLoad, StoredValuesAndSettingsAreReadBeforeOnLevelLoad) {
    struct Case {
        const char* stored;  // "" = no key
        bool on;
        bool markerShown;    // the marker starts shown in the file
    };
    // Without a key the setting is on and the marker stays as the file has it. With a key only 1
    // means on and hides the marker; 7 counts as off, just like 0.
    for (Case c : {Case{"", true, true}, Case{"1", true, false}, Case{"0", false, true}, Case{"7", false, true}}) {
        ShellScene s(ShellJson());
        Preferences::SetInt("currentLevel", 2);
        Preferences::SetInt("currentMoney", 4200);  // progressedLevels and highScore missing: 0
        // Tests the first character, so "" leaves both keys absent; std::stoi would throw on it.
        if (*c.stored) {
            Preferences::SetInt("canSFX", std::stoi(c.stored));
            Preferences::SetInt("canVibrate", std::stoi(c.stored));
        }
        auto* gc = s.Get<GameController>();
        int levelSeen = -1;
        // Both start at values the checks reject, -1 and the opposite of c.on, so the test also
        // fails if OnLevelLoad never fires.
        bool sfxSeen = !c.on;
        gc->OnLevelLoad.AddListener([&] {
            levelSeen = gc->currentLevel;
            sfxSeen = gc->manager->canSFX;
        });
        // The keys and the listener were added after the scene was created, so both the reading
        // and the event have to happen in this frame, in that order.
        s.Frames(1);
        EXPECT_EQ(levelSeen, 2) << c.stored;
        EXPECT_EQ(sfxSeen, c.on) << c.stored;
        EXPECT_EQ(gc->progressedLevels, 0);
        EXPECT_EQ(gc->currentMoney, 4200);
        EXPECT_EQ(gc->highScore, 0);
        auto* manager = s.Get<GameManager>();
        EXPECT_EQ(manager->canSFX, c.on) << c.stored;
        EXPECT_EQ(manager->canVibrate, c.on) << c.stored;
        EXPECT_EQ(s.Obj(12)->active(), c.markerShown) << c.stored;
        EXPECT_EQ(s.Obj(22)->active(), c.markerShown) << c.stored;
    }
}

TEST(GameControllerLoad, CreationFindsTheShellAndTheFirstFrameSetsGravityAndFrameRate) {
    struct Case {
        const char* gravity;
        float expectedY;
    };
    // A gravity of all zeros in the fields counts as not set and gives the usual -9.81.
    for (Case c : {Case{"[0, -10, 0]", -10.0f}, Case{"[0, 0, 0]", -9.81f}}) {
        ShellScene s(ShellJson({.controllerFields = std::string("\"gravity\": ") + c.gravity}));
        Game::SetTargetFrameRate(30);
        auto* gc = s.Get<GameController>();
        EXPECT_EQ(GameController::Instance.Get(), gc);
        EXPECT_EQ(gc->manager.Get(), s.Get<GameManager>());
        EXPECT_EQ(gc->ui.Get(), s.Get<UIController>());
        EXPECT_EQ(s.Get<GameManager>()->gc.Get(), gc);
        // The links between the shell's parts are checked before any frame has run; gravity only
        // after this one.
        s.Frames(1);
        EXPECT_FLOAT_EQ(Physics::gravity().y, c.expectedY) << c.gravity;
    }
    // The rate is fixed on creation already, not on the first frame.
    Preferences::UseInMemory();
    Engine engine;
    // Set to 30 first, so that the 60 below must come from loading the scene; no frame is run
    // here.
    Game::SetTargetFrameRate(30);
    SceneLoader::LoadText(engine, ShellJson());
    EXPECT_EQ(Game::targetFrameRate(), 60);
}

TEST(GameControllerSettings, TogglesFlipTheSettingItsMarkerAndItsKey) {
    ShellScene s(ShellJson());
    s.Frames(1);
    auto* ui = s.Get<UIController>();
    auto* manager = s.Get<GameManager>();
    ui->OnSFXButton();
    EXPECT_FALSE(manager->canSFX);
    // The marker shows the opposite of the setting: visible while sound is off. Each press also
    // writes the key at once, as 0 or 1.
    EXPECT_TRUE(s.Obj(12)->active());
    EXPECT_EQ(Preferences::GetInt("canSFX", -1), 0);
    ui->OnSFXButton();
    EXPECT_TRUE(manager->canSFX);
    EXPECT_FALSE(s.Obj(12)->active());
    EXPECT_EQ(Preferences::GetInt("canSFX", -1), 1);
    ui->OnVibrateButton();
    EXPECT_FALSE(manager->canVibrate);
    EXPECT_TRUE(s.Obj(22)->active());
    EXPECT_EQ(Preferences::GetInt("canVibrate", -1), 0);
    EXPECT_TRUE(manager->canSFX);  // the other setting is untouched
}

TEST(GameControllerMoney, IncrementMoneyStaysWithinTheLimitsAndHighScoreIsSetPlainly) {
    struct Case {
        int start, income, expected;
    };
    ShellScene s(ShellJson());
    auto* gc = s.Get<GameController>();
    // The sums before clamping: 3 - 5 = -2 gives 0, and 9999949 + 100 = 10000049 gives 9999999.
    // With the extreme incomes, 2147483647 is cut to 9999999 and -2137483649 is raised to 0.
    for (Case c : {Case{3, -5, 0}, Case{9999949, 100, 9999999}, Case{100, 50, 150}, Case{0, INT_MAX, 9999999},
                   Case{9999999, INT_MIN, 0}, Case{9999999, 0, 9999999}}) {
        gc->currentMoney = c.start;
        gc->IncrementMoney(c.income);
        EXPECT_EQ(gc->currentMoney, c.expected) << c.start << " + " << c.income;
    }
    gc->UpdateHighScore(500);
    // A lower score replaces the higher one: no maximum is kept.
    gc->UpdateHighScore(20);
    EXPECT_EQ(gc->highScore, 20);
}

TEST(GameControllerNextLevel, NextButtonSavesThenLoadsByTheReplayRule) {
    struct Case {
        Replay replay;
        int scenes, active, progressed, currentLevel;
        int load, currentLevelAfter;
    };
    // Once progressed reaches N, the expected loop scene is the remainder of progressed by N, with
    // 2 in place of 0: 9 % 5 = 4 loads 4, 10 % 5 = 0 loads 2. With N = 2 that 2 is outside the
    // build, so scene 1 loads. The loop also sets currentLevel back to 1; the random and
    // out-of-build cases leave it alone.
    const Case cases[] = {
        // N = 5: while scenes remain, currentLevel loads.
        {Replay::Loop, 5, 1, 4, 3, 3, 3},
        {Replay::Loop, 5, 1, 1, 1, 1, 1},
        // then the loop: 5 → 2, 6 → 1, 7 → 2, 9 → 4, and every later round like the first: 10 → 2.
        {Replay::Loop, 5, 3, 5, 3, 2, 1},
        {Replay::Loop, 5, 3, 6, 3, 1, 1},
        {Replay::Loop, 5, 3, 7, 3, 2, 1},
        {Replay::Loop, 5, 3, 9, 3, 4, 1},
        {Replay::Loop, 5, 3, 10, 3, 2, 1},
        {Replay::Loop, 5, 3, 15, 3, 2, 1},
        // A build with no scene 2 stays on its only playable scene.
        {Replay::Loop, 2, 1, 2, 1, 1, 1},
        {Replay::Loop, 2, 1, 4, 1, 1, 1},
        // Random with nothing else to choose: scene 1.
        {Replay::Random, 3, 2, 3, 2, 1, 2},
        {Replay::Random, 2, 1, 5, 1, 1, 1},
        // A saved level outside the build goes to scene 1.
        {Replay::Loop, 3, 1, 1, 7, 1, 7},
    };
    LogCapture log;
    for (const Case& c : cases) {
        ShellScene s(ShellJson(), c.active, c.scenes);
        s.Frames(1);
        auto* gc = s.Get<GameController>();
        // Set only after the first frame, which reads progressedLevels and currentLevel from the
        // store and would overwrite them.
        gc->replayState = c.replay;
        gc->progressedLevels = c.progressed;
        gc->currentLevel = c.currentLevel;
        gc->OnNextButton();
        // In the loop cases the store keeps 3 while the field has already become 1, which shows
        // that saving comes first.
        EXPECT_EQ(Preferences::GetInt("currentLevel"), c.currentLevel);  // saved before the rule ran
        EXPECT_EQ(Preferences::GetInt("progressedLevels"), c.progressed);
        s.Frames(1);
        // Comparing the whole list also proves that one press asks for exactly one load.
        EXPECT_EQ(s.loads, std::vector<int>{c.load}) << "N " << c.scenes << ", progressed " << c.progressed;
        EXPECT_EQ(gc->currentLevel, c.currentLevelAfter) << "N " << c.scenes << ", progressed " << c.progressed;
    }
    EXPECT_TRUE(log.Contains("level 7 is not a playable scene"));
}

TEST(GameControllerNextLevel, RandomReplayNeverReloadsTheActiveScene) {
    ShellScene s(ShellJson(), 3, 5);
    s.Frames(1);
    auto* gc = s.Get<GameController>();
    gc->replayState = Replay::Random;
    // 8 is past the 5 scenes, so the replay rule applies and not currentLevel.
    gc->progressedLevels = 8;
    gc->currentLevel = 4;
    std::set<int> seen;
    for (int i = 0; i < 60; ++i) {
        // Emptied before each press, so that the size check counts this round's load alone. Loads
        // are only recorded, and scene 3 stays the active one throughout.
        s.loads.clear();
        gc->OnNextButton();
        s.Frames(1);
        ASSERT_EQ(s.loads.size(), 1u);
        seen.insert(s.loads[0]);
    }
    // Scene 3 is active and scene 1 is only the fallback, which leaves 2 and 4; 60 draws make it
    // all but certain that both turn up.
    EXPECT_EQ(seen, (std::set<int>{2, 4}));
    EXPECT_EQ(gc->currentLevel, 4);
}

TEST(GameControllerFrame, PlayTimeCountsScaledTimeAndF1ReloadsF2Saves) {
    ShellScene s(ShellJson(), 2, 3);
    s.Frames(1);
    auto* gc = s.Get<GameController>();
    auto* playTime = s.AssetOf<FloatVariable>("playTime");
    float before = playTime->Value;
    Time::SetTimeScale(0.5f);
    s.Frames(60);
    // 60 frames of 1/60 s are one second, halved by the time scale.
    EXPECT_NEAR(playTime->Value - before, 0.5f, 1e-3f);
    Time::SetTimeScale(1);

    gc->currentMoney = 77;
    // The new amount is only in the field so far; the store still holds the 0 saved by the first
    // run.
    EXPECT_EQ(Preferences::GetInt("currentMoney"), 0);
    s.engine.input().KeyPress(Key::F2);
    s.Frames(1);
    EXPECT_EQ(Preferences::GetInt("currentMoney"), 77);
    EXPECT_TRUE(s.loads.empty());
    s.engine.input().KeyRelease(Key::F2);

    s.engine.input().KeyPress(Key::F1);
    s.Frames(1);
    s.Frames(1);  // held, not pressed again
    // The key acts on the press alone, so two frames with F1 down give one load, of the active
    // scene 2.
    EXPECT_EQ(s.loads, std::vector<int>{2});
}

TEST(GameControllerFrame, PausingTheAppWritesTheStoreToDisk) {
    TempDir dir;
    ShellScene s(ShellJson());
    // Opened before the first frame, so that the first run's values go into the store of this
    // folder.
    Preferences::Open(dir.path());
    s.Frames(1);
    // The first frame has set the values, but no file exists until the pause.
    ASSERT_FALSE(std::filesystem::exists(dir.path() / "prefs.json"));
    s.engine.NotifyPause(true);
    Preferences::Open(dir.path());  // read back what reached the disk
    EXPECT_EQ(Preferences::GetInt("LastScene"), 1);
    EXPECT_EQ(Preferences::GetInt("progressedLevels"), 1);
}

}  // namespace
}  // namespace rs::testing
