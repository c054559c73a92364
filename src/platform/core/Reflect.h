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

template <>
struct FieldTraits<bool> : PlainCopy<bool> {
    static void Load(bool& f, const Json& v, LoadContext&) {
        if (!v.is_boolean()) ThrowExpected("true or false", v);
        f = v.get<bool>();
    }
    static Json Save(const bool& f) { return f; }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> : PlainCopy<T> {
    static void Load(T& f, const Json& v, LoadContext&) {
        // Range first: converting a value the type cannot hold would wrap or be undefined.
        bool fits = false;
        if (v.is_number_unsigned()) {
            fits = std::in_range<T>(v.get<uint64_t>());
            if (fits) f = static_cast<T>(v.get<uint64_t>());
        } else if (v.is_number_integer()) {
            fits = std::in_range<T>(v.get<int64_t>());
            if (fits) f = static_cast<T>(v.get<int64_t>());
        } else if (v.is_number_float()) {
            double d = v.get<double>();
            if (d != std::trunc(d)) ThrowExpected("a whole number", v);
            // max() + 1 is a power of two, exact in a double, so the upper bound is tight.
            fits = d >= static_cast<double>(std::numeric_limits<T>::min()) &&
                   d < static_cast<double>(std::numeric_limits<T>::max()) + 1.0;
            if (fits) f = static_cast<T>(d);
        } else {
            ThrowExpected("a whole number", v);
        }
        if (!fits)
            throw FieldError("value " + v.dump() + " out of range (" + std::to_string(std::numeric_limits<T>::min()) +
                             " to " + std::to_string(std::numeric_limits<T>::max()) + ")");
    }
    static Json Save(const T& f) { return f; }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> : PlainCopy<T> {
    static void Load(T& f, const Json& v, LoadContext&) {
        if constexpr (std::is_same_v<T, float>) {
            f = JsonToFloat(v);
        } else {
            if (!v.is_number()) ThrowExpected("a number", v);
            f = v.get<T>();
        }
    }
    static Json Save(const T& f) { return f; }
};

template <>
struct FieldTraits<std::string> : PlainCopy<std::string> {
    static void Load(std::string& f, const Json& v, LoadContext&) {
        if (!v.is_string()) ThrowExpected("a string", v);
        f = v.get<std::string>();
    }
    static Json Save(const std::string& f) { return f; }
};

template <>
struct FieldTraits<Vec2> : PlainCopy<Vec2> {
    static void Load(Vec2& f, const Json& v, LoadContext&);
    static Json Save(const Vec2& f) { return Json::array({f.x, f.y}); }
};
template <>
struct FieldTraits<Vec3> : PlainCopy<Vec3> {
    static void Load(Vec3& f, const Json& v, LoadContext&);
    static Json Save(const Vec3& f) { return Json::array({f.x, f.y, f.z}); }
};
template <>
struct FieldTraits<Vec4> : PlainCopy<Vec4> {
    static void Load(Vec4& f, const Json& v, LoadContext&);
    static Json Save(const Vec4& f) { return Json::array({f.x, f.y, f.z, f.w}); }
};
// Rotations are written as Euler angles in degrees, [x, y, z].
template <>
struct FieldTraits<Quat> : PlainCopy<Quat> {
    static void Load(Quat& f, const Json& v, LoadContext&);
    static Json Save(const Quat& f);
};
// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldTraits<Color> : PlainCopy<Color> {
    static void Load(Color& f, const Json& v, LoadContext&);
    static Json Save(const Color& f) { return Json::array({f.r, f.g, f.b, f.a}); }
};

// Enums: declare their names once, in order from 0, next to the enum:
//   enum class ServiceTypes { Wheels, Fuel, Engine };
//   RS_ENUM_NAMES(ServiceTypes, "Wheels", "Fuel", "Engine")
template <class E>
struct EnumNames {
    static constexpr bool defined = false;
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> : PlainCopy<E> {
    static_assert(EnumNames<E>::defined, "declare the enum's names with RS_ENUM_NAMES");
    static void Load(E& f, const Json& v, LoadContext&) {
        const auto& names = EnumNames<E>::names;
        if (v.is_string()) {
            for (size_t i = 0; i < names.size(); ++i)
                if (v.get<std::string>() == names[i]) {
                    f = static_cast<E>(i);
                    return;
                }
            std::string all;
            for (auto* n : names) all += std::string(all.empty() ? "" : ", ") + n;
            throw FieldError("unknown value \"" + v.get<std::string>() + "\" (one of: " + all + ")");
        }
        if (v.is_number_integer()) {
            auto i = v.get<int64_t>();
            if (i < 0 || i >= static_cast<int64_t>(names.size()))
                throw FieldError("value " + std::to_string(i) + " out of range");
            f = static_cast<E>(i);
            return;
        }
        ThrowExpected("a name or a number", v);
    }
    static Json Save(const E& f) {
        auto i = static_cast<size_t>(f);
        const auto& names = EnumNames<E>::names;
        return i < names.size() ? Json(names[i]) : Json(static_cast<int64_t>(i));
    }
};

// References. In files: an object's id (for a behaviour, the id of its object; the first behaviour
// of the field's type there is taken), an asset's string id, or null.
template <class T>
struct FieldTraits<Ref<T>> {
    static void Load(Ref<T>& f, const Json& v, LoadContext& ctx) {
        if (v.is_null()) {
            f = nullptr;
            return;
        }
        if constexpr (std::is_base_of_v<Asset, T>) {
            if (!v.is_string()) ThrowExpected("an asset id (string)", v);
            Asset* a = ctx.ResolveAsset(v.get<std::string>());
            if (!a) throw FieldError("no asset \"" + v.get<std::string>() + "\"");
            T* t = dynamic_cast<T*>(a);
            if (!t) throw FieldError("asset \"" + v.get<std::string>() + "\" is of type " + a->TypeName());
            f = t;
        } else {
            if (!v.is_number_integer()) ThrowExpected("an object id", v);
            SceneObject* g = ctx.ResolveObject(v.get<int64_t>());
            if (!g) throw FieldError("no object with id " + std::to_string(v.get<int64_t>()));
            if constexpr (std::is_same_v<T, SceneObject>) {
                f = g;
            } else if constexpr (std::is_same_v<T, Transform>) {
                static_assert(!std::is_same_v<T, Transform>, "reference the SceneObject instead");
            } else {
                T* t = g->GetBehaviour<T>();
                if (!t)
                    throw FieldError("object " + std::to_string(v.get<int64_t>()) + " (\"" + g->name() +
                                     "\") has no behaviour of the field's type");
                f = t;
            }
        }
    }
    static Json Save(const Ref<T>& f) {
        T* t = f.Get();
        if (!t) return nullptr;
        if constexpr (std::is_base_of_v<Asset, T>)
            return t->assetId();
        else if constexpr (std::is_same_v<T, SceneObject>)
            return t->id();
        else
            return t->sceneObject()->id();
    }
    static void Copy(Ref<T>& d, const Ref<T>& s, const CloneContext& ctx) {
        T* t = s.Get();
        if constexpr (std::is_base_of_v<Asset, T>)
            d = t;
        else
            d = t ? static_cast<T*>(ctx.Remap(t)) : nullptr;
    }
};

template <class T>
struct FieldTraits<std::vector<T>> {
    static void Load(std::vector<T>& f, const Json& v, LoadContext& ctx) {
        if (!v.is_array()) ThrowExpected("an array", v);
        f.clear();
        f.resize(v.size());
        for (size_t i = 0; i < v.size(); ++i) {
            try {
                FieldTraits<T>::Load(f[i], v[i], ctx);
            } catch (const FieldError& e) {
                throw FieldError("[" + std::to_string(i) + "]: " + e.what());
            }
        }
    }
    static Json Save(const std::vector<T>& f) {
        Json a = Json::array();
        for (const auto& e : f) a.push_back(FieldTraits<T>::Save(e));
        return a;
    }
    static void Copy(std::vector<T>& d, const std::vector<T>& s, const CloneContext& ctx) {
        d.clear();
        d.resize(s.size());
        for (size_t i = 0; i < s.size(); ++i) FieldTraits<T>::Copy(d[i], s[i], ctx);
    }
};

// A routine handle shows whether its routine still runs; it is run-time state only (listed with
// Private), so nothing loads one, and a clone starts with none.
template <>
struct FieldTraits<RoutineHandle> {
    static void Load(RoutineHandle&, const Json&, LoadContext&) {
        throw FieldError("a routine handle cannot be set; it shows whether its routine runs");
    }
    static Json Save(const RoutineHandle& f) { return f.IsRunning(); }
    static void Copy(RoutineHandle&, const RoutineHandle&, const CloneContext&) {}
};

// std::vector<bool> packs its bits, so it has no element references to hand to the bool traits.
template <>
struct FieldTraits<std::vector<bool>> {
    static void Load(std::vector<bool>& f, const Json& v, LoadContext&) {
        if (!v.is_array()) ThrowExpected("an array", v);
        f.assign(v.size(), false);
        for (size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_boolean()) throw FieldError("[" + std::to_string(i) + "]: expected true or false");
            f[i] = v[i].get<bool>();
        }
    }
    static Json Save(const std::vector<bool>& f) {
        Json a = Json::array();
        for (bool e : f) a.push_back(e);
        return a;
    }
    static void Copy(std::vector<bool>& d, const std::vector<bool>& s, const CloneContext&) { d = s; }
};

// Plain records: structs with a non-virtual Reflect, saved as JSON objects.
template <class T>
concept ReflectedRecord = !std::is_base_of_v<Referable, T> && requires(T& t, Fields& f) { t.Reflect(f); };

template <ReflectedRecord T>
struct FieldTraits<T> {
    static void Load(T& f, const Json& v, LoadContext& ctx) {
        Fields fields = FieldsOf(f);
        LoadRecordFields(fields, v, ctx);
    }
    static Json Save(const T& f) {
        Fields fields = FieldsOf(const_cast<T&>(f));
        return SaveRecordFields(fields);
    }
    static void Copy(T& d, const T& s, const CloneContext& ctx) {
        Fields df = FieldsOf(d);
        Fields sf = FieldsOf(const_cast<T&>(s));
        CopyRecordFields(df, sf, ctx);
    }
};

}  // namespace rs

#define RS_ENUM_NAMES(E, ...)                                               \
    template <>                                                             \
    struct rs::EnumNames<E> {                                               \
        static constexpr bool defined = true;                               \
        static constexpr std::array names{__VA_ARGS__};                     \
    };
