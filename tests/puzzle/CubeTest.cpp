// The jelly cube: swipes through the pointer (direction, ties, taps, refused swipes), the roll
// with EaseInOutCubic that ends exactly on its target whatever the frame times, the model after a
// long frame, the colours it shows, the cell above, and the wobble.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "PuzzleFixture.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ProceduralMesh.h"
#include "puzzle/Jelly.h"

namespace rs::testing {
namespace {

using C = JelloColor;

struct SwipeCase {
    Vec2 delta;  // pixels, +y up the screen
    int row, column;  // where the centre cube of a 3 x 3 board ends
};

TEST_F(PuzzleTest, SwipesPickTheDominantAxisTiesGoVerticalAndATapRollsDown) {
    const SwipeCase cases[] = {
        {{90, 0}, 1, 2},   {{-90, 0}, 1, 0},  {{0, 90}, 2, 1},   {{0, -90}, 0, 1},
        {{60, 59}, 1, 2},  {{59, 60}, 2, 1},  {{50, 50}, 2, 1},  {{50, -50}, 0, 1},
        {{-50, 50}, 2, 1}, {{-50, -50}, 0, 1}, {{0, 0}, 0, 1},   {{3, 0}, 1, 2},
    };
    for (const SwipeCase& k : cases) {
        Load();
        Place({"G.B", ".R.", "B.G"});
        Frames(2);
        SceneObject* centre = CubeAt(1, 1);
        Swipe(centre, k.delta);
        Frames(30);
        const std::string what = "swipe (" + std::to_string(k.delta.x) + ", " + std::to_string(k.delta.y) + ")";
        EXPECT_EQ(centre->transform()->position(), grid->CellPosition(k.row, k.column, 1)) << what;
        EXPECT_EQ(CubeAt(k.row, k.column), centre) << what;
        EXPECT_EQ(centre->GetBehaviour<Jello_Controller>()->currentRow, k.row) << what;
        EXPECT_EQ(centre->GetBehaviour<Jello_Controller>()->currentColumn, k.column) << what;
    }
}

TEST_F(PuzzleTest, SwipesTowardACubeOrOffTheBoardAreIgnoredAndTheLeftCellBecomesTheEmptySlot) {
    Load();
    Place({"RB_"});
    Frames(2);
    SceneObject* red = CubeAt(0, 0);
    SceneObject* blue = CubeAt(0, 1);
    Swipe(red, {90, 0});   // into the blue cube
    Swipe(blue, {0, 90});  // off the board
    Swipe(red, {-90, 0});  // off the board
    Frames(30);
    EXPECT_EQ(red->transform()->position(), grid->CellPosition(0, 0, 1));
    EXPECT_EQ(blue->transform()->position(), grid->CellPosition(0, 1, 1));
    EXPECT_FALSE(grid->IsBusy());
    // Into the empty slot: 0.3 s, and the cell it left is the empty slot now.
    Swipe(blue, {90, 0});
    Frames(17);
    EXPECT_NE(blue->transform()->position(), grid->CellPosition(0, 2, 1));
    Frames(2);
    EXPECT_EQ(blue->transform()->position(), grid->CellPosition(0, 2, 1));
    RunUntilQuiet();
    EXPECT_EQ(grid->emptySlotRow, 0);
    EXPECT_EQ(grid->emptySlotColumn, 1);
    EXPECT_EQ(Layout(), std::vector<std::string>{"R.B"});
}

// A swipe the board refuses is answered: the cube bulges toward the refused side and springs back
// to its exact rest shape within 0.4 s, without leaving its cell or turning; a roll right after
// starts from a cube at rest.
TEST_F(PuzzleTest, ARefusedSwipeWobblesTheCubeInPlace) {
    Load();
    Place({"RB_"});
    Frames(2);
    SceneObject* red = CubeAt(0, 0);
    const Quat rotation = red->transform()->rotation();
    Swipe(red, {90, 0});  // into the blue cube
    EXPECT_TRUE(red->GetBehaviour<Jello_Controller>()->IsRefusing());
    float stretch = 0;
    for (int f = 0; f < 28; ++f) {
        const Vec3 s = red->transform()->localScale();
        stretch = std::max({stretch, std::abs(s.x - 1), std::abs(s.z - 1)});
        EXPECT_EQ(red->transform()->position(), grid->CellPosition(0, 0, 1));
        EXPECT_EQ(red->transform()->rotation(), rotation);
        Frames(1);
    }
    EXPECT_GT(stretch, 0.04f) << "no visible wobble";
    EXPECT_EQ(red->transform()->localScale(), Vec3(1));
    EXPECT_FALSE(grid->IsBusy()) << "a refused swipe starts nothing on the board";

    SceneObject* blue = CubeAt(0, 1);
    Swipe(blue, {0, 90});  // off the board, then at once into the empty slot
    Swipe(blue, {90, 0});
    RunUntilQuiet();
    EXPECT_EQ(blue->transform()->localScale(), Vec3(1));
    EXPECT_EQ(blue->transform()->position(), grid->CellPosition(0, 2, 1));
}

// The roll: the first frame shows the start, each later frame the eased share of 2 units, and the
// end is exactly the target, for any frame times.
TEST_F(PuzzleTest, RollFollowsEaseInOutCubicAndEndsExactlyOnItsTarget) {
    EXPECT_FLOAT_EQ(Jello_Controller::EaseInOutCubic(0), 0);
    EXPECT_FLOAT_EQ(Jello_Controller::EaseInOutCubic(0.25f), 0.0625f);
    EXPECT_FLOAT_EQ(Jello_Controller::EaseInOutCubic(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(Jello_Controller::EaseInOutCubic(0.75f), 0.9375f);
    EXPECT_FLOAT_EQ(Jello_Controller::EaseInOutCubic(1), 1);

    const std::vector<std::vector<float>> frameTimes = {
        {1.0f / 60}, {1.0f / 30}, {0.07f}, {0.29f}, {1.0f / 3}, {0.013f, 0.05f, 0.021f, 0.11f, 0.0007f, 0.2f},
    };
    for (const auto& times : frameTimes) {
        Load();
        Place({"G_B", "BGR"});
        Frames(2);
        SceneObject* cube = CubeAt(1, 0);
        const Vec3 start = cube->transform()->position();
        const Quat startRotation = cube->transform()->rotation();
        const Vec3 target = grid->CellPosition(1, 1, 1);
        Swipe(cube, {90, 0});
        std::vector<float> xs{cube->transform()->position().x};
        for (int f = 0; f < 60; ++f) {
            engine.Step(times[static_cast<size_t>(f) % times.size()]);
            xs.push_back(cube->transform()->position().x);
        }
        EXPECT_EQ(cube->transform()->position(), target) << "frame time " << times[0];
        const Quat expected = math::AngleAxis(90, {0, 0, -1}) * startRotation;
        // Exactly the target as set; reading it back through the parent may differ in the last bit.
        EXPECT_LT(math::Angle(cube->transform()->rotation(), expected), 1e-3f) << "frame time " << times[0];
        // Tipped over its leading edge: the top face now faces the direction of travel.
        EXPECT_LT(glm::length(cube->transform()->up() - Vec3(1, 0, 0)), 1e-5f);
        for (float x : xs) {
            EXPECT_GE(x, start.x - 1e-5f);
            EXPECT_LE(x, target.x + 1e-5f);
        }
    }

    // At 60 frames a second: frame k of the roll shows EaseInOutCubic(k / 18) of the way.
    Load();
    Place({"G_B", "BGR"});
    Frames(2);
    SceneObject* cube = CubeAt(1, 0);
    const float x0 = cube->transform()->position().x;
    Swipe(cube, {90, 0});
    EXPECT_FLOAT_EQ(cube->transform()->position().x, x0);  // the release frame shows t = 0
    for (int k = 1; k < 18; ++k) {
        Frames(1);
        EXPECT_NEAR(cube->transform()->position().x, x0 + 2 * Jello_Controller::EaseInOutCubic(k / 18.0f), 1e-4f)
            << "frame " << k;
    }
}

TEST_F(PuzzleTest, AfterALongFrameTheModelStillPlacesTheRolledCubeInItsNewCell) {
    Load();
    Place({"G_B", "BGR"});
    Frames(2);
    SceneObject* cube = CubeAt(1, 0);
    Swipe(cube, {90, 0});
    Frames(1, 1.0f / 3);  // the tiles have not seen the cube move yet
    Frames(1, 1.0f / 3);  // the roll ends in this frame's routines
    auto rec = grid->FindCubeInGrid(cube);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->row, 1);
    EXPECT_EQ(rec->column, 1);
    EXPECT_EQ(cube->GetBehaviour<Jello_Controller>()->currentColumn, 1);
    EXPECT_FALSE(grid->isSlotOccupied(1, 0));
}

TEST_F(PuzzleTest, AReleaseDuringARollIsTakenAtTheNextReleaseOnAQuietBoard) {
    Load();
    Place({"GB", "R_"});
    Frames(2);
    SceneObject* red = CubeAt(0, 0);
    SceneObject* green = CubeAt(1, 0);
    Swipe(red, {90, 0});  // rolls right, leaving (0, 0) free
    // Pressed and released on the green cube while the red one rolls: not taken.
    Swipe(green, {0, -90});
    EXPECT_TRUE(green->GetBehaviour<Jello_Controller>()->isSwiping);
    RunUntilQuiet();
    EXPECT_EQ(green->transform()->position(), grid->CellPosition(1, 0, 1));
    // The next release anywhere ends that swipe: below the press point, so down.
    const Vec2 nowhere{20, 20};
    engine.input().PointerPress(nowhere);
    Frames(1);
    engine.input().PointerRelease(nowhere);
    Frames(1);
    EXPECT_FALSE(green->GetBehaviour<Jello_Controller>()->isSwiping);
    RunUntilQuiet();
    EXPECT_EQ(green->transform()->position(), grid->CellPosition(0, 0, 1));
}

TEST_F(PuzzleTest, APressOnAnotherCubeDropsASwipeThatWaitedThroughARoll) {
    Load();
    Place({"GB", "R_"});
    Frames(2);
    SceneObject* red = CubeAt(0, 0);
    SceneObject* green = CubeAt(1, 0);
    SceneObject* blue = CubeAt(1, 1);
    Swipe(red, {90, 0});
    Swipe(green, {0, -90});  // waits: the red cube rolls
    RunUntilQuiet();
    // The player now swipes the red cube back left. The green cube's old swipe would take the same
    // release and roll it into the same cell.
    Swipe(red, {-90, 0});
    RunUntilQuiet();
    EXPECT_EQ(red->transform()->position(), grid->CellPosition(0, 0, 1));
    EXPECT_EQ(green->transform()->position(), grid->CellPosition(1, 0, 1));
    EXPECT_EQ(blue->transform()->position(), grid->CellPosition(1, 1, 1));
    EXPECT_FALSE(green->GetBehaviour<Jello_Controller>()->isSwiping);
}

TEST_F(PuzzleTest, NoSwipeIsTakenOnceTheLevelIsWon) {
    Load();
    Place({"G_B", "BGR"});
    Frames(2);
    level->isGameplay = false;
    SceneObject* cube = CubeAt(1, 0);
    Swipe(cube, {90, 0});
    Frames(30);
    EXPECT_EQ(cube->transform()->position(), grid->CellPosition(1, 0, 1));
    EXPECT_TRUE(cube->GetBehaviour<Jello_Controller>()->isSwiping);
}

TEST_F(PuzzleTest, CubesShowTheirColourAndWhiteWithoutOne) {
    Load();
    Place({"RBGPW"});
    // A number outside the table shows white as None does.
    ControllerAt(0, 4)->cubeColor = static_cast<C>(9);
    Frames(1);
    const Color expected[] = {{1.0f, 0.23f, 0.18f, 1}, {0.0f, 0.68f, 1.0f, 1}, {0.5f, 1.0f, 0.0f, 1},
                              {0.58f, 0.44f, 0.86f, 1}, {1, 1, 1, 1}};
    for (int c = 0; c < 5; ++c) {
        MeshRenderer* r = CubeAt(0, c)->GetBehaviour<MeshRenderer>();
        ASSERT_TRUE(r->hasInstances()) << c;  // its own material, not the shared one
        EXPECT_EQ(r->material()->GetColor("_BaseColor"), expected[c]) << c;
    }
    EXPECT_EQ(CubeAt(0, 0)->GetBehaviour<MeshRenderer>()->sharedMaterial()->GetColor("_BaseColor"), Color::White());
}

TEST_F(PuzzleTest, CheckForAboveSlotFillsAnEmptyCellAboveButNotTheEmptySlot) {
    Load();
    Place({"._.", "RBG"});
    Frames(1);
    grid->emptySlotRow = 1;
    grid->emptySlotColumn = 1;
    LogCapture log;
    ControllerAt(0, 0)->CheckForAboveSlot();
    EXPECT_TRUE(log.Contains("Row: 1, Column: 0 is empty"));
    EXPECT_TRUE(grid->isSlotOccupied(1, 0));
    ControllerAt(0, 1)->CheckForAboveSlot();  // the empty slot stays free
    EXPECT_FALSE(grid->isSlotOccupied(1, 1));
    ControllerAt(1, 0)->CheckForAboveSlot();  // top row: nothing above
    EXPECT_EQ(CubeCount(), 4);
}

TEST(Jelly, WobbleMovesTheOwnMeshWithoutTearingItsSeams) {
    Engine engine;
    Mesh shared;
    shared.CopyGeometryFrom(*ProceduralMesh::RoundedBox(Vec3(1.8f), 0.4f, 2));
    SceneObject* g = engine.CreateSceneObject("Cube");
    g->AddBehaviour<MeshRenderer>()->mesh = &shared;
    Jelly* jelly = g->AddBehaviour<Jelly>();
    jelly->fallForce = 0.01f;
    RunFrames(engine, 30);
    Mesh* own = jelly->mesh.Get();
    ASSERT_NE(own, nullptr);
    ASSERT_NE(own, &shared);
    // Welded: no two vertices share a position, so no seam can open.
    std::set<std::tuple<float, float, float>> positions;
    for (const Vec3& v : own->vertices()) positions.insert({v.x, v.y, v.z});
    EXPECT_EQ(positions.size(), own->vertices().size());
    EXPECT_LT(own->vertices().size(), shared.vertices().size());
    // It moved, stayed close to the cube, and the bounds follow.
    Bounds before = shared.bounds();
    EXPECT_NE(own->bounds().extents, before.extents);
    EXPECT_NEAR(own->bounds().extents.x, 0.9f, 0.2f);
    // The shared mesh is untouched.
    EXPECT_EQ(shared.bounds().extents, Vec3(0.9f));
}

}  // namespace
}  // namespace rs::testing
