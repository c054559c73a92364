#include "TypeRegistry.h"

#include <algorithm>

#include "Log.h"

namespace rs {

namespace {
// What the frame loop skips rests on this reading of a type's hooks; pinned down here, at compile time.
struct KeepsAll : Behaviour {};
struct Ticks : Behaviour {
    void OnFrame() override {}
};
struct TicksByInheritance : Ticks {};
struct TicksOutOfSight : Behaviour {
private:
    void OnAfterFrame() override {}
};
struct Touches : Behaviour {
    void OnPhysicsStep() override {}
    void OnTriggerStay(Collider*) override {}
};
static_assert(detail::HooksOverriddenBy<KeepsAll>() == 0);
static_assert(detail::HooksOverriddenBy<Ticks>() == Behaviour::kFrameHook);
static_assert(detail::HooksOverriddenBy<TicksByInheritance>() == Behaviour::kFrameHook);
static_assert(detail::HooksOverriddenBy<TicksOutOfSight>() == Behaviour::kAfterFrameHook);
static_assert(detail::HooksOverriddenBy<Touches>() == (Behaviour::kPhysicsStepHook | Behaviour::kTriggerStayHook));
}  // namespace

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
    // Straight to the stored name: every behaviour waking up comes here, and a temporary copy of a
    // long type name would be a heap allocation each time.
    auto it = byType_.find(type);
    if (it == byType_.end()) return nullptr;
    auto info = byName_.find(it->second);
    return info == byName_.end() ? nullptr : &info->second;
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
