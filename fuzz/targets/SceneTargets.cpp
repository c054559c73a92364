// Scene files and prefabs: a file is either built completely or refused with a SceneError that
// names the file; a built scene runs and dumps its state like the runner's --dump-state.
#include <fstream>
#include <memory>
#include <string>

#include "FuzzTargets.h"
#include "detail/FuzzSupport.h"
#include "platform/core/Engine.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/StateDump.h"

namespace rs::fuzz {

namespace {

using detail::Broken;
using detail::StartsWith;

// Passed to the loader as the scene's name and expected by CheckRefusal at the start of a message,
// so both must use this constant.
constexpr const char* kSceneName = "fuzz.json";

// A refusal must say which file (the scene, or the prefab file that is broken) and what is wrong.
void CheckRefusal(const std::string& what, const std::filesystem::path& prefabDir, const std::string& text) {
    // Holds whichever file name the message opens with; any other opening aborts in Broken, which
    // doesn't return.
    std::string prefix;
    if (StartsWith(what, kSceneName))
        prefix = kSceneName;
    else if (StartsWith(what, prefabDir.string()))
        prefix = prefabDir.string();
    else
        Broken("a refused scene names its file", "message: " + what + "\ninput: " + text.substr(0, 400));
    // The search starts after the prefix, so a colon inside the folder's path is not mistaken for
    // the separator. For "fuzz.json: " the colon is at 9 and 9 + 2 equals the length 11, so a
    // message with no reason after the separator fails.
    size_t colon = what.find(": ", prefix.size());
    if (colon == std::string::npos || colon + 2 >= what.size())
        Broken("a refused scene says what is wrong", "message: " + what);
}

// Shared by both entries. Each call makes its own engine, so no scene objects carry over from one
// input to the next.
void BuildRunAndDump(const std::string& text, const std::filesystem::path& prefabDir) {
    // Declared before the engine and so destroyed after it, which keeps lines logged during the
    // engine's teardown out of the output too.
    detail::QuietLog quiet;
    Engine engine;
    std::unique_ptr<Scene> scene;
    try {
        // Only SceneError counts as a refusal; any other exception leaves this function and
        // reaches the fuzzer as a failure.
        scene = SceneLoader::BuildFromText(engine, text, kSceneName, {prefabDir});
    } catch (const SceneError& e) {
        CheckRefusal(e.what(), prefabDir, text);
        // The engine was new, so a root found here could only come from the refused build.
        if (!engine.scene().roots().empty()) Broken("a refused scene leaves nothing live", e.what());
        return;
    }
    SceneLoader::Activate(engine, std::move(scene));
    engine.Step(1.0f / 60.0f);
    engine.Step(1.0f / 60.0f);
    std::string dump = DumpState(engine).dump();
    if (dump.empty()) Broken("a running scene can be dumped", text.substr(0, 400));
}

}  // namespace

void SceneText(const uint8_t* data, size_t size) {
    static const std::filesystem::path prefabs = std::filesystem::path(HarnessDir()) / "prefabs";
    // The explicit length keeps zero bytes inside the input and needs no terminator.
    BuildRunAndDump(std::string(reinterpret_cast<const char*>(data), size), prefabs);
}

void PrefabFile(const uint8_t* data, size_t size) {
    // The fixtures sit beside the fuzzed prefab, so it can instance them (and itself).
    static const std::filesystem::path prefabs = [] {
        // Runs once per process: the fixtures are copied on the first call, and later calls
        // replace only fuzz.json.
        std::filesystem::path dir = detail::ScratchDir() / "prefabs";
        std::filesystem::create_directories(dir);
        for (auto& e : std::filesystem::directory_iterator(std::filesystem::path(HarnessDir()) / "prefabs"))
            std::filesystem::copy_file(e.path(), dir / e.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
        return dir;
    }();
    // The first byte selects the scene, so an empty input has nothing to select with.
    if (size == 0) return;
    // The prefab is used alone, then twice and as a template with overrides and an added child;
    // the last scene instances holder.json beside an object whose fields refer to that instance by
    // id.
    static const char* const kScenes[] = {
        R"({ "objects": [ { "id": 5, "prefab": "fuzz.json" } ] })",
        R"({ "objects": [
             { "id": 5, "prefab": "fuzz.json", "name": "Renamed", "active": false,
               "transform": { "position": [1, 2, 3], "rotation": [0, 90, 0] },
               "overrides": { "1": { "tag": "Zone" }, "2": { "name": "Label", "active": true } },
               "children": [ { "id": 60, "name": "Extra" } ] },
             { "id": 6, "prefab": "fuzz.json" } ],
           "templates": [ { "id": 7, "prefab": "fuzz.json" } ] })",
        R"({ "objects": [ { "id": 9, "prefab": "holder.json" },
             { "id": 10, "name": "Watcher", "components": [ { "type": "FieldProbe",
               "fields": { "object": 9002, "peers": [9], "onPoke": [ { "target": 9, "type": "SceneObject", "method": "SetActive", "arg": false } ] } } ] } ] })",
    };
    // A first byte of 7 gives 7 % 3 = 1, the second scene; the remaining bytes become the prefab,
    // which is an empty file when size is 1.
    const char* scene = kScenes[data[0] % 3];
    {
        // The inner block closes the stream, so the bytes are on disk before the loader reads
        // them; trunc drops the tail of a longer earlier input.
        std::ofstream out(prefabs / "fuzz.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
        if (!out) Broken("the prefab can be written to the scratch folder", (prefabs / "fuzz.json").string());
    }
    BuildRunAndDump(scene, prefabs);
}

}  // namespace rs::fuzz
