// Input scripts: a script either parses (and then feeds in frame order, the joystick within its
// range) or is refused with "<file>:<line>: <what>", the line being one of the script's.
#include <algorithm>
#include <cmath>
#include <string>

#include "FuzzTargets.h"
#include "InputScript.h"
#include "detail/FuzzSupport.h"

namespace rs::fuzz {

namespace {

using detail::Broken;

// Passed to Parse as the script's name; no such file is opened here. CheckRefusal expects it at
// the head of every refusal.
constexpr const char* kScriptName = "fuzz.jsonl";

void CheckRefusal(const std::string& what, const std::string& text) {
    const std::string prefix = std::string(kScriptName) + ":";
    if (!detail::StartsWith(what, prefix)) Broken("a refused script names its file", what);
    // The search starts after the prefix, so the first ": " ends the line number: in
    // "fuzz.jsonl:12: bad key" the prefix is 11 characters and end is 13. An end equal to the
    // prefix length means no number, and nothing after the separator means no reason was given.
    size_t end = what.find(": ", prefix.size());
    if (end == std::string::npos || end == prefix.size() || end + 2 >= what.size())
        Broken("a refused script names its line and what is wrong", what);
    std::string digits = what.substr(prefix.size(), end - prefix.size());
    // Nine digits fit any long, so the std::stol below cannot throw out of range.
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) || digits.size() > 9)
        Broken("a refused script names its line by number", what);
    long line = std::stol(digits);
    long lines = static_cast<long>(std::count(text.begin(), text.end(), '\n')) + 1;
    if (line < 1 || line > lines) Broken("the line named is one of the script's", what);
}

}  // namespace

void InputScriptText(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    InputScript script;
    try {
        // Only InputScriptError counts as a refusal; any other exception escapes and ends the run
        // as a crash.
        script = InputScript::Parse(text, kScriptName);
    } catch (const InputScriptError& e) {
        CheckRefusal(e.what(), text);
        return;
    }
    const auto& events = script.events();
    if (!std::is_sorted(events.begin(), events.end(),
                        [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; }))
        Broken("events are kept in frame order", text.substr(0, 300));
    InputState input;
    for (const InputEvent& e : events) {
        if (e.frame < 1) Broken("frames count from 1", text.substr(0, 300));
        // A NaN would pass the joystick's "> 1" comparison below, so finiteness is tested on its
        // own.
        if (!std::isfinite(e.value.x) || !std::isfinite(e.value.y)) Broken("positions and axes are finite", text.substr(0, 300));
        script.Feed(e.frame, input);
        if (auto j = input.joystickOverride(); j && (std::fabs(j->x) > 1 || std::fabs(j->y) > 1))
            Broken("the joystick stays within -1..1", text.substr(0, 300));
        input.EndFrame();
    }
}

}  // namespace rs::fuzz
