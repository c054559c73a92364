#pragma once
// Shell scenes for the tests: an engine with a fixture scene loaded at a chosen build index, an
// in-memory preference store, and scene loads written down instead of performed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/scene/SceneLoader.h"
#include "platform/services/PreferenceStore.h"
#include "support/TestSupport.h"

namespace rs::testing {

// The pieces a test adds to the shell scene below.
struct ShellParts {
    std::string controllerFields;  // more GameController fields
    std::string uiFields;          // more UIController fields
    std::string uiChildren;        // objects below the UI object
    std::string shellChildren;     // objects below the shell root, after the standard ones
    std::string rootObjects;       // objects after the shell at the root
    std::string assets;            // more assets
    std::string templates;
};

// The shell's hierarchy: GameManager on the root (id 1); below it the controller (2), the UI (3,
// with two settings buttons 10 and 20 whose child 1 — ids 12 and 22 — is the off marker, shown in
// the file) and the haptics (4); a FloatVariable "playTime" as the controller's play-time counter.
inline std::string ShellJson(const ShellParts& p = {}) {
    auto more = [](const std::string& s) { return s.empty() ? s : ", " + s; };
    return R"({ "assets": [ {"id": "playTime", "type": "FloatVariable"})" + more(p.assets) + R"( ],
      "objects": [
        { "id": 1, "name": "Shell", "components": [ {"type": "GameManager"} ], "children": [
          { "id": 2, "name": "Controller", "components": [
              {"type": "GameController", "fields": {"timeElapsed": "playTime")" + more(p.controllerFields) + R"(}} ] },
          { "id": 3, "name": "UI", "components": [
              {"type": "UIController", "fields": {"sfxBtn": 10, "vibrationBtn": 20)" + more(p.uiFields) + R"(}} ],
            "children": [
              { "id": 10, "name": "SfxBtn", "children": [ {"id": 11, "name": "Icon"}, {"id": 12, "name": "Off"} ] },
              { "id": 20, "name": "VibrationBtn", "children": [ {"id": 21, "name": "Icon"}, {"id": 22, "name": "Off"} ] })" +
           more(p.uiChildren) + R"( ] },
          { "id": 4, "name": "Haptics", "components": [ {"type": "Quorl_HapticManager"} ] })" + more(p.shellChildren) +
           R"( ] })" + more(p.rootObjects) + R"( ],
      "templates": [ )" + p.templates + " ] }";
}

class ShellScene {
public:
    // `prepare` runs on the fresh store before the scene loads (saved values that creation reads).
    explicit ShellScene(const std::string& json, int buildIndex = 1, int sceneCount = 3,
                        const std::function<void()>& prepare = {}) {
        Preferences::UseInMemory();
        if (prepare) prepare();
        SceneLoader::LoadText(engine, json);
        engine.scene().buildIndex = buildIndex;
        engine.SetSceneCount(sceneCount);
        engine.SetSceneLoadHandler([this](Engine&, int index) { loads.push_back(index); });
    }
    ~ShellScene() { Preferences::UseInMemory(); }

    template <class T>
    T* Get() {
        return engine.FindFirst<T>(true);
    }
    SceneObject* Obj(int64_t id) { return engine.FindById(id); }
    // By walking the list: Scene::FindAsset is declared in core but has no definition yet.
    template <class T>
    T* AssetOf(const std::string& id) {
        for (auto& a : engine.scene().assets())
            if (a->assetId() == id) return dynamic_cast<T*>(a.get());
        return nullptr;
    }
    void Frames(int n, float dt = 1.0f / 60.0f) { RunFrames(engine, n, dt); }

    Engine engine;
    std::vector<int> loads;  // build indices whose load was requested, in order
};

}  // namespace rs::testing
