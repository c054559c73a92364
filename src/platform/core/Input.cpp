#include "Input.h"

#include <cstring>

#include "Engine.h"

namespace rs {

namespace {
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
    return i < static_cast<size_t>(Key::Count) ? kKeyNames[i] : "None";
}

void InputState::PointerPress(Vec2 p) {
    if (tap_) tap_->OnPointer(InputTap::Pointer::Down, p);
    pointerPosition_ = p;
    if (!pointerHeld_) {
        pointerDown_ = true;
        pointerOverUi_ = false;  // the UI decides afresh for each press
    }
    pointerHeld_ = true;
}
void InputState::PointerMove(Vec2 p) {
    if (tap_) tap_->OnPointer(InputTap::Pointer::Move, p);
    pointerPosition_ = p;
}
void InputState::PointerRelease(Vec2 p) {
    if (tap_) tap_->OnPointer(InputTap::Pointer::Up, p);
    pointerPosition_ = p;
    if (pointerHeld_) pointerUp_ = true;
    pointerHeld_ = false;
}
void InputState::KeyPress(Key k) {
    if (tap_) tap_->OnKey(k, true);
    if (k == Key::None) return;
    if (!held_[Index(k)]) down_[Index(k)] = true;
    held_[Index(k)] = true;
}
void InputState::KeyRelease(Key k) {
    if (tap_) tap_->OnKey(k, false);
    if (k == Key::None) return;
    if (held_[Index(k)]) up_[Index(k)] = true;
    held_[Index(k)] = false;
}
void InputState::PadPress(PadButton b) {
    if (b == PadButton::Count) return;
    if (!padHeld_[Index(b)]) padDown_[Index(b)] = true;
    padHeld_[Index(b)] = true;
}
void InputState::PadRelease(PadButton b) {
    if (b == PadButton::Count) return;
    padHeld_[Index(b)] = false;
}
void InputState::PadDisconnected() {
    padStick_ = Vec2(0);
    padHeld_.fill(false);
}

bool InputState::DrivingKeyHeld() const {
    for (Key k : {Key::UpArrow, Key::DownArrow, Key::LeftArrow, Key::RightArrow, Key::W, Key::A, Key::S, Key::D})
        if (KeyHeld(k)) return true;
    return false;
}

Vec2 InputState::KeyboardStick() const {
    const auto axis = [&](Key plus1, Key plus2, Key minus1, Key minus2) {
        return static_cast<float>((KeyHeld(plus1) || KeyHeld(plus2)) - (KeyHeld(minus1) || KeyHeld(minus2)));
    };
    const Vec2 v(axis(Key::RightArrow, Key::D, Key::LeftArrow, Key::A), axis(Key::UpArrow, Key::W, Key::DownArrow, Key::S));
    const float length = glm::length(v);
    return length > 1 ? v / length : v;
}

Vec2 InputState::DeviceStick() const { return DrivingKeyHeld() ? KeyboardStick() : padStick_; }

bool InputState::deviceStickHeld() const { return DrivingKeyHeld() || padStick_ != Vec2(0); }

void InputState::EndFrame() {
    pointerDown_ = pointerUp_ = false;
    down_.fill(false);
    up_.fill(false);
    padDown_.fill(false);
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
