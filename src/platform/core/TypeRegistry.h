#pragma once
// Names and factories of every behaviour and asset type, so that scene files can create them and
// clones can copy them. Each type registers once, in its source file:
//
//   RS_REGISTER_TYPE(Vexa_TowHook)
//
// Registration runs at static initialisation; the libraries holding registered types are linked
// whole (see CMake) so no registration is dropped.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "Asset.h"
#include "Behaviour.h"

namespace rs {

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    uint16_t hooks = Behaviour::kAllHooks;  // the Behaviour::Hook bits a behaviour type overrides
    std::function<std::unique_ptr<Behaviour>()> makeBehaviour;  // one of the two is set
    std::function<std::unique_ptr<Asset>()> makeAsset;
};

class TypeRegistry {
public:
    static TypeRegistry& Get();
    void Add(TypeInfo info);
    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    std::vector<std::string> Names() const;

private:
    std::unordered_map<std::string, TypeInfo> byName_;
    std::unordered_map<std::type_index, std::string> byType_;
};

namespace detail {
// A type that does not declare the hook itself names the base's (an overload set, or a hook
// declared out of reach, fails the test and counts as overridden).
template <class T>
concept KeepsPhysicsStep = requires { &T::OnPhysicsStep; } && std::is_same_v<decltype(&T::OnPhysicsStep), void (Behaviour::*)()>;
template <class T>
concept KeepsFrame = requires { &T::OnFrame; } && std::is_same_v<decltype(&T::OnFrame), void (Behaviour::*)()>;
template <class T>
concept KeepsAfterFrame = requires { &T::OnAfterFrame; } && std::is_same_v<decltype(&T::OnAfterFrame), void (Behaviour::*)()>;
template <class T>
concept KeepsTriggerEnter =
    requires { &T::OnTriggerEnter; } && std::is_same_v<decltype(&T::OnTriggerEnter), void (Behaviour::*)(Collider*)>;
template <class T>
concept KeepsTriggerStay =
    requires { &T::OnTriggerStay; } && std::is_same_v<decltype(&T::OnTriggerStay), void (Behaviour::*)(Collider*)>;
template <class T>
concept KeepsTriggerLeave =
    requires { &T::OnTriggerLeave; } && std::is_same_v<decltype(&T::OnTriggerLeave), void (Behaviour::*)(Collider*)>;

template <class T>
constexpr uint16_t HooksOverriddenBy() {
    uint16_t h = 0;
    if (!KeepsPhysicsStep<T>) h |= Behaviour::kPhysicsStepHook;
    if (!KeepsFrame<T>) h |= Behaviour::kFrameHook;
    if (!KeepsAfterFrame<T>) h |= Behaviour::kAfterFrameHook;
    if (!KeepsTriggerEnter<T>) h |= Behaviour::kTriggerEnterHook;
    if (!KeepsTriggerStay<T>) h |= Behaviour::kTriggerStayHook;
    if (!KeepsTriggerLeave<T>) h |= Behaviour::kTriggerLeaveHook;
    return h;
}
}  // namespace detail

template <class T>
struct TypeRegistrar {
    explicit TypeRegistrar(const char* name) {
        TypeInfo info;
        info.name = name;
        info.type = typeid(T);
        if constexpr (std::is_base_of_v<Behaviour, T>) {
            info.makeBehaviour = [] { return std::make_unique<T>(); };
            info.hooks = detail::HooksOverriddenBy<T>();
        } else
            info.makeAsset = [] { return std::make_unique<T>(); };
        TypeRegistry::Get().Add(std::move(info));
    }
};

}  // namespace rs

#define RS_REGISTER_TYPE(T) static const ::rs::TypeRegistrar<T> rs_type_registrar_##T(#T);
