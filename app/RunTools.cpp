#include "RunTools.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <iostream>
#include <random>

#include <unistd.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/inspector/Inspector.h"
#include "platform/services/Clock.h"
#include "platform/scene/StateDump.h"
#include "platform/services/PreferenceStore.h"

namespace rs {
namespace {
constexpr int kLogsKept = 4;  // besides this run's: the last five runs' logs are there to read
// Frames between world hashes of a recording asked for. A hash of the garage takes about 4 ms,
// so a headless recording takes one every 10 frames (a sixth of a second of play) and a windowed
// one every 30, where it must not make frames late. The windowed run's own recording takes none;
// replaying it still reproduces the run.
constexpr uint64_t kHashEvery = 10;
constexpr uint64_t kWindowedHashEvery = 30;

// Where a crash says its recording is; written once before the frame loop, read by the handler.
char g_crashNote[1024] = {0};

void OnCrash(int sig) {
    if (g_crashNote[0]) {
        // Only async-signal-safe calls here: the log's lines so far are on disk already, warnings
        // and errors at once and the rest up to the last flush.
        const size_t n = std::strlen(g_crashNote);
        [[maybe_unused]] ssize_t w = ::write(STDERR_FILENO, g_crashNote, n);
    }
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

std::filesystem::path Rotated(const std::filesystem::path& dir) { return dir / "recording.1.jsonl"; }
}  // namespace

RunTools::RunTools() = default;
RunTools::~RunTools() {
    // Still recording: the run is being left by an unhandled error (main reports it).
    if (recorder_) Finish(true);
    // Left by an error, the engine (and its window) went first: the inspector must not reach
    // into them, and the process ends anyway.
    if (inspector_) (void)inspector_.release();
    std::error_code ec;
    if (!replayDir_.empty()) std::filesystem::remove_all(replayDir_, ec);
}

std::optional<int> RunTools::Prepare(RunOptions& o) {
    Log::SetConsoleLevel(o.verbose ? LogLevel::Debug : LogLevel::Warning);
    if (o.replay.empty()) return std::nullopt;
    try {
        replay_ = RunReplayer::Load(o.replay);
    } catch (const RecordingError& e) {
        Log::Error(e.what());
        return 1;
    }
    const RecordingHeader& h = replay_->header();
    verify_ = o.verify;
    o.headless = true;
    o.autoplay = false;  // its moves are in the recorded events
    o.seed = o.seedGiven ? o.seed : h.seed;
    o.scene = h.scene;
    o.inputScript.clear();
    if (!o.frames || *o.frames > replay_->frames()) o.frames = replay_->frames();
    if (o.dataDir.empty()) {
        // Nothing a replay does may touch the player's saved data.
        std::random_device rd;
        replayDir_ = std::filesystem::temp_directory_path() / ("roadside-replay-" + std::to_string(rd()));
        o.dataDir = replayDir_.string();
    }
    if (h.clock > 0) SetClockOverrideForTesting(h.clock);
    return std::nullopt;
}

void RunTools::OpenLog(const std::filesystem::path& dataDir) {
    std::string error;
    if (!Log::OpenFile(dataDir, kLogsKept, &error)) Log::Warning("log: " + error + "; logging to the console only");
}

void RunTools::PrepareStore() {
    if (!replay_) return;
    Preferences::UseInMemory();
    for (auto it = replay_->header().prefs.begin(); it != replay_->header().prefs.end(); ++it) {
        if (it->is_number_integer())
            Preferences::SetInt(it.key(), it->get<int>());
        else if (it->is_string())
            Preferences::SetString(it.key(), it->get<std::string>());
    }
}

void RunTools::StartRecording(Engine& engine, const RunOptions& o, bool windowed, const std::filesystem::path& dataDir) {
    if (!o.samples.empty()) {
        samples_ = std::fopen(o.samples.c_str(), "w");
        if (!samples_) Log::Error("cannot write the samples file " + o.samples);
        size_t start = 0;
        while (start <= o.sampleTypes.size()) {
            const size_t comma = std::min(o.sampleTypes.find(',', start), o.sampleTypes.size());
            if (comma > start) sampleTypes_.push_back(o.sampleTypes.substr(start, comma - start));
            start = comma + 1;
        }
        sampleEvery_ = o.sampleEvery;
    }
    if (replay_) return;
    std::filesystem::path file = o.record;
    automatic_ = file.empty();
    if (automatic_) {
        if (!windowed) return;
        // The previous run's recording, if it was kept, goes along with its log (now log.1.txt).
        file = dataDir / "recording.jsonl";
        std::error_code ec;
        std::filesystem::remove(Rotated(dataDir), ec);
        if (std::filesystem::exists(file, ec)) std::filesystem::rename(file, Rotated(dataDir), ec);
    }
    RecordingHeader h;
    h.seed = o.seed;
    h.scene = o.scene;
    h.autoplay = o.autoplay;
    h.width = engine.screenWidth();
    h.height = engine.screenHeight();
    h.clock = DateTime::UtcNow().ToUnixSeconds();
    h.hashEvery = automatic_ ? 0 : windowed ? kWindowedHashEvery : kHashEvery;
    // The store as the scene found it: loading read it, so this is the file's content.
    for (const auto& [key, value] : Preferences::Store().values()) {
        if (const int* i = std::get_if<int>(&value))
            h.prefs[key] = *i;
        else
            h.prefs[key] = std::get<std::string>(value);
    }
    try {
        recorder_ = std::make_unique<RunRecorder>(file, h);
    } catch (const RecordingError& e) {
        (automatic_ ? Log::Warning : Log::Error)(e.what());
        return;
    }
    recorder_->Attach(engine);
    errorsAtStart_ = Log::errorCount();
    if (windowed) {
        std::snprintf(g_crashNote, sizeof g_crashNote, "crash: the run's recording is kept at %s (replay: roadside --replay %s)\n",
                      file.c_str(), file.c_str());
        for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) std::signal(sig, OnCrash);
    }
}

void RunTools::AttachInspector(Engine& engine, RenderSystem& render) {
    inspector_ = std::make_unique<Inspector>(engine, render);
}

void RunTools::DetachInspector() { inspector_.reset(); }

bool RunTools::HoldFrame() { return inspector_ && inspector_->HoldFrame(); }

float RunTools::timeScale() const { return inspector_ ? inspector_->timeScale() : 1.0f; }

float RunTools::BeginReplayFrame(Engine& engine, uint64_t frame) { return replay_->BeginFrame(engine, frame); }

bool RunTools::EndFrame(Engine& engine, uint64_t frame, float dt, bool paused) {
    if (recorder_) recorder_->EndFrame(engine, frame, dt, paused);
    if (samples_ && sampleEvery_ > 0 && frame % sampleEvery_ == 0) {
        // The dump's own view of the chosen behaviours: what the balance report charts.
        Json d = DumpState(engine);
        Json line = {{"frame", d["frame"]}, {"time", d["time"]}, {"objects", Json::array()}};
        for (Json& o : d["objects"]) {
            Json kept = Json::array();
            for (Json& c : o["components"]) {
                // "Type" keeps every field of the behaviour, "Type.field" just that one.
                const std::string type = c["type"].get<std::string>();
                Json fields = Json::object();
                bool wanted = false;
                for (const std::string& t : sampleTypes_) {
                    if (t == type) {
                        fields = c["fields"];
                        wanted = true;
                        break;
                    }
                    if (t.size() > type.size() && t.compare(0, type.size(), type) == 0 && t[type.size()] == '.') {
                        const std::string name = t.substr(type.size() + 1);
                        if (c["fields"].contains(name)) fields[name] = c["fields"][name];
                        wanted = true;
                    }
                }
                if (wanted) kept.push_back({{"type", type}, {"fields", std::move(fields)}});
            }
            if (!kept.empty())
                line["objects"].push_back({{"id", o["id"]}, {"path", o["path"]}, {"activeInTree", o["activeInTree"]},
                                           {"components", std::move(kept)}});
        }
        const std::string text = line.dump() + "\n";
        std::fwrite(text.data(), 1, text.size(), samples_);
    }
    if (replay_ && verify_ && !replayFailed_) {
        if (auto diff = replay_->Check(engine, frame)) {
            replayFailed_ = true;
            std::cout << "replay: " << *diff << std::endl;
            return false;
        }
    }
    return true;
}

void RunTools::Finish(bool failed) {
    // The engine is still there: the inspector lets go of its window and renderer now.
    if (!failed) inspector_.reset();
    if (samples_) std::fclose(samples_);
    samples_ = nullptr;
    if (recorder_) {
        const std::filesystem::path file = recorder_->file();
        recorder_->Close();
        recorder_.reset();
        g_crashNote[0] = 0;
        if (automatic_) {
            const uint64_t errors = Log::errorCount() - errorsAtStart_;
            std::error_code ec;
            if (!failed && errors == 0)
                std::filesystem::remove(file, ec);
            else
                Log::Warning("the run " + std::string(failed ? "stopped on an unhandled error" : "logged errors") +
                             ": its recording is kept at " + file.string() + " (replay: roadside --replay " +
                             file.string() + ")");
        }
    }
    if (replay_) {
        SetClockOverrideForTesting(0);
        if (verify_ && !replayFailed_ && replay_->hashedFrames() == 0)
            std::cout << "replay: " << replay_->frames()
                      << " frames replayed; the recording holds no world hashes to check (a window's own recording)"
                      << std::endl;
        else if (verify_ && !replayFailed_)
            std::cout << "replay: " << replay_->frames() << " frames, " << replay_->hashedFrames()
                      << " world hashes checked: all match the recording" << std::endl;
    }
    Log::Flush();
}

}  // namespace rs
