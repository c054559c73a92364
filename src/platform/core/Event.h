#pragma once
// Event lists with zero or one argument. Listeners come from the scene file (target object,
// behaviour type, method name — resolved through the method registry when invoked) or are added at
// run time. Invoking calls the file's listeners, then the run-time ones, in the order added; it
// skips any listener whose behaviour is gone (a listener on an inactive object or a disabled
// behaviour is still called); a listener added during an invocation is called from the next one on.
//
// Methods that scene files may bind register once, in their class's source file:
//   RS_REGISTER_METHOD(Vexa_GameController, SpawnObject)
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "Reflect.h"

namespace rs {

struct MethodInfo {
    int arity = 0;
    std::type_index argType = typeid(void);
    std::function<void(Referable*)> callNoArg;                   // a one-argument method gets a default value
    std::function<void(Referable*, const void*)> callWithArg;    // argument of type argType
    std::function<void(Referable*, const Json&)> callWithConstant;
};

class MethodRegistry {
public:
    static MethodRegistry& Get();
    void Add(std::string type, std::string method, MethodInfo info);
    const MethodInfo* Find(std::string_view type, std::string_view method) const;

private:
    std::unordered_map<std::string, MethodInfo> methods_;  // "Type.Method"
};

// Reads constants of listener arguments; they cannot reference objects.
class ConstantLoadContext final : public LoadContext {
public:
    SceneObject* ResolveObject(int64_t) override { return nullptr; }
    Asset* ResolveAsset(const std::string&) override { return nullptr; }
};

namespace detail {
template <class T>
T* CastTarget(Referable* o) {
    if constexpr (std::is_same_v<T, SceneObject>) return dynamic_cast<SceneObject*>(o);
    else return dynamic_cast<T*>(o);
}
}  // namespace detail

struct MethodRegistrar {
    template <class T>
    MethodRegistrar(const char* type, const char* method, void (T::*m)()) {
        MethodInfo info;
        info.callNoArg = [m](Referable* o) {
            if (T* t = detail::CastTarget<T>(o)) (t->*m)();
        };
        MethodRegistry::Get().Add(type, method, std::move(info));
    }
    template <class T, class A>
    MethodRegistrar(const char* type, const char* method, void (T::*m)(A)) {
        using V = std::decay_t<A>;
        MethodInfo info;
        info.arity = 1;
        info.argType = typeid(V);
        info.callNoArg = [m](Referable* o) {
            if (T* t = detail::CastTarget<T>(o)) (t->*m)(V{});
        };
        info.callWithArg = [m](Referable* o, const void* arg) {
            if (T* t = detail::CastTarget<T>(o)) (t->*m)(*static_cast<const V*>(arg));
        };
        info.callWithConstant = [m](Referable* o, const Json& c) {
            V v{};
            ConstantLoadContext ctx;
            FieldTraits<V>::Load(v, c, ctx);
            if (T* t = detail::CastTarget<T>(o)) (t->*m)(v);
        };
        MethodRegistry::Get().Add(type, method, std::move(info));
    }
};

struct PersistentListener {
    Ref<SceneObject> target;
    std::string type;    // a registered behaviour type, or "SceneObject"
    std::string method;
    Json constant;       // null: pass the event's argument (or nothing)
    Referable* ResolveTarget() const;
};

template <class... Args>
class Event {
    static_assert(sizeof...(Args) <= 1, "event lists take zero or one argument");

public:
    using Fn = std::function<void(Args...)>;

    // A listener that is always called.
    void AddListener(Fn fn) { runtime_.push_back({std::make_shared<const Fn>(std::move(fn)), {}, false}); }
    // A listener that is skipped once `owner` is destroyed.
    void AddListener(const Referable* owner, Fn fn) {
        runtime_.push_back({std::make_shared<const Fn>(std::move(fn)), Ref<Referable>(owner), true});
    }
    template <class T>
    void AddListener(T* owner, void (T::*method)(Args...)) {
        AddListener(owner, [owner, method](Args... a) { (owner->*method)(a...); });
    }
    void RemoveAllListeners() { runtime_.clear(); }

    void Invoke(Args... args) {
        const size_t np = persistent.size(), nr = runtime_.size();
        for (size_t i = 0; i < np && i < persistent.size(); ++i) CallPersistent(persistent[i], args...);
        for (size_t i = 0; i < nr && i < runtime_.size(); ++i) {
            if (runtime_[i].owned && !runtime_[i].owner) continue;
            auto fn = runtime_[i].fn;  // the list may grow while we call
            (*fn)(args...);
        }
    }

    size_t runtimeListenerCount() const { return runtime_.size(); }
    std::vector<PersistentListener> persistent;

private:
    struct Runtime {
        std::shared_ptr<const Fn> fn;
        Ref<Referable> owner;
        bool owned;
    };
    static void CallPersistent(const PersistentListener& l, const Args&... args) {
        Referable* target = l.ResolveTarget();
        if (!target) return;
        const MethodInfo* m = MethodRegistry::Get().Find(l.type, l.method);
        if (!m) return;
        if (m->arity == 1 && !l.constant.is_null()) {
            m->callWithConstant(target, l.constant);
            return;
        }
        if constexpr (sizeof...(Args) == 1) {
            using A0 = std::decay_t<std::tuple_element_t<0, std::tuple<Args...>>>;
            if (m->arity == 1 && m->argType == std::type_index(typeid(A0))) {
                (m->callWithArg(target, &args), ...);
                return;
            }
        }
        m->callNoArg(target);
    }
    std::vector<Runtime> runtime_;
};

// File form: [{"target": id, "type": "Behaviour", "method": "Name", "arg": constant?}, ...]
void LoadPersistentListeners(std::vector<PersistentListener>& out, const Json& v, LoadContext& ctx);
Json SavePersistentListeners(const std::vector<PersistentListener>& l);
void CopyPersistentListeners(std::vector<PersistentListener>& d, const std::vector<PersistentListener>& s,
                             const CloneContext& ctx);

template <class... Args>
struct FieldTraits<Event<Args...>> {
    static void Load(Event<Args...>& f, const Json& v, LoadContext& ctx) { LoadPersistentListeners(f.persistent, v, ctx); }
    static Json Save(const Event<Args...>& f) { return SavePersistentListeners(f.persistent); }
    static void Copy(Event<Args...>& d, const Event<Args...>& s, const CloneContext& ctx) {
        CopyPersistentListeners(d.persistent, s.persistent, ctx);
    }
};

}  // namespace rs

#define RS_REGISTER_METHOD(T, M) \
    static const ::rs::MethodRegistrar rs_method_registrar_##T##_##M(#T, #M, &T::M);
