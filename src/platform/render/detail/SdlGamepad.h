#pragma once
// Gamepads through SDL's game controller interface, for the window backend: the first pad
// plugged in is the pad (another takes over when it is pulled out); its left stick, past a round
// dead zone, becomes the input state's pad stick and its buttons the pad buttons. Pulling the pad
// out centres the stick, so a truck driven by it stops.
#include <cstdint>

#include "platform/core/Math.h"

union SDL_Event;
struct _SDL_GameController;

namespace rs {
class InputState;
}

namespace rs::detail {

class SdlGamepad {
public:
    // Of the stick's travel; inside it the stick reads as centred. Past it the travel is
    // stretched again, so a full push still reads 1.
    static constexpr float kDeadZone = 0.25f;

    // Starts SDL's game controller subsystem (and stops it again when done).
    SdlGamepad();
    ~SdlGamepad();
    SdlGamepad(const SdlGamepad&) = delete;
    SdlGamepad& operator=(const SdlGamepad&) = delete;

    // Handles a controller event (device added or removed, axis, button); others are ignored.
    // Returns whether the event was a controller event.
    bool HandleEvent(const SDL_Event& e, InputState& input);
    bool connected() const { return pad_ != nullptr; }

    // Axes of −1..1 (y up) after the dead zone.
    static Vec2 ApplyDeadZone(Vec2 raw);

private:
    void OpenFirstAvailable();
    void Close();

    bool started_ = false;
    _SDL_GameController* pad_ = nullptr;
    int32_t padId_ = -1;  // joystick instance id of pad_
    Vec2 raw_{0};         // left stick as SDL reports it, y down
};

}  // namespace rs::detail
