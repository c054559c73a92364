// Driving the truck from a desktop: the arrow keys and WASD, and a gamepad's left stick (SDL's
// virtual joystick standing in for a real pad), reach the truck through the real window backend
// and drive it exactly as the on-screen stick does; a pad pulled out stops the truck.
#include "GarageFixture.h"

#include <SDL.h>

#include <cmath>

#include "behaviours/input/JoystickMovement.h"
#include "platform/render/Window.h"
#include "platform/ui/Joystick.h"
#include "shell/UIController.h"

namespace garage_test {
namespace {

constexpr int kDriveFrames = 90;  // 1.5 s

// A game controller plugged in through SDL's virtual joystick; axes and buttons in SDL's game
// controller order.
class VirtualPad {
public:
    VirtualPad() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Test Pad";
        index_ = SDL_JoystickAttachVirtualEx(&desc);
        if (index_ >= 0) joystick_ = SDL_JoystickOpen(index_);
    }
    ~VirtualPad() { Unplug(); }
    bool ok() const { return joystick_ != nullptr; }
    void Axis(SDL_GameControllerAxis a, Sint16 v) { SDL_JoystickSetVirtualAxis(joystick_, a, v); }
    void Button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0); }
    void Unplug() {
        if (!joystick_) return;
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }

private:
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

class DeviceDriving : public GarageTest {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // SDL drops pad input while no window of the game has the focus, and the offscreen
        // window never gets it.
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    }
    void SetUp() override {
        try {
            window.emplace(WindowSettings{"test", 540, 960, false, false});
        } catch (const std::exception& e) {
            GTEST_SKIP() << "no window can be opened here: " << e.what();
        }
    }
    void TearDown() override {
        pad.reset();
        window.reset();
    }

    // A fresh garage with the start panel dismissed, the truck settled on the ground. Six
    // frames of 1/60 s are five physics steps: every drive starts at the same point between steps.
    void Fresh() {
        Load();
        UIController::Instance->DeactivateStartPanel();
        Pump(30);
        while (engine.time().frameCount % 6 != 0) Pump(1);
    }
    // Frames as the runner steps them: the window's events first.
    void Pump(int n) {
        for (int i = 0; i < n; ++i) {
            window->PollEvents(engine);
            Frames(1);
        }
    }
    void Key(SDL_Keycode k, bool down, Uint16 mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = k;
        e.key.keysym.mod = mod;
        e.key.windowID = window->windowId();
        SDL_PushEvent(&e);
    }
    RigidBody* TruckBody() { return Truck()->GetBehaviour<RigidBody>(); }
    Joystick* Stick() { return engine.FindFirst<Joystick>(); }

    std::optional<Window> window;
    std::optional<VirtualPad> pad;
};

struct Drive {
    Vec3 moved;   // world offset over the drive and the stop after it
    float yaw;    // where the truck faces at the end
};

TEST_F(DeviceDriving, KeysAndAPadDriveTheTruckAsFarAsTheStickInTheSameTime) {
    pad.emplace();
    ASSERT_TRUE(pad->ok()) << SDL_GetError();
    constexpr Sint16 kFull = 32767, kFullUp = -32768;
    const float d = std::sqrt(0.5f);
    struct Case {
        const char* name;
        Vec2 stick;                                  // the on-screen stick's reading
        std::vector<SDL_Keycode> keys;               // or these keys held
        std::optional<std::pair<Sint16, Sint16>> padAxes;  // or the pad's left stick (SDL: y down)
    } cases[] = {
        {"up: stick", {0, 1}, {}, {}},
        {"up: arrow", {0, 1}, {SDLK_UP}, {}},
        {"up: W", {0, 1}, {SDLK_w}, {}},
        {"up: pad", {0, 1}, {}, std::pair<Sint16, Sint16>{0, kFullUp}},
        {"up-left: stick", {-d, d}, {}, {}},
        {"up-left: arrows, a diagonal as long as a full push", {-d, d}, {SDLK_UP, SDLK_LEFT}, {}},
        {"up-left: W and A", {-d, d}, {SDLK_w, SDLK_a}, {}},
        {"up-left: pad pushed into the corner", {-d, d}, {}, std::pair<Sint16, Sint16>{-kFull, kFullUp}},
    };
    std::optional<Drive> reference;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        const Vec3 start = TruckAt();
        const bool byStick = c.keys.empty() && !c.padAxes;
        if (byStick) engine.input().SetJoystickOverride(c.stick);
        for (SDL_Keycode k : c.keys) Key(k, true);
        if (c.padAxes) {
            pad->Axis(SDL_CONTROLLER_AXIS_LEFTX, c.padAxes->first);
            pad->Axis(SDL_CONTROLLER_AXIS_LEFTY, c.padAxes->second);
        }
        Pump(1);
        if (!byStick) {
            // The stick shows itself pressed the way it is driven.
            EXPECT_TRUE(Stick()->deviceHeld());
            EXPECT_NEAR(Stick()->Horizontal(), c.stick.x, 1e-4f);
            EXPECT_NEAR(Stick()->Vertical(), c.stick.y, 1e-4f);
            EXPECT_GT(glm::length(Stick()->KnobOffset()), 0.0f);
        }
        Pump(kDriveFrames - 1);
        engine.input().SetJoystickOverride(std::nullopt);
        for (SDL_Keycode k : c.keys) Key(k, false);
        pad->Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
        pad->Axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
        Pump(20);
        EXPECT_FALSE(Stick()->deviceHeld());
        const Vec3 v = TruckBody()->velocity();
        EXPECT_EQ(glm::length(Vec2(v.x, v.z)), 0.0f) << "letting go stops the truck";
        const Drive drive{TruckAt() - start, Truck()->transform()->euler().y};
        if (byStick) {
            reference = drive;
            // Not stuck against something: about speed × time (less the turn's first frames).
            EXPECT_GT(glm::length(Vec2(drive.moved.x, drive.moved.z)), 12.0f);
            continue;
        }
        ASSERT_TRUE(reference);
        EXPECT_NEAR(drive.moved.x, reference->moved.x, 0.01f);
        EXPECT_NEAR(drive.moved.z, reference->moved.z, 0.01f);
        EXPECT_NEAR(std::abs(math::DeltaAngle(drive.yaw, reference->yaw)), 0.0f, 0.1f);
    }
}

TEST_F(DeviceDriving, APadPlugsInAtAnyTimeAndPullingItOutStopsTheTruck) {
    Fresh();
    EXPECT_FALSE(window->gamepadConnected());
    pad.emplace();
    ASSERT_TRUE(pad->ok()) << SDL_GetError();
    Pump(2);
    EXPECT_TRUE(window->gamepadConnected()) << "plugged in while the game runs";

    // A stick resting a little off centre (a worn pad) does not drive.
    pad->Axis(SDL_CONTROLLER_AXIS_LEFTX, 6000);
    pad->Axis(SDL_CONTROLLER_AXIS_LEFTY, -5000);
    Pump(10);
    EXPECT_FALSE(Stick()->deviceHeld());
    EXPECT_FALSE(Truck()->GetBehaviour<JoystickMovement>()->isMoving);

    pad->Axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
    Pump(30);
    EXPECT_TRUE(Truck()->GetBehaviour<JoystickMovement>()->isMoving);
    pad->Unplug();
    Pump(2);
    EXPECT_FALSE(window->gamepadConnected());
    const Vec3 stopped = TruckAt();
    Pump(60);
    EXPECT_LT(glm::distance(TruckAt(), stopped), 0.05f) << "the truck stopped when the pad went";
    EXPECT_FALSE(Truck()->GetBehaviour<JoystickMovement>()->isMoving) << "and came to rest: zones may take payment";
    EXPECT_FALSE(Stick()->deviceHeld());
}

TEST_F(DeviceDriving, KeysDoNotDriveUnderAPanel) {
    Load();  // the start panel covers the garage
    Pump(30);
    const Vec3 start = TruckAt();
    Key(SDLK_UP, true);
    Pump(60);
    Key(SDLK_UP, false);
    Pump(2);
    EXPECT_FALSE(Stick()->deviceHeld());
    EXPECT_LT(glm::distance(TruckAt(), start), 0.05f);
}

TEST_F(DeviceDriving, AltEnterIsTheWindowsAndEnterAlonePressesTheFocusedButton) {
    Load();
    Pump(3);
    ASSERT_TRUE(UIController::Instance->startPanel->active());
    Key(SDLK_RETURN, true, KMOD_LALT);
    Key(SDLK_RETURN, false, KMOD_LALT);
    Pump(2);
    EXPECT_TRUE(window->fullscreen());
    EXPECT_TRUE(UIController::Instance->startPanel->active()) << "Alt+Enter pressed PLAY too";
    Key(SDLK_RETURN, true);
    Key(SDLK_RETURN, false);
    Pump(2);
    EXPECT_FALSE(UIController::Instance->startPanel->active()) << "Enter presses the start panel's first button";
}

}  // namespace
}  // namespace garage_test
