/*
 * Writes a run to a file as it happens and plays such a file back into an engine. RunRecorder
 * collects events as the tap of the engine's input, and EndFrame turns them into that frame's
 * line. RunReplayer loads and checks the file first; then BeginFrame is called before each frame
 * and Check after it. Both sides use WorldHash, so a change to the state dump's text makes older
 * hashes differ. Size and pause state are stored only when they change, so frames have to be
 * replayed in order from 1.
 */
#include "Recording.h"

#include <fstream>

#include "platform/core/Engine.h"
#include "platform/scene/StateDump.h"

namespace rs {

std::string WorldHash(Engine& engine) {
    const std::string text = DumpState(engine).dump();
    uint64_t h = 1469598103934665603ull;
    // Read as unsigned char so bytes from 0x80 up aren't sign-extended, which would give another
    // hash where char is signed.
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

// ---- recording -------------------------------------------------------------------------------

RunRecorder::RunRecorder(const std::filesystem::path& file, const RecordingHeader& h)
    : file_(file), hashEvery_(h.hashEvery), width_(h.width), height_(h.height) {
    out_ = std::fopen(file.c_str(), "w");
    if (!out_) throw RecordingError("cannot write the recording " + file.string());
    // These values are the baseline for what follows: EndFrame writes a size only once it differs
    // from the header's, so a replay has to start from the size given here.
    Json head = {{"recording", 1},  {"seed", h.seed},   {"scene", h.scene}, {"autoplay", h.autoplay},
                 {"screen", {h.width, h.height}}, {"clock", h.clock}, {"hashEvery", h.hashEvery},
                 {"prefs", h.prefs}};
    const std::string line = head.dump() + "\n";
    std::fwrite(line.data(), 1, line.size(), out_);
    std::fflush(out_);
}

RunRecorder::~RunRecorder() { Close(); }

void RunRecorder::Attach(Engine& engine) {
    // The engine is kept as a bare pointer and used again in Close, so it must still exist then.
    engine_ = &engine;
    engine.input().SetTap(this);
}

// Can be called twice, as the destructor calls it too. The tap is taken off only if it is still
// this recorder, so another one set later stays in place.
void RunRecorder::Close() {
    if (engine_ && engine_->input().tap() == this) engine_->input().SetTap(nullptr);
    engine_ = nullptr;
    if (out_) std::fclose(out_);
    out_ = nullptr;
}

void RunRecorder::OnPointer(Pointer phase, Vec2 p) {
    const char* kind = phase == Pointer::Down ? "d" : phase == Pointer::Up ? "u" : "m";
    events_.push_back(Json::array({kind, p.x, p.y}));
}

void RunRecorder::OnKey(Key key, bool down) { events_.push_back(Json::array({down ? "kd" : "ku", KeyName(key)})); }

// nullopt is itself a recordable value, so `joystickKnown_` tells "never set" from "set to
// nullopt" and the first call is written whatever it holds.
void RunRecorder::OnJoystick(const std::optional<Vec2>& axes) {
    // The autoplay sets the stick before every frame; only changes matter.
    if (joystickKnown_ && axes == joystick_) return;
    joystickKnown_ = true;
    joystick_ = axes;
    if (axes)
        events_.push_back(Json::array({"j", axes->x, axes->y}));
    else
        events_.push_back(Json::array({"j", nullptr}));
}

void RunRecorder::EndFrame(Engine& engine, uint64_t frame, float dt, bool paused) {
    if (!out_) return;
    // The step survives the text exactly: the float widens to a double without loss and reads back
    // as the same float.
    Json line = {{"f", frame}, {"dt", dt}};
    if (!events_.empty()) {
        line["in"] = std::move(events_);
        events_ = Json::array();
    }
    // The size and pause state the frame ran with (set before it, like the events).
    if (engine.screenWidth() != width_ || engine.screenHeight() != height_) {
        width_ = engine.screenWidth();
        height_ = engine.screenHeight();
        line["screen"] = {width_, height_};
    }
    if (paused != paused_) {
        paused_ = paused;
        line["paused"] = paused;
    }
    // The zero test also guards the modulo. With 10, frames 10, 20 and 30 get a hash.
    if (hashEvery_ > 0 && frame % hashEvery_ == 0) line["hash"] = WorldHash(engine);
    const std::string text = line.dump() + "\n";
    std::fwrite(text.data(), 1, text.size(), out_);
    std::fflush(out_);
}

// ---- replaying -------------------------------------------------------------------------------

RunReplayer RunReplayer::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw RecordingError(file.string() + ": cannot read the recording");
    RunReplayer r;
    std::string text;
    size_t lineNo = 0;
    // RecordingError isn't a Json::exception, so what `fail` throws inside the try blocks below
    // isn't caught and wrapped again.
    auto fail = [&](const std::string& what) {
        throw RecordingError(file.string() + ":" + std::to_string(lineNo) + ": " + what);
    };
    while (std::getline(in, text)) {
        ++lineNo;
        if (text.empty()) continue;
        Json j;
        try {
            j = Json::parse(text);
        } catch (const Json::parse_error& e) {
            // A crash can cut the last line short; every frame before it still replays.
            if (in.peek() == std::char_traits<char>::eof() && lineNo > 1) break;
            fail(std::string("not JSON (") + e.what() + ")");
        }
        if (!j.is_object()) fail("expected a JSON object");
        try {
            // The header must be on the very first line; `at` makes a field required, `value`
            // gives it a default.
            if (lineNo == 1) {
                if (!j.contains("recording")) fail("not a recording (no \"recording\" header)");
                RecordingHeader& h = r.header_;
                h.seed = j.at("seed").get<uint32_t>();
                h.scene = j.value("scene", std::string());
                h.autoplay = j.value("autoplay", false);
                h.width = j.at("screen").at(0).get<int>();
                h.height = j.at("screen").at(1).get<int>();
                h.clock = j.value("clock", int64_t{0});
                h.hashEvery = j.value("hashEvery", uint64_t{0});
                h.prefs = j.value("prefs", Json::object());
                if (!h.prefs.is_object()) fail("\"prefs\" must be an object");
                continue;
            }
            const uint64_t f = j.at("f").get<uint64_t>();
            // After three frames only 4 is accepted. This is what lets BeginFrame and Check find
            // frame N at index N - 1.
            if (f != r.frames_.size() + 1) fail("frame " + std::to_string(f) + " out of order");
            Frame fr;
            fr.dt = j.at("dt").get<float>();
            fr.events = j.value("in", Json::array());
            if (!fr.events.is_array()) fail("\"in\" must be an array");
            // Events are checked here because BeginFrame reads them without checks, in the middle
            // of a run.
            for (const Json& e : fr.events) {
                if (!e.is_array() || e.empty() || !e[0].is_string()) fail("bad input event " + e.dump());
                const std::string k = e[0].get<std::string>();
                if ((k == "d" || k == "m" || k == "u") && !(e.size() == 3 && e[1].is_number() && e[2].is_number()))
                    fail("bad pointer event " + e.dump());
                if ((k == "kd" || k == "ku") && !(e.size() == 2 && e[1].is_string() &&
                                                  KeyFromName(e[1].get<std::string>()) != Key::None))
                    fail("bad key event " + e.dump());
                if (k == "j" && !(e.size() == 2 && e[1].is_null()) &&
                    !(e.size() == 3 && e[1].is_number() && e[2].is_number()))
                    fail("bad joystick event " + e.dump());
                if (k != "d" && k != "m" && k != "u" && k != "kd" && k != "ku" && k != "j")
                    fail("unknown input event \"" + k + "\"");
            }
            if (j.contains("screen")) fr.screen = {j["screen"].at(0).get<int>(), j["screen"].at(1).get<int>()};
            if (j.contains("paused")) fr.paused = j["paused"].get<bool>();
            fr.hash = j.value("hash", std::string());
            r.frames_.push_back(std::move(fr));
        } catch (const Json::exception& e) {
            fail(std::string("bad value (") + e.what() + ")");
        }
    }
    // Only a file without a single line ends up here; a header alone loads as a recording of zero
    // frames.
    if (lineNo == 0) throw RecordingError(file.string() + ": empty recording");
    return r;
}

float RunReplayer::BeginFrame(Engine& engine, uint64_t frame) {
    // Frames count from 1; 0 or a number past the end makes `at` throw.
    const Frame& fr = frames_.at(frame - 1);
    if (fr.screen) engine.SetScreenSize(fr.screen->first, fr.screen->second);
    if (fr.paused) engine.NotifyPause(*fr.paused);
    InputState& in = engine.input();
    for (const Json& e : fr.events) {
        const std::string k = e[0].get<std::string>();
        if (k == "d")
            in.PointerPress({e[1].get<float>(), e[2].get<float>()});
        else if (k == "m")
            in.PointerMove({e[1].get<float>(), e[2].get<float>()});
        else if (k == "u")
            in.PointerRelease({e[1].get<float>(), e[2].get<float>()});
        else if (k == "kd")
            in.KeyPress(KeyFromName(e[1].get<std::string>()));
        else if (k == "ku")
            in.KeyRelease(KeyFromName(e[1].get<std::string>()));
        else if (k == "j")
            in.SetJoystickOverride(e[1].is_null() ? std::nullopt
                                                  : std::optional<Vec2>(Vec2(e[1].get<float>(), e[2].get<float>())));
    }
    return fr.dt;
}

std::optional<std::string> RunReplayer::Check(Engine& engine, uint64_t frame) const {
    const Frame& fr = frames_.at(frame - 1);
    if (fr.hash.empty()) return std::nullopt;
    const std::string now = WorldHash(engine);
    if (now == fr.hash) {
        // Kept for the message: with hashes every 10 frames and a change in frame 24, frame 30
        // differs and 20 still matched, so the runs parted somewhere from 21 to 30.
        lastMatch_ = frame;
        return std::nullopt;
    }
    return "frame " + std::to_string(frame) + " differs from the recording (world hash " + now + ", recorded " +
           fr.hash + "; " + (lastMatch_ ? "frame " + std::to_string(lastMatch_) + " still matched" : "no hashed frame matched before") + ")";
}

// Zero means Check can never report a difference, so a caller can tell a matching replay from one
// with nothing to check.
uint64_t RunReplayer::hashedFrames() const {
    uint64_t n = 0;
    for (const Frame& f : frames_) n += !f.hash.empty();
    return n;
}

}  // namespace rs
