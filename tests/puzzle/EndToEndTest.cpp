// The real puzzle scene: a player swipes through level 1 until the level-complete panel opens,
// presses NEXT, and the reloaded scene builds level 2; and the runner plays the scene headless,
// with a scripted swipe moving a cube.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "PuzzleFixture.h"
#include "PuzzlePlay.h"
#include "Runner.h"
#include "platform/scene/BuildList.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/Text.h"
#include "puzzle/Jello_ColorMarks.h"
#include "puzzle/Jello_Hint.h"
#include "puzzle/Jello_Sounds.h"
#include "platform/audio/AudioChannel.h"
#include "shell/GameController.h"

namespace rs::testing {
namespace {

// Drives the real puzzle scene in two ways: in-process through an engine the fixture owns, and
// through the runner, which writes its final state as JSON. Both take their move from the hint
// component, so no test hard-codes a cube position. In-process moves feed pointer events into the
// engine and step it until the grid is quiet. The runner test works out a swipe in-process, then
// replays it from a script file, so it holds only while both loads build the same board and the
// same object ids.
const std::filesystem::path kAssets = std::filesystem::path(SourceDir()) / "assets";

// Plays the real scene the way a person would: the cube the hint would show, swiped towards the
// empty slot, then waiting for the board to settle.
class RealPuzzle : public ::testing::Test {
protected:
    void SetUp() override {
        Preferences::UseInMemory();
        BuildList::Install(engine, kAssets);
        BuildList::LoadSceneNow(engine, 2);
        RunFrames(engine, 2);
    }
    void TearDown() override { Preferences::UseInMemory(); }

    Jello_Grid& Grid() { return *Jello_Grid::Instance.Get(); }
    Huvo_GameController& Level() { return *Huvo_GameController::Instance.Get(); }
    Vec2 Screen(const Vec3& p) {
        const Vec3 s = Camera::Main()->WorldToScreenPoint(p);
        return {s.x, s.y};
    }
    void Tap(Vec2 at) {
        engine.input().PointerPress(at);
        engine.Step(1.0f / 60);
        engine.input().PointerRelease(at);
        engine.Step(1.0f / 60);
    }
    // One move: returns false when no cube can move. Like a player: a cube whose roll makes a line
    // when there is one, else any cube next to the empty slot but the one that just came out of it
    // (moving that back would undo the last move).
    bool PlayOneMove() {
        Jello_Grid& grid = Grid();
        const int er = grid.emptySlotRow, ec = grid.emptySlotColumn;
        SceneObject* cube = nullptr;
        std::vector<SceneObject*> others;
        for (const auto& [dr, dc] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{-1, 0}, std::pair{0, -1}}) {
            const auto rec = grid.FindCubeInGrid(er + dr, ec + dc);
            if (!rec || !rec->HasCube()) continue;
            if (MakesLine(grid, er + dr, ec + dc, er, ec)) {
                cube = rec->cube.Get();
                break;
            }
            if (rec->cube.Get() != lastMoved_.Get() || others.empty()) others.push_back(rec->cube.Get());
        }
        if (others.size() > 1) std::erase(others, lastMoved_.Get());
        if (!cube && !others.empty()) cube = others[pick_() % others.size()];
        if (!cube) return false;
        lastMoved_ = cube;
        const auto rec = grid.FindCubeInGrid(cube);
        const Vec2 dir(static_cast<float>(grid.emptySlotColumn - rec->column),
                       static_cast<float>(grid.emptySlotRow - rec->row));
        const Vec2 from = Screen(cube->transform()->position() + Vec3(0, 0.9f, 0));
        engine.input().PointerPress(from);
        engine.Step(1.0f / 60);
        engine.input().PointerMove(from + dir * 80.0f);
        engine.input().PointerRelease(from + dir * 80.0f);
        engine.Step(1.0f / 60);
        for (int f = 0, quiet = 0; f < 600 && quiet < 5; ++f) {
            engine.Step(1.0f / 60);
            quiet = Grid().IsBusy() ? 0 : quiet + 1;
        }
        return true;
    }
    Ref<SceneObject> lastMoved_;
    std::mt19937 pick_{7};

    Engine engine;
};

TEST_F(RealPuzzle, Level1IsPlayedThroughSwipesAndNextBuildsLevel2) {
    EXPECT_EQ(Grid().rows, 2);
    EXPECT_EQ(Grid().columns, 3);
    EXPECT_EQ(Level().targetScore, 50);
    SceneObject* panel = engine.FindById(50);  // the level-complete panel, hidden until the level is won
    ASSERT_NE(panel, nullptr);
    int moves = 0;
    // A refused swipe first (off the board from a corner cube, or into a cube): it wobbles the
    // cube with a soft sound, and is no move.
    {
        AudioChannel* channel = Jello_Sounds::Instance->source.Get();
        ASSERT_NE(channel, nullptr);
        EXPECT_FALSE(channel->isPlaying());
        SceneObject* corner = Grid().FindCubeInGrid(0, 0)->cube.Get();
        if (!corner) corner = Grid().FindCubeInGrid(0, 1)->cube.Get();
        const Vec2 at = Screen(corner->transform()->position() + Vec3(0, 0.9f, 0));
        engine.input().PointerPress(at);
        engine.Step(1.0f / 60);
        engine.input().PointerMove(at + Vec2(0, -80));
        engine.input().PointerRelease(at + Vec2(0, -80));
        engine.Step(1.0f / 60);
        EXPECT_TRUE(channel->isPlaying()) << "no sound for a refused swipe";
        EXPECT_TRUE(corner->GetBehaviour<Jello_Controller>()->IsRefusing());
        EXPECT_EQ(Level().movesTaken, 0);
        RunFrames(engine, 30);
    }
    while (!panel->active() && moves < 40) {
        ASSERT_TRUE(PlayOneMove()) << "no cube can move after " << moves << " moves";
        ++moves;
    }
    ASSERT_TRUE(panel->active()) << "level 1 not won in " << moves << " moves";
    EXPECT_GE(Level().currentScore, 60);
    EXPECT_FALSE(Level().isGameplay);
    RunFrames(engine, 60);  // the stars light up
    // As many stars as the moves earned, not always three.
    EXPECT_EQ(Level().movesTaken, moves);
    int lit = 0;
    for (int64_t id : {54, 55, 56}) lit += engine.FindById(id)->transform()->GetChild(1)->sceneObject()->active() ? 1 : 0;
    EXPECT_EQ(lit, Huvo_GameController::StarsFor(50, moves)) << moves << " moves";

    SceneObject* next = engine.Find("Shell/UI/LevelComplete/Card/NextButton");  // shown with the panel
    ASSERT_NE(next, nullptr);
    const Rect r = next->GetBehaviour<UiRect>()->GetScreenRect();
    Tap({r.x + r.width / 2, r.y + r.height / 2});
    RunFrames(engine, 2);
    EXPECT_EQ(Preferences::GetInt("progressedLevels"), 2);
    ASSERT_NE(Huvo_GameController::Instance.Get(), nullptr);
    EXPECT_EQ(Level().targetScore, 120);
    EXPECT_EQ(Level().currentScore, 0);
    EXPECT_TRUE(Level().isGameplay);
    EXPECT_FALSE(engine.FindById(50)->active());
    EXPECT_EQ(engine.Find("Shell/UI/HUD/LevelBar/CurrentLevel/Number")->GetBehaviour<Text>()->text, "2");
    EXPECT_EQ(engine.Find("Shell/UI/HUD/LevelBar/NextLevel/Number")->GetBehaviour<Text>()->text, "3");
    EXPECT_EQ(static_cast<int>(engine.FindAll<Jello_Controller>().size()), 5);
}

TEST_F(RealPuzzle, TheColourBlindSettingMarksEveryCubeAndIsSaved) {
    auto* marks = engine.FindFirst<Jello_ColorMarks>();
    ASSERT_NE(marks, nullptr);
    marks->ToggleColorBlind();
    RunFrames(engine, 1);
    EXPECT_EQ(Preferences::GetInt(Jello_ColorMarks::kPrefKey), 1);
    for (Jello_Controller* cube : engine.FindAll<Jello_Controller>()) {
        Transform* holder = cube->transform()->Find(Jello_ColorMarks::kMarksName);
        ASSERT_NE(holder, nullptr);
        EXPECT_TRUE(holder->sceneObject()->activeInTree());
        // Six faces; Purple's cross has two bars on each.
        EXPECT_EQ(holder->childCount(), cube->cubeColor == JelloColor::Purple ? 12u : 6u);
    }
    marks->ToggleColorBlind();
    RunFrames(engine, 1);
    for (Jello_Controller* cube : engine.FindAll<Jello_Controller>())
        EXPECT_FALSE(cube->transform()->Find(Jello_ColorMarks::kMarksName)->sceneObject()->active());
}

TEST_F(RealPuzzle, AfterFiveQuietSecondsAMovableCubeWobbles) {
    auto* hint = engine.FindFirst<Jello_Hint>();
    RunFrames(engine, 4 * 60);
    EXPECT_EQ(hint->hintedCube.Get(), nullptr);
    RunFrames(engine, 80);
    SceneObject* cube = hint->hintedCube.Get();
    ASSERT_NE(cube, nullptr);
    const auto rec = Grid().FindCubeInGrid(cube);
    EXPECT_EQ(std::abs(rec->row - Grid().emptySlotRow) + std::abs(rec->column - Grid().emptySlotColumn), 1);
    RunFrames(engine, 60);
    EXPECT_EQ(cube->transform()->localScale(), Vec3(1));  // back to its shape afterwards
}

// A fresh start at each of the first levels (all 2 x 3 boards of two colours) from one seed: each
// level has a board of its own, while the level table still gives its size, colours and target.
TEST(PuzzleBoards, TheFirstLevelsStartFromBoardsOfTheirOwn) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        std::set<std::string> boards;
        for (int level = 1; level <= 4; ++level) {
            Preferences::UseInMemory();
            Preferences::SetInt("currentLevel", 1);
            Preferences::SetInt("progressedLevels", level);
            Engine engine;
            engine.random().Seed(seed);
            BuildList::Install(engine, kAssets);
            BuildList::LoadSceneNow(engine, 2);
            RunFrames(engine, 2);
            const Jello_Grid& grid = *Jello_Grid::Instance.Get();
            const Huvo_GameController& controller = *Huvo_GameController::Instance.Get();
            const auto expected = controller.LevelFor(level);
            EXPECT_EQ(grid.rows, expected.rows);
            EXPECT_EQ(grid.columns, expected.columns);
            EXPECT_EQ(controller.colorsUsed, expected.colors);
            EXPECT_EQ(controller.targetScore, expected.targetScore);
            // The board as the player sees it: where the colours stand, whatever they are called.
            std::string board;
            std::map<JelloColor, char> names;
            for (const auto& record : grid.gridSlotsInfo) {
                if (!record->HasCube()) {
                    board += '_';
                    continue;
                }
                names.try_emplace(record->color, static_cast<char>('a' + names.size()));
                board += names[record->color];
            }
            EXPECT_TRUE(boards.insert(board).second) << "seed " << seed << ": level " << level << " repeats " << board;
        }
    }
    Preferences::UseInMemory();
}

// ---- through the runner ----

nlohmann::json RunAndDump(const std::filesystem::path& dir, const std::string& script, uint64_t frames) {
    RunOptions o;
    o.headless = true;
    o.scene = "puzzle";
    o.frames = frames;
    o.dataDir = (dir / "data").string();
    o.dumpState = (dir / "dump.json").string();
    if (!script.empty()) {
        o.inputScript = (dir / "input.jsonl").string();
        std::ofstream(o.inputScript) << script;
    }
    EXPECT_EQ(Run(o), 0);
    Preferences::UseInMemory();
    return nlohmann::json::parse(std::ifstream(o.dumpState));
}

// Returns the fields of the first component of that type, or null, in which case id is left as it
// was. The pointer refers into the dump, which must outlive it.
const nlohmann::json* Fields(const nlohmann::json& dump, const std::string& type, int64_t* id = nullptr) {
    for (const auto& o : dump["objects"])
        for (const auto& c : o["components"])
            if (c["type"] == type) {
                if (id) *id = o["id"].get<int64_t>();
                return &c["fields"];
            }
    return nullptr;
}

const nlohmann::json* Referable(const nlohmann::json& dump, int64_t id) {
    for (const auto& o : dump["objects"])
        if (o["id"] == id) return &o;
    return nullptr;
}

TEST(PuzzleRunner, HeadlessRunIsCleanAndAScriptedSwipeMovesACube) {
    // Where the seeded game puts the board, found by loading the scene in-process the same way.
    int64_t cubeId = 0;
    Vec2 from, to;
    Vec3 target;
    {
        Preferences::UseInMemory();
        Engine engine;
        BuildList::Install(engine, kAssets);
        BuildList::LoadSceneNow(engine, 2);
        RunFrames(engine, 2);
        Jello_Grid& grid = *Jello_Grid::Instance.Get();
        SceneObject* cube = engine.FindFirst<Jello_Hint>()->FindHintCube();
        ASSERT_NE(cube, nullptr);
        cubeId = cube->id();
        const auto rec = grid.FindCubeInGrid(cube);
        const Vec3 s = Camera::Main()->WorldToScreenPoint(cube->transform()->position() + Vec3(0, 0.9f, 0));
        from = {s.x, s.y};
        to = from + 80.0f * Vec2(grid.emptySlotColumn - rec->column, grid.emptySlotRow - rec->row);
        target = grid.CellPosition(grid.emptySlotRow, grid.emptySlotColumn, 1);
        Preferences::UseInMemory();
    }
    TempDir dir;
    LogCapture log;
    const nlohmann::json still = RunAndDump(dir.path(), "", 300);
    EXPECT_TRUE(log.errors().empty()) << ::testing::PrintToString(log.errors());
    const nlohmann::json* grid = Fields(still, "Jello_Grid");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ((*grid)["rows"], 2);
    EXPECT_EQ((*grid)["columns"], 3);
    EXPECT_EQ((*grid)["gridSlotsInfo"].size(), 6u);
    ASSERT_NE(Referable(still, cubeId), nullptr);
    const auto& before = (*Referable(still, cubeId))["position"];

    TempDir dir2;
    auto line = [](int frame, const char* kind, Vec2 p) {
        return "{\"frame\": " + std::to_string(frame) + ", \"pointer\": \"" + kind + "\", \"x\": " + std::to_string(p.x) +
               ", \"y\": " + std::to_string(p.y) + "}\n";
    };
    const nlohmann::json moved =
        RunAndDump(dir2.path(), line(30, "down", from) + line(32, "move", to) + line(33, "up", to), 120);
    const nlohmann::json* level = Fields(moved, "Huvo_GameController");
    const nlohmann::json* cube = Referable(moved, cubeId);
    // The cube stands in the empty slot now, unless its roll made a line and it was removed.
    if (cube) {
        const auto& p = (*cube)["position"];
        EXPECT_NEAR(p[0].get<float>(), target.x, 1e-4f);
        EXPECT_NEAR(p[2].get<float>(), target.z, 1e-4f);
        EXPECT_NE(p, before);
    } else {
        EXPECT_GT((*level)["currentScore"].get<int>(), 0);
    }
}

}  // namespace
}  // namespace rs::testing
