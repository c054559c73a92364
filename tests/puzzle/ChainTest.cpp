// Chains on the real puzzle scene: a removal whose falls make a second removal, then the refill.
// The grid's model must match the cubes on the board after every move (PuzzlePlay.h checks it): no
// two cubes share a cell, a removed cube leaves its cell cleared, the empty slot stays where the
// falls left it, and the board never locks.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "PuzzlePlay.h"
#include "Runner.h"

namespace rs::testing {
namespace {

// First moves that start a chain whose second removal makes cubes fall. Before the refill waited
// for every roll to end, the first filled a cell that a falling cube was about to land in; before a
// removed cube stopped writing itself back, the other two left a cleared cell looking taken (and
// the empty slot moved there).
TEST(PuzzleChains, FirstMoveChainsKeepTheGridsRecordOnTheBoard) {
    LogCapture quiet;
    struct Case {
        int level;
        uint32_t seed;
        int row, column;  // the cube swiped into the empty slot next to it
    };
    const Case cases[] = {{25, 261, 3, 1}, {10, 116, 1, 3}, {25, 117, 1, 0}};
    for (const Case& k : cases) {
        const PuzzleGame game = PlayPuzzleGame(k.level, k.seed, 8, std::pair{k.row, k.column});
        EXPECT_EQ(game.fault, "") << "level " << k.level << ", seed " << k.seed;
        EXPECT_GE(game.chains, 1) << "level " << k.level << ", seed " << k.seed << ": the first move made no chain";
    }
}

// A short version of the puzzle soak (make soak plays 200 games of 20 moves).
TEST(PuzzleChains, SeededGamesKeepTheGridsRecordOnTheBoard) {
    LogCapture quiet;
    int chains = 0;
    for (int g = 0; g < 30; ++g) {
        const PuzzleGame game = PlayPuzzleGame(SoakLevel(g), 1 + static_cast<uint32_t>(g), 20);
        EXPECT_EQ(game.fault, "") << "level " << game.level << ", seed " << game.seed;
        chains += game.chains;
    }
    EXPECT_GT(chains, 0) << "no game played a chain";
}

// The first chain above through the runner: a saved level 25, seed 261, a scripted swipe of the
// cube at row 3, column 1 into the empty slot; the dumped board has one cube per cell but one, each
// in the record of the cell it stands in.
TEST(PuzzleChains, ThroughTheRunnerAChainLeavesOneCubePerCell) {
    const int level = 25;
    const uint32_t seed = 261;
    const int row = 3, column = 1;
    Vec2 from, to;
    {
        Preferences::UseInMemory();
        Preferences::SetInt("currentLevel", 1);
        Preferences::SetInt("progressedLevels", level);
        Engine engine;
        engine.random().Seed(seed);
        BuildList::Install(engine, std::filesystem::path(SourceDir()) / "assets");
        BuildList::LoadSceneNow(engine, 2);
        RunFrames(engine, 2);
        Jello_Grid& grid = *Jello_Grid::Instance.Get();
        ASSERT_EQ(std::abs(grid.emptySlotRow - row) + std::abs(grid.emptySlotColumn - column), 1) << "the board changed";
        SceneObject* cube = grid.FindCubeInGrid(row, column)->cube.Get();
        const Vec3 s = Camera::Main()->WorldToScreenPoint(cube->transform()->position() + Vec3(0, 0.9f, 0));
        from = {s.x, s.y};
        to = from + 80.0f * Vec2(grid.emptySlotColumn - column, grid.emptySlotRow - row);
        Preferences::UseInMemory();
    }
    TempDir dir;
    {
        PreferenceStore saved(dir.path() / "data" / "prefs.json");
        saved.SetInt("currentLevel", 1);
        saved.SetInt("progressedLevels", level);
        std::filesystem::create_directories(dir.path() / "data");
        ASSERT_TRUE(saved.Save());
    }
    RunOptions o;
    o.headless = true;
    o.scene = "puzzle";
    o.seed = seed;
    o.frames = 400;
    o.dataDir = (dir.path() / "data").string();
    o.dumpState = (dir.path() / "dump.json").string();
    o.inputScript = (dir.path() / "input.jsonl").string();
    auto line = [](int frame, const char* kind, Vec2 p) {
        return "{\"frame\": " + std::to_string(frame) + ", \"pointer\": \"" + kind + "\", \"x\": " + std::to_string(p.x) +
               ", \"y\": " + std::to_string(p.y) + "}\n";
    };
    std::ofstream(o.inputScript) << line(30, "down", from) << line(32, "move", to) << line(33, "up", to);
    {
        LogCapture quiet;
        ASSERT_EQ(rs::Run(o), 0);
    }
    Preferences::UseInMemory();
    const nlohmann::json dump = nlohmann::json::parse(std::ifstream(o.dumpState));
    std::map<int64_t, nlohmann::json> cubes;  // id -> position
    const nlohmann::json* gridFields = nullptr;
    const nlohmann::json* levelFields = nullptr;
    for (const auto& obj : dump["objects"])
        for (const auto& c : obj["components"]) {
            if (c["type"] == "Jello_Controller") cubes[obj["id"].get<int64_t>()] = obj["position"];
            if (c["type"] == "Jello_Grid") gridFields = &c["fields"];
            if (c["type"] == "Huvo_GameController") levelFields = &c["fields"];
        }
    ASSERT_NE(gridFields, nullptr);
    ASSERT_NE(levelFields, nullptr);
    EXPECT_GT((*levelFields)["currentScore"].get<int>(), 60) << "the swipe made no chain";
    EXPECT_EQ(cubes.size(), 24u);
    std::set<std::pair<long, long>> cells;
    for (const auto& [id, p] : cubes) cells.insert({std::lround(p[0].get<float>()), std::lround(p[2].get<float>())});
    EXPECT_EQ(cells.size(), cubes.size()) << "cubes share a cell";
    int free = 0;
    for (const auto& record : (*gridFields)["gridSlotsInfo"]) {
        const auto& cube = record["cube"];
        if (cube.is_null()) {
            ++free;
            EXPECT_EQ(record["row"], (*gridFields)["emptySlotRow"]);
            EXPECT_EQ(record["column"], (*gridFields)["emptySlotColumn"]);
            continue;
        }
        ASSERT_TRUE(cubes.count(cube.get<int64_t>())) << "a record holds a cube that is not on the board";
        const auto& p = cubes[cube.get<int64_t>()];
        EXPECT_NEAR(p[0].get<float>(), 2.0f * record["column"].get<int>() - 4, 1e-3f);
        EXPECT_NEAR(p[2].get<float>(), 2.0f * record["row"].get<int>() - 4, 1e-3f);
    }
    EXPECT_EQ(free, 1);
}

}  // namespace
}  // namespace rs::testing
