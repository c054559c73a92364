// The on-screen joystick: axes for drags (direction, clamping, dead zone), release, the modes,
// the scripted position from input scripts, and how it shares the pointer with widgets and world.
#include <gtest/gtest.h>

#include <cmath>

#include "UiFixture.h"

namespace rs::testing {
namespace {

class JoystickScene : public UiScene {
protected:
    // A full-screen stick area behind the HUD; radius 80 units = 80 px at 540 x 960.
    void SetUp() override {
        root = MakeCanvas("HUD")->sceneObject();
        stick = MakeUi("Stick", root, Stretch())->AddBehaviour<Joystick>();
        stick->radius = 80;
        stick->deadZone = 0.1f;
    }
    void Drag(Vec2 from, Vec2 to) {
        Press(from);
        MoveTo(to);
    }
    SceneObject* root = nullptr;
    Joystick* stick = nullptr;
};

TEST_F(JoystickScene, DragsGiveDirectionsClampedToTheRadiusWithADeadZone) {
    const Vec2 start(200, 300);
    struct Case {
        const char* name;
        Vec2 drag;  // pixels from the press
        Vec2 expected;
    } cases[] = {
        {"right, to the rim", {80, 0}, {1, 0}},
        {"up, to the rim", {0, 80}, {0, 1}},
        {"left, half way", {-40, 0}, {-0.5f, 0}},
        {"down, far beyond the rim", {0, -400}, {0, -1}},
        {"diagonal beyond the rim stays on the unit circle", {300, 300}, {std::sqrt(0.5f), std::sqrt(0.5f)}},
        {"inside the dead zone", {5, 4}, {0, 0}},
        {"just past the dead zone", {9, 0}, {9.0f / 80, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drag(start, start + c.drag);
        EXPECT_TRUE(stick->isHeld());
        EXPECT_NEAR(stick->Horizontal(), c.expected.x, 1e-4f);
        EXPECT_NEAR(stick->Vertical(), c.expected.y, 1e-4f);
        EXPECT_LE(glm::length(stick->KnobOffset()), 80.0f + 1e-3f);
        Release(start + c.drag);
        EXPECT_FALSE(stick->isHeld());
        EXPECT_EQ(stick->Direction(), Vec2(0)) << "back to rest on release";
    }
}

TEST_F(JoystickScene, FloatingAppearsWherePressedFixedStaysHomeDynamicIsDragged) {
    Drag({100, 200}, {140, 200});
    EXPECT_EQ(stick->BaseCenter(), Vec2(100, 200));
    EXPECT_NEAR(stick->Horizontal(), 0.5f, 1e-4f);
    Release({140, 200});

    stick->mode = JoystickMode::Fixed;
    stick->homePosition = {0.5f, 0.25f};  // (270, 240) on this screen
    Drag({100, 200}, {270 + 40, 240});    // measured from home, not from the press
    EXPECT_EQ(stick->BaseCenter(), Vec2(270, 240));
    EXPECT_NEAR(stick->Horizontal(), 0.5f, 1e-4f);
    EXPECT_NEAR(stick->Vertical(), 0.0f, 1e-4f);
    Release({310, 240});

    stick->mode = JoystickMode::Dynamic;
    Drag({100, 200}, {100, 500});  // 300 up: the base follows to 80 below the pointer
    EXPECT_NEAR(stick->BaseCenter().y, 420, 1e-3f);
    MoveTo({100, 460});  // back to 40 above the moved base: half way up
    EXPECT_NEAR(stick->Vertical(), 0.5f, 1e-4f);
    Release({100, 460});
}

TEST_F(JoystickScene, RadiusScalesWithTheCanvas) {
    engine.SetScreenSize(1080, 1920);  // twice the reference: 80 units are 160 px
    Drag({300, 300}, {380, 300});
    EXPECT_NEAR(stick->Horizontal(), 0.5f, 1e-4f);
}

TEST_F(JoystickScene, AScriptedPositionIsReportedInsteadOfTouches) {
    engine.input().SetJoystickOverride(Vec2(0.25f, -1));
    Frames();
    EXPECT_FLOAT_EQ(stick->Horizontal(), 0.25f);
    EXPECT_FLOAT_EQ(stick->Vertical(), -1.0f);
    Drag({200, 200}, {280, 200});  // touches do not change what is reported
    EXPECT_FLOAT_EQ(stick->Horizontal(), 0.25f);
    engine.input().SetJoystickOverride(Vec2(3, -2));  // kept within −1..1
    EXPECT_EQ(stick->Direction(), Vec2(1, -1));
    engine.input().SetJoystickOverride(std::nullopt);
    EXPECT_NEAR(stick->Horizontal(), 1.0f, 1e-4f) << "the held drag shows again";
}

TEST_F(JoystickScene, ItsPressReachesTheWorldAndAButtonAboveItTakesThePressInstead) {
    Press({200, 300});
    EXPECT_TRUE(stick->isHeld());
    EXPECT_FALSE(Ui::IsPointerOverUi()) << "driving by stick is not a press on a widget";
    Release({200, 300});

    Image* pause = MakeImage("Pause", root, TopRight({10, 10}, {80, 80}));
    int clicks = 0;
    pause->sceneObject()->AddBehaviour<Button>()->onClick.AddListener([&] { ++clicks; });
    Press({540 - 50, 960 - 50});
    EXPECT_FALSE(stick->isHeld());
    EXPECT_TRUE(Ui::IsPointerOverUi());
    Release({540 - 50, 960 - 50});
    EXPECT_EQ(clicks, 1);

    stick->consumesPointer = true;
    Press({200, 300});
    EXPECT_TRUE(Ui::IsPointerOverUi());
    Release({200, 300});
}

TEST_F(JoystickScene, DeactivatingTheStickMidDragLetsGo) {
    Drag({200, 300}, {280, 300});
    ASSERT_NEAR(stick->Horizontal(), 1.0f, 1e-4f);
    stick->sceneObject()->SetActive(false);
    EXPECT_EQ(stick->Direction(), Vec2(0));
    EXPECT_FALSE(stick->isHeld());
}

}  // namespace
}  // namespace rs::testing
