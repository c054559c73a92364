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
//
// A field's limits are declared with it, once, right after its name:
//
//   f("mass", mass).Above(0)("drag", drag).AtLeast(0)("twistLimit", twistLimit).Within(0, 180);
//
// Above (>), AtLeast (>=), Below (<) and AtMost (<=) bound a number; a lower and an upper bound
// combine (AtLeast(0).Below(90)); Within(a, b) is AtLeast(a).AtMost(b). On a vector or a range every
// element keeps the limit. NotEmpty is for text. The scene loader refuses a value that breaks its
// limit with a located error; setters and systems ask the same check (FieldLimitProblem).
#include <array>
#include <concepts>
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

class Fields;

struct FieldOps {
    void (*load)(void* field, const Json& value, LoadContext& ctx);
    Json (*save)(const void* field);
    void (*copy)(void* dst, const void* src, const CloneContext& ctx);
    FieldKind kind = FieldKind::Other;
    const char* const* enumNames = nullptr;  // for FieldKind::Enum
    size_t enumCount = 0;
    // The numbers a limit bounds (a number, a vector's elements, a range's ends): writes up to 4
    // and returns how many; null for a type no number limit applies to.
    int (*numbers)(const void* field, double* out) = nullptr;
    bool singlePrecision = false;  // the numbers are floats: bounds compare as floats too
    // For tools that walk declarations (the invalid-input tests): a record type's fields (of a
    // default record that lives as long as the program), and a list's element type.
    void (*recordFields)(Fields& out) = nullptr;
    const FieldOps* element = nullptr;
};

// What a field's value must keep; see the top of this file.
struct FieldLimit {
    enum class Bound : uint8_t { None, Open, Closed };
    Bound low = Bound::None, high = Bound::None;
    bool notEmpty = false;
    double lowValue = 0, highValue = 0;
    bool declared() const { return low != Bound::None || high != Bound::None || notEmpty; }
    // A limit on its own, for a value that is not a reflected field (a setter's argument).
    static FieldLimit Above(double v) { return {Bound::Open, Bound::None, false, v, 0}; }
    static FieldLimit AtLeast(double v) { return {Bound::Closed, Bound::None, false, v, 0}; }
    // "above 0", "at least 0 and below 90", "within 0 and 180", "not empty".
    std::string Describe() const;
    // Whether a number keeps the bounds (NaN and infinities keep none); `singlePrecision` rounds the
    // bounds to floats.
    bool Keeps(double value, bool singlePrecision) const;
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
const FieldOps& OpsOf();

namespace detail {
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
    using Element = T;
};
template <class T>
concept HasNumbers = requires(const T& t, double* out) {
    { FieldTraits<T>::Numbers(t, out) } -> std::same_as<int>;
};
template <class T>
concept HasRecordFields = requires(T& t, Fields& f) { t.Reflect(f); };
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
        if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
            o.numbers = [](const void* f, double* out) {
                out[0] = static_cast<double>(*static_cast<const T*>(f));
                return 1;
            };
            o.singlePrecision = std::is_same_v<T, float>;
        } else if constexpr (std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> || std::is_same_v<T, Vec4>) {
            o.numbers = [](const void* f, double* out) {
                const T& v = *static_cast<const T*>(f);
                for (int i = 0; i < T::length(); ++i) out[i] = v[i];
                return static_cast<int>(T::length());
            };
            o.singlePrecision = true;
        } else if constexpr (detail::HasNumbers<T>) {
            o.numbers = [](const void* f, double* out) {
                return FieldTraits<T>::Numbers(*static_cast<const T*>(f), out);
            };
            o.singlePrecision = FieldTraits<T>::kSinglePrecision;
        }
        if constexpr (detail::IsVector<T>::value) {
            if constexpr (!std::is_same_v<T, std::vector<bool>>)
                o.element = &OpsOf<typename detail::IsVector<T>::Element>();
        } else if constexpr (!std::is_base_of_v<Referable, T> && detail::HasRecordFields<T> &&
                             std::is_default_constructible_v<T>) {
            o.recordFields = [](Fields& out) {
                static T sample;
                sample.Reflect(out);
            };
        }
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
    FieldLimit limit{};
};

// The one check of a declared limit: empty when the field keeps it, otherwise what is wrong
// ("must be above 0, got -1").
std::string LimitProblem(const FieldEntry& e);
// The same for one number against a limit of its own.
std::string LimitProblem(const FieldLimit& limit, double value, bool singlePrecision = true);

class Fields {
public:
    template <class T>
    Fields& operator()(const char* name, T& field) {
        entries_.push_back({name, &field, &OpsOf<T>()});
        lastListed_ = true;
        return *this;
    }
    // A class's own run-time state. Listed only when the reader asked for it (the state dump and
    // the inspector), so scene files cannot set it, clones start it afresh as they always did, and
    // loading and cloning pay nothing for it.
    template <class T>
    Fields& Private(const char* name, T& field) {
        lastListed_ = withPrivate_;
        if (withPrivate_) entries_.push_back({name, &field, &OpsOf<T>(), true});
        return *this;
    }
    // Limits of the field listed last.
    Fields& Above(double v) { return Bound(true, FieldLimit::Bound::Open, v); }
    Fields& AtLeast(double v) { return Bound(true, FieldLimit::Bound::Closed, v); }
    Fields& Below(double v) { return Bound(false, FieldLimit::Bound::Open, v); }
    Fields& AtMost(double v) { return Bound(false, FieldLimit::Bound::Closed, v); }
    Fields& Within(double low, double high) { return AtLeast(low).AtMost(high); }
    Fields& NotEmpty();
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
    Fields& Bound(bool lower, FieldLimit::Bound kind, double value);

    std::vector<FieldEntry> entries_;
    bool withPrivate_ = false;
    bool lastListed_ = false;  // whether the last field named was listed (a Private one may not be)
};

// For setters and systems: the declared limit's verdict on one field of `owner`, found by its
// address; empty when the field keeps its limit (or has none).
std::string FieldLimitProblem(const Behaviour& owner, const void* field);
// For behaviours made by code (a scene file cannot hold a value out of its limits): every field
// that breaks its limit is reported once and set back to the type's default.
void KeepFieldsWithinLimits(Behaviour& b);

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
