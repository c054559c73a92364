#pragma once
// Seeded games of the real puzzle scene played move by move through pointer swipes, with the grid's
// model checked against the cubes on the board whenever the board has settled. Used by the test
// suite (a few games) and by the puzzle soak (tests/puzzle/PuzzleSoak.cpp, many games).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/scene/BuildList.h"
#include "platform/services/PreferenceStore.h"
#include "puzzle/Huvo_GameController.h"
#include "puzzle/Jello_Controller.h"
#include "puzzle/Jello_Grid.h"
#include "support/TestSupport.h"

namespace rs::testing {

// What is wrong between the grid's model and the cubes standing on a settled board, or "" when they
// agree: every live cube stands on a cell centre, one cube per cell; each cell's record holds the
// cube standing there with its colour; exactly one cell is free and it is the empty slot.
inline std::string BoardMismatch(Engine& engine) {
    Jello_Grid* grid = Jello_Grid::Instance.Get();
    if (!grid) return "no grid";
    std::map<std::pair<int, int>, std::vector<Jello_Controller*>> standing;
    for (Jello_Controller* cube : engine.FindAll<Jello_Controller>()) {
        const Vec3 p = cube->transform()->position();
        int r = 0, c = 0;
        if (!grid->CellAt(p, r, c)) return "a cube stands off the board at x " + std::to_string(p.x) + ", z " + std::to_string(p.z);
        const Vec3 centre = grid->CellPosition(r, c, 1);
        if (std::abs(p.x - centre.x) > 0.01f || std::abs(p.z - centre.z) > 0.01f || std::abs(p.y - 1) > 0.01f)
            return "a cube stands between cells near (" + std::to_string(r) + ", " + std::to_string(c) + ")";
        standing[{r, c}].push_back(cube);
    }
    int free = 0;
    for (int r = 0; r < grid->rows; ++r) {
        for (int c = 0; c < grid->columns; ++c) {
            const std::string cell = "(" + std::to_string(r) + ", " + std::to_string(c) + ")";
            const auto it = standing.find({r, c});
            const size_t n = it == standing.end() ? 0 : it->second.size();
            if (n > 1) return std::to_string(n) + " cubes share cell " + cell;
            const auto record = grid->FindCubeInGrid(r, c);
            if (!record) return "no record for cell " + cell;
            if (n == 0) {
                ++free;
                if (record->HasCube()) return "the record of the free cell " + cell + " holds a cube";
                if (record->color != JelloColor::None) return "the record of the free cell " + cell + " has a colour";
                if (r != grid->emptySlotRow || c != grid->emptySlotColumn)
                    return "cell " + cell + " is free but the empty slot is (" + std::to_string(grid->emptySlotRow) +
                           ", " + std::to_string(grid->emptySlotColumn) + ")";
                continue;
            }
            const Jello_Controller* cube = it->second[0];
            if (record->cube.Get() != cube->sceneObject()) return "the record of cell " + cell + " holds another cube";
            if (record->color != cube->cubeColor) return "the record of cell " + cell + " has another colour";
        }
    }
    if (free != 1) return std::to_string(free) + " free cells";
    return {};
}

// Whether rolling the cube of (fromRow, fromColumn) into the free cell (toRow, toColumn) lines it
// up with two or more cubes of its colour, as the model stands.
inline bool MakesLine(const Jello_Grid& grid, int fromRow, int fromColumn, int toRow, int toColumn) {
    const auto moving = grid.FindCubeInGrid(fromRow, fromColumn);
    if (!moving || !moving->HasCube()) return false;
    const JelloColor colour = moving->color;
    auto same = [&](int r, int c) {
        if (!grid.InBoard(r, c) || (r == fromRow && c == fromColumn)) return false;
        const auto rec = grid.FindCubeInGrid(r, c);
        return rec && rec->HasCube() && rec->color == colour;
    };
    for (const auto& [dr, dc] : {std::pair{0, 1}, std::pair{1, 0}}) {
        int run = 1;
        for (int k = 1; same(toRow + k * dr, toColumn + k * dc); ++k) ++run;
        for (int k = 1; same(toRow - k * dr, toColumn - k * dc); ++k) ++run;
        if (run >= 3) return true;
    }
    return false;
}

struct PuzzleGame {
    int level = 1;
    uint32_t seed = 1;
    int movesPlayed = 0;
    int score = 0;
    int chains = 0;         // moves whose removals made cubes fall into a second removal
    std::string fault;      // the first mismatch (with the move it followed), or ""
};

// Plays `moves` moves of level `level` from seed `seed`: each move swipes a cube next to the empty
// slot (chosen by the seed) into it and waits for the board to settle. The target is raised out of
// reach so that a won level does not end the game early.
// `firstCube`, when given, is the cell of the cube the first move swipes into the empty slot.
inline PuzzleGame PlayPuzzleGame(int level, uint32_t seed, int moves,
                                 std::optional<std::pair<int, int>> firstCube = std::nullopt) {
    PuzzleGame game;
    game.level = level;
    game.seed = seed;
    Preferences::UseInMemory();
    Preferences::SetInt("currentLevel", 1);  // the shell reads the saved levels only with it
    Preferences::SetInt("progressedLevels", level);
    Engine engine;
    engine.random().Seed(seed);
    BuildList::Install(engine, std::filesystem::path(SourceDir()) / "assets");
    BuildList::LoadSceneNow(engine, 2);
    RunFrames(engine, 2);
    Jello_Grid* grid = Jello_Grid::Instance.Get();
    Huvo_GameController* controller = Huvo_GameController::Instance.Get();
    if (!grid || !controller) {
        game.fault = "the puzzle scene did not build a level";
        return game;
    }
    controller->targetScore = 1 << 30;
    std::mt19937 pick(seed * 2654435761u + static_cast<uint32_t>(level));
    auto screen = [](const Vec3& p) {
        const Vec3 s = Camera::Main()->WorldToScreenPoint(p);
        return Vec2(s.x, s.y);
    };
    int removals = 0;  // frames of this move in which cubes were removed
    auto step = [&] {
        const int score = controller->currentScore;
        engine.Step(1.0f / 60);
        if (controller->currentScore != score) ++removals;
    };
    auto settle = [&] {
        int quiet = 0;
        for (int f = 0; f < 1200 && quiet < 5; ++f) {
            step();
            quiet = grid->IsBusy() ? 0 : quiet + 1;
        }
        return quiet >= 5;
    };
    if (std::string m = BoardMismatch(engine); !m.empty()) {
        game.fault = "on the new board: " + m;
        return game;
    }
    for (int move = 1; move <= moves; ++move) {
        const int er = grid->emptySlotRow, ec = grid->emptySlotColumn;
        std::vector<std::pair<int, int>> movable;
        for (const auto& [dr, dc] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}})
            if (auto rec = grid->FindCubeInGrid(er + dr, ec + dc); rec && rec->HasCube()) movable.push_back({dr, dc});
        if (movable.empty()) {
            game.fault = "move " + std::to_string(move) + ": no cube can move";
            break;
        }
        // Like a player: a move that makes a line when there is one, else any.
        std::vector<std::pair<int, int>> making;
        for (const auto& m : movable)
            if (MakesLine(*grid, er + m.first, ec + m.second, er, ec)) making.push_back(m);
        const auto& choice = making.empty() ? movable : making;
        auto [dr, dc] = choice[pick() % choice.size()];
        if (move == 1 && firstCube) {
            dr = firstCube->first - er;
            dc = firstCube->second - ec;
            if (std::abs(dr) + std::abs(dc) != 1 || !grid->isSlotOccupied(er + dr, ec + dc)) {
                game.fault = "the first cube is not next to the empty slot";
                break;
            }
        }
        SceneObject* cube = grid->FindCubeInGrid(er + dr, ec + dc)->cube.Get();
        const Vec2 from = screen(cube->transform()->position() + Vec3(0, 0.9f, 0));
        const Vec2 to = from + 80.0f * Vec2(static_cast<float>(-dc), static_cast<float>(-dr));
        removals = 0;
        engine.input().PointerPress(from);
        step();
        engine.input().PointerMove(to);
        engine.input().PointerRelease(to);
        step();
        const bool settled = settle();
        game.movesPlayed = move;
        game.score = controller->currentScore;
        if (removals >= 2) ++game.chains;
        if (!settled) {
            game.fault = "move " + std::to_string(move) + ": the board never settled";
            break;
        }
        if (std::string m = BoardMismatch(engine); !m.empty()) {
            game.fault = "move " + std::to_string(move) + ": " + m;
            break;
        }
    }
    Preferences::UseInMemory();
    return game;
}

// The levels the seeded runs cycle through: every board size and colour count of the level table.
inline int SoakLevel(int game) {
    static const int kLevels[] = {1, 3, 5, 6, 7, 9, 10, 12, 15, 20, 24, 25, 30, 40, 50};
    return kLevels[static_cast<size_t>(game) % std::size(kLevels)];
}

}  // namespace rs::testing
