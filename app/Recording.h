#pragma once
// Recording and replaying a run. A recording is JSON lines: a header (seed, first scene, frame step,
// screen size, UTC clock at the start, the preference store's values at the start, how often the
// world was hashed), then one line per frame: its step, the input events fed before it, the screen
// size and the pause state when they changed, and every `hashEvery` frames a hash of the world
// taken after the frame. Replaying feeds the same into a headless engine, so a seeded run comes
// out the same, frame for frame, and a hash that differs names the first frame that went astray.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Input.h"
#include "platform/core/Reflect.h"

namespace rs {

class Engine;

struct RecordingError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A hash of everything the state dump shows (FNV-1a over its text), as 16 hex digits.
std::string WorldHash(Engine& engine);

struct RecordingHeader {
    uint32_t seed = 1;
    std::string scene;       // as --scene was given; empty: the boot scene
    bool autoplay = false;   // the original run was played by the autoplay (its moves are in the events)
    int width = 540, height = 960;
    int64_t clock = 0;       // UTC at the start, Unix seconds
    Json prefs = Json::object();  // the preference store's values at the start
    uint64_t hashEvery = 0;  // frames between world hashes; 0: none recorded
};

// Writes a recording while a run goes on. Each frame's line reaches the disk as the frame ends,
// so a crash leaves every frame before it.
class RunRecorder : public InputTap {
public:
    // Throws RecordingError when the file cannot be written.
    RunRecorder(const std::filesystem::path& file, const RecordingHeader& header);
    ~RunRecorder() override;
    RunRecorder(const RunRecorder&) = delete;
    RunRecorder& operator=(const RunRecorder&) = delete;

    // Starts watching `engine`'s input; the events until EndFrame belong to the next frame.
    void Attach(Engine& engine);
    // After frame `frame` ran with step `dt`.
    void EndFrame(Engine& engine, uint64_t frame, float dt, bool paused);
    // Stops watching and closes the file.
    void Close();
    const std::filesystem::path& file() const { return file_; }

    void OnPointer(Pointer phase, Vec2 screen) override;
    void OnKey(Key key, bool down) override;
    void OnJoystick(const std::optional<Vec2>& axes) override;

private:
    std::filesystem::path file_;
    std::FILE* out_ = nullptr;
    Engine* engine_ = nullptr;
    uint64_t hashEvery_ = 0;
    Json events_ = Json::array();
    int width_ = 0, height_ = 0;
    bool paused_ = false;
    std::optional<Vec2> joystick_;  // last recorded, so a stick held still is written once
    bool joystickKnown_ = false;
};

// Plays a recording back.
class RunReplayer {
public:
    // Throws RecordingError naming the file, the line and what is wrong.
    static RunReplayer Load(const std::filesystem::path& file);

    const RecordingHeader& header() const { return header_; }
    uint64_t frames() const { return frames_.size(); }
    // Feeds frame `frame`'s events, screen size and pause state into `engine`; returns its step.
    float BeginFrame(Engine& engine, uint64_t frame);
    // After the frame: nullopt when it matches (or holds no hash), else what differs.
    std::optional<std::string> Check(Engine& engine, uint64_t frame) const;
    uint64_t hashedFrames() const;

private:
    struct Frame {
        float dt = 0;
        Json events;
        std::optional<std::pair<int, int>> screen;
        std::optional<bool> paused;
        std::string hash;
    };
    RecordingHeader header_;
    std::vector<Frame> frames_;
    mutable uint64_t lastMatch_ = 0;  // the last hashed frame that matched
};

}  // namespace rs
