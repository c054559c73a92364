#include "Runner.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include <sys/resource.h>

#include "DesktopWindow.h"
#include "AudioRecording.h"
#include "InputScript.h"
#include "RunTools.h"
#include "autoplay/Autoplay.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/audio/AudioSystem.h"
#include "platform/render/Batch2D.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
#include "platform/scene/BuildList.h"
#include "platform/scene/StateDump.h"
#include "platform/services/Analytics.h"
#include "platform/services/PreferenceStore.h"

#ifndef ROADSIDE_SOURCE_DIR
#define ROADSIDE_SOURCE_DIR "."
#endif
#ifndef ROADSIDE_VERSION
#define ROADSIDE_VERSION "0"
#endif
#ifndef ROADSIDE_ASSETS_SUBDIR
#define ROADSIDE_ASSETS_SUBDIR "share/roadside-garage/assets"
#endif

namespace rs {

namespace {
// A display-less run without --frames: long enough to see the whole progression (45 simulated
// minutes, about 20 s of wall time).
constexpr uint64_t kNoDisplayFrames = 45 * 60 * 60;

// A signal handler may do very little, so it only sets this flag. The frame loop tests it between
// frames, which lets the current step finish and the quit callbacks, report and state dump still
// run.
volatile std::sig_atomic_t g_stop = 0;
void OnStopSignal(int) { g_stop = 1; }

// True only if the whole text is a number: "12abc" stops after two characters and fails, though
// `out` then already holds 12. std::stod throws on text without a number and on overflow, which
// also gives false. It accepts "inf" and hexadecimal, so range checks are the caller's job.
bool ParseNumber(const std::string& s, double& out) {
    try {
        size_t used = 0;
        out = std::stod(s, &used);
        return used == s.size();
    } catch (const std::exception&) {
        return false;
    }
}


void DrawSaveNotice(Batch2D& b) {
    const std::string notice = Preferences::Notice();
    if (notice.empty()) return;
    const Vec2 screen = b.screenSize();
    float size = std::max(14.0f, screen.y / 40.0f);
    const Vec2 text = Batch2D::MeasureText(notice, size);
    if (text.x > screen.x * 0.94f) size *= screen.x * 0.94f / text.x;  // a narrow window: smaller, never cut
    const float height = Batch2D::MeasureText(notice, size).y + size;
    b.DrawRect({0, screen.y - height, screen.x, height}, Color(0.55f, 0.08f, 0.05f, 0.92f));
    b.DrawText(notice, {screen.x * 0.5f, screen.y - height * 0.5f}, size, Color::White(), TextAlign::Center,
               TextAnchor::Middle);
}

// Only tells whether a display is announced, by X11 or Wayland. Opening the window can still fail,
// and Run handles that separately.
bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}
}  // namespace

std::filesystem::path FindAssetsDir(const RunOptions& o) {
    if (!o.assetsDir.empty()) return o.assetsDir;
    if (const char* env = std::getenv("ROADSIDE_ASSETS"); env && *env) return env;
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path installed = exe.parent_path().parent_path() / ROADSIDE_ASSETS_SUBDIR;
        if (std::filesystem::is_directory(installed, ec)) return installed;
    }
    return std::filesystem::path(ROADSIDE_SOURCE_DIR) / "assets";
}

const char* RunVersion() { return "roadside " ROADSIDE_VERSION; }

const char* RunUsage() {
    return "usage: roadside [options]\n"
           "  --headless            no window and no audio device\n"
           "  --frames N            run N frames, then quit\n"
           "  --dt S                fixed frame step in seconds (default 1/60)\n"
           "  --seed N              seed of the random generator (default 1)\n"
           "  --scene NAME|INDEX    start in this scene instead of the boot scene\n"
           "  --data-dir DIR        folder for saved data\n"
           "  --assets DIR          folder holding scenes/ and prefabs/\n"
           "  --input-script FILE   scripted input, JSON lines\n"
           "  --dump-state FILE     write the state of every object at exit\n"
           "  --record-audio FILE   mix the sound into a WAV file (and list each sound started)\n"
           "  --screenshot FILE     write a frame as a PNG (headless too)\n"
           "  --at-frame N          the frame --screenshot writes (default 1)\n"
           "  --autoplay            the built-in player plays (headless: as fast as it can)\n"
           "  --speed X             game speed of windowed runs, e.g. 4 (default 1)\n"
           "  --version             print the version\n"
           "  --record FILE         record the run (seed, frame steps, saved data, input) to FILE\n"
           "  --replay FILE         play a recording back, headless\n"
           "  --verify              with --replay: name the first frame whose world differs\n"
           "  --verbose             show every log line on the console (default: warnings and errors)\n"
           "  --samples FILE LIST   every 120 frames, the fields of behaviours in LIST (Type or Type.field, comma-separated) as JSON lines\n"
           "  --help                this text\n";
}

std::optional<RunOptions> ParseRunOptions(const std::vector<std::string>& args, std::string& error) {
    RunOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* what) -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                error = a + " needs " + what;
                return std::nullopt;
            }
            return args[++i];
        };
        double n = 0;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--speed") {
            auto v = value("a speed factor");
            if (!v) return std::nullopt;
            if (!ParseNumber(*v, n) || n <= 0 || n > 100) {
                error = "--speed needs a factor above 0 and at most 100, got \"" + *v + "\"";
                return std::nullopt;
            }
            o.speed = static_cast<float>(n);
        } else if (a == "--record" || a == "--replay") {
            auto v = value("a file");
            if (!v) return std::nullopt;
            (a == "--record" ? o.record : o.replay) = *v;
        } else if (a == "--samples") {
            auto file = value("a file and a list of behaviour types");
            auto types = file ? value("a list of behaviour types") : std::nullopt;
            if (!types) return std::nullopt;
            o.samples = *file;
            o.sampleTypes = *types;
        } else if (a == "--verify") {
            o.verify = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--frames") {
            auto v = value("a number of frames");
            if (!v) return std::nullopt;
            // Range first: casting a double the integer cannot hold is undefined.
            if (!ParseNumber(*v, n) || !(n >= 0 && n < 1e18) || n != static_cast<double>(static_cast<uint64_t>(n))) {
                error = "--frames needs a whole number, got \"" + *v + "\"";
                return std::nullopt;
            }
            o.frames = static_cast<uint64_t>(n);
        } else if (a == "--dt") {
            auto v = value("a step in seconds");
            if (!v) return std::nullopt;
            if (!ParseNumber(*v, n) || n <= 0 || n > 1) {
                error = "--dt needs a step in seconds above 0 and at most 1, got \"" + *v + "\"";
                return std::nullopt;
            }
            o.dt = static_cast<float>(n);
        } else if (a == "--seed") {
            auto v = value("a number");
            if (!v) return std::nullopt;
            if (!ParseNumber(*v, n) || !(n >= 0 && n <= 4294967295.0) || n != static_cast<double>(static_cast<uint64_t>(n))) {
                error = "--seed needs a whole number from 0 to 4294967295, got \"" + *v + "\"";
                return std::nullopt;
            }
            o.seed = static_cast<uint32_t>(n);
            o.seedGiven = true;
        } else if (a == "--scene") {
            auto v = value("a scene name or build index");
            if (!v) return std::nullopt;
            o.scene = *v;
        } else if (a == "--data-dir") {
            auto v = value("a folder");
            if (!v) return std::nullopt;
            o.dataDir = *v;
        } else if (a == "--assets") {
            auto v = value("a folder");
            if (!v) return std::nullopt;
            o.assetsDir = *v;
        } else if (a == "--input-script") {
            auto v = value("a file");
            if (!v) return std::nullopt;
            o.inputScript = *v;
        } else if (a == "--screenshot") {
            auto v = value("a PNG file");
            if (!v) return std::nullopt;
            o.screenshot = *v;
        } else if (a == "--at-frame") {
            auto v = value("a frame number");
            if (!v) return std::nullopt;
            if (!ParseNumber(*v, n) || !(n >= 1 && n < 1e18) || n != static_cast<double>(static_cast<uint64_t>(n))) {
                error = "--at-frame needs a whole number from 1, got \"" + *v + "\"";
                return std::nullopt;
            }
            o.atFrame = static_cast<uint64_t>(n);
        } else if (a == "--record-audio") {
            auto v = value("a WAV file");
            if (!v) return std::nullopt;
            o.recordAudio = *v;
        } else if (a == "--dump-state") {
            auto v = value("a file");
            if (!v) return std::nullopt;
            o.dumpState = *v;
        } else {
            error = "unknown option \"" + a + "\"";
            return std::nullopt;
        }
    }
    if (o.verify && o.replay.empty()) {
        error = "--verify needs --replay FILE";
        return std::nullopt;
    }
    if (!o.record.empty() && !o.replay.empty()) {
        error = "--record and --replay cannot go together";
        return std::nullopt;
    }
    return o;
}

namespace {
// What the stages of a run share. Members go in the order they must be made: the engine after
// the tools, and what holds on to the engine (the inspector's release, the sound recording, the
// autoplay) after it, so every way out of the run takes them down first.
struct RunContext {
    explicit RunContext(const RunOptions& given) : options(given) {}
    RunOptions options;
    RunTools tools;
    bool headless = false;
    std::optional<uint64_t> frames;
    std::optional<InputScript> script;
    std::filesystem::path dataDir;
    std::optional<Engine> engine;
    // Detaches the inspector before the engine goes.
    struct InspectorRelease {
        explicit InspectorRelease(RunTools& t) : tools(t) {}
        InspectorRelease(const InspectorRelease&) = delete;
        InspectorRelease& operator=(const InspectorRelease&) = delete;
        ~InspectorRelease() { tools.DetachInspector(); }
        RunTools& tools;
    };
    std::optional<InspectorRelease> inspectorRelease;
    RenderSystem* render = nullptr;
    Window* window = nullptr;
    std::optional<AudioRecording> recording;
    std::optional<Autoplay> autoplay;
    uint64_t frame = 0;  // frames stepped
    bool failed = false;
};

// No display: show the game working anyway, the garage played by the autoplay.
void PlayHeadlessInstead(RunContext& run, const std::string& why) {
    if (!run.frames) run.frames = kNoDisplayFrames;
    std::cout << why << ": the autoplay plays the garage headless for " << *run.frames << " frames." << std::endl;
    run.headless = true;
    run.options.autoplay = true;
}

// The tools' own options, the stop signals, how many frames and whether a window; the input
// script. A value: the run ends at once with that code.
std::optional<int> PrepareRun(RunContext& run) {
    if (auto code = run.tools.Prepare(run.options)) return *code;
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    // A full disk or a file-size limit must fail a save, not kill the game.
    std::signal(SIGXFSZ, SIG_IGN);

    run.headless = run.options.headless;
    run.frames = run.options.frames;
    if (!run.headless && !HasDisplay()) PlayHeadlessInstead(run, "No display found");
    // A screenshot run ends with its frame unless told to go on.
    if (!run.options.screenshot.empty() && !run.frames) run.frames = run.options.atFrame;

    if (!run.options.inputScript.empty()) {
        try {
            run.script = InputScript::Load(run.options.inputScript);
        } catch (const InputScriptError& e) {
            Log::Error(e.what());
            return 1;
        }
    }
    return std::nullopt;
}

// The data folder, its log and its lock, the preference store and analytics.
std::optional<int> OpenDataFolder(RunContext& run) {
    const RunOptions& options = run.options;
    run.dataDir = options.dataDir.empty() ? DefaultDataDir() : std::filesystem::path(options.dataDir);
    if (run.dataDir.empty()) {
        Log::Error("no folder for saved data: set HOME or XDG_DATA_HOME, or give --data-dir");
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(run.dataDir, ec);
    if (ec) {
        Log::Error("cannot create the data folder " + run.dataDir.string() + ": " + ec.message());
        return 1;
    }
    run.tools.OpenLog(run.dataDir);
    // A second copy of the game on this folder plays on without saving (and says so on screen and
    // in the log) rather than tearing the first one's saves.
    std::string lockProblem;
    const bool saving = Preferences::OpenLocked(run.dataDir, lockProblem);
    run.tools.PrepareStore();
    if (saving) Analytics::Open(run.dataDir);
    return std::nullopt;
}

void StartEngine(RunContext& run) {
    EngineConfig config;
    config.seed = run.options.seed;
    run.engine.emplace(config);
    run.inspectorRelease.emplace(run.tools);
    run.engine->AddQuitCallback([] { Preferences::Save(); });
}

// The build list, and the scene asked for (the garage for the autoplay, else the boot scene).
std::optional<int> LoadFirstScene(RunContext& run) {
    const RunOptions& options = run.options;
    Engine& engine = *run.engine;
    try {
        BuildList::Install(engine, FindAssetsDir(options));
        int index = 0;
        auto& cat = engine.GetSystem<SceneCatalog>();
        if (!options.scene.empty()) {
            double n = 0;
            const bool number = ParseNumber(options.scene, n);
            index = !number ? cat.IndexOf(options.scene) : (n >= 0 && n < 1e6 ? static_cast<int>(n) : -1);
        } else if (options.autoplay) {
            index = cat.IndexOf("garage");
        }
        std::error_code ec;
        if (index >= 0 && index < static_cast<int>(cat.scenes().size())) {
            BuildList::LoadSceneNow(engine, index);
        } else if (IsPlainSceneName(options.scene) &&
                   std::filesystem::exists(cat.assetsDir() / "scenes" / (options.scene + ".json"), ec)) {
            // Scenes outside the build list (the behaviour playground) start by name only.
            auto scene = SceneLoader::BuildFromFile(engine, cat.assetsDir() / "scenes" / (options.scene + ".json"),
                                                    cat.options());
            scene->name = options.scene;
            SceneLoader::Activate(engine, std::move(scene));
        } else {
            Log::Error("--scene: no scene \"" + options.scene + "\" in the build list or the scenes folder");
            return 2;
        }
    } catch (const SceneError& e) {
        Log::Error(e.what());
        return 1;
    }
    return std::nullopt;
}

// The window (or headless after all when none opens), the sound, the save notice, the recording
// and the inspector.
std::optional<int> OpenWindowAndSound(RunContext& run) {
    const RunOptions& options = run.options;
    Engine& engine = *run.engine;
    if (!run.headless || !options.screenshot.empty()) run.render = &engine.GetSystem<RenderSystem>();
    if (!run.headless) {
        std::string error;
        if (!run.render->OpenWindow(WindowSettingsFromPrefs(), &error)) {
            PlayHeadlessInstead(run, "Cannot open a window (" + error + ")");
            if (options.scene.empty()) {
                try {
                    BuildList::LoadSceneNow(engine, engine.GetSystem<SceneCatalog>().IndexOf("garage"));
                } catch (const SceneError& e) {
                    Log::Error(e.what());
                    return 1;
                }
            }
        }
    }
    run.window = run.render ? run.render->window() : nullptr;
    // A window plays in real time: if this machine cannot draw the full picture at frame rate,
    // the renderer draws less rather than the game stuttering.
    if (run.window) run.render->SetAutoQuality(true);
    // Sound only with a window; headless runs mix silently (and deterministically).
    if (!options.recordAudio.empty())
        run.recording.emplace(engine, options.recordAudio);
    else if (run.window)
        engine.GetSystem<AudioSystem>().OpenDevice();
    // While progress does not reach the disk the player sees it, over everything else.
    if (run.render) run.render->AddOverlayHook([](Batch2D& b) { DrawSaveNotice(b); }, 1 << 20);
    run.tools.StartRecording(engine, options, run.window != nullptr, run.dataDir);
    if (run.window) run.tools.AttachInspector(engine, *run.render);
    return std::nullopt;
}

using Clock = std::chrono::steady_clock;

// Steps frames until the run is told to stop, quits, runs out of frames or fails.
void PlayFrames(RunContext& run) {
    const RunOptions& options = run.options;
    Engine& engine = *run.engine;
    Window* window = run.window;
    auto last = Clock::now();
    while (!g_stop && !engine.quitRequested() && (!run.frames || run.frame < *run.frames)) {
        const uint64_t frame = ++run.frame;
        if (window) window->PollEvents(engine);
        if (run.tools.HoldFrame()) {  // the inspector's pause: the frame was drawn, the world stands
            --run.frame;
            continue;
        }
        if (run.script) run.script->Feed(frame, engine.input());
        if (run.autoplay) run.autoplay->BeforeStep(engine);
        if (run.render && !options.screenshot.empty() && frame == options.atFrame)
            run.render->RequestScreenshot(options.screenshot);
        float dt = options.dt;
        if (run.tools.replaying()) {
            dt = run.tools.BeginReplayFrame(engine, frame);
        } else if (window) {
            // Windowed runs follow the real clock (the engine cuts long stalls itself).
            auto now = Clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
            if (frame == 1) dt = options.dt;
            dt *= options.speed;
        }
        dt *= run.tools.timeScale();
        engine.Step(dt);
        if (!run.tools.EndFrame(engine, frame, dt, window && window->paused())) {
            run.failed = true;
            break;
        }
        if (window) {
            window->SetTitle(WindowTitleFor(BuildList::activeSceneName()));
            window->PaceFrame(Game::targetFrameRate());
        }
    }
}

// The autoplay's report, and how fast and how big the run was.
void ReportAutoplay(RunContext& run, Clock::time_point started) {
    Engine& engine = *run.engine;
    run.autoplay->Report(engine);
    const double wall = std::chrono::duration<double>(Clock::now() - started).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    char line[160];
    std::snprintf(line, sizeof line,
                  "autoplay: %llu frames, %.1f simulated s in %.2f s of wall time (%.0fx real time); peak memory %.1f MB",
                  static_cast<unsigned long long>(run.frame), engine.time().time, wall,
                  wall > 0 ? engine.time().time / wall : 0.0, static_cast<double>(usage.ru_maxrss) / 1024.0);
    std::cout << line << std::endl;
}

// The last save's fate, the sound recording and the state dump; the run's exit code.
int WriteResults(RunContext& run) {
    int code = run.failed ? 1 : 0;
    // The quit before this saved for the last time: if that failed, this run's progress is lost.
    if (Preferences::Store().lastSaveFailed()) {
        Log::Error("the progress of this run was not saved (" + std::to_string(Preferences::Store().savesFailed()) + " of " +
                   std::to_string(Preferences::Store().savesTried()) + " saves failed; last: " +
                   Preferences::Store().lastError() + ")");
        code = 3;
    }
    if (run.recording) {
        std::string error;
        if (!run.recording->Write(&error)) {
            Log::Error(error);
            code = code ? code : 1;
        }
    }
    if (!run.options.dumpState.empty()) {
        std::string error;
        if (!WriteStateDump(*run.engine, run.options.dumpState, &error)) {
            Log::Error("state dump: " + error);
            code = 1;
        }
    }
    return code;
}
}  // namespace

int Run(const RunOptions& given) {
    RunContext run(given);
    if (auto code = PrepareRun(run)) return *code;
    if (auto code = OpenDataFolder(run)) return *code;
    StartEngine(run);
    if (auto code = LoadFirstScene(run)) return *code;
    if (auto code = OpenWindowAndSound(run)) return *code;

    const auto started = Clock::now();
    if (run.options.autoplay) run.autoplay.emplace(std::cout);
    PlayFrames(run);
    if (run.window) RememberWindowPlacement(*run.window);
    run.engine->NotifyQuit();
    run.tools.Finish(false);
    if (run.autoplay) ReportAutoplay(run, started);
    return WriteResults(run);
}

}  // namespace rs
