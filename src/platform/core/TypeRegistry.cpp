#include "TypeRegistry.h"

#include <algorithm>

#include "Log.h"

namespace rs {

TypeRegistry& TypeRegistry::Get() {
    static TypeRegistry registry;
    return registry;
}

void TypeRegistry::Add(TypeInfo info) {
    if (byName_.count(info.name)) {
        Log::Error(Cat("type registered twice: ", info.name));
        return;
    }
    byType_[info.type] = info.name;
    std::string key = info.name;
    byName_.emplace(std::move(key), std::move(info));
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : &it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : Find(it->second);
}

std::vector<std::string> TypeRegistry::Names() const {
    std::vector<std::string> out;
    for (auto& [n, _] : byName_) out.push_back(n);
    std::sort(out.begin(), out.end());
    return out;
}

const char* Behaviour::TypeName() const {
    const TypeInfo* t = TypeRegistry::Get().Find(std::type_index(typeid(*this)));
    return t ? t->name.c_str() : "?";
}

const char* Asset::TypeName() const {
    const TypeInfo* t = TypeRegistry::Get().Find(std::type_index(typeid(*this)));
    return t ? t->name.c_str() : "?";
}

}  // namespace rs
