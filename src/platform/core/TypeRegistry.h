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
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "Asset.h"
#include "Behaviour.h"

namespace rs {

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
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

template <class T>
struct TypeRegistrar {
    explicit TypeRegistrar(const char* name) {
        TypeInfo info;
        info.name = name;
        info.type = typeid(T);
        if constexpr (std::is_base_of_v<Behaviour, T>)
            info.makeBehaviour = [] { return std::make_unique<T>(); };
        else
            info.makeAsset = [] { return std::make_unique<T>(); };
        TypeRegistry::Get().Add(std::move(info));
    }
};

}  // namespace rs

#define RS_REGISTER_TYPE(T) static const ::rs::TypeRegistrar<T> rs_type_registrar_##T(#T);
