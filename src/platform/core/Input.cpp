/*
 * Turns raw pointer and key events into state the game can poll, and translates keys to and from
 * their names. Press and release calls update a lasting "held" flag and set one-frame flags only
 * when it changes; EndFrame must run after the game has read a frame, or those flags would show
 * again in the next. The static Input functions read the current engine's InputState.
 */
#include "Input.h"

#include <cstring>

#include "Engine.h"

namespace rs {

namespace {
// Indexed by Key, so the order must match the enum: "A" is 1, "Z" is 26 and "0" is 27. The
// assertion below checks the length only, not the order.
constexpr const char* kKeyNames[] = {
    "None", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
    "T", "U", "V", "W", "X", "Y", "Z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "F1", "F2", "F3",
    "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12", "Space", "Return", "Escape", "Tab",
    "Backspace", "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    "UpArrow", "DownArrow", "LeftArrow", "RightArrow"};
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) == static_cast<size_t>(Key::Count));
}  // namespace

Key KeyFromName(std::string_view name) {
    for (size_t i = 1; i < static_cast<size_t>(Key::Count); ++i) {
        const char* n = kKeyNames[i];
        if (name.size() != std::strlen(n)) continue;
        bool same = true;
        for (size_t c = 0; c < name.size() && same; ++c) {
            char a = name[c], b = n[c];
            // Folds ASCII letters alone, so "space" finds "Space" independently of the locale.
            if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
            if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
            same = a == b;
        }
        if (same) return static_cast<Key>(i);
    }
    return Key::None;
}

const char* KeyName(Key key) {
    auto i = static_cast<size_t>(key);
    // A negative key becomes a huge index and also gives "None".
    return i < static_cast<size_t>(Key::Count) ? kKeyNames[i] : "None";
}

void InputState::PointerPress(Vec2 p) {
    pointerPosition_ = p;
    // A second press while held only moves the pointer, so the UI's mark on the current press
    // survives.
    if (!pointerHeld_) {
        pointerDown_ = true;
        pointerOverUi_ = false;  // the UI decides afresh for each press
    }
    pointerHeld_ = true;
}
void InputState::PointerMove(Vec2 p) { pointerPosition_ = p; }
void InputState::PointerRelease(Vec2 p) {
    pointerPosition_ = p;
    if (pointerHeld_) pointerUp_ = true;
    pointerHeld_ = false;
}
void InputState::KeyPress(Key k) {
    if (k == Key::None) return;
    // Repeated presses of a held key do not count as new ones. A press and release within one
    // frame leaves both flags set and held false.
    if (!held_[Index(k)]) down_[Index(k)] = true;
    held_[Index(k)] = true;
}
void InputState::KeyRelease(Key k) {
    if (k == Key::None) return;
    if (held_[Index(k)]) up_[Index(k)] = true;
    held_[Index(k)] = false;
}
void InputState::EndFrame() {
    // Held flags stay, since they last until the release.
    pointerDown_ = pointerUp_ = false;
    down_.fill(false);
    up_.fill(false);
}

InputState& Input::State() { return Engine::Current().input(); }
bool Input::PointerPressed(int button) { return button == 0 && State().pointerDown(); }
bool Input::PointerHeld(int button) { return button == 0 && State().pointerHeld(); }
bool Input::PointerReleased(int button) { return button == 0 && State().pointerUp(); }
Vec3 Input::pointerPosition() {
    Vec2 p = State().pointerPosition();
    return {p.x, p.y, 0.0f};
}
bool Input::KeyHeld(Key k) { return State().KeyHeld(k); }
bool Input::KeyPressed(Key k) { return State().KeyPressed(k); }
bool Input::KeyReleased(Key k) { return State().KeyReleased(k); }

}  // namespace rs
