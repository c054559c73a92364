/*
 * Turns a text script into a list of input events and plays them into the engine's input state as
 * frames come up. Load reads the file and hands the text to Parse, which checks each line, throws
 * at the first bad one and leaves the events sorted by frame. Feed then walks that list with a
 * cursor that only moves forward, so it is called with rising frame numbers and a script plays
 * once.
 */
#include "InputScript.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/services/Files.h"

namespace rs {

namespace {
using Json = nlohmann::json;

float Number(const Json& j, const char* key, const std::string& where) {
    if (!j.contains(key) || !j[key].is_number()) throw InputScriptError(where + ": \"" + key + "\" must be a number");
    // Checked as a double: a value beyond a float's range has no pixel to stand for.
    double v = j[key].get<double>();
    // Written as a negated `<=` so that NaN fails as well as a number like 1e300.
    if (!(std::fabs(v) <= std::numeric_limits<float>::max()))
        throw InputScriptError(where + ": \"" + key + "\" is out of range (" + j[key].dump() + ")");
    return static_cast<float>(v);
}

// Joystick axes are clamped to the stick's range before narrowing, so any number is fine.
float Axis(const Json& v) { return static_cast<float>(std::clamp(v.get<double>(), -1.0, 1.0)); }
}  // namespace

InputScript InputScript::Parse(const std::string& text, const std::string& source) {
    InputScript script;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        std::string where = source + ":" + std::to_string(lineNo);
        // Blank lines are skipped after being counted, so the numbers in errors match the file.
        // The \r lets empty lines with CRLF endings pass as blank.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        Json j;
        try {
            // A number too big for a double, such as 1e400, throws out_of_range and not
            // parse_error, so the base exception is caught below.
            j = Json::parse(line);
        } catch (const Json::exception& e) {
            std::string what = e.what();
            if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
            throw InputScriptError(where + ": not valid JSON: " + what);
        }
        if (!j.is_object()) throw InputScriptError(where + ": each line must be a JSON object");
        // Zero, negatives and 2.0 are all refused here, so the unsigned read below can't wrap.
        if (!j.contains("frame") || !j["frame"].is_number_integer() || j["frame"].get<int64_t>() < 1)
            throw InputScriptError(where + ": \"frame\" must be a whole number from 1");
        InputEvent e;
        e.frame = j["frame"].get<uint64_t>();
        // The bools add up as 0 or 1 each. Holding the sum to exactly 1 is what lets the last
        // branch below assume a joystick.
        int kinds = j.contains("pointer") + j.contains("key") + j.contains("joystick");
        if (kinds != 1) throw InputScriptError(where + ": give exactly one of \"pointer\", \"key\" or \"joystick\"");
        for (auto it = j.begin(); it != j.end(); ++it) {
            static const char* allowed[] = {"frame", "pointer", "x", "y", "key", "action", "joystick"};
            if (std::none_of(std::begin(allowed), std::end(allowed), [&](const char* a) { return it.key() == a; }))
                throw InputScriptError(where + ": unknown key \"" + it.key() + "\"");
        }
        if (j.contains("pointer")) {
            // A value that isn't a string becomes "" and ends in the same error as an unknown
            // word.
            std::string p = j["pointer"].is_string() ? j["pointer"].get<std::string>() : "";
            if (p == "down") e.kind = InputEvent::Kind::PointerDown;
            else if (p == "move") e.kind = InputEvent::Kind::PointerMove;
            else if (p == "up") e.kind = InputEvent::Kind::PointerUp;
            else throw InputScriptError(where + ": \"pointer\" must be \"down\", \"move\" or \"up\"");
            e.value = {Number(j, "x", where), Number(j, "y", where)};
        } else if (j.contains("key")) {
            if (!j["key"].is_string()) throw InputScriptError(where + ": \"key\" must be a key name");
            e.key = KeyFromName(j["key"].get<std::string>());
            if (e.key == Key::None)
                throw InputScriptError(where + ": unknown key \"" + j["key"].get<std::string>() + "\"");
            std::string a = j.contains("action") && j["action"].is_string() ? j["action"].get<std::string>() : "";
            if (a == "down") e.kind = InputEvent::Kind::KeyDown;
            else if (a == "up") e.kind = InputEvent::Kind::KeyUp;
            else throw InputScriptError(where + ": \"action\" must be \"down\" or \"up\"");
        } else {
            const Json& a = j["joystick"];
            if (!a.is_array() || a.size() != 2 || !a[0].is_number() || !a[1].is_number())
                throw InputScriptError(where + ": \"joystick\" must be [H, V]");
            e.kind = InputEvent::Kind::Joystick;
            e.value = {Axis(a[0]), Axis(a[1])};
        }
        script.events_.push_back(e);
    }
    // Lines may come in any frame order. The sort has to be stable: a press and a release both on
    // frame 5 must stay in the order written.
    std::stable_sort(script.events_.begin(), script.events_.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; });
    return script;
}

InputScript InputScript::Load(const std::filesystem::path& file) {
    // A folder, a FIFO or a huge file is refused with a reason, not read as an empty script.
    std::string text, error;
    // The size limit is 256 MiB. `Refused` leaves the switch for the throw below, which passes on
    // the reason in `error`.
    switch (ReadRegularFile(file, 256u << 20, text, error)) {
        case ReadStatus::Ok:
            return Parse(text, file.string());
        case ReadStatus::Missing:
            throw InputScriptError(file.string() + ": cannot be read: no such file");
        case ReadStatus::Refused:
            break;
    }
    throw InputScriptError(file.string() + ": " + error);
}

void InputScript::Feed(uint64_t frame, InputState& input) {
    // `<=` also catches up on frames that were skipped. With events on frames 2, 2 and 5, Feed(1)
    // sends nothing, Feed(2) sends two and Feed(6) sends the last.
    while (next_ < events_.size() && events_[next_].frame <= frame) {
        const InputEvent& e = events_[next_++];
        switch (e.kind) {
            case InputEvent::Kind::PointerDown: input.PointerPress(e.value); break;
            case InputEvent::Kind::PointerMove: input.PointerMove(e.value); break;
            case InputEvent::Kind::PointerUp: input.PointerRelease(e.value); break;
            case InputEvent::Kind::KeyDown: input.KeyPress(e.key); break;
            case InputEvent::Kind::KeyUp: input.KeyRelease(e.key); break;
            case InputEvent::Kind::Joystick:
                // [0, 0] hands the joystick back to touches.
                input.SetJoystickOverride(e.value == Vec2(0) ? std::nullopt : std::optional<Vec2>(e.value));
                break;
        }
    }
}

}  // namespace rs
