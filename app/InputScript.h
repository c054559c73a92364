#pragma once
// Scripted input for the runner: JSON lines, each {"frame": F, ...} with one of
//   "pointer": "down"|"move"|"up", "x": X, "y": Y      (screen pixels, origin bottom-left)
//   "key": NAME, "action": "down"|"up"
//   "joystick": [H, V]                                  (each −1..1)
// Events of frame F are fed just before frame F runs (frames count from 1).
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Input.h"

namespace rs {

struct InputScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct InputEvent {
    enum class Kind { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp, Joystick };
    uint64_t frame = 0;
    Kind kind = Kind::PointerMove;
    Vec2 value{0};  // pointer position or joystick axes
    Key key = Key::None;
};

class InputScript {
public:
    // Throws InputScriptError naming the file, the line and what is wrong.
    static InputScript Parse(const std::string& text, const std::string& sourceName);
    static InputScript Load(const std::filesystem::path& file);

    // Feeds every event of `frame` into `input`.
    void Feed(uint64_t frame, InputState& input);
    const std::vector<InputEvent>& events() const { return events_; }

private:
    std::vector<InputEvent> events_;  // sorted by frame, stable
    size_t next_ = 0;
};

}  // namespace rs
