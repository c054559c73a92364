#pragma once
// The build list (assets/scenes/build.json: {"scenes": ["boot", "garage", "puzzle"]}, by build
// index) and scene loading by index or name. A load asked for during a frame happens at its end;
// objects marked to survive a load are kept. A scene file that fails to load is reported and the
// current scene stays.
#include <filesystem>
#include <string>
#include <vector>

#include "SceneLoader.h"
#include "platform/core/System.h"

namespace rs {

class SceneCatalog final : public EngineSystem {
public:
    explicit SceneCatalog(Engine& e) : EngineSystem(e) {}
    // Reads the build list under `assetsDir` (scenes/ and prefabs/ below it). Throws SceneError.
    void Configure(const std::filesystem::path& assetsDir);
    const std::filesystem::path& assetsDir() const { return assetsDir_; }
    const std::vector<std::string>& scenes() const { return scenes_; }
    int IndexOf(const std::string& name) const;  // -1 when not in the build
    std::filesystem::path FileOf(int buildIndex) const;
    SceneLoadOptions options() const { return {assetsDir_ / "prefabs"}; }

private:
    std::filesystem::path assetsDir_;
    std::vector<std::string> scenes_;
};

struct BuildList {
    // Sets up the build list and the engine's deferred-load handler.
    static void Install(Engine& engine, const std::filesystem::path& assetsDir);
    // Loads now (start-up, tools, tests). Throws SceneError; the current scene stays on failure.
    static void LoadSceneNow(Engine& engine, int buildIndex);
    // Deferred to the end of the frame.
    static void LoadScene(int buildIndex);
    static void LoadScene(const std::string& name);
    static int activeSceneBuildIndex();
    static std::string activeSceneName();
    static int sceneCount();
};

}  // namespace rs
