/*
 * Turns scene JSON into objects and assets, and separately makes the result the engine's current
 * scene, so a bad file throws before the running scene is replaced. A Builder works in passes:
 * assets, then objects and templates with prefabs expanded in place, then numbers for objects
 * without an id, then field values, then each asset's OnLoaded. Field blocks are queued during the
 * first passes because they may refer to objects that come later in the file. The queue points
 * into the parsed JSON, which must therefore live until the build ends.
 */
#include "SceneLoader.h"

#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <unordered_map>

#include "platform/core/Event.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/detail/EngineAccess.h"
#include "platform/services/Files.h"

namespace rs {

namespace {

// Far above any real scene; a bigger file is a mistake, not a level.
constexpr size_t kMaxSceneBytes = 64u << 20;

// Missing files and names the file system refuses (too long, a link loop, a FIFO) are reported like
// any bad scene, never thrown out of the loader as something else.
std::string ReadFile(const std::filesystem::path& file) {
    std::string text, error;
    switch (ReadRegularFile(file, kMaxSceneBytes, text, error)) {
        case ReadStatus::Ok:
            return text;
        case ReadStatus::Missing:
            throw SceneError(file.string() + ": cannot be read: no such file");
        case ReadStatus::Refused:
            break;
    }
    throw SceneError(file.string() + ": " + error);
}

Json Parse(const std::string& text, const std::string& source) {
    try {
        // The last two arguments make errors throw and let scene and prefab files contain
        // comments.
        return Json::parse(text, nullptr, true, true);
    } catch (const Json::exception& e) {
        // Not only parse_error: a number too big for a double ("1e400") comes as out_of_range.
        std::string what = e.what();
        // Drop nlohmann's "[json.exception.parse_error.101] " prefix; the rest names line and column.
        if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
        throw SceneError(source + ": not valid JSON: " + what);
    }
}

// Turns a misspelt key into an error instead of a setting silently ignored. The value must already
// be known to be an object, since key() throws on the iterators of other JSON kinds; callers test
// is_object first.
void CheckKeys(const Json& o, std::initializer_list<const char*> allowed, const std::string& where) {
    for (auto it = o.begin(); it != o.end(); ++it) {
        bool ok = false;
        for (const char* a : allowed) ok = ok || it.key() == a;
        if (!ok) {
            std::string list;
            for (const char* a : allowed) list += std::string(list.empty() ? "" : ", ") + a;
            throw SceneError(where + ": unknown key \"" + it.key() + "\" (expected one of: " + list + ")");
        }
    }
}

// Ids, derived ones included, stay within 1..2^53 - 1: exact in any JSON reader of a state dump, and
// far enough from the int64 limit that deriving (× 1000) and numbering new objects cannot overflow.
constexpr int64_t kMaxId = (int64_t{1} << 53) - 1;

// Maps the ids written in one file to scene ids; none when the result would leave the id range.
struct Scope {
    // False for the scene file itself, whose ids map to themselves.
    bool prefab = false;
    int64_t instanceId = 0;
    // The id the prefab file gives its root, if it gives one. It stands for the instance itself,
    // so it maps to instanceId and not to a derived id.
    std::optional<int64_t> rootLocal;
    std::string file;
    // In instance 7 of a prefab whose root has id 1, local 1 maps to 7 and local 5 to 7005. If
    // 7005 is itself a nested instance, its local 3 becomes 7005003. The builtins report overflow
    // instead of wrapping, so a huge id in a reference gives none.
    std::optional<int64_t> Map(int64_t local) const {
        int64_t id = local;
        if (prefab && rootLocal && local == *rootLocal)
            id = instanceId;
        else if (prefab && (__builtin_mul_overflow(instanceId, int64_t{1000}, &id) || __builtin_add_overflow(id, local, &id)))
            return std::nullopt;
        if (id <= 0 || id > kMaxId) return std::nullopt;
        return id;
    }
};

std::string IdRange() { return "from 1 to " + std::to_string(kMaxId); }

// Far deeper than any scene needs; a hostile file nested deeper would overflow the stack of the
// recursive build (and of every walk of the hierarchy after it).
constexpr int kMaxDepth = 100;

// A "fields" block waiting for ApplyFields, with what is needed to read it and to name its place
// in an error.
struct Pending {
    Referable* target = nullptr;  // a Behaviour or an Asset
    // Points into the scene's document or into one held in prefabs_; neither may be changed before
    // the fields are applied.
    const Json* fields = nullptr;
    // A copy, because the scope of a prefab instance is a local of BuildInstance and is gone by
    // the time the fields are applied.
    Scope scope;
    std::string where;
};

// Holds the state of a single build and acts as the context through which field loaders look up
// references. Its maps and lists are not reset, so each build needs a new one.
class Builder final : public LoadContext {
public:
    Builder(Engine& e, Scene& s, const SceneLoadOptions& o, detail::EngineKey key)
        : engine_(e), scene_(s), options_(o), key_(key) {}

    void Build(const Json& doc, const std::string& source) {
        Scope sceneScope;
        sceneScope.file = source;
        if (!doc.is_object()) throw SceneError(source + ": the top level must be an object");
        CheckKeys(doc, {"name", "assets", "objects", "templates"}, source);
        if (doc.contains("name")) {
            if (!doc["name"].is_string()) throw SceneError(source + ": \"name\" must be a string");
            // Replaces the default name that BuildFromText took from the source's file name.
            scene_.name = doc["name"].get<std::string>();
        }
        if (doc.contains("assets")) BuildAssets(doc["assets"], sceneScope);
        for (const char* section : {"objects", "templates"}) {
            if (!doc.contains(section)) continue;
            const Json& list = doc[section];
            if (!list.is_array()) throw SceneError(source + ": \"" + section + "\" must be an array");
            // The flag is handed down to every object below the entry, prefab contents included.
            bool templates = std::string(section) == "templates";
            for (size_t i = 0; i < list.size(); ++i)
                BuildObject(list[i], nullptr, templates, sceneScope, "", std::nullopt,
                            source + ": " + section + "[" + std::to_string(i) + "]");
        }
        // Numbering waits until every written id has gone through NoteId; a number given out
        // earlier could be one that a later object in the file claims. These objects are not
        // entered in byId_, so no field can refer to them.
        for (SceneObject* g : autoId_) g->SetId(scene_.NextId());
        ApplyFields();
        for (auto& a : scene_.assets()) {
            try {
                // Runs when all fields are loaded and checked, so an asset can rely on its final
                // values. Any standard exception becomes a SceneError that names the asset, which
                // is the type callers catch.
                a->OnLoaded();
            } catch (const std::exception& e) {
                throw SceneError(source + ": asset \"" + a->assetId() + "\" (" + a->TypeName() + "): " + e.what());
            }
        }
    }

    // Uses scope_, which is set only while ApplyFields handles a block. The same written id can
    // mean different objects: 5 in a scene's block is object 5, but in a block of prefab instance
    // 7 it is object 7005. An unknown or out-of-range id gives null.
    SceneObject* ResolveObject(int64_t id) override {
        std::optional<int64_t> mapped = scope_->Map(id);
        auto it = mapped ? byId_.find(*mapped) : byId_.end();
        return it == byId_.end() ? nullptr : it->second;
    }
    // Asset ids have no scope: a prefab's fields name the scene's assets directly. An unknown id
    // gives null.
    Asset* ResolveAsset(const std::string& id) override {
        auto it = assets_.find(id);
        return it == assets_.end() ? nullptr : it->second;
    }

private:
    void BuildAssets(const Json& list, const Scope& scope) {
        if (!list.is_array()) throw SceneError(scope.file + ": \"assets\" must be an array");
        for (size_t i = 0; i < list.size(); ++i) {
            const Json& a = list[i];
            std::string where = scope.file + ": assets[" + std::to_string(i) + "]";
            if (!a.is_object()) throw SceneError(where + ": expected an object");
            CheckKeys(a, {"id", "type", "fields"}, where);
            if (!a.contains("id") || !a["id"].is_string()) throw SceneError(where + ": \"id\" must be a string");
            std::string id = a["id"].get<std::string>();
            where = scope.file + ": asset \"" + id + "\"";
            // Without this test the later asset would replace the earlier one in the map, and
            // references would silently change their target.
            if (assets_.count(id)) throw SceneError(where + ": the id is used twice");
            if (!a.contains("type") || !a["type"].is_string()) throw SceneError(where + ": \"type\" must be a type name");
            const TypeInfo* info = TypeRegistry::Get().Find(a["type"].get<std::string>());
            // A registered type that cannot make an asset is refused like an unknown one.
            if (!info || !info->makeAsset)
                throw SceneError(where + ": unknown asset type \"" + a["type"].get<std::string>() + "\"");
            auto asset = info->makeAsset();
            asset->SetAssetId(id);
            // The scene takes ownership; the map and the queued block keep only the raw pointer.
            Asset* raw = scene_.AddAsset(std::move(asset));
            assets_[id] = raw;
            if (a.contains("fields")) pending_.push_back({raw, &a["fields"], scope, where + " (" + info->name + ")"});
        }
    }

    // An id of 0 means the object has none or its id is not settled yet, and is left out of the
    // text.
    static std::string ObjectWhere(const Scope& scope, const std::string& path, int64_t id) {
        return scope.file + ": object \"" + path + "\"" + (id ? " (id " + std::to_string(id) + ")" : "");
    }

    // Transforms are set at once, not queued like component fields, since they hold plain numbers
    // and refer to nothing. Keys left out change nothing: an instance that gives only a position
    // keeps the rotation and scale of its prefab's root.
    void ApplyTransform(SceneObject* g, const Json& t, const std::string& where) {
        if (!t.is_object()) throw SceneError(where + ", transform: expected an object");
        CheckKeys(t, {"position", "rotation", "scale"}, where + ", transform");
        ConstantLoadContext none;
        try {
            if (t.contains("position")) {
                Vec3 p;
                FieldTraits<Vec3>::Load(p, t["position"], none);
                g->transform()->SetLocalPosition(p);
            }
            if (t.contains("rotation")) {
                Quat r;
                FieldTraits<Quat>::Load(r, t["rotation"], none);
                g->transform()->SetLocalRotation(r);
            }
            if (t.contains("scale")) {
                Vec3 s;
                FieldTraits<Vec3>::Load(s, t["scale"], none);
                g->transform()->SetLocalScale(s);
            }
        } catch (const FieldError& e) {
            throw SceneError(where + ", transform: " + e.what());
        }
    }

    // Only keys that are present are applied, which lets this run several times on one object. A
    // prefab's root first gets the values from the prefab file, then those of the instance, then
    // those of an override.
    void ApplyHeader(SceneObject* g, const Json& o, const std::string& where) {
        if (o.contains("tag")) {
            if (!o["tag"].is_string()) throw SceneError(where + ", field \"tag\": expected a string");
            g->SetTag(o["tag"].get<std::string>());
        }
        if (o.contains("layer")) {
            if (!o["layer"].is_number_integer()) throw SceneError(where + ", field \"layer\": expected a whole number");
            g->SetLayer(o["layer"].get<int>());
        }
        if (o.contains("active")) {
            if (!o["active"].is_boolean()) throw SceneError(where + ", field \"active\": expected true or false");
            g->SetActive(o["active"].get<bool>());
        }
        if (o.contains("transform")) ApplyTransform(g, o["transform"], where);
    }

    void AddBehaviours(SceneObject* g, const Json& list, const Scope& scope, const std::string& where) {
        if (!list.is_array()) throw SceneError(where + ": \"components\" must be an array");
        for (size_t i = 0; i < list.size(); ++i) {
            const Json& c = list[i];
            std::string cw = where + ", components[" + std::to_string(i) + "]";
            if (!c.is_object()) throw SceneError(cw + ": expected an object");
            CheckKeys(c, {"type", "enabled", "fields"}, cw);
            if (!c.contains("type") || !c["type"].is_string()) throw SceneError(cw + ": \"type\" must be a type name");
            std::string type = c["type"].get<std::string>();
            // From here on errors name the component by its type, which tells more than its index.
            cw = where + ", component " + type;
            const TypeInfo* info = TypeRegistry::Get().Find(type);
            if (!info || !info->makeBehaviour) throw SceneError(cw + ": unknown behaviour type");
            auto b = info->makeBehaviour();
            if (c.contains("enabled")) {
                if (!c["enabled"].is_boolean()) throw SceneError(cw + ", field \"enabled\": expected true or false");
                b->SetEnabled(c["enabled"].get<bool>());
            }
            // The object takes ownership; the raw pointer is kept for the queued fields.
            Behaviour* raw = g->AttachBehaviour(std::move(b));
            if (c.contains("fields")) pending_.push_back({raw, &c["fields"], scope, cw});
        }
    }

    // Enters an object under its final scene id, so clashes are found across files too: local 5 of
    // instance 7 collides with a scene object written as 7005. emplace leaves the first entry in
    // place, so the message can name the object that already has the id.
    void RegisterId(SceneObject* g, int64_t id, const std::string& where) {
        auto [it, fresh] = byId_.emplace(id, g);
        if (!fresh)
            throw SceneError(where + ": id " + std::to_string(id) + " is already used by \"" + it->second->Path() + "\"");
        g->SetId(id);
        scene_.NoteId(id);
    }

    // Creates the object under `parent`, then its components, then its children by recursion.
    // `parentPath` and `at` serve error messages only. `forcedId` is given just for a prefab's
    // root, which takes the id of its instance.
    SceneObject* BuildObject(const Json& o, SceneObject* parent, bool asTemplate, const Scope& scope,
                            const std::string& parentPath, std::optional<int64_t> forcedId, const std::string& at) {
        if (!o.is_object()) throw SceneError(at + ": expected an object");
        // The hundredth level is still built and the next is refused. A prefab instance takes two
        // levels, one for the entry and one for the prefab's root, as both pass through here.
        if (depth_ >= kMaxDepth)
            throw SceneError(at + ": objects nested more than " + std::to_string(kMaxDepth) + " levels deep");
        // Lowers the count on every way out, by return or by exception.
        struct Nesting {
            int& depth;
            explicit Nesting(int& d) : depth(d) { ++depth; }
            ~Nesting() { --depth; }
        } nesting(depth_);
        // Comes before the key check because an instance allows other keys than a plain object.
        if (o.contains("prefab")) return BuildInstance(o, parent, asTemplate, scope, parentPath, at);
        CheckKeys(o, {"id", "name", "tag", "layer", "active", "transform", "components", "children"}, at);
        std::string name = "SceneObject";
        if (o.contains("name")) {
            if (!o["name"].is_string()) throw SceneError(at + ": \"name\" must be a string");
            name = o["name"].get<std::string>();
        }
        std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        // 0 marks an object without an id, which is possible as valid ids start at 1.
        int64_t id = 0;
        if (o.contains("id")) {
            if (!o["id"].is_number_integer() || o["id"].get<int64_t>() <= 0 || o["id"].get<int64_t>() > kMaxId)
                throw SceneError(ObjectWhere(scope, path, 0) + ": \"id\" must be a whole number " + IdRange());
            // Larger local ids would run into the range of the next instance: local 1005 in
            // instance 7 would give 8005, the same as local 5 in instance 8. The root is exempt
            // because its id is not used in that sum.
            if (scope.prefab && o["id"].get<int64_t>() >= 1000 && !(scope.rootLocal && *scope.rootLocal == o["id"].get<int64_t>()))
                throw SceneError(ObjectWhere(scope, path, 0) + ": ids inside a prefab must be below 1000");
            // Can fail even though BuildInstance limits the instance id. For the largest one it
            // allows, 9007199254740, local 991 gives exactly kMaxId and local 992 goes beyond it.
            std::optional<int64_t> mapped = scope.Map(o["id"].get<int64_t>());
            if (!mapped)
                throw SceneError(ObjectWhere(scope, path, 0) + ": id " + std::to_string(o["id"].get<int64_t>()) +
                                 " of this prefab instance would be beyond the largest id (ids run " + IdRange() + ")");
            id = *mapped;
        }
        // Gives the root the instance's id even when the prefab file writes none for it.
        if (forcedId) id = *forcedId;
        std::string where = ObjectWhere(scope, path, id);
        SceneObject* g = detail::EngineAccess::NewBuildObject(key_, engine_, scene_, name, parent, asTemplate);
        if (id)
            RegisterId(g, id, where);
        else
            autoId_.push_back(g);
        ApplyHeader(g, o, where);
        if (o.contains("components")) AddBehaviours(g, o["components"], scope, where);
        if (o.contains("children")) {
            const Json& list = o["children"];
            if (!list.is_array()) throw SceneError(where + ": \"children\" must be an array");
            for (size_t i = 0; i < list.size(); ++i)
                BuildObject(list[i], g, asTemplate, scope, path, std::nullopt,
                            where + ", children[" + std::to_string(i) + "]");
        }
        return g;
    }

    // Reads and parses a prefab once per build, however many instances it has. The reference
    // returned, and the queued pointers into the document, stay valid as more prefabs are added
    // because std::map does not move its elements.
    const Json& LoadPrefab(const std::string& name, const std::string& where) {
        std::filesystem::path rel(name);
        // Subfolders are allowed, but any name with two dots in a row is refused, even inside a
        // longer word.
        if (rel.is_absolute() || name.find("..") != std::string::npos || name.empty())
            throw SceneError(where + ": prefab \"" + name + "\" must be a file name inside the prefab folder");
        std::filesystem::path file = options_.prefabDir / rel;
        auto it = prefabs_.find(file.string());
        if (it != prefabs_.end()) return it->second;
        std::string text, error;
        switch (ReadRegularFile(file, kMaxSceneBytes, text, error)) {
            case ReadStatus::Missing:
                throw SceneError(where + ": prefab \"" + name + "\" not found in " + options_.prefabDir.string());
            case ReadStatus::Refused:
                throw SceneError(where + ": prefab \"" + name + "\" " + error);
            case ReadStatus::Ok:
                break;
        }
        Json doc = Parse(text, file.string());
        if (!doc.is_object() || !doc.contains("root") || !doc["root"].is_object())
            throw SceneError(file.string() + ": a prefab file must be {\"root\": <object>}");
        CheckKeys(doc, {"root"}, file.string());
        return prefabs_.emplace(file.string(), std::move(doc)).first->second;
    }

    // Builds the prefab's root in the scope `inner`, then lays the instance's own keys over it.
    // Added components and children are written in the surrounding file, so their ids are read in
    // the scope `outer`.
    SceneObject* BuildInstance(const Json& o, SceneObject* parent, bool asTemplate, const Scope& outer,
                              const std::string& parentPath, const std::string& at) {
        CheckKeys(o, {"id", "prefab", "name", "tag", "layer", "active", "transform", "overrides", "components", "children"}, at);
        if (!o["prefab"].is_string()) throw SceneError(at + ": \"prefab\" must be a file name");
        std::string prefabName = o["prefab"].get<std::string>();
        // The id is required here, unlike for a plain object, because the ids of the prefab's
        // inner objects are derived from it.
        if (!o.contains("id") || !o["id"].is_number_integer() || o["id"].get<int64_t>() <= 0 || o["id"].get<int64_t>() > kMaxId)
            throw SceneError(at + ": an instance of prefab \"" + prefabName + "\" needs a whole \"id\" " + IdRange());
        // The stack holds the prefabs whose roots are being built right now. Finding the name
        // there means the prefab is reached from within itself and would expand without end.
        if (std::find(prefabStack_.begin(), prefabStack_.end(), prefabName) != prefabStack_.end())
            throw SceneError(at + ": prefab \"" + prefabName + "\" contains itself");
        if (prefabStack_.size() >= 8) throw SceneError(at + ": prefabs nested too deep");
        const Json& doc = LoadPrefab(prefabName, at);
        Scope inner;
        inner.prefab = true;
        // For an instance inside another prefab this is already a derived id: written as 5 within
        // instance 7, it becomes 7005.
        std::optional<int64_t> instanceId = outer.Map(o["id"].get<int64_t>());
        if (!instanceId)
            throw SceneError(at + ": the id of this instance of prefab \"" + prefabName +
                             "\" would be beyond the largest id (ids run " + IdRange() + ")");
        // Its inner objects get instance id × 1000 + local id: that must stay in range too.
        if (*instanceId > kMaxId / 1000)
            throw SceneError(at + ": an instance of prefab \"" + prefabName + "\" needs an id up to " +
                             std::to_string(kMaxId / 1000) + ", so that the ids of its objects stay in range");
        inner.instanceId = *instanceId;
        inner.file = (options_.prefabDir / prefabName).string();
        const Json& root = doc["root"];
        // Must be known before the root is built, since Map and the limit of 1000 both treat this
        // id specially. A root without an id cannot be referred to from inside its prefab.
        if (root.contains("id") && root["id"].is_number_integer()) inner.rootLocal = root["id"].get<int64_t>();
        prefabStack_.push_back(prefabName);
        SceneObject* g = nullptr;
        try {
            g = BuildObject(root, parent, asTemplate, inner, parentPath, inner.instanceId, inner.file + ": root");
        } catch (const SceneError& e) {
            // Say which instance led into the prefab, so the message starts at the scene file.
            throw SceneError(at + " (instance of \"" + prefabName + "\"): " + e.what());
        }
        // Taken off before the instance's own children are built, so an instance may have another
        // instance of the same prefab as an added child. After an exception the entry stays, but
        // the whole build is given up then.
        prefabStack_.pop_back();

        if (o.contains("name")) {
            if (!o["name"].is_string()) throw SceneError(at + ": \"name\" must be a string");
            g->SetName(o["name"].get<std::string>());
        }
        // Uses the object's current name, which is the instance's if it gave one and otherwise the
        // prefab root's.
        std::string path = parentPath.empty() ? g->name() : parentPath + "/" + g->name();
        std::string where = ObjectWhere(outer, path, g->id());
        ApplyHeader(g, o, where);
        // Follows the header, so an override keyed by the root's local id wins over the same key
        // written on the instance itself.
        if (o.contains("overrides")) ApplyOverrides(o["overrides"], inner, outer, where);
        if (o.contains("components")) AddBehaviours(g, o["components"], outer, where);
        if (o.contains("children")) {
            const Json& list = o["children"];
            if (!list.is_array()) throw SceneError(where + ": \"children\" must be an array");
            for (size_t i = 0; i < list.size(); ++i)
                BuildObject(list[i], g, asTemplate, outer, path, std::nullopt, where + ", children[" + std::to_string(i) + "]");
        }
        return g;
    }

    // Changes objects the prefab has just built. Keys are local ids mapped through `inner`, so "5"
    // in instance 7 finds object 7005. The values belong to the surrounding file, so references in
    // them are read through `outer`.
    void ApplyOverrides(const Json& ov, const Scope& inner, const Scope& outer, const std::string& where) {
        if (!ov.is_object()) throw SceneError(where + ": \"overrides\" must be an object keyed by local id");
        for (auto it = ov.begin(); it != ov.end(); ++it) {
            std::string ow = where + ", overrides[\"" + it.key() + "\"]";
            int64_t local = 0;
            try {
                size_t used = 0;
                local = std::stoll(it.key(), &used);
                // stoll stops at the first character that is not part of the number, so "5x" would
                // pass as 5 without this comparison. Empty and overflowing keys make stoll itself
                // throw, and end in the same message.
                if (used != it.key().size()) throw std::invalid_argument("trailing");
            } catch (const std::exception&) {
                throw SceneError(ow + ": the key must be a local id of the prefab");
            }
            std::optional<int64_t> mapped = inner.Map(local);
            auto found = mapped ? byId_.find(*mapped) : byId_.end();
            if (found == byId_.end()) throw SceneError(ow + ": the prefab has no object with local id " + it.key());
            SceneObject* g = found->second;
            const Json& o = it.value();
            if (!o.is_object()) throw SceneError(ow + ": expected an object");
            // An override can alter an object and the components it has, but not add components or
            // children.
            CheckKeys(o, {"name", "tag", "layer", "active", "transform", "components"}, ow);
            std::string gw = ObjectWhere(outer, g->Path(), g->id());
            if (o.contains("name")) {
                if (!o["name"].is_string()) throw SceneError(gw + ": \"name\" must be a string");
                g->SetName(o["name"].get<std::string>());
            }
            ApplyHeader(g, o, gw);
            if (!o.contains("components")) continue;
            const Json& comps = o["components"];
            if (!comps.is_object()) throw SceneError(gw + ": override \"components\" must be an object keyed by type");
            for (auto c = comps.begin(); c != comps.end(); ++c) {
                std::string cw = gw + ", component " + c.key();
                Behaviour* b = g->GetBehaviourByTypeName(c.key());
                if (!b) throw SceneError(cw + ": the prefab's object has no such component");
                const Json& body = c.value();
                if (!body.is_object()) throw SceneError(cw + ": expected {\"enabled\": ..., \"fields\": {...}}");
                CheckKeys(body, {"enabled", "fields"}, cw);
                if (body.contains("enabled")) {
                    if (!body["enabled"].is_boolean()) throw SceneError(cw + ", field \"enabled\": expected true or false");
                    b->SetEnabled(body["enabled"].get<bool>());
                }
                // Queued behind the prefab's own block for this behaviour, so it is applied later
                // and wins. Fields it does not mention keep the prefab's values.
                if (body.contains("fields")) pending_.push_back({b, &body["fields"], outer, cw});
            }
        }
    }

    // Works through the queue in the order it was filled, once all objects and assets exist, so
    // two objects may refer to each other whichever comes first.
    void ApplyFields() {
        for (Pending& p : pending_) {
            // Makes ResolveObject read ids as the file that wrote this block means them.
            scope_ = &p.scope;
            if (!p.fields->is_object()) throw SceneError(p.where + ": \"fields\" must be an object");
            // Reflect lists the target's fields here; each entry carries the pointer through which
            // load writes the value into the target.
            Fields fields;
            if (auto* b = dynamic_cast<Behaviour*>(p.target))
                b->Reflect(fields);
            else if (auto* a = dynamic_cast<Asset*>(p.target))
                a->Reflect(fields);
            for (auto it = p.fields->begin(); it != p.fields->end(); ++it) {
                const FieldEntry* e = fields.Find(it.key());
                if (!e) {
                    std::string known;
                    for (auto& f : fields.entries()) known += std::string(known.empty() ? "" : ", ") + f.name;
                    throw SceneError(p.where + ", field \"" + it.key() + "\": unknown field" +
                                     (known.empty() ? std::string(" (the type has none)") : " (fields: " + known + ")"));
                }
                try {
                    e->ops->load(e->ptr, it.value(), *this);
                } catch (const FieldError& err) {
                    throw SceneError(p.where + ", field \"" + it.key() + "\": " + err.what());
                }
                // The limit is tested after the load and just for fields the file writes; defaults
                // left alone are not tested here.
                if (e->limit.declared())
                    if (std::string problem = LimitProblem(*e); !problem.empty())
                        throw SceneError(p.where + ", field \"" + it.key() + "\": " + problem);
            }
        }
        // The checks below need a walk of their own: a later override block may still change a
        // behaviour, so its values are not final when its first block ends. A behaviour with two
        // blocks is asked twice.
        scope_ = nullptr;
        // Once every value is in, each behaviour checks what only it can judge.
        for (Pending& p : pending_)
            if (auto* b = dynamic_cast<Behaviour*>(p.target))
                if (std::string problem = b->ValidateFields(); !problem.empty()) throw SceneError(p.where + ", " + problem);
    }

    Engine& engine_;
    Scene& scene_;
    // Held by reference, so the caller's options must outlive the Builder.
    const SceneLoadOptions& options_;
    detail::EngineKey key_;  // the loader's, to build objects
    // Keyed by final scene ids, written or derived; serves references, overrides and the test for
    // duplicates.
    std::unordered_map<int64_t, SceneObject*> byId_;
    std::unordered_map<std::string, Asset*> assets_;
    std::vector<Pending> pending_;
    std::vector<SceneObject*> autoId_;
    std::map<std::string, Json> prefabs_;
    std::vector<std::string> prefabStack_;
    // Points into an element of pending_, so nothing may be added to that list while it is set.
    const Scope* scope_ = nullptr;
    int depth_ = 0;  // of the object being built, prefab roots and their children included
};

}  // namespace

// If anything throws, the unique_ptr frees the half-built scene. `doc` is a local that outlives
// the build, as the queued field pointers require.
std::unique_ptr<Scene> SceneLoader::BuildFromText(Engine& engine, const std::string& text, const std::string& source,
                                                  const SceneLoadOptions& options) {
    Json doc = Parse(text, source);
    auto scene = std::make_unique<Scene>();
    scene->path = source;
    // A default the file may replace: the source "scenes/garage.json" gives "garage".
    scene->name = std::filesystem::path(source).stem().string();
    Builder builder(engine, *scene, options, {});
    builder.Build(doc, source);
    return scene;
}

std::unique_ptr<Scene> SceneLoader::BuildFromFile(Engine& engine, const std::filesystem::path& file,
                                                  const SceneLoadOptions& options) {
    return BuildFromText(engine, ReadFile(file), file.string(), options);
}

// Takes a finished scene and runs the steps that make it live, in a fixed order: swap, announce,
// start up.
void SceneLoader::Activate(Engine& engine, std::unique_ptr<Scene> scene) {
    std::vector<SceneObject*> roots;
    // Collected before the swap, while the scene is still in hand. The start-up list thus holds
    // the new scene's roots alone, without objects kept from the previous scene.
    for (auto& r : scene->roots()) roots.push_back(r.get());
    detail::EngineAccess::SwapScene({}, engine, std::move(scene));
    detail::EngineAccess::NotifySceneLoaded({}, engine);
    detail::EngineAccess::StartUp({}, engine, roots);
}

Scene& SceneLoader::LoadText(Engine& engine, const std::string& text, const std::string& source,
                             const SceneLoadOptions& options) {
    Activate(engine, BuildFromText(engine, text, source, options));
    // The local pointer was moved away by Activate, so the scene is fetched from the engine.
    return engine.scene();
}

}  // namespace rs
