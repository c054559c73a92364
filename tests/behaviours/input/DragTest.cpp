// Dragging objects with the pointer: the smooth drag anywhere on the screen (DragMouseToMove) and
// the direct grab of an object under the pointer with its flick (GrabObjectToMove).
#include <cmath>
#include <functional>
#include <vector>

#include "BehaviourFixture.h"
#include "behaviours/input/DragMouseToMove.h"
#include "behaviours/input/GrabObjectToMove.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"

namespace rs::testing {
namespace {

// A bar of UI along the bottom 200 pixels of the screen: presses there are the UI's.
constexpr const char* kUiBar = R"({"id": 50, "name": "Canvas", "components": [{"type": "Canvas"}],
    "children": [{"id": 51, "name": "Bar", "components": [
      {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0],
                                            "sizeDelta": [0, 200]}},
      {"type": "Image"}]}]})";

std::string Dragged(const std::string& fields, const std::string& position = "[0, 0, 0]",
                    const std::string& extra = "") {
    return R"({"id": 10, "name": "Box", "transform": {"position": )" + position +
           R"(}, "components": [)" + extra + R"({"type": "DragMouseToMove", "fields": {)" + fields + "}}]}";
}

// ---- DragMouseToMove ------------------------------------------------------------------------

struct DragCase {
    const char* name;
    const char* fields;
    Vec2 dragTo;                              // pixels; the press is at the centre, over the object
    std::function<Vec3(Vec3 free)> expected;  // where it settles, from where the pointer points
    float maxAbsX = math::kInfinity;          // bound on |x| in every frame of the drag
};

void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class DragSettles : public BehaviourScene, public ::testing::WithParamInterface<DragCase> {};

TEST_P(DragSettles, OnTheFollowedAxesWithinTheLimits) {
    const DragCase& c = GetParam();
    Load(Dragged(c.fields));
    const Vec3 free = World(c.dragTo, 10);
    Press(kCentre);
    MoveTo(c.dragTo);
    for (int i = 0; i < 60; ++i) {
        Frames();
        ASSERT_LE(std::fabs(Pos(10).x), c.maxAbsX + 1e-5f) << "frame " << i;
    }
    ExpectNear(Pos(10), c.expected(free), 2e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DragSettles,
    ::testing::Values(
        DragCase{"FollowsXAndZOnly", "", {470, 580}, [](Vec3 f) { return Vec3(f.x, 0, f.z); }},
        DragCase{"ClampsX", R"("xClampMin": -2, "xClampMax": 2)", {670, 480},
                 [](Vec3) { return Vec3(2, 0, 0); }, 2},
        DragCase{"BothLimitsZeroLeaveTheAxisFree", R"("xClampMin": 0, "xClampMax": 0)", {670, 480},
                 [](Vec3 f) { return Vec3(f.x, 0, 0); }},
        // y does not follow the pointer, but its limits still hold it.
        DragCase{"ClampsAnAxisThatDoesNotFollow", R"("yClampMin": 1, "yClampMax": 3)", {470, 480},
                 [](Vec3 f) { return Vec3(f.x, 1, 0); }},
        // One limit set makes the other, 0, a limit too.
        DragCase{"AZeroMinimumBesideAMaximumIsALimit", R"("zClampMax": 0.5)", {270, 80},
                 [](Vec3) { return Vec3(0, 0, 0); }}),
    [](const auto& p) { return std::string(p.param.name); });

class DragMouseToMoveTest : public BehaviourScene {};

TEST_F(DragMouseToMoveTest, APressMovesNothingAndTheObjectKeepsItsOffsetFromThePointer) {
    Load(Dragged("", "[1, 0, 2]"));
    Press({100, 700});  // far from the object
    Frames(30);
    ExpectNear(Pos(10), {1, 0, 2}, 1e-4f, "held still");
    EXPECT_TRUE(Get<DragMouseToMove>(10)->isDragged);

    // 50 pixels of travel move the object by 50 pixels' worth, wherever it is.
    const Vec3 travel = World({150, 700}, 10) - World({100, 700}, 10);
    MoveTo({150, 700});
    Frames(60);
    ExpectNear(Pos(10), Vec3(1, 0, 2) + travel, 2e-3f);
}

// One smoothing step per followed axis, all sharing one velocity: with z followed as well, the x
// step's velocity carries x further in the z step of the same frame.
TEST_F(DragMouseToMoveTest, EachFollowedAxisTakesASmoothingStepWithTheSharedVelocity) {
    struct Row {
        const char* fields;
        float shareAfterOneFrame;  // of the way to the target, smoothTime 0.05 s at 60 fps
    };
    for (const Row& row : {Row{R"("zAxis": false)", 0.14514f}, Row{"", 0.26206f}}) {
        engine.ResetScene();
        Load(Dragged(row.fields));
        Press(kCentre);
        const float target = World({470, 480}, 10).x;
        MoveTo({470, 480});
        EXPECT_NEAR(Pos(10).x / target, row.shareAfterOneFrame, 1e-3f) << row.fields;
        Frames(60);
        EXPECT_NEAR(Pos(10).x, target, 1e-3f) << row.fields;
        Release({470, 480});
    }
}

TEST_F(DragMouseToMoveTest, ChangingSensitivitySkipsAFrameAndRegrabsWithoutAJump) {
    Load(Dragged(""));
    Press(kCentre);
    MoveTo({370, 480});
    Frames(60);
    const Vec3 settled = Pos(10);
    auto* drag = Get<DragMouseToMove>(10);
    drag->sensitivity = 2;
    Frames();
    EXPECT_EQ(Pos(10), settled) << "the frame of the change moves nothing";
    EXPECT_EQ(drag->curSensitivity, 2);
    Frames(30);
    ExpectNear(Pos(10), settled, 1e-3f, "no jump after the re-grab");

    // From now on a pixel of travel counts twice.
    const Vec3 travel = World({470, 480}, 10) - World({370, 480}, 10);  // 100 px
    MoveTo({420, 480});                                                 // 50 px
    Frames(60);
    ExpectNear(Pos(10), settled + travel, 2e-3f);
}

TEST_F(DragMouseToMoveTest, ReleaseStopsTheRigidBodyAtOnce) {
    Load(Dragged("", "[0, 0, 0]",
                 R"({"type": "RigidBody", "fields": {"useGravity": false}}, {"type": "BoxCollider"}, )"));
    Press(kCentre);
    MoveTo({370, 480});
    Frames(10);
    auto* rb = Get<RigidBody>(10);
    ASSERT_EQ(Get<DragMouseToMove>(10)->rb.Get(), rb);
    rb->SetVelocity({3, 0, 0});
    Release({370, 480});
    EXPECT_EQ(rb->velocity(), Vec3(0));
    EXPECT_FALSE(Get<DragMouseToMove>(10)->isDragged);
    const Vec3 at = Pos(10);
    Frames(30);
    ExpectNear(Pos(10), at, 1e-4f, "released, it stays put");
}

TEST_F(DragMouseToMoveTest, APressTheUiTookGrabsNothing) {
    Load(Dragged("") + ", " + kUiBar);
    Press({270, 100});  // on the bar
    MoveTo({470, 300});
    Frames(30);
    ExpectNear(Pos(10), Vec3(0), 1e-5f);
    EXPECT_FALSE(Get<DragMouseToMove>(10)->isDragged);
    Release({470, 300});

    Press({270, 480});  // over the world
    MoveTo({470, 480});
    Frames(60);
    EXPECT_NEAR(Pos(10).x, World({470, 480}, 10).x, 2e-3f);
}

// ---- GrabObjectToMove -------------------------------------------------------------------------

std::string Grabbed(const std::string& fields, const std::string& extra = "") {
    return R"({"id": 10, "name": "Puck", "transform": {"position": [0.25, 0, 0.25]}, "components": [
               {"type": "BoxCollider"}, )" +
           extra + R"({"type": "GrabObjectToMove", "fields": {)" + fields + "}}]}";
}

struct FlickCase {
    const char* name;
    int moveFrames;     // frames of travel after the press frame
    float travel;       // pixels to the right by the last frame of the hold
    float releaseAt;    // pixels to the right where the pointer is released
    bool flick;
};

void PrintTo(const FlickCase& c, std::ostream* os) { *os << c.name; }

class Flick : public BehaviourScene, public ::testing::WithParamInterface<FlickCase> {};

TEST_P(Flick, IsAQuickLongEnoughDragMeasuredToTheLastFrameOfTheHold) {
    const FlickCase& c = GetParam();
    Load(Grabbed(""));
    std::vector<Vec3> flicks;
    Get<GrabObjectToMove>(10)->onFlick.AddListener([&](Vec3 p) { flicks.push_back(p); });
    Press(kCentre);
    ASSERT_TRUE(Get<GrabObjectToMove>(10)->isDragged) << "the press landed on the object";
    for (int i = 1; i <= c.moveFrames; ++i)
        MoveTo(kCentre + Vec2(c.travel * static_cast<float>(i) / static_cast<float>(c.moveFrames), 0));
    Release(kCentre + Vec2(c.releaseAt, 0));
    ASSERT_EQ(flicks.size(), c.flick ? 1u : 0u);
    if (c.flick) ExpectNear(flicks[0], {0.25f, 0, 0.25f}, 1e-5f, "where the object was at the press");
    auto* grab = Get<GrabObjectToMove>(10);
    EXPECT_EQ(grab->touchDuration, 0);
    EXPECT_EQ(grab->mouseStartPos, Vec3(0));
    EXPECT_EQ(grab->mouseCurPos, Vec3(0));
}

// Held for the press frame plus the travel frames: 9 frames are 0.15 s, 18 are 0.3 s.
INSTANTIATE_TEST_SUITE_P(Cases, Flick,
                         ::testing::Values(FlickCase{"200PixelsIn0_15s", 8, 200, 200, true},
                                           FlickCase{"200PixelsOver0_3s", 17, 200, 200, false},
                                           FlickCase{"100PixelsQuickly", 2, 100, 100, false},
                                           FlickCase{"ReleasedBackAtTheStart", 2, 200, 0, true},
                                           FlickCase{"ReleasedFarAfterAShortDrag", 2, 100, 300, false}),
                         [](const auto& p) { return std::string(p.param.name); });

class GrabObjectToMoveTest : public BehaviourScene {};

TEST_F(GrabObjectToMoveTest, SitsUnderThePointerAtOnceWithinTheFlaggedLimits) {
    struct Row {
        const char* fields;
        float settlesAt;  // x; NaN: where the pointer points
    };
    const float nan = std::nanf("");
    for (const Row& row : {Row{R"("clampXPos": true, "clampXMin": -3, "clampXMax": 3)", 3},
                           Row{R"("clampXMin": -3, "clampXMax": 3)", nan}}) {
        engine.ResetScene();
        Load(Grabbed(row.fields));
        Press(kCentre);
        const Vec3 offset = Pos(10) - World(kCentre, 10);
        MoveTo({470, 480});
        EXPECT_NEAR(Pos(10).x, World({470, 480}, 10).x + offset.x, 1e-4f) << "no smoothing";
        for (float x = 470; x <= 1070; x += 100) {
            MoveTo({x, 480});
            if (!std::isnan(row.settlesAt)) {
                ASSERT_LE(Pos(10).x, 3 + 1e-5f) << row.fields;
            }
        }
        const float expected = std::isnan(row.settlesAt) ? World({1070, 480}, 10).x + offset.x : row.settlesAt;
        EXPECT_NEAR(Pos(10).x, expected, 1e-4f) << row.fields;
        EXPECT_NEAR(Pos(10).y, 0, 1e-5f) << "y does not follow";
        Release({1070, 480});
    }
}

TEST_F(GrabObjectToMoveTest, MovesItsTargetWhenOneIsSet) {
    Load(Grabbed(R"("target": 20)") + R"(, {"id": 20, "name": "Other", "transform": {"position": [-1, 0, 0]}})");
    Press(kCentre);
    MoveTo({370, 480});
    const float travel = World({370, 480}, 10).x - World(kCentre, 10).x;
    EXPECT_NEAR(Pos(20).x, 0.25f + travel, 1e-4f) << "the target takes the object's offset from the pointer";
    ExpectNear(Pos(10), {0.25f, 0, 0.25f}, 1e-6f, "the grabbed object stays");
}

TEST_F(GrabObjectToMoveTest, TheColliderHasItsDragSizeExactlyWhileHeld) {
    Load(Grabbed(R"("scaleColliderOnDrag": true, "onDragColliderScale": [3, 3, 3])"));
    auto* box = Get<BoxCollider>(10);
    Frames();
    EXPECT_EQ(Get<GrabObjectToMove>(10)->initialColliderScale, Vec3(1));
    Press(kCentre);
    EXPECT_EQ(box->size, Vec3(3));
    MoveTo({300, 480});
    EXPECT_EQ(box->size, Vec3(3));
    Release({300, 480});
    EXPECT_EQ(box->size, Vec3(1));
}

TEST_F(GrabObjectToMoveTest, ABodyIsSimulatedWhileHeldAndKinematicAfterwards) {
    // With y followed too, the pointer holds the body's height against gravity; unfollowed, y is
    // left to physics and the body falls.
    struct Row {
        const char* fields;
        bool falls;
    };
    for (const Row& row : {Row{R"("yAxis": true)", false}, Row{"", true}}) {
        engine.ResetScene();
        Load(Grabbed(row.fields, R"({"type": "RigidBody", "fields": {"isKinematic": true}}, )"));
        auto* rb = Get<RigidBody>(10);
        Press(kCentre);
        EXPECT_FALSE(rb->isKinematic);
        MoveTo({370, 480});
        Frames(60);  // a second under gravity
        EXPECT_NEAR(Pos(10).x, World({370, 480}, 10).x + 0.25f, 1e-3f) << row.fields;
        if (row.falls)
            EXPECT_LT(Pos(10).y, -4) << "about 4.9 m in a second";
        else
            EXPECT_NEAR(Pos(10).y, 0, 5e-3f) << "held at the pointer's height (one step of fall at most)";
        Release({370, 480});
        EXPECT_TRUE(rb->isKinematic);
        const Vec3 at = Pos(10);
        Frames(30);
        ExpectNear(Pos(10), at, 1e-4f, "kinematic again, it stays");
    }
}

}  // namespace
}  // namespace rs::testing
