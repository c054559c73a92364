#pragma once
// Scene files (assets/scenes/*.json, comments allowed) and prefabs (assets/prefabs/*.json).
//
// Scene file:
//   { "name": "Garage",
//     "assets":    [ {"id": "lanes", "type": "ENUMLanes", "fields": {...}} ],
//     "objects":   [ <object> ... ],      // the live scene, in order
//     "templates": [ <object> ... ] }     // kept out of the scene, cloned at run time
// Referable:
//   { "id": 12, "name": "Lift", "tag": "Untagged", "layer": 0, "active": true,
//     "transform": {"position": [x,y,z], "rotation": [ex,ey,ez], "scale": [x,y,z]},
//     "behaviours": [ {"type": "Service_Lift", "enabled": true, "fields": {...}} ],
//     "children": [ <object> ... ] }
// Prefab instance (in place of an object):
//   { "id": 40, "prefab": "zone.json", "name": ..., "tag": ..., "active": ..., "transform": {...},
//     "overrides": { "<local id>": { "name"/"tag"/"active"/"transform": ...,
//                                     "behaviours": {"Type": {"enabled": b, "fields": {...}}} } },
//     "behaviours": [extra], "children": [extra] }
// A prefab file is { "root": <object> } with ids local to it. In an instance the root takes the
// instance's id and an inner object with local id L gets id × 1000 + L; references inside the
// prefab file use local ids, references in the instance's overrides use the scene's ids.
// Objects without an id get fresh ones above every id in the file. Ids, derived ones included, are
// whole numbers from 1 to 2^53 - 1 (so an instance's id is at most (2^53 - 1) / 1000), which leaves
// room for prefab instances nested four or five levels deep. Objects nest at most 100 levels deep.
//
// Loading is strict: any unknown key, type, field or reference, a wrong value type, a value out of
// the limit its field declares (see Reflect.h), a duplicate id or unreadable JSON throws SceneError
// naming the file, the object path and the field, before any hook has run.
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace rs {

struct SceneError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct SceneLoadOptions {
    std::filesystem::path prefabDir;  // where "prefab" names are looked up
};

class SceneLoader {
public:
    // Builds a scene (nothing live, no hooks) from a file or from JSON text; `sourceName` is the
    // name used in error messages.
    static std::unique_ptr<Scene> BuildFromFile(Engine& engine, const std::filesystem::path& file,
                                                const SceneLoadOptions& options);
    static std::unique_ptr<Scene> BuildFromText(Engine& engine, const std::string& text,
                                                const std::string& sourceName, const SceneLoadOptions& options);
    // Replaces the engine's scene with a built one and starts it up (OnCreate, OnEnable).
    static void Activate(Engine& engine, std::unique_ptr<Scene> scene);
    // For tests: build from text and activate.
    static Scene& LoadText(Engine& engine, const std::string& text, const std::string& sourceName = "fixture",
                           const SceneLoadOptions& options = {});
};

}  // namespace rs
