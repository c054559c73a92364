#pragma once
// Puzzle boards for the tests: a fixture scene with the real floor-tile and cube prefabs (so the
// tiles' trigger volumes report the cubes as in the game), the camera of the puzzle scene, the grid
// and the level controller, optionally under the shell. Boards are laid out from strings, top row
// first: R B G P a cube of that colour, W a cube without a colour, '_' the empty slot, '.' a cell
// without a cube.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/scene/SceneLoader.h"
#include "platform/services/PreferenceStore.h"
#include "puzzle/Grid_Slot.h"
#include "puzzle/Huvo_GameController.h"
#include "puzzle/Jello_Controller.h"
#include "puzzle/Jello_Grid.h"
#include "support/TestSupport.h"

namespace rs::testing {

inline const char* kPuzzleAssets = R"(
    {"id": "playTime", "type": "FloatVariable"},
    {"id": "cubeMesh", "type": "Mesh", "fields": {"shape": "RoundedBox", "size": [1.8, 1.8, 1.8], "radius": 0.4, "segments": 2}},
    {"id": "tileMesh", "type": "Mesh", "fields": {"shape": "Box", "size": [1.9, 0.2, 1.9]}},
    {"id": "jelly", "type": "Material"},
    {"id": "tile", "type": "Material"})";

// The shell with the parts the puzzle touches: the progress fill, the level labels and the
// level-complete panel with its three star slots.
inline const char* kPuzzleShell = R"(
    {"id": 1, "name": "Shell", "components": [{"type": "GameManager"}], "children": [
      {"id": 2, "name": "GameController", "components": [{"type": "GameController", "fields": {"timeElapsed": "playTime"}}]},
      {"id": 3, "name": "UI", "components": [{"type": "Canvas"},
          {"type": "UIController", "fields": {"hudPanel": 30, "progressBarFill": 35, "levelCompleteStarsPanel": 50,
                                              "levelCompleteScorePanel": 50, "endStarsHolder": 53}}],
        "children": [
          {"id": 30, "name": "HUD", "children": [
            {"id": 33, "name": "CurrentLevel", "components": [{"type": "Text"}]},
            {"id": 35, "name": "Fill", "components": [{"type": "Image", "fields": {"type": "Filled", "fillAmount": 0}}]},
            {"id": 37, "name": "NextLevel", "components": [{"type": "Text"}]}]},
          {"id": 50, "name": "LevelComplete", "active": false, "children": [
            {"id": 53, "name": "Stars", "children": [
              {"id": 60, "name": "S1", "children": [{"id": 61, "name": "Dim"}, {"id": 62, "name": "Lit", "active": false}]},
              {"id": 63, "name": "S2", "children": [{"id": 64, "name": "Dim"}, {"id": 65, "name": "Lit", "active": false}]},
              {"id": 66, "name": "S3", "children": [{"id": 67, "name": "Dim"}, {"id": 68, "name": "Lit", "active": false}]}]}]}]}]},)";

inline std::string PuzzleSceneJson(bool withShell) {
    return std::string(R"({ "name": "puzzle", "assets": [)") + kPuzzleAssets + R"( ], "objects": [)" +
           (withShell ? kPuzzleShell : "") + R"(
    {"id": 10, "name": "Camera",
     "transform": {"position": [0, 23.4, -6.69], "rotation": [74.05, 0, 0]},
     "components": [{ "type": "Camera", "fields": { "main": true, "fieldOfView": 47}}]},
    {"id": 20, "name": "Board", "components": [{"type": "Jello_Grid", "fields": {"floorTemplate": 100, "jelloTemplate": 200}}]},
    {"id": 21, "name": "Level", "components": [{"type": "Huvo_GameController")" +
           (withShell ? R"(, "fields": {"currentLvlTxt": 33, "nextLvlTxt": 37})" : "") + R"(}]} ],
  "templates": [ {"id": 100, "prefab": "puzzle_tile.json"}, {"id": 200, "prefab": "puzzle_cube.json"} ] })";
}

inline JelloColor ColorOf(char c) {
    switch (c) {
        case 'R': return JelloColor::Red;
        case 'B': return JelloColor::Blue;
        case 'G': return JelloColor::Green;
        case 'P': return JelloColor::Purple;
        default: return JelloColor::None;
    }
}

inline char LetterOf(JelloColor c) {
    switch (c) {
        case JelloColor::Red: return 'R';
        case JelloColor::Blue: return 'B';
        case JelloColor::Green: return 'G';
        case JelloColor::Purple: return 'P';
        default: return 'W';
    }
}

class PuzzleTest : public ::testing::Test {
protected:
    void SetUp() override { Preferences::UseInMemory(); }
    void TearDown() override { Preferences::UseInMemory(); }

    // Loads the fixture scene; without the shell the level controller says it has no level event.
    void Load(bool withShell = false, uint32_t seed = 1) {
        engine.random().Seed(seed);
        // Without the shell the level controller reports that no level event will come.
        std::optional<LogCapture> quiet;
        if (!withShell) quiet.emplace();
        SceneLoader::LoadText(engine, PuzzleSceneJson(withShell), "puzzle-fixture",
                              {std::filesystem::path(SourceDir()) / "assets" / "prefabs"});
        grid = engine.FindFirst<Jello_Grid>();
        level = engine.FindFirst<Huvo_GameController>();
        ASSERT_NE(grid, nullptr);
        ASSERT_NE(level, nullptr);
    }

    // Lays a board out as the grid would build it (tiles with their Grid_Slot, cubes at y = 1,
    // the records), but with the given colours. `colours` are the colours in play.
    void Place(const std::vector<std::string>& topFirst,
               std::vector<JelloColor> colours = {JelloColor::Red, JelloColor::Blue, JelloColor::Green}) {
        level->availableColors = colours;
        level->colorsUsed = static_cast<int>(colours.size());
        const int rows = static_cast<int>(topFirst.size());
        const int columns = static_cast<int>(topFirst[0].size());
        grid->SetupGrid(rows, columns);
        SceneObject* tile = grid->floorTemplate.Get();
        SceneObject* cube = grid->jelloTemplate.Get();
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                SceneObject* t = engine.Clone(tile, grid->CellPosition(r, c, 0), math::Identity(), grid->transform());
                auto* slot = t->AddBehaviour<Grid_Slot>();
                slot->InitializeSlot(r, c);
                grid->slots.emplace_back(slot);
                const char ch = topFirst[static_cast<size_t>(rows - 1 - r)][static_cast<size_t>(c)];
                auto& record = *grid->gridSlotsInfo[static_cast<size_t>(r * columns + c)];
                if (ch == '_') {
                    grid->emptySlotRow = r;
                    grid->emptySlotColumn = c;
                }
                if (ch == '_' || ch == '.') continue;
                SceneObject* g = engine.Clone(cube, grid->CellPosition(r, c, 1), math::Identity(), grid->transform());
                g->GetBehaviour<Jello_Controller>()->cubeColor = ColorOf(ch);
                grid->gridObjects[static_cast<size_t>(r)][static_cast<size_t>(c)] = g;
                record.cube = g;
                record.color = ColorOf(ch);
            }
        }
    }

    // The model as strings, top row first, in the letters of Place ('.' for any cell without a cube).
    std::string Row(int r) const {
        std::string s;
        for (int c = 0; c < grid->columns; ++c) {
            auto rec = grid->FindCubeInGrid(r, c);
            s += rec && rec->HasCube() ? LetterOf(rec->color) : '.';
        }
        return s;
    }
    std::vector<std::string> Layout() const {
        std::vector<std::string> out;
        for (int r = grid->rows - 1; r >= 0; --r) out.push_back(Row(r));
        return out;
    }

    SceneObject* CubeAt(int r, int c) const {
        auto rec = grid->FindCubeInGrid(r, c);
        return rec ? rec->cube.Get() : nullptr;
    }
    Jello_Controller* ControllerAt(int r, int c) const {
        SceneObject* g = CubeAt(r, c);
        return g ? g->GetBehaviour<Jello_Controller>() : nullptr;
    }
    int CubeCount() { return static_cast<int>(engine.FindAll<Jello_Controller>().size()); }

    void Frames(int n, float dt = 1.0f / 60.0f) { RunFrames(engine, n, dt); }
    // Runs until the board has been quiet for a few frames (or gives up after `maxFrames`).
    int RunUntilQuiet(int maxFrames = 900, float dt = 1.0f / 60.0f) {
        int quiet = 0, n = 0;
        while (n < maxFrames && quiet < 5) {
            engine.Step(dt);
            ++n;
            quiet = grid->IsBusy() ? 0 : quiet + 1;
        }
        return n;
    }

    Vec2 ScreenOf(const Vec3& world) const {
        const Vec3 s = Camera::Main()->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    // A press on the cube's top face, a move and a release `delta` pixels away, one frame each.
    void Swipe(SceneObject* cube, Vec2 delta) {
        const Vec2 from = ScreenOf(cube->transform()->position() + Vec3(0, 0.9f, 0));
        engine.input().PointerPress(from);
        engine.Step(1.0f / 60.0f);
        engine.input().PointerMove(from + delta * 0.5f);
        engine.Step(1.0f / 60.0f);
        engine.input().PointerMove(from + delta);
        engine.input().PointerRelease(from + delta);
        engine.Step(1.0f / 60.0f);
    }

    Engine engine;
    Jello_Grid* grid = nullptr;
    Huvo_GameController* level = nullptr;
};

}  // namespace rs::testing
