#pragma once
// Input as the game sees it: one pointer (a touch or the left mouse button), keyboard keys and a
// gamepad. A backend (the window, an input script, a test) feeds events between frames; the
// per-frame "pressed / released this frame" flags clear when the frame ends.
//
// The driving keys (arrows and WASD) and the pad's left stick together make the device stick:
// the same two axes as the on-screen joystick, which reports them while they are held.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "Math.h"

namespace rs {

enum class Key : int {
    None = 0,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Space, Return, Escape, Tab, Backspace, LeftShift, RightShift, LeftControl, RightControl,
    LeftAlt, RightAlt, UpArrow, DownArrow, LeftArrow, RightArrow,
    Count
};

// Gamepad buttons by position (South is A on most pads, B on some; Menu is Start).
enum class PadButton : int { South, East, West, North, Back, Menu, DPadUp, DPadDown, DPadLeft, DPadRight, Count };

// "H", "F1", "Space", "UpArrow", "1" … ; Key::None when unknown.
Key KeyFromName(std::string_view name);
const char* KeyName(Key key);

// Watches what a backend feeds into the input state, in order (the runner's recorder).
class InputTap {
public:
    enum class Pointer { Down, Move, Up };
    virtual ~InputTap() = default;
    virtual void OnPointer(Pointer phase, Vec2 screen) = 0;
    virtual void OnKey(Key key, bool down) = 0;
    virtual void OnJoystick(const std::optional<Vec2>& axes) = 0;
};

class InputState {
public:
    // Backend side.
    void PointerPress(Vec2 screen);
    void PointerMove(Vec2 screen);
    void PointerRelease(Vec2 screen);
    void KeyPress(Key key);
    void KeyRelease(Key key);
    // A scripted on-screen joystick position (−1..1 per axis) that the joystick widget reports
    // instead of touches; cleared with nullopt.
    void SetJoystickOverride(std::optional<Vec2> axes) {
        if (tap_) tap_->OnJoystick(axes);
        joystickOverride_ = axes;
    }
    // One watcher at most; null to stop. The state does not own it.
    void SetTap(InputTap* tap) { tap_ = tap; }
    InputTap* tap() const { return tap_; }
    // The pad's left stick, −1..1 per axis with +y up, its dead zone already applied; zero when
    // no pad is connected.
    void SetPadStick(Vec2 axes) { padStick_ = axes; }
    void PadPress(PadButton b);
    void PadRelease(PadButton b);
    // A pad went away: its stick centres and its buttons let go (a release is reported).
    void PadDisconnected();
    void EndFrame();  // clears the per-frame flags
    // The UI marks a press that landed on a widget; world input (picking, joystick drags, swipes)
    // leaves such a press alone. Holds until the next press.
    void SetPointerOverUi(bool over) { pointerOverUi_ = over; }

    // Game side.
    bool pointerDown() const { return pointerDown_; }  // pressed this frame
    bool pointerHeld() const { return pointerHeld_; }
    bool pointerUp() const { return pointerUp_; }      // released this frame
    Vec2 pointerPosition() const { return pointerPosition_; }  // pixels, origin bottom-left
    bool pointerOverUi() const { return pointerOverUi_; }
    bool KeyHeld(Key k) const { return held_[Index(k)]; }
    bool KeyPressed(Key k) const { return down_[Index(k)]; }
    bool KeyReleased(Key k) const { return up_[Index(k)]; }
    const std::optional<Vec2>& joystickOverride() const { return joystickOverride_; }
    bool PadHeld(PadButton b) const { return padHeld_[Index(b)]; }
    bool PadPressed(PadButton b) const { return padDown_[Index(b)]; }
    Vec2 padStick() const { return padStick_; }
    // Arrows and WASD as stick axes: each held direction counts 1, opposite ones cancel, and a
    // diagonal has length 1 like a full push of the stick.
    Vec2 KeyboardStick() const;
    // The keyboard's axes while a driving key is held, else the pad's stick.
    Vec2 DeviceStick() const;
    // A driving key is held or the pad's stick is pushed past its dead zone.
    bool deviceStickHeld() const;

private:
    static size_t Index(Key k) { return static_cast<size_t>(k); }
    static size_t Index(PadButton b) { return static_cast<size_t>(b); }
    bool DrivingKeyHeld() const;
    bool pointerDown_ = false, pointerHeld_ = false, pointerUp_ = false, pointerOverUi_ = false;
    Vec2 pointerPosition_{0};
    std::array<bool, static_cast<size_t>(Key::Count)> held_{}, down_{}, up_{};
    std::optional<Vec2> joystickOverride_;
    Vec2 padStick_{0};
    std::array<bool, static_cast<size_t>(PadButton::Count)> padHeld_{}, padDown_{};
    InputTap* tap_ = nullptr;
};

// Static facade over the engine's input state, in the names the game classes use.
struct Input {
    // One pointer: `button` 0 is it; any other button never reads as pressed.
    static bool PointerPressed(int button = 0);
    static bool PointerHeld(int button = 0);
    static bool PointerReleased(int button = 0);
    static Vec3 pointerPosition();  // z = 0
    static bool KeyHeld(Key k);
    static bool KeyPressed(Key k);
    static bool KeyReleased(Key k);
    static InputState& State();
};

}  // namespace rs
