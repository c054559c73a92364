#pragma once
// Reflection of fields. Each behaviour (and asset, and plain record) lists its fields once:
//
//   void Reflect(Fields& f) override {
//       f("speed", speed)("target", target)("onHook", onHook);
//   }
//
// and that one list serves loading from scene files, copying into clones (with references inside
// the cloned subtree redirected to the copies) and dumping state. Supported field types: bool,
// int, int64, float, double, std::string, Vec2/3/4, Quat (Euler degrees in files), Color, enums
// with registered names, Ref<SceneObject>, Ref<behaviour>, Ref<asset>, std::vector of any of these,
// records with their own Reflect, and event lists.
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Asset.h"
#include "Behaviour.h"
#include "SceneObject.h"
#include "Math.h"

namespace rs {

using Json = nlohmann::ordered_json;

// What is wrong with one field's value; the scene loader adds file, object and field.
struct FieldError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Resolves references while loading a file (ids are those of the file being read).
class LoadContext {
public:
    virtual ~LoadContext() = default;
    virtual SceneObject* ResolveObject(int64_t id) = 0;       // null when no such object
    virtual Asset* ResolveAsset(const std::string& id) = 0;  // null when no such asset
};

// Maps originals to their copies while cloning.
class CloneContext {
public:
    std::unordered_map<const Referable*, Referable*> map;
    Referable* Remap(Referable* o) const {
        if (!o) return nullptr;
        auto it = map.find(o);
        return it == map.end() ? o : it->second;
    }
};

// What kind of value a field holds, so that a tool (the inspector) can offer the right editor;
// loading and saving never look at it.
enum class FieldKind { Other, Bool, Integer, Number, Text, Vector, Color, Enum, ObjectRef, AssetRef };

struct FieldOps {
    void (*load)(void* field, const Json& value, LoadContext& ctx);
    Json (*save)(const void* field);
    void (*copy)(void* dst, const void* src, const CloneContext& ctx);
    FieldKind kind = FieldKind::Other;
    const char* const* enumNames = nullptr;  // for FieldKind::Enum
    size_t enumCount = 0;
};

template <class T, class Enable = void>
struct FieldTraits;  // specialised per supported type

template <class E>
struct EnumNames;

namespace detail {
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    static constexpr bool asset = std::is_base_of_v<Asset, T>;
};
template <class T>
constexpr FieldKind KindOf() {
    if constexpr (std::is_same_v<T, bool>) return FieldKind::Bool;
    else if constexpr (std::is_enum_v<T>) return FieldKind::Enum;
    else if constexpr (std::is_integral_v<T>) return FieldKind::Integer;
    else if constexpr (std::is_floating_point_v<T>) return FieldKind::Number;
    else if constexpr (std::is_same_v<T, std::string>) return FieldKind::Text;
    else if constexpr (std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> || std::is_same_v<T, Vec4> ||
                       std::is_same_v<T, Quat>) return FieldKind::Vector;
    else if constexpr (std::is_same_v<T, Color>) return FieldKind::Color;
    else if constexpr (IsRef<T>::value) return IsRef<T>::asset ? FieldKind::AssetRef : FieldKind::ObjectRef;
    else return FieldKind::Other;
}
}  // namespace detail

template <class T>
const FieldOps& OpsOf() {
    static const FieldOps ops = [] {
        FieldOps o{
            [](void* f, const Json& v, LoadContext& c) { FieldTraits<T>::Load(*static_cast<T*>(f), v, c); },
            [](const void* f) -> Json { return FieldTraits<T>::Save(*static_cast<const T*>(f)); },
            [](void* d, const void* s, const CloneContext& c) {
                FieldTraits<T>::Copy(*static_cast<T*>(d), *static_cast<const T*>(s), c);
            }};
        o.kind = detail::KindOf<T>();
        if constexpr (std::is_enum_v<T>) {
            // Flag sets and the like have traits of their own instead of a list of names.
            if constexpr (EnumNames<T>::defined) {
                o.enumNames = EnumNames<T>::names.data();
                o.enumCount = EnumNames<T>::names.size();
            } else {
                o.kind = FieldKind::Other;
            }
        }
        return o;
    }();
    return ops;
}

struct FieldEntry {
    const char* name;
    void* ptr;
    const FieldOps* ops;
    bool isPrivate = false;  // run-time state: shown by the dump and the inspector only
};

class Fields {
public:
    template <class T>
    Fields& operator()(const char* name, T& field) {
        entries_.push_back({name, &field, &OpsOf<T>()});
        return *this;
    }
    // A class's own run-time state. Listed only when the reader asked for it (the state dump and
    // the inspector), so scene files cannot set it, clones start it afresh as they always did, and
    // loading and cloning pay nothing for it.
    template <class T>
    Fields& Private(const char* name, T& field) {
        if (withPrivate_) entries_.push_back({name, &field, &OpsOf<T>(), true});
        return *this;
    }
    // Whether Private fields are listed (off by default).
    void IncludePrivate(bool on) { withPrivate_ = on; }
    bool includesPrivate() const { return withPrivate_; }
    const std::vector<FieldEntry>& entries() const { return entries_; }
    // Empties the list, keeping its storage for the next Reflect.
    void Clear() { entries_.clear(); }
    const FieldEntry* Find(std::string_view name) const {
        for (auto& e : entries_)
            if (name == e.name) return &e;
        return nullptr;
    }

private:
    std::vector<FieldEntry> entries_;
    bool withPrivate_ = false;
};

template <class T>
Fields FieldsOf(T& target) {
    Fields f;
    target.Reflect(f);
    return f;
}

// Loading helpers for the trait implementations.
const char* JsonTypeName(const Json& v);
[[noreturn]] void ThrowExpected(const char* what, const Json& got);
float JsonToFloat(const Json& v);
void LoadRecordFields(Fields& fields, const Json& value, LoadContext& ctx);
Json SaveRecordFields(const Fields& fields);
void CopyRecordFields(Fields& dst, const Fields& src, const CloneContext& ctx);

// Value types that copy as they are.
template <class T>
struct PlainCopy {
    static void Copy(T& d, const T& s, const CloneContext&) { d = s; }
};

// Enums: declare their names once, in order from 0, next to the enum:
//   enum class ServiceTypes { Wheels, Fuel, Engine };
//   RS_ENUM_NAMES(ServiceTypes, "Wheels", "Fuel", "Engine")
template <class E>
struct EnumNames {
    static constexpr bool defined = false;
};

}  // namespace rs

// How each built-in field type loads, saves and copies (other types bring their own FieldTraits).
#include "platform/core/FieldTraits.h"

#define RS_ENUM_NAMES(E, ...)                                               \
    template <>                                                             \
    struct rs::EnumNames<E> {                                               \
        static constexpr bool defined = true;                               \
        static constexpr std::array names{__VA_ARGS__};                     \
    };
