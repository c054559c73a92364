/*
 * Keeps the table of methods a scene file may bind to an event, and turns listener lists into JSON
 * and back. Registrars fill the table under "Type.Method" keys; loading looks a listener up there
 * to reject a bad binding early, and invoking the event looks it up again by the same two strings.
 * A listener holds its scene object and names but no behaviour pointer, so the behaviour is found
 * anew at each call. Copying for a clone redirects the targets through the clone context.
 */
#include "Event.h"

#include "Log.h"
#include "TypeRegistry.h"

namespace rs {

MethodRegistry& MethodRegistry::Get() {
    // A function-local static is built on first use, so registrars running during static
    // initialisation in other source files can use it whatever their order.
    static MethodRegistry registry;
    return registry;
}

void MethodRegistry::Add(std::string type, std::string method, MethodInfo info) {
    // Registering the same pair again replaces the earlier entry.
    methods_[type + "." + method] = std::move(info);
}

const MethodInfo* MethodRegistry::Find(std::string_view type, std::string_view method) const {
    std::string key;
    key.reserve(type.size() + method.size() + 1);
    key.append(type).append(".").append(method);
    auto it = methods_.find(key);
    return it == methods_.end() ? nullptr : &it->second;
}

Referable* PersistentListener::ResolveTarget() const {
    // Null tells CallPersistent to skip the listener: the object is gone, or has no behaviour of
    // that name.
    SceneObject* g = target.Get();
    if (!g) return nullptr;
    if (type == "SceneObject") return g;
    return g->GetBehaviourByTypeName(type);
}

namespace {
void SetActiveListener(SceneObject* g, bool v) { g->SetActive(v); }
// Registered by hand in the three forms MethodRegistrar would build; called without an argument it
// passes false, as V{} does there.
const bool kBuiltinsRegistered = [] {
    MethodInfo info;
    info.arity = 1;
    info.argType = typeid(bool);
    info.callNoArg = [](Referable* o) {
        if (auto* g = dynamic_cast<SceneObject*>(o)) SetActiveListener(g, false);
    };
    info.callWithArg = [](Referable* o, const void* a) {
        if (auto* g = dynamic_cast<SceneObject*>(o)) SetActiveListener(g, *static_cast<const bool*>(a));
    };
    info.callWithConstant = [](Referable* o, const Json& c) {
        if (auto* g = dynamic_cast<SceneObject*>(o)) SetActiveListener(g, c.is_boolean() && c.get<bool>());
    };
    MethodRegistry::Get().Add("SceneObject", "SetActive", std::move(info));
    return true;
}();
}  // namespace

void LoadPersistentListeners(std::vector<PersistentListener>& out, const Json& v, LoadContext& ctx) {
    (void)kBuiltinsRegistered;
    if (!v.is_array()) ThrowExpected("an array of listeners", v);
    // Listeners are appended one by one, so an error leaves those before it in the list.
    out.clear();
    for (size_t i = 0; i < v.size(); ++i) {
        const Json& e = v[i];
        auto where = [&](const std::string& what) { return FieldError("listener " + std::to_string(i) + ": " + what); };
        if (!e.is_object()) throw where(std::string("expected an object, got ") + JsonTypeName(e));
        for (auto it = e.begin(); it != e.end(); ++it)
            if (it.key() != "target" && it.key() != "type" && it.key() != "method" && it.key() != "arg")
                throw where("unknown key \"" + it.key() + "\"");
        // The contains test comes first because indexing a const JSON object requires the key to
        // exist.
        if (!e.contains("target") || !e["target"].is_number_integer()) throw where("\"target\" must be an object id");
        if (!e.contains("type") || !e["type"].is_string()) throw where("\"type\" must be a type name");
        if (!e.contains("method") || !e["method"].is_string()) throw where("\"method\" must be a method name");
        PersistentListener l;
        l.type = e["type"].get<std::string>();
        l.method = e["method"].get<std::string>();
        SceneObject* g = ctx.ResolveObject(e["target"].get<int64_t>());
        if (!g) throw where("no object with id " + std::to_string(e["target"].get<int64_t>()));
        const MethodInfo* m = MethodRegistry::Get().Find(l.type, l.method);
        if (!m) throw where("no method " + l.type + "." + l.method + " can be bound");
        if (l.type != "SceneObject" && !g->GetBehaviourByTypeName(l.type))
            throw where("object " + std::to_string(g->id()) + " (\"" + g->name() + "\") has no " + l.type);
        if (e.contains("arg")) {
            if (m->arity != 1) throw where(l.type + "." + l.method + " takes no argument");
            l.constant = e["arg"];
            // With a null target the casts inside the callbacks yield null, so the constant is
            // converted but no method runs.
            try {
                // Convert once now so a bad constant fails at load, not when the event fires.
                m->callWithConstant(nullptr, l.constant);
            } catch (const FieldError& err) {
                throw where(std::string("arg: ") + err.what());
            }
        }
        l.target = g;
        out.push_back(std::move(l));
    }
}

Json SavePersistentListeners(const std::vector<PersistentListener>& ls) {
    Json a = Json::array();
    for (auto& l : ls) {
        Json o = Json::object();
        SceneObject* g = l.target.Get();
        o["target"] = g ? Json(g->id()) : Json(nullptr);
        o["type"] = l.type;
        o["method"] = l.method;
        // A null constant means "pass the event's argument", so the key is left out and loads back
        // as null.
        if (!l.constant.is_null()) o["arg"] = l.constant;
        a.push_back(std::move(o));
    }
    return a;
}

void CopyPersistentListeners(std::vector<PersistentListener>& d, const std::vector<PersistentListener>& s,
                             const CloneContext& ctx) {
    d = s;
    // After the plain copy the targets still refer to the source's objects, so they are remapped
    // one by one.
    for (auto& l : d) l.target = static_cast<SceneObject*>(ctx.Remap(l.target.Get()));
}

}  // namespace rs
