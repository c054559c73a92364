/*
 * Converts single field values between C++ and JSON, with one specialisation chosen at compile
 * time by the field's type. Load checks the JSON type before storing and reports a mismatch by
 * throwing; containers and records call back into the traits of what they hold, so nested data
 * recurses down to the scalars. Loading and copying also carry a context, which turns ids into
 * objects or assets and maps references into a clone. Types that hold no references inherit
 * PlainCopy instead of defining Copy themselves.
 */
#pragma once
// The field operations of the built-in field types: how each loads from a scene file, saves to a
// dump and copies into a clone. Included by Reflect.h, which declares what they build on; game
// code lists fields with Fields and never names these.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace rs {

template <>
struct FieldTraits<bool> : PlainCopy<bool> {
    static void Load(bool& f, const Json& v, LoadContext&) {
        // Strict on purpose: the numbers 0 and 1 are refused, not converted.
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
        // Unsigned is tested first because is_number_integer is also true for unsigned values.
        // Read as int64_t, 18446744073709551615 would become -1 and be refused even for a uint64_t
        // field.
        if (v.is_number_unsigned()) {
            fits = std::in_range<T>(v.get<uint64_t>());
            if (fits) f = static_cast<T>(v.get<uint64_t>());
        } else if (v.is_number_integer()) {
            // What reaches this branch is a signed value; in_range compares by mathematical value,
            // so -1 does not fit an unsigned T.
            fits = std::in_range<T>(v.get<int64_t>());
            if (fits) f = static_cast<T>(v.get<int64_t>());
        } else if (v.is_number_float()) {
            double d = v.get<double>();
            // A float without a fraction counts as whole: 3.0 loads as 3, while 3.5 is refused.
            // NaN differs from itself, so it fails here too.
            if (d != std::trunc(d)) ThrowExpected("a whole number", v);
            // max() + 1 is a power of two, exact in a double, so the upper bound is tight.
            fits = d >= static_cast<double>(std::numeric_limits<T>::min()) &&
                   d < static_cast<double>(std::numeric_limits<T>::max()) + 1.0;
            // For uint8_t the bounds are 0 <= d < 256, so 255.0 is stored and 256.0 falls through
            // to the range error.
            if (fits) f = static_cast<T>(d);
        } else {
            ThrowExpected("a whole number", v);
        }
        // The field is assigned only when the value fits, so it keeps its old value when this
        // throws.
        if (!fits)
            throw FieldError("value " + v.dump() + " out of range (" + std::to_string(std::numeric_limits<T>::min()) +
                             " to " + std::to_string(std::numeric_limits<T>::max()) + ")");
    }
    static Json Save(const T& f) { return f; }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> : PlainCopy<T> {
    static void Load(T& f, const Json& v, LoadContext&) {
        // Floats go through the shared JsonToFloat helper, which makes its own checks; other
        // floating types are checked here.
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

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> : PlainCopy<E> {
    // Stops the build for an enum without a name table, which Load and Save both index.
    static_assert(EnumNames<E>::defined, "declare the enum's names with RS_ENUM_NAMES");
    static void Load(E& f, const Json& v, LoadContext&) {
        const auto& names = EnumNames<E>::names;
        if (v.is_string()) {
            // The position in the table is the enumerator's value, so names must be listed in
            // value order starting from 0. With three names, the last one loads as 2. Matching is
            // case-sensitive.
            for (size_t i = 0; i < names.size(); ++i)
                if (v.get<std::string>() == names[i]) {
                    f = static_cast<E>(i);
                    return;
                }
            std::string all;
            // Lists the accepted names, separated by commas, for the error message.
            for (auto* n : names) all += std::string(all.empty() ? "" : ", ") + n;
            throw FieldError("unknown value \"" + v.get<std::string>() + "\" (one of: " + all + ")");
        }
        if (v.is_number_integer()) {
            auto i = v.get<int64_t>();
            // An unsigned number too large for int64_t turns negative in the conversion above, so
            // the lower bound catches it as well.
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
        // A value without a name is written as its number. A negative one becomes a huge index,
        // fails the bound, and turns back into the same negative number in the cast.
        return i < names.size() ? Json(names[i]) : Json(static_cast<int64_t>(i));
    }
};

// References. In files: an object's id (for a behaviour, the id of its object; the first behaviour
// of the field's type there is taken), an asset's string id, or null.
template <class T>
struct FieldTraits<Ref<T>> {
    // An id that resolves to nothing is an error, not a null reference; only an explicit null
    // clears the field. The constant context for listener arguments resolves nothing, so null is
    // the only reference it accepts.
    static void Load(Ref<T>& f, const Json& v, LoadContext& ctx) {
        if (v.is_null()) {
            f = nullptr;
            return;
        }
        if constexpr (std::is_base_of_v<Asset, T>) {
            if (!v.is_string()) ThrowExpected("an asset id (string)", v);
            Asset* a = ctx.ResolveAsset(v.get<std::string>());
            if (!a) throw FieldError("no asset \"" + v.get<std::string>() + "\"");
            // The id alone does not tell the asset's type, so the cast checks it and the error
            // names the type found.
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
                // The condition depends on T, so this fires only when a field really is a
                // Ref<Transform>.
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
        // An empty reference, or one whose target is gone, is written as null.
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
        // Assets are shared between the original and its clone, so the pointer is copied as it is.
        // Objects and behaviours go through Remap, which decides what the clone should refer to.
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
        // Clearing before resizing gives freshly constructed elements; resizing alone would let
        // old contents survive wherever an element's Load leaves something untouched.
        f.clear();
        f.resize(v.size());
        for (size_t i = 0; i < v.size(); ++i) {
            try {
                FieldTraits<T>::Load(f[i], v[i], ctx);
            } catch (const FieldError& e) {
                // Each nesting level puts its index in front, so a bad entry in a vector of
                // vectors reads like "[2]: [0]: ...".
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
        // Copied element by element, not by assignment, so that references inside the elements are
        // remapped too.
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
    // The saved boolean is for reading in a dump; Load refuses it.
    static Json Save(const RoutineHandle& f) { return f.IsRunning(); }
    // Deliberately empty: the destination keeps its own handle and never shares the source's
    // routine.
    static void Copy(RoutineHandle&, const RoutineHandle&, const CloneContext&) {}
};

// std::vector<bool> packs its bits, so it has no element references to hand to the bool traits.
template <>
struct FieldTraits<std::vector<bool>> {
    static void Load(std::vector<bool>& f, const Json& v, LoadContext&) {
        if (!v.is_array()) ThrowExpected("an array", v);
        // Sets the final size first, since the loop writes by index. The type check is repeated
        // here because f[i] is a proxy, not a bool&.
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
    // Bits hold no references, so the context is unused and plain assignment is enough.
    static void Copy(std::vector<bool>& d, const std::vector<bool>& s, const CloneContext&) { d = s; }
};

// Plain records: structs with a non-virtual Reflect, saved as JSON objects.
template <class T>
concept ReflectedRecord = !std::is_base_of_v<Referable, T> && requires(T& t, Fields& f) { t.Reflect(f); };

// The concept leaves out types derived from Referable, which are reached through Ref and not
// stored by value as records.
template <ReflectedRecord T>
struct FieldTraits<T> {
    static void Load(T& f, const Json& v, LoadContext& ctx) {
        Fields fields = FieldsOf(f);
        LoadRecordFields(fields, v, ctx);
    }
    static Json Save(const T& f) {
        // Reflect takes a mutable object even when its fields are only to be read, hence the
        // const_cast here and in Copy.
        Fields fields = FieldsOf(const_cast<T&>(f));
        return SaveRecordFields(fields);
    }
    static void Copy(T& d, const T& s, const CloneContext& ctx) {
        // Reflect runs once per object, giving separate field lists for destination and source;
        // the destination comes first, as in the other Copy functions.
        Fields df = FieldsOf(d);
        Fields sf = FieldsOf(const_cast<T&>(s));
        CopyRecordFields(df, sf, ctx);
    }
};

}  // namespace rs
