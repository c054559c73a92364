// The garage as the game runs it: the real scene at its last step, both workers busy, the lay-bys
// full (see LateGarage.h).
//
//   BM_GarageFrame           one headless frame (logic, physics, navigation): mean, median, 99th
//                            percentile and worst frame, heap allocations per frame
//   BM_GarageStress/C/W      the same with C customer cars and W workers (the scale curve)
//   BM_GarageStressIdle/C/W  the same with nothing towed in, so every worker is idle
//   BM_GarageStressTouching/C/W  the stress packed as a crowded road: drivers among the waiting
//                            cars, close enough that they touch and push each other about
//   BM_GarageRender/W/H      whole frames drawn by the software renderer into a W×H framebuffer
//   BM_GarageLoad            loading the garage scene (files, objects, creation hooks, navmesh)
//
// Two modes for whole-run figures (bench/run.sh uses them):
//   bench_garage --callgrind-frames=N [--cars=C --workers=W --touching]   runs N late-step frames
//       (of the stress variant when given cars or workers); under
//       `valgrind --tool=callgrind --instr-atstart=no --collect-atstart=no` only those frames'
//       engine steps are counted, so Ir / N is instructions per frame
//   bench_garage --callgrind-render=N --quality=Q   draws N frames of the late-step garage at
//       540×960 at quality Q (0 full, 1 reduced shadows, 2 none); under callgrind as above, Ir / N
//       is the renderer's instructions per frame, the rasteriser's thread included
//   bench_garage --first-frame          starts as the game does and prints the time from launch
//       (RS_LAUNCH_NS, nanoseconds of CLOCK_REALTIME taken just before exec) to the first frame
//       on screen, and its parts
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include "AllocationCounter.h"
#include "LateGarage.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/BuildList.h"
#include "platform/services/PreferenceStore.h"

namespace {

using namespace rs;
using Clock = std::chrono::steady_clock;

// CPU time of every thread of the process so far, in seconds.
double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

constexpr int kSettleFrames = 3600;    // a simulated minute before measuring: the loop has turned over
constexpr int kMeasuredFrames = 6000;  // 100 simulated seconds: many customers' worth of events

// Game log lines go nowhere (the runner prints them; printing is not the frame's cost we are
// after), but errors are counted: a late-step garage that complains is no fair measurement.
class QuietLog {
public:
    QuietLog() {
        previous_ = Log::SetSink([this](LogLevel level, std::string_view line) {
            if (level == LogLevel::Error && ++errors == 1) firstError = line;
            if (level <= LogLevel::Info) ++infos;
        });
    }
    ~QuietLog() { Log::SetSink(previous_); }
    int errors = 0;
    int infos = 0;
    std::string firstError;

private:
    Log::Sink previous_;
};

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

// Steps the engine once per benchmark iteration, timing only the step (the stand-in player's turn
// is outside), and reports the frame figures as counters.
void MeasureFrames(benchmark::State& state, Engine& engine, LateGarage& garage, const QuietLog& log) {
    std::vector<double> us;
    us.reserve(static_cast<size_t>(state.max_iterations));
    uint64_t allocations = 0, allocationFreeFrames = 0;
    double customers = 0, busy = 0, bothBusy = 0;
    const int errorsBefore = log.errors;
    for (auto _ : state) {
        garage.BeforeStep();
        const uint64_t a0 = AllocationCounter::Count();
        const auto t0 = Clock::now();
        engine.Step(LateGarage::kFrame);
        const auto t1 = Clock::now();
        const uint64_t made = AllocationCounter::Count() - a0;
        const double seconds = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(seconds);
        us.push_back(seconds * 1e6);
        allocations += made;
        allocationFreeFrames += made == 0 ? 1 : 0;
        // Sampled now and then: the counts walk the scene, and would be noticed in the caches.
        if (us.size() % 60 == 0) {
            customers += garage.CustomersAlive();
            const int b = garage.WorkersBusy();
            busy += b;
            bothBusy += b >= std::min(2, garage.Workers()) ? 1 : 0;
        }
    }
    const double n = static_cast<double>(us.size());
    const double samples = std::max(1.0, std::floor(n / 60));
    double sum = 0;
    for (double v : us) sum += v;
    state.counters["mean_us"] = sum / n;
    state.counters["p50_us"] = Percentile(us, 0.50);
    state.counters["p99_us"] = Percentile(us, 0.99);
    state.counters["max_us"] = Percentile(us, 1.0);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / n;
    state.counters["alloc_free_frames"] = static_cast<double>(allocationFreeFrames) / n;
    state.counters["customers"] = customers / samples;
    state.counters["workers_busy"] = busy / samples;
    state.counters["both_workers_busy"] = bothBusy / samples;
    state.counters["cars_docked"] = garage.carsDocked();
    state.counters["errors"] = log.errors - errorsBefore;
}

void BM_GarageFrame(benchmark::State& state) {
    QuietLog log;
    Engine engine;
    LateGarage garage(engine);
    garage.Load();
    garage.Settle(kSettleFrames);
    MeasureFrames(state, engine, garage, log);
}
BENCHMARK(BM_GarageFrame)->Iterations(kMeasuredFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);

void StressFrames(benchmark::State& state, bool towing, bool touching = false) {
    QuietLog log;
    Engine engine;
    LateGarage garage(engine);
    garage.Load();
    garage.SetTowing(towing);
    garage.SetTouching(touching);
    garage.AddCustomers(static_cast<int>(state.range(0)));
    garage.SetWorkers(static_cast<int>(state.range(1)));
    garage.Settle(300);  // the cars reach their places and break down
    MeasureFrames(state, engine, garage, log);
    state.counters["cars"] = static_cast<double>(state.range(0));
    state.counters["workers"] = static_cast<double>(state.range(1));
    state.counters["touching"] = touching ? 1 : 0;
}

// The loop turning: stations kept busy, so the workers mostly serve.
void BM_GarageStress(benchmark::State& state) { StressFrames(state, true); }
BENCHMARK(BM_GarageStress)
    ->ArgNames({"cars", "workers"})
    ->ArgsProduct({{10, 100, 1000}, {1, 10, 100}})
    ->Args({10000, 1})
    ->Iterations(240)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Cars that touch: the figure above keeps drivers and waiting cars apart, as the garage's road does,
// so the physics mostly sleeps; here they share the field at a crowded road's density and shove
// one another, so contacts, wake-ups and pushed bodies are paid for every step.
void BM_GarageStressTouching(benchmark::State& state) { StressFrames(state, true, true); }
BENCHMARK(BM_GarageStressTouching)
    ->ArgNames({"cars", "workers"})
    ->Args({10, 1})
    ->Args({100, 1})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Iterations(240)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Nothing towed in: every worker idle, looking over the cars for work on every frame (the one
// cost that may grow with workers times cars).
void BM_GarageStressIdle(benchmark::State& state) { StressFrames(state, false); }
BENCHMARK(BM_GarageStressIdle)
    ->ArgNames({"cars", "workers"})
    ->Args({10, 100})
    ->Args({100, 100})
    ->Args({1000, 1})
    ->Args({1000, 10})
    ->Args({1000, 100})
    ->Iterations(240)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Frames per second of whole frames, drawn: the late-step garage stepped and rendered by Mesa's
// software renderer into an offscreen framebuffer, each frame finished with a pixel read, as
// presenting it would. auto:0 draws the scene at full quality; auto:1 lets the renderer lower its
// quality as a windowed run does, and measures once it has settled.
// With a display (a virtual one under xvfb-run) the frames go to a real window, unthrottled, and
// are presented as the game presents them; without one, into an offscreen framebuffer.
bool OpenOutput(RenderSystem& render, int width, int height, std::string* error) {
    const char* display = std::getenv("DISPLAY");
    WindowSettings window;
    window.title = "bench";
    window.width = width;
    window.height = height;
    window.vsync = false;
    const bool windowed = display && *display && render.OpenWindow(window, error);
    return windowed || render.OpenOffscreen(width, height, error);
}

void BM_GarageRender(benchmark::State& state) {
    QuietLog log;
    Engine engine;
    LateGarage garage(engine);
    garage.Load();
    garage.Settle(600);
    std::string error;
    auto& render = engine.GetSystem<RenderSystem>();
    if (!OpenOutput(render, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), &error)) {
        state.SkipWithError(("no GL output: " + error).c_str());
        return;
    }
    state.SetLabel(render.outputDescription());
    auto frame = [&] {
        garage.BeforeStep();
        engine.Step(LateGarage::kFrame);
        render.WaitForFrame();
    };
    frame();  // shaders and meshes reach the GPU side on the first frame
    if (state.range(2)) {
        render.SetAutoQuality(true);
        // Room for every step down, then one frame to compile what the settled level draws with.
        for (int i = 0; i < 2 * (RenderSystem::qualityWindowFrames() + 1); ++i) frame();
        render.SetAutoQuality(false);
        frame();
    }
    const double cpuStarted = ProcessCpuSeconds();
    const auto started = Clock::now();
    double casters = 0, castersDrawn = 0;
    for (auto _ : state) {
        frame();
        casters += render.lastShadowCasters();
        castersDrawn += render.lastShadowCastersDrawn();
    }
    const double wall = std::chrono::duration<double>(Clock::now() - started).count();
    state.counters["fps"] = static_cast<double>(state.iterations()) / wall;
    // Every thread's CPU time (the rasteriser's too): on a loaded machine this still says what a
    // frame costs, where the wall-clock rate also counts the time other processes held the core.
    const double cpuPerFrame = (ProcessCpuSeconds() - cpuStarted) / static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = cpuPerFrame * 1e3;
    state.counters["draw_calls"] = render.lastDrawCalls();
    // Shadow casters a frame, and of those the ones drawn (the rest kept from earlier frames).
    state.counters["shadow_casters"] = casters / static_cast<double>(state.iterations());
    state.counters["shadow_casters_drawn"] = castersDrawn / static_cast<double>(state.iterations());
    state.counters["quality"] = static_cast<double>(render.quality());  // 0 full, 1 reduced shadows, 2 none
    const char* threads = std::getenv("LP_NUM_THREADS");
    state.counters["lp_threads"] = threads ? std::atof(threads) : -1;  // -1: Mesa's default (every core)
    state.counters["errors"] = log.errors;
}
BENCHMARK(BM_GarageRender)
    ->ArgNames({"w", "h", "auto"})
    ->Args({540, 960, 0})
    ->Args({540, 960, 1})
    ->Args({1080, 1920, 0})
    ->Args({1080, 1920, 1})
    ->Iterations(240)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Loading the garage from its files into a fresh engine, as the runner's start does.
void BM_GarageLoad(benchmark::State& state) {
    QuietLog log;
    for (auto _ : state) {
        auto engine = std::make_unique<Engine>();
        LateGarage garage(*engine);
        const auto t0 = Clock::now();
        garage.Load();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["errors"] = log.errors;
}
BENCHMARK(BM_GarageLoad)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- whole-run modes --------------------------------------------------------------------------

int CallgrindFrames(int frames, int cars, int workers, bool touching) {
    QuietLog log;
    Engine engine;
    LateGarage garage(engine);
    garage.Load();
    garage.SetTouching(touching);
    if (cars > 0) garage.AddCustomers(cars);
    if (workers > 0) garage.SetWorkers(workers);
    garage.Settle(cars > 0 || workers > 0 ? 300 : kSettleFrames);
    CALLGRIND_START_INSTRUMENTATION;
    for (int i = 0; i < frames; ++i) {
        garage.BeforeStep();
        CALLGRIND_TOGGLE_COLLECT;
        engine.Step(LateGarage::kFrame);
        CALLGRIND_TOGGLE_COLLECT;
    }
    CALLGRIND_STOP_INSTRUMENTATION;
    std::printf("callgrind-frames: %d frames, %d errors%s%s\n", frames, log.errors, log.errors ? ", the first: " : "",
                log.firstError.c_str());
    // Every live object's name and world pose, bit for bit: a change that only makes the frame
    // cheaper leaves this digest as it was.
    uint64_t digest = 1469598103934665603ull;
    auto mix = [&](const void* p, size_t n) {
        for (size_t i = 0; i < n; ++i) digest = (digest ^ static_cast<const unsigned char*>(p)[i]) * 1099511628211ull;
    };
    int objects = 0;
    engine.VisitAll(true, [&](SceneObject* g) {
        const Vec3 pos = g->transform()->position();
        const Quat rot = g->transform()->rotation();
        mix(g->name().data(), g->name().size());
        mix(&pos, sizeof pos);
        mix(&rot, sizeof rot);
        ++objects;
        return true;
    });
    std::printf("pose digest: %016llx over %d objects\n", static_cast<unsigned long long>(digest), objects);
    return log.errors == 0 ? 0 : 1;
}

int CallgrindRender(int frames, int quality) {
    QuietLog log;
    Engine engine;
    LateGarage garage(engine);
    garage.Load();
    garage.Settle(600);
    auto& render = engine.GetSystem<RenderSystem>();
    std::string error;
    if (!OpenOutput(render, 540, 960, &error)) {
        std::fprintf(stderr, "callgrind-render: no GL output: %s\n", error.c_str());
        return 1;
    }
    render.SetQuality(static_cast<RenderQuality>(std::clamp(quality, 0, 2)));
    auto frame = [&] {
        garage.BeforeStep();
        engine.Step(LateGarage::kFrame);
        render.WaitForFrame();
    };
    // Shaders compiled (the rasteriser compiles variants as it first meets each state), meshes
    // uploaded.
    for (int i = 0; i < 30; ++i) frame();
    // Instrumentation, unlike collection, covers every thread: the rasteriser's work is counted.
    CALLGRIND_START_INSTRUMENTATION;
    for (int i = 0; i < frames; ++i) frame();
    CALLGRIND_STOP_INSTRUMENTATION;
    std::printf("callgrind-render: %d frames at quality %s, %d errors%s%s\n", frames,
                RenderQualityName(render.quality()), log.errors, log.errors ? ", the first: " : "",
                log.firstError.c_str());
    return log.errors == 0 ? 0 : 1;
}

int64_t RealtimeNs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// What the runner does before its first frame: preferences from a data folder, the build list,
// the garage, a window (or, with no display, an offscreen framebuffer), one frame drawn.
int FirstFrame() {
    const int64_t atMain = RealtimeNs();
    const char* launch = std::getenv("RS_LAUNCH_NS");
    const int64_t launched = launch ? std::atoll(launch) : atMain;
    const auto dataDir = std::filesystem::temp_directory_path() / ("rs-first-frame-" + std::to_string(atMain));
    std::filesystem::create_directories(dataDir);
    Preferences::Open(dataDir);
    int code = 0;
    {
        Engine engine;
        BuildList::Install(engine, std::string(ROADSIDE_SOURCE_DIR) + "/assets");
        BuildList::LoadSceneNow(engine, engine.GetSystem<SceneCatalog>().IndexOf("garage"));
        const int64_t loaded = RealtimeNs();
        auto& render = engine.GetSystem<RenderSystem>();
        std::string error;
        const char* display = std::getenv("DISPLAY");
        const bool windowed = display && *display && render.OpenWindow({}, &error);
        if (!windowed && !render.OpenOffscreen(540, 960, &error)) {
            std::fprintf(stderr, "first-frame: no output: %s\n", error.c_str());
            code = 1;
        } else {
            const int64_t opened = RealtimeNs();
            engine.Step(LateGarage::kFrame);
            render.WaitForFrame();
            const int64_t shown = RealtimeNs();
            auto ms = [](int64_t a, int64_t b) { return static_cast<double>(b - a) / 1e6; };
            std::printf(
                "first-frame: {\"output\": \"%s\", \"launch_to_main_ms\": %.2f, \"scene_load_ms\": %.2f, "
                "\"open_output_ms\": %.2f, \"first_frame_ms\": %.2f, \"launch_to_first_frame_ms\": %.2f}\n",
                windowed ? "window" : "offscreen", ms(launched, atMain), ms(atMain, loaded), ms(loaded, opened),
                ms(opened, shown), ms(launched, shown));
        }
    }
    Preferences::UseInMemory();
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 0, cars = 0, workers = 0, renderFrames = 0, quality = 0;
    bool touching = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--callgrind-frames=", 19) == 0) frames = std::max(1, std::atoi(argv[i] + 19));
        if (std::strncmp(argv[i], "--cars=", 7) == 0) cars = std::atoi(argv[i] + 7);
        if (std::strncmp(argv[i], "--workers=", 10) == 0) workers = std::atoi(argv[i] + 10);
        if (std::strncmp(argv[i], "--callgrind-render=", 19) == 0) renderFrames = std::max(1, std::atoi(argv[i] + 19));
        if (std::strncmp(argv[i], "--quality=", 10) == 0) quality = std::atoi(argv[i] + 10);
        if (std::strcmp(argv[i], "--touching") == 0) touching = true;
        if (std::strcmp(argv[i], "--first-frame") == 0) return FirstFrame();
    }
    if (renderFrames > 0) return CallgrindRender(renderFrames, quality);
    if (frames > 0) return CallgrindFrames(frames, cars, workers, touching);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
