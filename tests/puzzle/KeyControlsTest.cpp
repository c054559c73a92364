// The puzzle from the keyboard and a pad: an arrow rolls the cube beside the gap into it, the one
// against the arrow's way, through the same roll as a swipe; with no cube there nothing moves.
#include <gtest/gtest.h>

#include "PuzzleFixture.h"
#include "puzzle/Jello_KeyControls.h"

namespace rs::testing {
namespace {

TEST_F(PuzzleTest, AnArrowRollsTheCubeBesideTheGapIntoIt) {
    struct Case {
        const char* name;
        std::vector<std::string> board;  // top row first
        Key key;
        PadButton pad;
        std::vector<std::string> after;
    } cases[] = {
        {"up: the cube below", {"RBG", "G_B", "BRG"}, Key::UpArrow, PadButton::Count, {"RBG", "GRB", "B.G"}},
        {"down: the cube above", {"RBG", "G_B", "BRG"}, Key::DownArrow, PadButton::Count, {"R.G", "GBB", "BRG"}},
        {"left: the cube to the right", {"RBG", "G_B", "BRG"}, Key::LeftArrow, PadButton::Count, {"RBG", "GB.", "BRG"}},
        {"right: the cube to the left", {"RBG", "G_B", "BRG"}, Key::RightArrow, PadButton::Count, {"RBG", ".GB", "BRG"}},
        {"the pad's D-pad alike", {"RBG", "G_B", "BRG"}, Key::None, PadButton::DPadUp, {"RBG", "GRB", "B.G"}},
        {"no cube below a gap on the bottom row", {"RBG", "GRB", "B_G"}, Key::UpArrow, PadButton::Count, {"RBG", "GRB", "B.G"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load();
        grid->sceneObject()->AddBehaviour<Jello_KeyControls>();
        Place(c.board);
        Frames(2);
        if (c.key != Key::None) engine.input().KeyPress(c.key);
        if (c.pad != PadButton::Count) engine.input().PadPress(c.pad);
        Frames(1);
        engine.input().KeyRelease(c.key);
        engine.input().PadRelease(c.pad);
        RunUntilQuiet();
        EXPECT_EQ(Layout(), c.after);
    }
}

}  // namespace
}  // namespace rs::testing
