// Lines of three or more: which cubes a match check removes, the horizontal-first rule for T and
// L shapes, the score and the log lines.
#include <gtest/gtest.h>

#include <algorithm>

#include "PuzzleFixture.h"

namespace rs::testing {
namespace {

struct MatchCase {
    const char* name;
    std::vector<std::string> board;  // top row first
    std::vector<std::string> after;  // the model right after the check ('.' = cleared)
    int horizontalLogs;              // "Broke Horizontal" lines
    int verticalLogs;                // "Broke Vertical match Length : n" lines
};

void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

class Matches : public PuzzleTest, public ::testing::WithParamInterface<MatchCase> {};

TEST_P(Matches, CheckRemovesTheLinesAndScoresEachCube) {
    const MatchCase& k = GetParam();
    Load();
    Place(k.board);
    const int before = CubeCount();
    int removed = 0;
    for (size_t r = 0; r < k.after.size(); ++r)
        for (size_t c = 0; c < k.after[r].size(); ++c)
            removed += k.after[r][c] == '.' && k.board[r][c] != '.' && k.board[r][c] != '_';
    LogCapture log;
    grid->CheckAndDestroyMatchingCubes();
    EXPECT_EQ(Layout(), k.after);
    EXPECT_EQ(level->currentScore, 20 * removed);
    auto count = [&](std::string_view text) {
        return std::count_if(log.lines().begin(), log.lines().end(),
                             [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_EQ(count("Broke Horizontal"), k.horizontalLogs);
    EXPECT_EQ(count("Broke Vertical match Length : "), k.verticalLogs);
    EXPECT_EQ(count("Row: "), removed);
    // The records are cleared at once; the cubes go at the end of the frame.
    EXPECT_EQ(CubeCount(), before);
    Frames(1);
    EXPECT_EQ(CubeCount(), before - removed);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, Matches,
    ::testing::Values(
        MatchCase{"ThreeRedsOfRRRBB", {"RRRBB"}, {"...BB"}, 3, 0},
        MatchCase{"RunOfFiveIsOneRun", {"RRRRR"}, {"....."}, 5, 0},
        MatchCase{"EmptySlotBreaksRRgapRR", {"R", "R", "_", "R", "R"}, {"R", "R", ".", "R", "R"}, 0, 0},
        MatchCase{"NoneColouredCubesNeverLineUp", {"WWW"}, {"WWW"}, 0, 0},
        // T: the vertical arm is three long with the shared cube, so only the bar goes.
        MatchCase{"TShapeRemovesOnlyTheBar", {"RRR", "BRG", "GRB"}, {"...", "BRG", "GRB"}, 3, 0},
        // L: the same with the shared cube in the corner.
        MatchCase{"LShapeRemovesOnlyTheBar", {"RGB", "RBG", "RRR"}, {"RGB", "RBG", "..."}, 3, 0},
        // The arm still has three without the shared cell: it goes too, and says so three times.
        MatchCase{"ArmOfThreeBeyondTheSharedCellGoesToo", {"GRB", "BRG", "GRB", "RRR"}, {"G.B", "B.G", "G.B", "..."},
                  3, 3},
        MatchCase{"VerticalRunOfFour", {"B", "R", "R", "R", "R"}, {"B", ".", ".", ".", "."}, 0, 4},
        MatchCase{"TwoSeparateRunsInOneRow", {"RRRGBBB"}, {"...G..."}, 6, 0}),
    [](const ::testing::TestParamInfo<MatchCase>& p) { return std::string(p.param.name); });

TEST_F(PuzzleTest, ACellOfARunWhoseCubeIsGoneIsSkipped) {
    Load();
    Place({"RRR"});
    // The record still says red, but its cube has been destroyed.
    engine.DestroyNow(CubeAt(0, 1));
    auto rec = grid->FindCubeInGrid(0, 1);
    EXPECT_EQ(rec->color, JelloColor::Red);
    grid->CheckAndDestroyMatchingCubes();
    EXPECT_EQ(level->currentScore, 40);
    EXPECT_EQ(Layout(), std::vector<std::string>{"..."});
}

TEST_F(PuzzleTest, NoMatchOnAQuietBoardStartsARefillAndNothingElse) {
    Load();
    Place({"RBG", "B_R"});
    Frames(2);
    grid->CheckAndDestroyMatchingCubes();
    EXPECT_TRUE(grid->IsBusy());  // a refill is on its way
    EXPECT_EQ(level->currentScore, 0);
    RunUntilQuiet();
    EXPECT_EQ(Layout(), (std::vector<std::string>{"RBG", "B.R"}));
}

}  // namespace
}  // namespace rs::testing
