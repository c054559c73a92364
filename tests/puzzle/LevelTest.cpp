// The level controller: the level table with its limits, building a level from the saved level
// number (board, colours, labels, camera), the shuffle, scoring, the level-complete panel and
// NextLevel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "PuzzleFixture.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "shell/GameController.h"
#include "shell/UIController.h"

namespace rs::testing {
namespace {

using C = JelloColor;
using Level = Huvo_GameController::LevelSettings;

// Works on a bare controller with no scene, so LevelFor has to answer from the level number alone.
TEST(LevelTable, BoardColoursAndTargetForEachLevelWithinTheLimits) {
    Huvo_GameController controller;
    // Each entry is level, then rows, columns, colours and target. Levels 2, 4, 0 and -3 lie on 20
    // * level + 80, while level 1 is set apart at 50 instead of 100. Levels 5 to 9 follow 30 *
    // level + 150, so 7 gives 360. The entries for 50 and 60 are peaks: 49 asks for 2100, 50 for
    // 2500 and 51 for 2060 again.
    const std::pair<int, Level> table[] = {
        {1, {2, 3, 2, 50}},    {2, {2, 3, 2, 120}},  {4, {2, 3, 2, 160}},   {5, {3, 3, 3, 300}},
        {6, {3, 4, 3, 330}},   {7, {3, 5, 3, 360}},  {8, {3, 5, 3, 390}},   {9, {3, 5, 3, 420}},
        {10, {4, 4, 3, 500}},  {15, {4, 4, 4, 700}}, {20, {4, 4, 4, 900}},  {24, {4, 4, 4, 1060}},
        {25, {5, 5, 4, 900}},  {49, {5, 5, 4, 2100}}, {50, {5, 5, 4, 2500}}, {51, {5, 5, 4, 2060}},
        {55, {5, 5, 4, 2100}}, {60, {5, 5, 4, 3100}}, {0, {2, 3, 2, 80}},    {-3, {2, 3, 2, 20}},
    };
    for (const auto& [level, expected] : table) {
        const Level got = controller.LevelFor(level);
        EXPECT_EQ(got.rows, expected.rows) << "level " << level;
        EXPECT_EQ(got.columns, expected.columns) << "level " << level;
        EXPECT_EQ(got.colors, expected.colors) << "level " << level;
        EXPECT_EQ(got.targetScore, expected.targetScore) << "level " << level;
    }
}

// Stars follow the moves taken against par (the target over 60, the most one move removes,
// rounded up): three within twice par, two within four times, one beyond.
TEST(PuzzleStars, StarsFollowTheMovesTakenAgainstPar) {
    struct Case {
        int target, moves, stars;
    };
    const Case cases[] = {{50, 1, 3},  {50, 2, 3},   {50, 3, 2},    {50, 4, 2},   {50, 5, 1},
                          {300, 10, 3}, {300, 11, 2}, {300, 20, 2}, {300, 21, 1}, {0, 0, 3}};
    for (const Case& k : cases)
        EXPECT_EQ(Huvo_GameController::StarsFor(k.target, k.moves), k.stars) << k.target << " in " << k.moves;
}

class LevelStart : public PuzzleTest {
protected:
    // A saved game at `level`, then the scene: the shell raises the level event on its first frame.
    void StartAt(int level) {
        Preferences::UseInMemory();
        Preferences::SetInt("currentLevel", 1);
        Preferences::SetInt("progressedLevels", level);
        Load(true);
        engine.scene().buildIndex = 2;
        engine.SetSceneCount(3);
        engine.SetSceneLoadHandler([this](Engine&, int index) { loads.push_back(index); });
        Frames(1);
    }
    Text* Label(const char* path) { return engine.Find(path)->GetBehaviour<Text>(); }
    float Fill() { return UIController::Instance->progressBarFill->fillAmount; }
    std::vector<int> loads;
};

TEST_F(LevelStart, TheSavedLevelBuildsItsBoardColoursLabelsAndCamera) {
    const Vec3 near{0, 17.5f, -5}, placed{0, 23.4f, -6.69f};
    struct Case {
        int level, rows, columns, colours, target;
        float cameraShare;  // of the way from the near end to where the scene put the camera
    };
    const Case cases[] = {
        {1, 2, 3, 2, 50, 1.0f / 3}, {5, 3, 3, 3, 300, 1.0f / 3}, {7, 3, 5, 3, 360, 1}, {10, 4, 4, 3, 500, 2.0f / 3},
        {30, 5, 5, 4, 1150, 1},
    };
    for (const Case& k : cases) {
        StartAt(k.level);
        const std::string what = "level " + std::to_string(k.level);
        EXPECT_EQ(grid->rows, k.rows) << what;
        EXPECT_EQ(grid->columns, k.columns) << what;
        EXPECT_EQ(grid->gridSlotsInfo.size(), static_cast<size_t>(k.rows * k.columns)) << what;
        EXPECT_EQ(CubeCount(), k.rows * k.columns - 1) << what;
        EXPECT_EQ(level->targetScore, k.target) << what;
        EXPECT_EQ(level->currentScore, 0) << what;
        EXPECT_TRUE(level->isGameplay) << what;
        EXPECT_EQ(level->colorsUsed, k.colours) << what;
        // All four colours in some order; the first colorsUsed of them in play.
        EXPECT_EQ(std::set<C>(level->allColors.begin(), level->allColors.end()),
                  (std::set<C>{C::Red, C::Blue, C::Green, C::Purple})) << what;
        ASSERT_EQ(level->availableColors.size(), static_cast<size_t>(k.colours)) << what;
        EXPECT_TRUE(std::equal(level->availableColors.begin(), level->availableColors.end(), level->allColors.begin()))
            << what;
        EXPECT_EQ(Label("Shell/UI/HUD/CurrentLevel")->text, std::to_string(k.level)) << what;
        EXPECT_EQ(Label("Shell/UI/HUD/NextLevel")->text, std::to_string(k.level + 1)) << what;
        EXPECT_FLOAT_EQ(Fill(), 0) << what;
        const Vec3 camera = Camera::Main()->transform()->position();
        const Vec3 expected = near + (placed - near) * k.cameraShare;
        EXPECT_NEAR(glm::length(camera - expected), 0, 1e-4f) << what;
        // The cubes use only the colours in play.
        for (auto& rec : grid->gridSlotsInfo) {
            if (!rec->HasCube()) continue;
            const auto& inPlay = level->availableColors;
            EXPECT_NE(std::find(inPlay.begin(), inPlay.end(), rec->color), inPlay.end()) << what;
        }
    }
}

TEST(Shuffle, EveryOrderComesUpAndTheSameListIsReturned) {
    Engine engine;
    Huvo_GameController controller;
    std::map<std::vector<int>, int> orders;
    for (int i = 0; i < 6000; ++i) {
        std::vector<int> v{1, 2, 3};
        std::vector<int>& back = controller.Shuffle(v);
        // Comparing addresses shows that the caller's own list is shuffled, which is why `v`
        // itself can serve as the key below.
        EXPECT_EQ(&back, &v);
        ++orders[v];
    }
    EXPECT_EQ(orders.size(), 6u);
    // 6000 shuffles over 6 orders give 1000 each on average, with a standard deviation of about
    // 29, so a margin of 150 leaves room for chance but catches a biased shuffle.
    for (const auto& [order, n] : orders) EXPECT_NEAR(n, 1000, 150);
    std::vector<int> one{7}, none;
    EXPECT_EQ(controller.Shuffle(one), std::vector<int>{7});
    EXPECT_TRUE(controller.Shuffle(none).empty());
}

TEST_F(LevelStart, ScoringFillsTheBarAndTheTargetOpensTheLevelCompletePanelOnce) {
    StartAt(1);
    SceneObject* panel = engine.FindById(50);
    SceneObject* hud = engine.FindById(30);
    level->IncrementScore();
    level->IncrementScore();
    EXPECT_EQ(level->currentScore, 40);
    EXPECT_FLOAT_EQ(Fill(), 0.8f);
    EXPECT_FALSE(panel->active());
    EXPECT_TRUE(level->isGameplay);
    level->IncrementScore();  // one line of three on level 1 wins it
    EXPECT_EQ(level->currentScore, 60);
    EXPECT_TRUE(panel->active());
    EXPECT_FALSE(hud->active());
    EXPECT_FALSE(level->isGameplay);
    // The rest of a chain still counts; the bar may pass its end.
    level->IncrementScore();
    EXPECT_EQ(level->currentScore, 80);
    EXPECT_FLOAT_EQ(Fill(), 1.6f);
    // Three stars light within a second.
    Frames(70);
    for (int64_t litStar : {62, 65, 68}) EXPECT_TRUE(engine.FindById(litStar)->active()) << litStar;
}

TEST_F(LevelStart, ATargetAtOrBelowZeroFromACorruptSaveShowsAFullBarNotADivisionByZero) {
    StartAt(-5);  // 20 * -5 + 80 = -20
    EXPECT_EQ(level->targetScore, -20);
    // The bar is already full at score 0, before anything is scored.
    EXPECT_FLOAT_EQ(Fill(), 1.0f);
    level->IncrementScore();
    // 20 is above the target of -20, so the first score ends the level.
    EXPECT_FALSE(level->isGameplay);
    EXPECT_FALSE(std::isnan(Fill()));
}

TEST_F(LevelStart, NextLevelSavesTheNextLevelAndReloadsTheSceneWhichBuildsIt) {
    StartAt(7);
    level->NextLevel();
    EXPECT_EQ(GameController::Instance->progressedLevels, 8);
    EXPECT_EQ(Preferences::GetInt("progressedLevels"), 8);
    Frames(1);
    EXPECT_EQ(loads, std::vector<int>{2});  // the active scene again
    // What the reloaded scene builds from the saved data.
    Load(true);
    Frames(1);
    EXPECT_EQ(grid->rows, 3);
    EXPECT_EQ(grid->columns, 5);
    EXPECT_EQ(level->targetScore, 390);
}

TEST_F(LevelStart, EnablingTheControllerAgainDoesNotBuildTheBoardTwice) {
    Preferences::UseInMemory();
    Load(true);
    level->SetEnabled(false);
    level->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(CubeCount(), 5);
    EXPECT_EQ(grid->slots.size(), 6u);
}

}  // namespace
}  // namespace rs::testing
