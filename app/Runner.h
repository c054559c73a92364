#pragma once
// The `roadside` runner: command line, start-up (data folder, preferences, analytics, build list,
// first scene), the frame loop (headless or windowed), scripted input, recording and replay, and
// the state dump.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace rs {

struct RunOptions {
    bool headless = false;
    std::optional<uint64_t> frames;   // run this many frames, then quit
    float dt = 1.0f / 60.0f;          // fixed frame step of headless runs (s)
    uint32_t seed = 1;
    std::string scene;                // name or build index; empty: the boot scene
    std::string dataDir;              // empty: the default data folder
    std::string assetsDir;            // empty: the built-in assets folder
    std::string inputScript;
    std::string dumpState;
    std::string recordAudio;          // mix into this WAV instead of a device (AudioRecording.h)
    std::string screenshot;           // write frame `atFrame` to this PNG
    uint64_t atFrame = 1;
    bool autoplay = false;            // the built-in player plays (see autoplay/Autoplay.h)
    float speed = 1;                  // game seconds per real second of windowed runs (0, 100]
    bool help = false;
    bool version = false;
    std::string record;               // write a recording of this run here
    std::string replay;               // play this recording back (headless)
    bool verify = false;              // with replay: check the world against the recorded hashes
    bool verbose = false;             // the console shows every log line, debug ones included
    bool seedGiven = false;           // --seed was on the command line
    std::string samples;              // every `sampleEvery` frames, the behaviours of `sampleTypes` as JSON lines
    std::string sampleTypes;          // comma-separated behaviour types
    uint64_t sampleEvery = 120;
};

// Parses argv; on a usage error returns nullopt with `error` set.
std::optional<RunOptions> ParseRunOptions(const std::vector<std::string>& args, std::string& error);
const char* RunUsage();
// "roadside <version>".
const char* RunVersion();
// Where the scenes and prefabs are: --assets, else $ROADSIDE_ASSETS, else the installed folder
// beside the executable (<prefix>/bin/roadside → <prefix>/share/roadside-garage/assets), else
// the source tree's (a run from the build folder).
std::filesystem::path FindAssetsDir(const RunOptions& options);

// Runs the game; returns the process exit code.
int Run(const RunOptions& options);

}  // namespace rs
