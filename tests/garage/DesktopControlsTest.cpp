// The garage from a keyboard and a pad: Enter and the pad's A press the focused button, the arrows,
// Tab and the D-pad move the focus on a panel, Escape and the pad's Start open and close the
// settings, and the control setting switches the truck between the on-screen stick and
// follow-the-pointer driving.
#include "GarageFixture.h"

#include "behaviours/input/JoystickMovement.h"
#include "platform/ui/Button.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "service/Vexa_ControlScheme.h"
#include "service/Vexa_Movement.h"
#include "shell/ControlSettings.h"
#include "shell/GameManager.h"
#include "shell/UIController.h"

namespace garage_test {
namespace {

class DesktopControls : public GarageTest {
protected:
    void Tap(Key k) {
        engine.input().KeyPress(k);
        Frames(1);
        engine.input().KeyRelease(k);
        Frames(1);
    }
    void TapPad(PadButton b) {
        engine.input().PadPress(b);
        Frames(1);
        engine.input().PadRelease(b);
        Frames(1);
    }
    UIController* Ui() { return UIController::Instance; }
    bool SettingsOpen() { return Ui()->settingsPanel->activeInTree(); }
    std::string Focused() {
        Button* b = UiSystem::Current()->focused();
        return b ? b->sceneObject()->name() : "";
    }
    JoystickMovement* StickMover() { return Truck()->GetBehaviour<JoystickMovement>(); }
    Vexa_Movement* PointerMover() { return Truck()->GetBehaviour<Vexa_Movement>(); }
};

TEST_F(DesktopControls, EnterPlaysAndEscapeOpensAndClosesTheSettingsOverAStillTruck) {
    Load();
    Frames(2);
    ASSERT_TRUE(Ui()->startPanel->active());
    Tap(Key::Return);  // the start panel's first button
    EXPECT_FALSE(Ui()->startPanel->active());
    EXPECT_TRUE(Ui()->hudPanel->active());

    Tap(Key::Escape);
    EXPECT_TRUE(SettingsOpen());
    // The open settings take the keys: the truck does not drive under them.
    const Vec3 before = TruckAt();
    engine.input().KeyPress(Key::UpArrow);
    Frames(60);
    engine.input().KeyRelease(Key::UpArrow);
    Frames(2);
    EXPECT_LT(glm::distance(TruckAt(), before), 0.05f);
    Tap(Key::Escape);
    EXPECT_FALSE(SettingsOpen());

    TapPad(PadButton::Menu);
    EXPECT_TRUE(SettingsOpen());
    TapPad(PadButton::Menu);
    EXPECT_FALSE(SettingsOpen());
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(DesktopControls, TheFocusMovesAmongThePanelsButtonsAndEnterOrAPressesIt) {
    Load();
    Frames(2);
    Ui()->DeactivateStartPanel();
    Frames(1);
    // Over the garage the arrows drive; Tab reaches the HUD's settings button.
    EXPECT_EQ(Focused(), "");
    Tap(Key::Tab);
    EXPECT_EQ(Focused(), "SettingsButton");
    EXPECT_TRUE(UiSystem::Current()->focusShown());
    Tap(Key::Return);
    ASSERT_TRUE(SettingsOpen());

    // On the settings the arrows move the focus: the first button, then the nearest one that way.
    struct Step {
        Key key;
        const char* focused;
    } steps[] = {
        {Key::DownArrow, "SfxButton"},      {Key::DownArrow, "MusicButton"}, {Key::S, "VibrationButton"},
        {Key::DownArrow, "ControlsButton"}, {Key::DownArrow, "DoneButton"},  {Key::DownArrow, "DoneButton"},
        {Key::UpArrow, "ControlsButton"},
        {Key::Tab, "DoneButton"},          {Key::Tab, "SfxButton"},
    };
    for (const Step& s : steps) {
        Tap(s.key);
        EXPECT_EQ(Focused(), s.focused) << KeyName(s.key);
    }
    GameManager* settings = Ui()->manager.Get();
    ASSERT_TRUE(settings->canSFX);
    Tap(Key::Return);
    EXPECT_FALSE(settings->canSFX) << "Enter pressed the sound toggle";
    TapPad(PadButton::DPadDown);
    EXPECT_EQ(Focused(), "MusicButton");
    TapPad(PadButton::DPadDown);
    EXPECT_EQ(Focused(), "VibrationButton");
    TapPad(PadButton::South);
    EXPECT_FALSE(settings->canVibrate) << "the pad's A pressed the vibration toggle";

    // A pointer press hides the ring (the focus stays for the keys).
    engine.input().PointerPress({5, 5});
    Frames(1);
    engine.input().PointerRelease({5, 5});
    Frames(1);
    EXPECT_FALSE(UiSystem::Current()->focusShown());
}

TEST_F(DesktopControls, FollowThePointerDrivesWithTheHeldPointerAndTheKeysStillDriveByStick) {
    Load();
    Frames(2);
    Ui()->DeactivateStartPanel();
    Frames(30);
    EXPECT_TRUE(StickMover()->enabled());
    EXPECT_FALSE(PointerMover()->enabled());
    ControlSettings::Instance->ToggleControlScheme();
    Frames(1);
    EXPECT_EQ(Preferences::GetInt("controlScheme", -1), 1);
    EXPECT_EQ(ControlSettings::Instance->schemeLabel->text, "Pointer");
    EXPECT_FALSE(StickMover()->enabled());
    EXPECT_TRUE(PointerMover()->enabled());
    Joystick* stick = engine.FindFirst<Joystick>();
    EXPECT_FALSE(stick->showVisuals) << "no stick on screen while the pointer steers";

    // Holding the pointer drives the truck forward.
    const Vec3 start = TruckAt();
    const Vec3 forward = Truck()->transform()->forward();
    engine.input().PointerPress({270, 300});
    Frames(60);
    engine.input().PointerRelease({270, 300});
    Frames(60);
    EXPECT_GT(glm::dot(TruckAt() - start, forward), 3.0f);

    // The keys take the truck through the stick, and hand it back when let go.
    const Vec3 keysFrom = TruckAt();
    engine.input().KeyPress(Key::RightArrow);
    Frames(30);
    EXPECT_TRUE(StickMover()->enabled());
    EXPECT_TRUE(stick->showVisuals);
    engine.input().KeyRelease(Key::RightArrow);
    Frames(3);
    EXPECT_FALSE(StickMover()->enabled());
    EXPECT_TRUE(PointerMover()->enabled());
    EXPECT_FALSE(PointerMover()->isAccelerating);
    EXPECT_GT(TruckAt().x - keysFrom.x, 3.0f) << "right on screen is +x under the garage's camera";

    ControlSettings::Instance->ToggleControlScheme();
    Frames(1);
    EXPECT_EQ(Preferences::GetInt("controlScheme", -1), 0);
    EXPECT_TRUE(StickMover()->enabled());
    EXPECT_FALSE(PointerMover()->enabled());
    EXPECT_TRUE(stick->showVisuals);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

}  // namespace
}  // namespace garage_test
