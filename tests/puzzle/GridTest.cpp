// The board's model and its building: one empty cell, no line of three, the two-colour fallback,
// an empty colour list, the lookups, and the floor tiles' reports through their trigger volumes.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "PuzzleFixture.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"

namespace rs::testing {
namespace {

using C = JelloColor;

// Whether any row or column of the model holds three equal colours next to each other.
bool HasLineOfThree(const Jello_Grid& g) {
    auto color = [&](int r, int c) { return g.FindCubeInGrid(r, c)->color; };
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.columns; ++c) {
            const C x = color(r, c);
            if (x == C::None) continue;
            if (c + 2 < g.columns && color(r, c + 1) == x && color(r, c + 2) == x) return true;
            if (r + 2 < g.rows && color(r + 1, c) == x && color(r + 2, c) == x) return true;
        }
    return false;
}

class Generation : public PuzzleTest {
protected:
    void Build(int rows, int columns, std::vector<C> colours) {
        level->availableColors = std::move(colours);
        level->colorsUsed = static_cast<int>(level->availableColors.size());
        grid->SetupGrid(rows, columns);
        grid->GenerateGrid();
    }
};

TEST_F(Generation, OneEmptyCellAndNoLineOfThreeWithThreeOrMoreColoursOverManySeeds) {
    struct Case {
        int rows, columns;
        std::vector<C> colours;
    };
    const Case cases[] = {
        {2, 3, {C::Red, C::Blue, C::Green}},
        {3, 5, {C::Green, C::Purple, C::Red}},
        {4, 4, {C::Red, C::Blue, C::Green, C::Purple}},
        {5, 5, {C::Blue, C::Red, C::Purple}},
        {5, 5, {C::Purple, C::Green, C::Blue, C::Red}},
    };
    for (const Case& k : cases) {
        std::set<std::pair<int, int>> emptyCells;
        for (uint32_t seed = 1; seed <= 60; ++seed) {
            Load(false, seed);
            Build(k.rows, k.columns, k.colours);
            const std::string where = std::to_string(k.rows) + "x" + std::to_string(k.columns) + " seed " + std::to_string(seed);
            ASSERT_EQ(grid->gridSlotsInfo.size(), static_cast<size_t>(k.rows * k.columns)) << where;
            int without = 0;
            for (size_t i = 0; i < grid->gridSlotsInfo.size(); ++i) {
                const GridSlotInfo& rec = *grid->gridSlotsInfo[i];
                // Row-major, row 0 first.
                ASSERT_EQ(rec.row * k.columns + rec.column, static_cast<int>(i)) << where;
                if (!rec.HasCube()) {
                    ++without;
                    EXPECT_EQ(rec.color, C::None) << where;
                    EXPECT_EQ(rec.row, grid->emptySlotRow) << where;
                    EXPECT_EQ(rec.column, grid->emptySlotColumn) << where;
                } else {
                    EXPECT_EQ(rec.cube->GetBehaviour<Jello_Controller>()->cubeColor, rec.color) << where;
                    EXPECT_EQ(rec.cube->transform()->position(), grid->CellPosition(rec.row, rec.column, 1)) << where;
                }
            }
            EXPECT_EQ(without, 1) << where;
            EXPECT_FALSE(HasLineOfThree(*grid)) << where;
            EXPECT_EQ(grid->slots.size(), static_cast<size_t>(k.rows * k.columns)) << where;
            emptyCells.insert({grid->emptySlotRow, grid->emptySlotColumn});
        }
        // The empty slot can be any cell, corners included.
        if (k.rows * k.columns <= 6) {
            EXPECT_EQ(emptyCells.size(), static_cast<size_t>(k.rows * k.columns));
        }
    }
}

TEST_F(Generation, BoardIsCentredOnTheOriginWithTilesAtZeroAndCubesAtOne) {
    Load();
    Build(3, 5, {C::Red, C::Blue, C::Green});
    EXPECT_EQ(grid->CellPosition(0, 0, 1), Vec3(-4, 1, -2));
    EXPECT_EQ(grid->CellPosition(2, 4, 0), Vec3(4, 0, 2));
    EXPECT_EQ(grid->GetGridCenterOffset(), Vec3(4, 0, 2));
    for (size_t i = 0; i < grid->slots.size(); ++i) {
        const Grid_Slot* s = grid->slots[i].Get();
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->hasInitialized);
        EXPECT_EQ(s->row * 5 + s->column, static_cast<int>(i));
        EXPECT_EQ(s->transform()->position(), grid->CellPosition(s->row, s->column, 0));
        EXPECT_EQ(s->transform()->parent(), grid->transform());
    }
}

// With two colours a cell can have a pair of each below and to its left; it then takes either.
TEST_F(Generation, TwoColoursWithBothNeighbourPairsFallBackToEitherColour) {
    Load();
    level->availableColors = {C::Red, C::Blue};
    level->colorsUsed = 2;
    std::map<C, int> seen;
    for (int i = 0; i < 200; ++i) {
        grid->SetupGrid(3, 3);
        // (0,2) and (1,2) red below (2,2); (2,0) and (2,1) blue to its left.
        grid->gridSlotsInfo[2]->color = C::Red;
        grid->gridSlotsInfo[5]->color = C::Red;
        grid->gridSlotsInfo[6]->color = C::Blue;
        grid->gridSlotsInfo[7]->color = C::Blue;
        grid->GenerateCube(2, 2);
        ++seen[grid->FindCubeInGrid(2, 2)->color];
        engine.DestroyNow(grid->FindCubeInGrid(2, 2)->cube.Get());
    }
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_GT(seen[C::Red], 50);
    EXPECT_GT(seen[C::Blue], 50);
    // One pair alone is avoided.
    for (int i = 0; i < 50; ++i) {
        grid->SetupGrid(3, 3);
        grid->gridSlotsInfo[6]->color = C::Blue;
        grid->gridSlotsInfo[7]->color = C::Blue;
        grid->GenerateCube(2, 2);
        EXPECT_EQ(grid->FindCubeInGrid(2, 2)->color, C::Red);
        engine.DestroyNow(grid->FindCubeInGrid(2, 2)->cube.Get());
    }
}

TEST_F(Generation, NoColoursInPlayBuildsWhiteCubesInsteadOfCrashing) {
    Load();
    LogCapture log;
    Build(2, 3, {});
    int cubes = 0;
    for (auto& rec : grid->gridSlotsInfo) {
        if (!rec->HasCube()) continue;
        ++cubes;
        EXPECT_EQ(rec->color, C::None);
    }
    EXPECT_EQ(cubes, 5);
    ASSERT_EQ(log.errors().size(), 1u);  // said once, not once per cell
    EXPECT_NE(log.errors()[0].find("availableColors"), std::string::npos);
    Frames(2);
    // The refill copes too.
    grid->UpdateSlot(0, 0, nullptr);
    grid->emptySlotRow = 1;
    grid->RefillGrid();
}

// ---- lookups and the designation of the empty slot ----

TEST_F(PuzzleTest, LookupsAnswerOffBoardAndUnknownCubesSafely) {
    Load();
    Place({"RBG", "B_R"});
    EXPECT_TRUE(grid->isSlotOccupied(-1, 0));
    EXPECT_TRUE(grid->isSlotOccupied(0, 3));
    EXPECT_TRUE(grid->isSlotOccupied(2, 0));
    EXPECT_TRUE(grid->isSlotOccupied(0, -1));
    EXPECT_FALSE(grid->isSlotOccupied(0, 1));  // the empty slot
    EXPECT_TRUE(grid->isSlotOccupied(1, 1));
    EXPECT_EQ(grid->FindCubeInGrid(5, 5), nullptr);
    EXPECT_EQ(grid->FindCubeInGrid(grid->jelloTemplate.Get()), nullptr);  // not on the board
    auto rec = grid->FindCubeInGrid(CubeAt(1, 2));
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->row, 1);
    EXPECT_EQ(rec->column, 2);
    // A destroyed cube counts as no cube.
    engine.DestroyNow(CubeAt(1, 2));
    EXPECT_FALSE(grid->isSlotOccupied(1, 2));
}

TEST_F(PuzzleTest, EmptySlotFollowsTheFirstEmptyRecordAndStaysWhenTheBoardIsFull) {
    Load();
    Place({"RBG", "B_R"});
    SceneObject* moved = CubeAt(1, 1);
    // Full board: the designation stays.
    grid->UpdateSlot(0, 1, moved);
    EXPECT_EQ(grid->emptySlotRow, 0);
    EXPECT_EQ(grid->emptySlotColumn, 1);
    EXPECT_EQ(grid->FindCubeInGrid(0, 1)->color, C::Blue);
    // The cell the cube came from empties: it becomes the empty slot.
    grid->UpdateSlot(1, 1, nullptr);
    EXPECT_EQ(grid->emptySlotRow, 1);
    EXPECT_EQ(grid->emptySlotColumn, 1);
    EXPECT_EQ(grid->FindCubeInGrid(1, 1)->color, C::None);
    EXPECT_EQ(grid->gridObjects[1][1].Get(), nullptr);
    // Two empty cells: the first in row-major order wins.
    grid->UpdateSlot(0, 2, nullptr);
    EXPECT_EQ(grid->emptySlotRow, 0);
    EXPECT_EQ(grid->emptySlotColumn, 2);
}

// ---- the floor tiles ----

TEST_F(PuzzleTest, FloorTilesReportTheCubeInTheirCellThroughTheirTriggerVolumes) {
    Load();
    Place({"RBG", "B_R"});
    Frames(3);
    for (auto& s : grid->slots) {
        const Grid_Slot* slot = s.Get();
        EXPECT_EQ(slot->currentObj.Get(), CubeAt(slot->row, slot->column)) << slot->row << "," << slot->column;
    }
    // Lift a cube out of its cell: its tile reports the cell empty, and that becomes the empty slot
    // only when it is the first empty cell.
    SceneObject* cube = CubeAt(0, 0);
    cube->transform()->SetPosition(Vec3(0, 20, 0));
    Frames(3);
    EXPECT_FALSE(grid->isSlotOccupied(0, 1));
    EXPECT_FALSE(grid->isSlotOccupied(0, 0));
    EXPECT_EQ(grid->emptySlotRow, 0);
    EXPECT_EQ(grid->emptySlotColumn, 0);
    // Set it down in the empty slot: that tile registers it, with its colour.
    cube->transform()->SetPosition(grid->CellPosition(0, 1, 1));
    Frames(3);
    ASSERT_EQ(CubeAt(0, 1), cube);
    EXPECT_EQ(grid->FindCubeInGrid(0, 1)->color, C::Blue);
    EXPECT_EQ(grid->emptySlotColumn, 0);
}

TEST_F(PuzzleTest, ATileSwitchesToTheCubeThatStaysWhenAnotherLeaves) {
    Load();
    Place({"R_G"});
    Frames(3);
    SceneObject* first = CubeAt(0, 0);
    SceneObject* second = CubeAt(0, 2);
    // The second cube moves into the first's cell while the first moves out.
    second->transform()->SetPosition(grid->CellPosition(0, 0, 1) + Vec3(0.3f, 0, 0));
    Frames(2);
    first->transform()->SetPosition(grid->CellPosition(0, 1, 1));
    Frames(3);
    EXPECT_EQ(grid->slots[0]->currentObj.Get(), second);
    EXPECT_EQ(CubeAt(0, 0), second);
    EXPECT_EQ(CubeAt(0, 1), first);
}

TEST_F(PuzzleTest, TilesIgnoreCollidersThatAreNotCubesAndTilesNotYetInitialised) {
    Load();
    Place({"R_G"});
    Frames(2);
    SceneObject* stray = engine.CreateSceneObject("Stray");
    stray->AddBehaviour<RigidBody>()->isKinematic = true;
    stray->AddBehaviour<BoxCollider>()->size = Vec3(1);
    stray->transform()->SetPosition(grid->CellPosition(0, 1, 1));
    Frames(3);
    EXPECT_FALSE(grid->isSlotOccupied(0, 1));
    grid->slots[2]->hasInitialized = false;
    CubeAt(0, 2)->transform()->SetPosition(Vec3(0, 30, 0));
    Frames(3);
    EXPECT_TRUE(grid->isSlotOccupied(0, 2));  // that tile stayed silent
}

}  // namespace
}  // namespace rs::testing
