#pragma once
// What the runner adds around a run for the people who build on the game: the run's log file, a
// recording (asked for with --record, or kept by every windowed run so that a crash or an error
// leaves one beside the log) and the replay of one (--replay, --verify).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <cstdio>
#include <string>
#include <vector>

#include "Recording.h"
#include "Runner.h"

namespace rs {

class Engine;
class Inspector;
class RenderSystem;

class RunTools {
public:
    RunTools();
    ~RunTools();

    // Before anything else: the console level, and for a replay the recording loaded and the
    // options it implies (headless, its seed and scene, a throw-away data folder). An exit code
    // when the run cannot start.
    std::optional<int> Prepare(RunOptions& options);
    // Once the data folder exists: this run's log file, earlier ones rotated.
    void OpenLog(const std::filesystem::path& dataDir);
    // Once the preference store is open: a replay starts from the recorded values.
    void PrepareStore();
    // Once the first scene is up: starts the recording, when there is to be one.
    void StartRecording(Engine& engine, const RunOptions& options, bool windowed, const std::filesystem::path& dataDir);

    // A windowed run gets the inspector (F3).
    void AttachInspector(Engine& engine, RenderSystem& render);
    // The inspector draws through the engine's renderer, so it must go before the engine does.
    void DetachInspector();
    Inspector* inspector() const { return inspector_.get(); }
    // Before each frame: true while the inspector holds the world paused (the frame was drawn;
    // the runner skips the step).
    bool HoldFrame();
    // The inspector's time scale, applied to the frame step (1 when closed).
    float timeScale() const;

    bool replaying() const { return replay_.has_value(); }
    uint64_t replayFrames() const { return replay_ ? replay_->frames() : 0; }
    // A replayed frame's input and step.
    float BeginReplayFrame(Engine& engine, uint64_t frame);
    // After each frame. False when a verified replay went astray (the first such frame is reported).
    bool EndFrame(Engine& engine, uint64_t frame, float dt, bool paused);
    // The run is over (`failed`: by an unhandled error; the destructor says so when Finish was
    // never reached). A windowed run's recording stays only when something went wrong; a replay
    // says how it went.
    void Finish(bool failed);

private:
    std::optional<RunReplayer> replay_;
    bool verify_ = false;
    bool replayFailed_ = false;
    std::filesystem::path replayDir_;  // throw-away data folder of a replay
    std::unique_ptr<RunRecorder> recorder_;
    bool automatic_ = false;          // the windowed run's own recording, not one asked for
    uint64_t errorsAtStart_ = 0;
    std::unique_ptr<Inspector> inspector_;
    std::FILE* samples_ = nullptr;  // --samples
    std::vector<std::string> sampleTypes_;
    uint64_t sampleEvery_ = 0;
};

}  // namespace rs
