// Small pointer readers: the four-way swipe, drag-to-spin (anywhere, or starting on the object),
// an object under the pointer, the cursor image, and the side-scrolling bobber.
#include <cmath>

#include "BehaviourFixture.h"
#include "behaviours/input/CursorScript.h"
#include "behaviours/input/DragMouseToRotate.h"
#include "behaviours/input/FourAxisSwipe.h"
#include "behaviours/input/movex.h"
#include "platform/ui/Image.h"

namespace rs::testing {
namespace {

// ---- FourAxisSwipe ------------------------------------------------------------------------------

struct SwipeCase {
    const char* name;
    Vec2 swipe;   // pixels from the press to the release
    float angle;  // swipeAngle afterwards; 123 is the value it had before
};

void PrintTo(const SwipeCase& c, std::ostream* os) { *os << c.name; }

class Swipe : public BehaviourScene, public ::testing::WithParamInterface<SwipeCase> {};

// The field is preset to 123, which is none of the four results 0, 90, 180 and 270. An unchanged
// value therefore shows that the swipe was not classified, where a preset of 0 would look like a
// swipe up.
TEST_P(Swipe, ClassifiesTheDirectionOrKeepsTheLastValue) {
    const SwipeCase& c = GetParam();
    Load(R"({"id": 10, "components": [{"type": "FourAxisSwipe", "fields": {"swipeAngle": 123}}]})");
    Press(kCentre);
    MoveTo(kCentre + c.swipe * 0.5f);
    Release(kCentre + c.swipe);
    EXPECT_EQ(Get<FourAxisSwipe>(10)->swipeAngle, c.angle);
}

// Results count clockwise from up, in steps of 90. The slanted drags are 100 pixels long, with
// sine and cosine as components: 31 degrees off right is (85.72, 51.50). The cases at 29 and 31
// degrees hold the edge of the accepted sector between them.
INSTANTIATE_TEST_SUITE_P(
    Cases, Swipe,
    ::testing::Values(SwipeCase{"Up", {0, 100}, 0}, SwipeCase{"Right", {100, 0}, 90},
                      SwipeCase{"Down", {0, -100}, 180}, SwipeCase{"Left", {-100, 0}, 270},
                      SwipeCase{"Diagonal45", {100, 100}, 123}, SwipeCase{"DiagonalDownLeft", {-80, -80}, 123},
                      SwipeCase{"Tap", {0, 0}, 123},
                      // 25 degrees off up is still up; 31 off right is near the diagonal, 29 is not.
                      SwipeCase{"25DegreesOffUp", {42.26f, 90.63f}, 0},
                      SwipeCase{"31DegreesOffRight", {85.72f, 51.50f}, 123},
                      SwipeCase{"29DegreesOffRight", {87.46f, 48.48f}, 90}),
    [](const auto& p) { return std::string(p.param.name); });

class FourAxisSwipeTest : public BehaviourScene {};

TEST_F(FourAxisSwipeTest, ASwipeStartedOnTheUiCountsForNothing) {
    // The image is anchored along the bottom edge and is 200 high, so a press at y = 100 lands on
    // it and one at y = 300 is clear of it.
    Load(R"({"id": 10, "components": [{"type": "FourAxisSwipe", "fields": {"swipeAngle": 123}}]},
            {"id": 50, "components": [{"type": "Canvas"}], "children": [{"id": 51, "components": [
              {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0],
                                                    "sizeDelta": [0, 200]}}, {"type": "Image"}]}]})");
    Press({270, 100});
    Release({270, 400});  // upward, but it started on the bar
    EXPECT_EQ(Get<FourAxisSwipe>(10)->swipeAngle, 123);
    // A second swipe from open screen has to count, which shows that the ignored one leaves
    // nothing behind to block it.
    Press({270, 300});
    Release({270, 600});
    EXPECT_EQ(Get<FourAxisSwipe>(10)->swipeAngle, 0);
}

// ---- DragMouseToRotate / RotateClickedObject ---------------------------------------------------

// Turn about y (degrees, signed) between two rotations of the object.
float YawBetween(const Quat& from, const Quat& to) {
    // Compares where the forward axis points before and after. This gives the full turn only while
    // the object stays upright, because the angle is measured about world up.
    const Vec3 f0 = from * math::kForward, f1 = to * math::kForward;
    return math::SignedAngle(f0, f1, math::kUp);
}

struct SpinCase {
    const char* name;
    Vec2 drag;  // pixels in one frame
    float yaw;  // degrees about the object's y
};

void PrintTo(const SpinCase& c, std::ostream* os) { *os << c.name; }

class DragToSpin : public BehaviourScene, public ::testing::WithParamInterface<SpinCase> {};

// The yaw is -0.4 times the sum of both drag components: (10, 10) gives -8, and (10, -10) gives 0
// because the two parts cancel.
TEST_P(DragToSpin, TurnsMinusPoint4DegreesPerPixelRightOrUp) {
    const SpinCase& c = GetParam();
    Load(R"({"id": 10, "components": [{"type": "DragMouseToRotate"}]})");
    Frames();
    Press({100, 100});  // anywhere
    // Taken after the press, so only the turn caused by the move is measured.
    const Quat before = Obj(10)->transform()->rotation();
    MoveTo(Vec2(100, 100) + c.drag);
    EXPECT_NEAR(YawBetween(before, Obj(10)->transform()->rotation()), c.yaw, 1e-3f);
    Release(Vec2(100, 100) + c.drag);
    const Quat released = Obj(10)->transform()->rotation();
    // A long move with the button up would show any drag state that outlived the release.
    MoveTo({400, 900});
    EXPECT_NEAR(math::Angle(released, Obj(10)->transform()->rotation()), 0, 1e-4f) << "released: no more spin";
}

INSTANTIATE_TEST_SUITE_P(Cases, DragToSpin,
                         ::testing::Values(SpinCase{"TenRight", {10, 0}, -4}, SpinCase{"TenUp", {0, 10}, -4},
                                           SpinCase{"Diagonal", {10, 10}, -8}, SpinCase{"TenLeft", {-10, 0}, 4},
                                           SpinCase{"RightAndDownCancel", {10, -10}, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

class DragMouseToRotateTest : public BehaviourScene {};

TEST_F(DragMouseToRotateTest, TurnsAboutTheObjectsOwnYAxis) {
    // Tipped on its side, the object's own y lies along world x.
    Load(R"({"id": 10, "transform": {"rotation": [0, 0, 90]}, "components": [{"type": "DragMouseToRotate"}]})");
    Frames();
    Press({100, 100});
    const Quat before = Obj(10)->transform()->rotation();
    MoveTo({110, 100});
    // Multiplying on the right applies the turn in the object's own frame; on the left it would be
    // about world y. Ten pixels to the right give 10 * -0.4 = -4 degrees.
    const Quat expected = before * math::Euler(0, -4, 0);
    EXPECT_NEAR(math::Angle(expected, Obj(10)->transform()->rotation()), 0, 1e-3f);
}

class RotateClickedObjectTest : public BehaviourScene {};

// The first drag covers 100 pixels and would turn the object by 40 degrees if it counted, so the
// tight tolerance leaves no doubt that it was ignored. The collider is there so that a press can
// hit the object.
TEST_F(RotateClickedObjectTest, SpinsOnlyForADragThatStartsOnIt) {
    Load(R"({"id": 10, "components": [{"type": "BoxCollider"}, {"type": "RotateClickedObject"}]})");
    Frames();
    const Quat start = Obj(10)->transform()->rotation();
    Press({50, 50});  // beside it
    MoveTo({150, 50});
    Release({150, 50});
    EXPECT_NEAR(math::Angle(start, Obj(10)->transform()->rotation()), 0, 1e-5f);

    Press(kCentre);  // on it
    MoveTo(kCentre + Vec2(10, 0));
    // The same rate of -0.4 degrees per pixel as for the drag that may start anywhere. Measuring
    // from the very first rotation also shows that the missed drag added nothing.
    EXPECT_NEAR(YawBetween(start, Obj(10)->transform()->rotation()), -4, 1e-3f);
    Release(kCentre + Vec2(10, 0));
    const Quat released = Obj(10)->transform()->rotation();
    MoveTo({500, 900});
    EXPECT_NEAR(math::Angle(released, Obj(10)->transform()->rotation()), 0, 1e-5f);
}

// ---- ObjectToMousePosition ----------------------------------------------------------------------

class ObjectToMousePositionTest : public BehaviourScene {};

// The object has no collider and the press need not hit it: holding the button anywhere brings it
// under the pointer. It jumps there without keeping an offset from where it stood, and its z of 5
// is kept throughout.
TEST_F(ObjectToMousePositionTest, StaysUnderThePointerAtItsOwnZWhileHeld) {
    Load(R"({"id": 10, "transform": {"position": [1, 1, 5]}, "components": [{"type": "ObjectToMousePosition"}]})",
         kFrontCamera);
    Frames(3);
    ExpectNear(Pos(10), {1, 1, 5}, 1e-6f, "nothing held: it stays");
    Press({100, 800});
    const Vec3 under = World({100, 800}, 15);
    // Only x and y are taken from the point under the pointer; z has to remain the object's own.
    ExpectNear(Pos(10), {under.x, under.y, 5}, 1e-4f);
    MoveTo({400, 200});
    const Vec3 next = World({400, 200}, 15);
    ExpectNear(Pos(10), {next.x, next.y, 5}, 1e-4f);
    Release({400, 200});
    MoveTo({0, 0});
    ExpectNear(Pos(10), {next.x, next.y, 5}, 1e-4f, "released: it stays");
}

// ---- CursorScript --------------------------------------------------------------------------------

class CursorScriptTest : public BehaviourScene {};

TEST_F(CursorScriptTest, HidesItsImageAndShrinksWhileThePrimaryButtonIsDown) {
    Load(R"({"id": 50, "components": [{"type": "Canvas"}], "children": [
              {"id": 10, "name": "Cursor", "components": [{"type": "UiRect"}, {"type": "Image"},
                                                          {"type": "CursorScript"}]}]})");
    auto* image = Get<Image>(10);
    // The image starts out enabled, so the check after the first frame shows that the behaviour
    // switched it off.
    EXPECT_TRUE(image->enabled());
    Frames();
    EXPECT_FALSE(image->enabled()) << "hidden from the first frame";
    // The primary button shrinks the cursor object even while its image is hidden.
    Press({300, 300});
    EXPECT_EQ(Obj(10)->transform()->localScale(), Vec3(0.8f));
    MoveTo({320, 300});
    // Moving with the button held must leave the scale at 0.8. Shrinking again on each move would
    // give 0.64 here.
    EXPECT_EQ(Obj(10)->transform()->localScale(), Vec3(0.8f));
    Release({320, 300});
    EXPECT_EQ(Obj(10)->transform()->localScale(), Vec3(1));
    EXPECT_FALSE(image->enabled());
}

// ---- movex -----------------------------------------------------------------------------------------

class MovexTest : public BehaviourScene {};

TEST_F(MovexTest, RunsAlongXAndBobsAboutItsStartHeightOnTheSceneClock) {
    // Only speed is given, so yspeed keeps its default of 1 and the bob follows the plain sine of
    // the elapsed seconds.
    const std::string bobber =
        R"({"id": 10, "transform": {"position": [0, 3, 2]}, "components": [{"type": "movex", "fields": {"speed": 2}}]})";
    Load(bobber);
    float lo = 1e9f, hi = -1e9f;
    for (int frame = 1; frame <= 420; ++frame) {  // 7 s: more than one period of 2π s
        Frames();
        const Vec3 p = Pos(10);
        lo = std::min(lo, p.y);
        hi = std::max(hi, p.y);
        // The expected height is worked out afresh from the frame number, so an error that builds
        // up in the behaviour shows as drift. Frame 94 is 1.57 s in, near the crest, where y is
        // about 4. ASSERT stops at the first bad frame instead of reporting hundreds.
        ASSERT_NEAR(p.y, 3 + std::sin(frame * kDt), 1e-4f) << "frame " << frame;
        ASSERT_NEAR(p.x, 2 * frame * kDt, 1e-3f);
        ASSERT_EQ(p.z, 2);
    }
    // The lowest and highest points prove that the run covered both a trough and a crest, one unit
    // either side of the start height.
    EXPECT_NEAR(lo, 2, 1e-3f);
    EXPECT_NEAR(hi, 4, 1e-3f);
    // The scene leaves oldY at its default of 0, so the 3 was picked up from the object's own
    // position.
    EXPECT_EQ(Get<movex>(10)->oldY, 3);

    // A scene loaded later bobs from its own load, not from the start of the game.
    Load(bobber);
    // One frame after the new load the sine is about 0.017. A clock still running from the first
    // load would be at 7.02 s and put the object near 3.67 instead of 3.02.
    Frames();
    EXPECT_NEAR(Pos(10).y, 3 + std::sin(kDt), 1e-4f);
}

}  // namespace
}  // namespace rs::testing
