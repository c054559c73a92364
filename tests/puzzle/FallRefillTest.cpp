// After a removal: falls by whole cells at 0.2 s a cell with no check between cells, the count of
// falling cubes and its reset from below zero, chains, the refill and its colours, and the
// board's recovery when a falling cube is removed on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "PuzzleFixture.h"

namespace rs::testing {
namespace {

using C = JelloColor;

// Whether a layout row matches a pattern where '?' stands for any cube.
bool Matches(const std::vector<std::string>& layout, const std::vector<std::string>& pattern) {
    if (layout.size() != pattern.size()) return false;
    for (size_t r = 0; r < layout.size(); ++r) {
        if (layout[r].size() != pattern[r].size()) return false;
        for (size_t c = 0; c < layout[r].size(); ++c) {
            const char want = pattern[r][c], got = layout[r][c];
            if (want == '?' ? got == '.' : want != got) return false;
        }
    }
    return true;
}

// A vertical line in the right column goes; the purple cube above it and the blue cube above the
// empty slot fall three cells each. On its way the blue cube passes row 1, where it lines up with
// two blue cubes: no check runs between cells, so they stay.
TEST_F(PuzzleTest, CubesFallByWholeCellsAtTheFallSpeedWithNoCheckOnTheWay) {
    Load();
    Place({"BGRP",
           ".GGR",
           ".BBR",
           "_GRR"},
          {C::Red, C::Blue, C::Green, C::Purple});
    Frames(2);
    SceneObject* blue = CubeAt(3, 0);
    SceneObject* purple = CubeAt(3, 3);
    const Quat startRotation = blue->transform()->rotation();
    grid->CheckAndDestroyMatchingCubes();
    EXPECT_EQ(level->currentScore, 60);
    EXPECT_EQ(grid->cubesMovingCount, 2);

    std::vector<float> z;
    int landed = -1;
    for (int f = 1; f <= 60; ++f) {
        Frames(1);
        ASSERT_GE(grid->cubesMovingCount, 0);
        z.push_back(blue->transform()->position().z);
        if (landed < 0 && blue->transform()->position() == grid->CellPosition(0, 0, 1)) landed = f;
    }
    // 3 cells of 0.2 s: 36 frames of 1/60 s (one more where the float sum of the steps falls just
    // short); each cell ends exactly on its centre, where the next one starts.
    EXPECT_GE(landed, 36);
    EXPECT_LE(landed, 38);
    for (int r : {2, 1}) {
        const float centre = grid->CellPosition(r, 0, 1).z;
        EXPECT_NE(std::find(z.begin(), z.end(), centre), z.end()) << "row " << r;
    }
    for (size_t i = 1; i < z.size(); ++i) EXPECT_LE(z[i], z[i - 1]);
    // Three quarter turns about −x: the cube rolled over, it did not slide.
    const Quat expected = math::AngleAxis(270, {-1, 0, 0}) * startRotation;
    EXPECT_LT(math::Angle(blue->transform()->rotation(), expected), 0.01f);
    EXPECT_EQ(purple->transform()->position(), grid->CellPosition(0, 3, 1));

    RunUntilQuiet();
    EXPECT_EQ(level->currentScore, 60);  // the blue pair in row 1 was never part of a line
    // The empty slot is the lowest cell left without a cube (leftmost on its row); the refill filled
    // every other one.
    EXPECT_EQ(grid->emptySlotRow, 1);
    EXPECT_EQ(grid->emptySlotColumn, 0);
    const auto layout = Layout();
    EXPECT_TRUE(Matches(layout, {"?GR?", "?GG?", ".BB?", "BGRP"})) << ::testing::PrintToString(layout);
    EXPECT_EQ(CubeCount(), 15);
    EXPECT_EQ(grid->cubesMovingCount, 0);
    EXPECT_FALSE(grid->cubesAreMoving);
    // Refilled cells avoid the colour below and the colour to the left (four colours in play).
    for (auto [r, c] : {std::pair{1, 3}, {2, 0}, {2, 3}, {3, 0}, {3, 3}}) {
        const C mine = grid->FindCubeInGrid(r, c)->color;
        if (r > 0) {
            EXPECT_NE(mine, grid->FindCubeInGrid(r - 1, c)->color) << r << "," << c;
        }
        if (c > 0) {
            EXPECT_NE(mine, grid->FindCubeInGrid(r, c - 1)->color) << r << "," << c;
        }
    }
}

// A swipe completes a line: the three cubes above it fall (two by one cell, one by two), the
// swipe's own end report takes one off the count, the early landings start the follow-up check
// while the last cube falls, and the last landing makes a second line, which goes too.
TEST_F(PuzzleTest, SwipeMatchFallsAndAChainWithTheCountNeverBelowZero) {
    Load();
    Place({"GBG",
           "R_R",
           "BRB"});
    Frames(2);
    Jello_Controller* mover = ControllerAt(0, 1);
    Swipe(mover->sceneObject(), {0, 80});  // up into the empty slot
    int countAfterSwipe = -1, maxCount = 0;
    for (int f = 0; f < 40 && countAfterSwipe < 0; ++f) {
        Frames(1);
        if (level->currentScore == 60) countAfterSwipe = grid->cubesMovingCount;
    }
    EXPECT_EQ(countAfterSwipe, 2);  // three falls, less the swipe's own report
    for (int f = 0; f < 300; ++f) {
        Frames(1);
        ASSERT_GE(grid->cubesMovingCount, 0);
        maxCount = std::max(maxCount, grid->cubesMovingCount);
    }
    EXPECT_LE(maxCount, 3);
    // R R R, then the B B B the fall made (refilled cubes may line up after later falls too).
    EXPECT_GE(level->currentScore, 120);
    RunUntilQuiet();
    EXPECT_EQ(grid->cubesMovingCount, 0);
    EXPECT_FALSE(grid->IsBusy());
    EXPECT_EQ(CubeCount(), 8);  // full but for the empty slot
    EXPECT_FALSE(grid->isSlotOccupied(grid->emptySlotRow, grid->emptySlotColumn));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            if (r == grid->emptySlotRow && c == grid->emptySlotColumn) continue;
            ASSERT_TRUE(grid->isSlotOccupied(r, c)) << r << "," << c;
            // Every cube stands exactly in its cell.
            EXPECT_EQ(CubeAt(r, c)->transform()->position(), grid->CellPosition(r, c, 1)) << r << "," << c;
        }
}

TEST_F(PuzzleTest, EndReportsBelowZeroResetToZeroAndStillCheckAndRefill) {
    Load();
    Place({"RB.", "BR_"});
    Frames(2);
    EXPECT_EQ(grid->cubesMovingCount, 0);
    grid->NotifyCubeMovementComplete();  // as a swipe roll without a match reports
    EXPECT_EQ(grid->cubesMovingCount, 0);
    EXPECT_TRUE(grid->IsBusy());
    RunUntilQuiet();
    EXPECT_TRUE(grid->isSlotOccupied(1, 2));  // refilled
    EXPECT_FALSE(grid->isSlotOccupied(0, 2));
}

TEST_F(PuzzleTest, TopRowRemovalWithTheEmptySlotThereLetsNothingFallAndRefills) {
    Load();
    Place({"RRR_", "BGBG"});
    Frames(2);
    grid->CheckAndDestroyMatchingCubes();
    EXPECT_EQ(grid->cubesMovingCount, 0);
    EXPECT_FALSE(grid->cubesAreMoving);
    RunUntilQuiet();
    const auto layout = Layout();
    EXPECT_TRUE(Matches(layout, {"???.", "BGBG"})) << ::testing::PrintToString(layout);
    EXPECT_EQ(grid->emptySlotRow, 1);
    EXPECT_EQ(grid->emptySlotColumn, 3);
}

TEST_F(PuzzleTest, RefillNeverFillsTheEmptySlot) {
    Load();
    Place({"RB_", "BRG"});
    Frames(2);
    grid->RefillGrid();
    EXPECT_EQ(CubeCount(), 5);
    EXPECT_FALSE(grid->isSlotOccupied(1, 2));
    // A cell that is empty but not the empty slot is filled, in place and at once.
    engine.DestroyNow(CubeAt(0, 0));
    grid->RefillGrid();
    ASSERT_TRUE(grid->isSlotOccupied(0, 0));
    EXPECT_EQ(CubeAt(0, 0)->transform()->position(), grid->CellPosition(0, 0, 1));
    EXPECT_FALSE(grid->isSlotOccupied(1, 2));
}

// The refilled cell (1,1) has a red cube below and a blue one to its left.
TEST_F(PuzzleTest, RefillColoursAvoidTheCubeBelowAndTheCubeToTheLeft) {
    struct Case {
        std::vector<C> inPlay;
        int colorsUsed;
        std::set<C> expected;
    };
    const Case cases[] = {
        {{C::Red, C::Blue, C::Green}, 3, {C::Green}},
        {{C::Red, C::Blue, C::Green, C::Purple}, 4, {C::Green, C::Purple}},
        {{C::Red, C::Blue}, 2, {C::Red, C::Blue}},                    // nothing left: either
        {{C::Red, C::Blue, C::Green, C::Purple}, 2, {C::Red, C::Blue}},  // only the first colorsUsed
        {{C::Green, C::Red}, 2, {C::Green}},
    };
    for (const Case& k : cases) {
        Load();
        Place({"B.", "GR"}, k.inPlay);
        level->colorsUsed = k.colorsUsed;
        std::set<C> seen;
        for (int i = 0; i < 60; ++i) {
            grid->RefillGrid();
            seen.insert(grid->FindCubeInGrid(1, 1)->color);
            engine.DestroyNow(CubeAt(1, 1));
        }
        EXPECT_EQ(seen, k.expected) << "colours in play: " << k.inPlay.size() << ", used " << k.colorsUsed;
    }
}

// A fall asked of a cube that is still falling waits for the first to end, then goes on to the
// cell the grid counted: the cube never ends between cells.
TEST_F(PuzzleTest, ASecondFallOfAFallingCubeEndsInAWholeCell) {
    Load();
    Place({"R", ".", ".", "B"});
    Frames(2);
    Jello_Controller* red = ControllerAt(3, 0);
    grid->cubesMovingCount = 2;
    red->RollDownByOneRow(2);  // to row 1
    Frames(7);
    // Meanwhile the blue cube at the bottom goes, and the grid counts the cells below the red one
    // as it stands in the model now.
    SceneObject* blueCube = CubeAt(0, 0);
    grid->UpdateSlot(0, 0, nullptr);
    engine.Destroy(blueCube);
    int lowest = -1;
    for (int r = 0; r < 4 && lowest < 0; ++r)
        if (CubeAt(r, 0) == red->sceneObject()) lowest = r;
    ASSERT_GE(lowest, 2);
    int gap = 0;
    for (int r = 0; r < lowest; ++r) gap += !grid->isSlotOccupied(r, 0);
    red->RollDownByOneRow(gap);
    RunUntilQuiet();
    EXPECT_EQ(red->transform()->position(), grid->CellPosition(0, 0, 1));
    EXPECT_EQ(red->currentRow, 0);
    EXPECT_EQ(grid->cubesMovingCount, 0);
}

TEST_F(PuzzleTest, RemovingAFallingCubeDoesNotLeaveTheBoardStuck) {
    Load();
    Place({"R", ".", "B"});
    Frames(2);
    grid->cubesMovingCount = 1;
    ControllerAt(2, 0)->RollDownByOneRow(1);
    SceneObject* red = CubeAt(2, 0);
    Frames(4);
    EXPECT_TRUE(grid->cubesAreMoving);
    engine.Destroy(red);
    const int frames = RunUntilQuiet(600);
    EXPECT_LT(frames, 120);
    EXPECT_FALSE(grid->cubesAreMoving);
    EXPECT_EQ(grid->cubesMovingCount, 0);
    // The follow-up check and the refill ran: every cell but the empty slot holds a cube again.
    int cubes = 0;
    for (int r = 0; r < 3; ++r) cubes += grid->isSlotOccupied(r, 0);
    EXPECT_EQ(cubes, 2);
}

}  // namespace
}  // namespace rs::testing
