// The built-in puzzle player: its choice of move on small boards, and whole levels of the real
// puzzle scene won from a fresh save through pointer swipes alone — in-process and through the
// runner's `--autoplay`.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

#include "Runner.h"
#include "autoplay/Autoplay.h"
#include "autoplay/PuzzlePlayer.h"
#include "platform/core/Engine.h"
#include "platform/scene/BuildList.h"
#include "platform/services/PreferenceStore.h"
#include "support/TestSupport.h"

namespace rs::testing {
namespace {

// Rows top first, as on the screen: letters are colours, '_' the free cell.
PuzzlePlayer::Board BoardOf(std::vector<std::string> rowsTopFirst, int& er, int& ec) {
    PuzzlePlayer::Board b;
    b.rows = static_cast<int>(rowsTopFirst.size());
    b.columns = static_cast<int>(rowsTopFirst[0].size());
    b.cells.assign(static_cast<size_t>(b.rows * b.columns), -1);
    for (int i = 0; i < b.rows; ++i)
        for (int c = 0; c < b.columns; ++c) {
            const char ch = rowsTopFirst[static_cast<size_t>(i)][static_cast<size_t>(c)];
            const int r = b.rows - 1 - i;
            if (ch == '_') {
                er = r;
                ec = c;
            } else {
                b.At(r, c) = ch - 'A';
            }
        }
    return b;
}

TEST(PuzzlePlayerChoice, TakesALineWhenOneIsThereAndNeverUndoesWithoutCause) {
    struct Case {
        const char* what;
        std::vector<std::string> board;
        int lastRow, lastColumn;  // the undo of the previous move (-1: none)
        int wantRow, wantColumn;  // -1: any legal move
    };
    const std::vector<Case> cases = {
        // The A above the gap drops in beside the other two A's.
        {"line across", {"BCA", "AA_", "CBC"}, -1, -1, 2, 2},
        // The A below the gap rises into a column of A's.
        {"line up a column", {"BA", "CA", "B_", "DA"}, -1, -1, 0, 1},
        // No line now: the move that sets one up (B steps right, then the A below rises beside A A).
        {"sets up a line", {"AAB_", "CDAC"}, -1, -1, 1, 2},
    };
    for (const Case& c : cases) {
        int er = -1, ec = -1, r = -1, col = -1;
        const auto b = BoardOf(c.board, er, ec);
        for (uint32_t roll = 0; roll < 4; ++roll) {
            ASSERT_TRUE(PuzzlePlayer::ChooseMove(b, er, ec, c.lastRow, c.lastColumn, roll, r, col)) << c.what;
            EXPECT_EQ(r, c.wantRow) << c.what;
            EXPECT_EQ(col, c.wantColumn) << c.what;
        }
    }
    // With nothing better, the undo of the last move is passed over for the other neighbour.
    int er = -1, ec = -1, r = -1, col = -1;
    const auto b = BoardOf({"A_B", "CDA"}, er, ec);
    for (uint32_t roll = 0; roll < 4; ++roll) {
        ASSERT_TRUE(PuzzlePlayer::ChooseMove(b, er, ec, 1, 0, roll, r, col));
        EXPECT_FALSE(r == 1 && col == 0) << "undid the last move";
    }
    // A board whose free cell has no cube beside it has no move.
    const auto stuck = BoardOf({"_"}, er, ec);
    EXPECT_FALSE(PuzzlePlayer::ChooseMove(stuck, er, ec, -1, -1, 0, r, col));
}

TEST(PuzzlePlayerChoice, SeesLinesInRowsAndColumnsOnly) {
    int er = -1, ec = -1;
    EXPECT_TRUE(PuzzlePlayer::HasLine(BoardOf({"AAA", "BC_"}, er, ec)));
    EXPECT_TRUE(PuzzlePlayer::HasLine(BoardOf({"AB", "AC", "A_"}, er, ec)));
    EXPECT_FALSE(PuzzlePlayer::HasLine(BoardOf({"AB_", "BAB", "CBA"}, er, ec)));  // a diagonal is no line
    EXPECT_FALSE(PuzzlePlayer::HasLine(BoardOf({"AA_", "BAB"}, er, ec)));
}

// From an empty save the player wins levels 1 and 2 of the real scene by swiping, whatever boards
// the seed deals.
TEST(PuzzleAutoplay, WinsLevelsOneAndTwoFromAFreshSave) {
    for (uint32_t seed : {1u, 2u, 3u, 17u}) {
        Preferences::UseInMemory();
        EngineConfig config;
        config.seed = seed;
        Engine engine(config);
        BuildList::Install(engine, std::filesystem::path(SourceDir()) / "assets");
        BuildList::LoadSceneNow(engine, 2);
        std::ostringstream out;
        Autoplay autoplay(out);
        constexpr int kFrameLimit = 60 * 60 * 4;  // four simulated minutes
        for (int frame = 0; frame < kFrameLimit && autoplay.puzzle().levelsWon() < 2; ++frame) {
            autoplay.BeforeStep(engine);
            engine.Step(1.0f / 60);
        }
        EXPECT_EQ(autoplay.puzzle().levelsWon(), 2) << "seed " << seed << "\n" << out.str();
        const size_t first = out.str().find("puzzle: level 1 won"), second = out.str().find("puzzle: level 2 won");
        EXPECT_NE(first, std::string::npos) << "seed " << seed << "\n" << out.str();
        EXPECT_NE(second, std::string::npos) << "seed " << seed << "\n" << out.str();
        EXPECT_LT(first, second) << "seed " << seed;
    }
    Preferences::UseInMemory();
}

// The runner's --autoplay plays the puzzle when started there, and prints a line per level won.
TEST(PuzzleAutoplay, RunnerAutoplayPlaysHeadless) {
    std::string error;
    auto o = ParseRunOptions({"--autoplay", "--speed", "4"}, error);
    ASSERT_TRUE(o.has_value()) << error;
    EXPECT_TRUE(o->autoplay);
    EXPECT_FLOAT_EQ(o->speed, 4.0f);
    for (auto bad : std::vector<std::vector<std::string>>{{"--speed"}, {"--speed", "0"}, {"--speed", "fast"}}) {
        EXPECT_FALSE(ParseRunOptions(bad, error).has_value()) << bad.size();
        EXPECT_NE(error.find("--speed"), std::string::npos);
    }

    TempDir dir;
    RunOptions run;
    run.headless = true;
    run.autoplay = true;
    run.scene = "puzzle";
    run.frames = 60 * 60 * 2;
    run.dataDir = dir.path().string();
    std::ostringstream out;
    std::streambuf* old = std::cout.rdbuf(out.rdbuf());
    const int code = rs::Run(run);
    std::cout.rdbuf(old);
    EXPECT_EQ(code, 0);
    EXPECT_NE(out.str().find("puzzle: level 1 won"), std::string::npos) << out.str();
    Preferences::UseInMemory();
}

}  // namespace
}  // namespace rs::testing
