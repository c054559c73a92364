#include "Runner.h"

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include <sys/resource.h>

#include "InputScript.h"
#include "autoplay/Autoplay.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/audio/AudioSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
#include "platform/scene/BuildList.h"
#include "platform/scene/StateDump.h"
#include "platform/services/Analytics.h"
#include "platform/services/PreferenceStore.h"

#ifndef ROADSIDE_SOURCE_DIR
#define ROADSIDE_SOURCE_DIR "."
#endif

namespace rs {

namespace {
// A display-less run without --frames: long enough to see the whole progression (45 simulated
// minutes, about 20 s of wall time).
constexpr uint64_t kNoDisplayFrames = 45 * 60 * 60;

volatile std::sig_atomic_t g_stop = 0;
void OnStopSignal(int) { g_stop = 1; }

bool ParseNumber(const std::string& s, double& out) {
    try {
        size_t used = 0;
        out = std::stod(s, &used);
        return used == s.size();
    } catch (const std::exception&) {
        return false;
    }
}

std::filesystem::path AssetsDir(const RunOptions& o) {
    if (!o.assetsDir.empty()) return o.assetsDir;
    if (const char* env = std::getenv("ROADSIDE_ASSETS"); env && *env) return env;
    return std::filesystem::path(ROADSIDE_SOURCE_DIR) / "assets";
}

// A scene name, not a path: letters, digits, '_' and '-'.
bool IsPlainName(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
    return true;
}

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}
}  // namespace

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
           "  --screenshot FILE     write a frame as a PNG (headless too)\n"
           "  --at-frame N          the frame --screenshot writes (default 1)\n"
           "  --autoplay            the built-in player plays (headless: as fast as it can)\n"
           "  --speed X             game speed of windowed runs, e.g. 4 (default 1)\n"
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
        } else if (a == "--help" || a == "-h") {
            o.help = true;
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
        } else if (a == "--dump-state") {
            auto v = value("a file");
            if (!v) return std::nullopt;
            o.dumpState = *v;
        } else {
            error = "unknown option \"" + a + "\"";
            return std::nullopt;
        }
    }
    return o;
}

int Run(const RunOptions& given) {
    RunOptions options = given;
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    // A full disk or a file-size limit must fail a save, not kill the game.
    std::signal(SIGXFSZ, SIG_IGN);

    bool headless = options.headless;
    std::optional<uint64_t> frames = options.frames;
    if (!headless && !HasDisplay()) {
        // No display: show the game working anyway, the garage played by the autoplay.
        if (!frames) frames = kNoDisplayFrames;
        std::cout << "No display found: the autoplay plays the garage headless for " << *frames << " frames."
                  << std::endl;
        headless = true;
        options.autoplay = true;
    }
    // A screenshot run ends with its frame unless told to go on.
    if (!options.screenshot.empty() && !frames) frames = options.atFrame;

    std::optional<InputScript> script;
    if (!options.inputScript.empty()) {
        try {
            script = InputScript::Load(options.inputScript);
        } catch (const InputScriptError& e) {
            Log::Error(e.what());
            return 1;
        }
    }

    std::filesystem::path dataDir = options.dataDir.empty() ? DefaultDataDir() : std::filesystem::path(options.dataDir);
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) {
        Log::Error("cannot create the data folder " + dataDir.string() + ": " + ec.message());
        return 1;
    }
    Preferences::Open(dataDir);
    Analytics::Open(dataDir);

    EngineConfig config;
    config.seed = options.seed;
    Engine engine(config);
    engine.AddQuitCallback([] { Preferences::Save(); });

    try {
        BuildList::Install(engine, AssetsDir(options));
        int index = 0;
        auto& cat = engine.GetSystem<SceneCatalog>();
        if (!options.scene.empty()) {
            double n = 0;
            const bool number = ParseNumber(options.scene, n);
            index = !number ? cat.IndexOf(options.scene) : (n >= 0 && n < 1e6 ? static_cast<int>(n) : -1);
        } else if (options.autoplay) {
            index = cat.IndexOf("garage");
        }
        if (index >= 0 && index < static_cast<int>(cat.scenes().size())) {
            BuildList::LoadSceneNow(engine, index);
        } else if (IsPlainName(options.scene) &&
                   std::filesystem::exists(cat.assetsDir() / "scenes" / (options.scene + ".json"))) {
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

    RenderSystem* render = nullptr;
    if (!headless || !options.screenshot.empty()) render = &engine.GetSystem<RenderSystem>();
    if (!headless) {
        std::string error;
        if (!render->OpenWindow({}, &error)) {
            // No display: show the game working anyway, the garage played by the autoplay.
            if (!frames) frames = kNoDisplayFrames;
            std::cout << "Cannot open a window (" << error << "): the autoplay plays the garage headless for "
                      << *frames << " frames." << std::endl;
            headless = true;
            options.autoplay = true;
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
    Window* window = render ? render->window() : nullptr;
    // A window plays in real time: if this machine cannot draw the full picture at frame rate,
    // the renderer draws less rather than the game stuttering.
    if (window) render->SetAutoQuality(true);
    // Sound only with a window; headless runs mix silently (and deterministically).
    if (window) engine.GetSystem<AudioSystem>().OpenDevice();

    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    const auto started = Clock::now();
    std::optional<Autoplay> autoplay;
    if (options.autoplay) autoplay.emplace(std::cout);
    uint64_t frame = 0;
    while (!g_stop && !engine.quitRequested && (!frames || frame < *frames)) {
        ++frame;
        if (window) window->PollEvents(engine);
        if (script) script->Feed(frame, engine.input());
        if (autoplay) autoplay->BeforeStep(engine);
        if (render && !options.screenshot.empty() && frame == options.atFrame) render->RequestScreenshot(options.screenshot);
        float dt = options.dt;
        if (window) {
            // Windowed runs follow the real clock (the engine cuts long stalls itself).
            auto now = Clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
            if (frame == 1) dt = options.dt;
            dt *= options.speed;
        }
        engine.Step(dt);
        if (window) window->PaceFrame(Game::targetFrameRate());
    }
    engine.NotifyQuit();
    if (autoplay) {
        autoplay->Report(engine);
        const double wall = std::chrono::duration<double>(Clock::now() - started).count();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        char line[160];
        std::snprintf(line, sizeof line,
                      "autoplay: %llu frames, %.1f simulated s in %.2f s of wall time (%.0fx real time); peak memory %.1f MB",
                      static_cast<unsigned long long>(frame), engine.time().time, wall,
                      wall > 0 ? engine.time().time / wall : 0.0, static_cast<double>(usage.ru_maxrss) / 1024.0);
        std::cout << line << std::endl;
    }

    int code = 0;
    if (!options.dumpState.empty()) {
        std::string error;
        if (!WriteStateDump(engine, options.dumpState, &error)) {
            Log::Error("state dump: " + error);
            code = 1;
        }
    }
    return code;
}

}  // namespace rs
