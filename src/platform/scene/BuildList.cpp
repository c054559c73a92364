/*
 * Reads the list of scene names from the assets folder and loads scenes by their position in it.
 * Configure fills the catalog and tells the engine how many scenes there are; the loading calls
 * then look up a name or index there. LoadScene only leaves a request with the engine, whose
 * handler later calls LoadSceneNow, and that builds the whole scene before activating it. Install
 * must run first, as it creates the catalog and sets the handler.
 */
#include "BuildList.h"

#include <cctype>

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/services/Files.h"

namespace rs {

// The cast to unsigned char is needed because isalnum is undefined for negative values, which a
// plain char can hold for bytes above 127.
bool IsPlainSceneName(const std::string& s) {
    if (s.empty() || s.size() > 200) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
    return true;
}

void SceneCatalog::Configure(const std::filesystem::path& assetsDir) {
    assetsDir_ = assetsDir;
    std::filesystem::path file = assetsDir / "scenes" / "build.json";
    std::string text, error;
    switch (ReadRegularFile(file, 1u << 20, text, error)) {
        case ReadStatus::Ok:
            break;
        case ReadStatus::Missing:
            throw SceneError(file.string() + ": cannot be read: no such file");
        case ReadStatus::Refused:
            throw SceneError(file.string() + ": " + error);
    }
    Json doc;
    try {
        // The last two arguments make errors throw and let the file contain comments.
        doc = Json::parse(text, nullptr, true, true);
    } catch (const Json::exception& e) {  // a number too big for a double is out_of_range
        throw SceneError(file.string() + ": not valid JSON: " + e.what());
    }
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array())
        throw SceneError(file.string() + ": expected {\"scenes\": [names...]}");
    scenes_.clear();
    for (size_t i = 0; i < doc["scenes"].size(); ++i) {
        const Json& s = doc["scenes"][i];
        const std::string where = file.string() + ": scenes[" + std::to_string(i) + "]";
        if (!s.is_string()) throw SceneError(where + ": scene names must be strings");
        // A name, never a path: every scene of the build stays inside the assets' scenes folder.
        if (!IsPlainSceneName(s.get<std::string>()))
            throw SceneError(where + ": \"" + s.get<std::string>() +
                             "\" is not a scene name (letters, digits, '_' and '-', at most 200)");
        scenes_.push_back(s.get<std::string>());
    }
    engine().SetSceneCount(static_cast<int>(scenes_.size()));
}

// A name listed twice gives its first position.
int SceneCatalog::IndexOf(const std::string& name) const {
    for (size_t i = 0; i < scenes_.size(); ++i)
        if (scenes_[i] == name) return static_cast<int>(i);
    return -1;
}

// An index outside the list makes at() throw std::out_of_range, not SceneError, so LoadSceneNow
// checks the range beforehand.
std::filesystem::path SceneCatalog::FileOf(int i) const {
    return assetsDir_ / "scenes" / (scenes_.at(static_cast<size_t>(i)) + ".json");
}

void BuildList::Install(Engine& engine, const std::filesystem::path& assetsDir) {
    engine.GetSystem<SceneCatalog>().Configure(assetsDir);
    engine.SetSceneLoadHandler([](Engine& e, int index) {
        try {
            // The build throws before Activate is reached, so logging the error here leaves the
            // current scene running.
            LoadSceneNow(e, index);
        } catch (const SceneError& err) {
            Log::Error(err.what());
        }
    });
}

void BuildList::LoadSceneNow(Engine& engine, int index) {
    SceneCatalog* cat = engine.FindSystem<SceneCatalog>();
    if (!cat) throw SceneError("no build list is installed");
    if (index < 0 || index >= static_cast<int>(cat->scenes().size()))
        throw SceneError("scene index " + std::to_string(index) + " is not in the build list (" +
                         std::to_string(cat->scenes().size()) + " scenes)");
    auto scene = SceneLoader::BuildFromFile(engine, cat->FileOf(index), cat->options());
    // Both are set before Activate, so code started by the activation already sees them. The
    // listed name replaces any "name" in the scene file.
    scene->buildIndex = index;
    scene->name = cat->scenes()[static_cast<size_t>(index)];
    SceneLoader::Activate(engine, std::move(scene));
}

void BuildList::LoadScene(int index) { Engine::Current().RequestSceneLoad(index); }

void BuildList::LoadScene(const std::string& name) {
    SceneCatalog* cat = Engine::Current().FindSystem<SceneCatalog>();
    // A missing catalog is treated like an unknown name: it is logged and nothing is requested.
    int i = cat ? cat->IndexOf(name) : -1;
    if (i < 0) {
        Log::Error("scene \"" + name + "\" is not in the build list");
        return;
    }
    LoadScene(i);
}

int BuildList::activeSceneBuildIndex() { return Engine::Current().scene().buildIndex; }
std::string BuildList::activeSceneName() { return Engine::Current().scene().name; }
int BuildList::sceneCount() { return Engine::Current().sceneCount(); }

}  // namespace rs
