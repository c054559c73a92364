/*
 * Moves reflected fields between JSON and memory, copies them between objects and checks their
 * declared limits. Loading looks up each JSON key in the field list and calls that field's own
 * operations; failures travel up as FieldError, gaining the key or element on the way. Limits are
 * attached to the field listed last, then tested after each load or over a whole behaviour, where
 * a value that breaks its limit is reported and replaced by the type's default.
 */
#include "Reflect.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "Check.h"
#include "Log.h"
#include "TypeRegistry.h"

namespace rs {

const char* JsonTypeName(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "a whole number";
        case Json::value_t::number_float: return "a number";
        case Json::value_t::string: return "a string";
        case Json::value_t::array: return "an array";
        case Json::value_t::object: return "an object";
        default: return "an unreadable value";
    }
}

void ThrowExpected(const char* what, const Json& got) {
    throw FieldError(std::string("expected ") + what + ", got " + JsonTypeName(got));
}

float JsonToFloat(const Json& v) {
    if (!v.is_number()) ThrowExpected("a number", v);
    double d = v.get<double>();
    // Tested before the cast, because converting a double beyond float's range is undefined. The
    // negated form also turns away NaN.
    if (!(std::fabs(d) <= std::numeric_limits<float>::max()))
        throw FieldError("value " + v.dump() + " out of range of a float (about ±3.4e38)");
    return static_cast<float>(d);
}

namespace {
template <int N>
void LoadFloats(float* out, const Json& v, const char* what) {
    if (!v.is_array() || v.size() != N) ThrowExpected(what, v);
    for (int i = 0; i < N; ++i) {
        if (!v[i].is_number()) throw FieldError(std::string("expected ") + what + ", element " +
                                                std::to_string(i) + " is " + JsonTypeName(v[i]));
        try {
            out[i] = JsonToFloat(v[i]);
        } catch (const FieldError& e) {
            throw FieldError(std::string("expected ") + what + ", element " + std::to_string(i) + ": " + e.what());
        }
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

void FieldTraits<Vec2>::Load(Vec2& f, const Json& v, LoadContext&) { LoadFloats<2>(&f.x, v, "[x, y]"); }
void FieldTraits<Vec3>::Load(Vec3& f, const Json& v, LoadContext&) { LoadFloats<3>(&f.x, v, "[x, y, z]"); }
void FieldTraits<Vec4>::Load(Vec4& f, const Json& v, LoadContext&) { LoadFloats<4>(&f.x, v, "[x, y, z, w]"); }

void FieldTraits<Quat>::Load(Quat& f, const Json& v, LoadContext&) {
    Vec3 e;
    LoadFloats<3>(&e.x, v, "Euler angles [x, y, z] in degrees");
    // The angles are read into a local first, so a bad value leaves the rotation as it was.
    f = math::Euler(e);
}
Json FieldTraits<Quat>::Save(const Quat& f) {
    // Angles come back in [0, 360), so a rotation loaded from [0, -90, 0] is saved as about [0,
    // 270, 0].
    Vec3 e = math::EulerOf(f);
    return Json::array({e.x, e.y, e.z});
}

void FieldTraits<Color>::Load(Color& f, const Json& v, LoadContext&) {
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            float ch[4] = {1, 1, 1, 1};
            bool ok = true;
            // Takes one pair of digits per channel: in "#ff8000" the second pair gives 128 / 255,
            // about 0.5. With six digits the loop ends after blue and alpha stays 1.
            for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
                int hi = HexDigit(s[1 + i * 2]), lo = HexDigit(s[2 + i * 2]);
                if (hi < 0 || lo < 0) ok = false;
                else ch[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (ok) {
                f = {ch[0], ch[1], ch[2], ch[3]};
                return;
            }
        }
        throw FieldError("expected a colour \"#rrggbb\" or \"#rrggbbaa\", got \"" + s + "\"");
    }
    if (v.is_array() && v.size() == 3) {
        float c[3];
        LoadFloats<3>(c, v, "[r, g, b]");
        f = {c[0], c[1], c[2], 1.0f};
        return;
    }
    float c[4];
    LoadFloats<4>(c, v, "a colour [r, g, b] or [r, g, b, a]");
    f = {c[0], c[1], c[2], c[3]};
}

void LoadRecordFields(Fields& fields, const Json& value, LoadContext& ctx) {
    if (!value.is_object()) ThrowExpected("an object", value);
    // Only keys present in the JSON are touched, so a field left out keeps its current value.
    for (auto it = value.begin(); it != value.end(); ++it) {
        const FieldEntry* e = fields.Find(it.key());
        if (!e) throw FieldError("unknown field \"" + it.key() + "\"");
        try {
            e->ops->load(e->ptr, it.value(), ctx);
        } catch (const FieldError& err) {
            // Puts the key in front, giving messages such as "speed: expected a number, got a
            // string".
            throw FieldError(it.key() + ": " + err.what());
        }
        // The value is already stored when its limit is tested, so a caller that catches the error
        // finds the refused value in the field.
        if (e->limit.declared())
            if (std::string problem = LimitProblem(*e); !problem.empty()) throw FieldError(it.key() + ": " + problem);
    }
}

Json SaveRecordFields(const Fields& fields) {
    Json o = Json::object();
    for (auto& e : fields.entries()) o[e.name] = e.ops->save(e.ptr);
    return o;
}

void CopyRecordFields(Fields& dst, const Fields& src, const CloneContext& ctx) {
    const auto& d = dst.entries();
    const auto& s = src.entries();
    // Pairs fields by position, not by name, so both lists must come from the same type and list
    // their fields in the same order.
    for (size_t i = 0; i < d.size() && i < s.size(); ++i) d[i].ops->copy(d[i].ptr, s[i].ptr, ctx);
}

}  // namespace rs

namespace rs {

namespace {
// Stream formatting gives six significant digits, so a float 0.1 widened to double still prints as
// 0.1.
std::string Number(double v) { return Cat(v); }
}  // namespace

// Worded to follow "must be": an open 0 below and a closed 10 above give "above 0 and at most 10".
std::string FieldLimit::Describe() const {
    if (notEmpty) return "not empty";
    using B = Bound;
    if (low == B::Closed && high == B::Closed) return "within " + Number(lowValue) + " and " + Number(highValue);
    std::string lo, hi;
    if (low != B::None) lo = (low == B::Open ? "above " : "at least ") + Number(lowValue);
    if (high != B::None) hi = (high == B::Open ? "below " : "at most ") + Number(highValue);
    if (lo.empty()) return hi;
    return hi.empty() ? lo : lo + " and " + hi;
}

bool FieldLimit::Keeps(double v, bool singlePrecision) const {
    // A float field is compared with the bound rounded to float. The float nearest 0.1 is slightly
    // above the double 0.1, so a limit of at most 0.1 would otherwise refuse 0.1 itself.
    auto bound = [&](double b) { return singlePrecision ? static_cast<double>(static_cast<float>(b)) : b; };
    // A limit also means a finite number; written so that NaN keeps no bound.
    if (!std::isfinite(v)) return false;
    if (low == Bound::Open && !(v > bound(lowValue))) return false;
    if (low == Bound::Closed && !(v >= bound(lowValue))) return false;
    if (high == Bound::Open && !(v < bound(highValue))) return false;
    if (high == Bound::Closed && !(v <= bound(highValue))) return false;
    return true;
}

std::string LimitProblem(const FieldLimit& l, double value, bool singlePrecision) {
    return l.Keeps(value, singlePrecision) ? std::string() : "must be " + l.Describe() + ", got " + Number(value);
}

std::string LimitProblem(const FieldEntry& e) {
    const FieldLimit& l = e.limit;
    if (!l.declared()) return {};
    // The cast holds because NotEmpty asserts a text field.
    if (l.notEmpty) return static_cast<const std::string*>(e.ptr)->empty() ? "must not be empty" : std::string();
    double v[4];
    // The field's operation fills v and returns the count, which must not exceed four.
    const int n = e.ops->numbers(e.ptr, v);
    bool kept = true;
    for (int i = 0; i < n; ++i) kept = kept && l.Keeps(v[i], e.ops->singlePrecision);
    if (kept) return {};
    if (n == 1) return "must be " + l.Describe() + ", got " + Number(v[0]);
    std::string all;
    for (int i = 0; i < n; ++i) all += (i ? ", " : "") + Number(v[i]);
    // One bad element shows them all, as in "each value must be at least 0, got [1, -2, 3]".
    return "each value must be " + l.Describe() + ", got [" + all + "]";
}

Fields& Fields::Bound(bool lower, FieldLimit::Bound kind, double value) {
    // Without this return the limit would land on the entry listed before the skipped one.
    if (!lastListed_) return *this;  // a Private field this reader does not list
    FieldEntry& e = entries_.back();
    RS_ASSERT(e.ops->numbers, "a number limit on a field that holds no numbers");
    RS_ASSERT(!e.limit.notEmpty, "a number limit on a text field");
    (lower ? e.limit.low : e.limit.high) = kind;
    (lower ? e.limit.lowValue : e.limit.highValue) = value;
    return *this;
}

Fields& Fields::NotEmpty() {
    if (!lastListed_) return *this;
    FieldEntry& e = entries_.back();
    RS_ASSERT(e.ops->kind == FieldKind::Text, "NotEmpty on a field that is not text");
    e.limit.notEmpty = true;
    return *this;
}

// Finds the field by its address, so `field` must point into `owner` itself and not to a copy of
// the value.
std::string FieldLimitProblem(const Behaviour& owner, const void* field) {
    Fields fields;
    const_cast<Behaviour&>(owner).Reflect(fields);  // listing the fields changes nothing
    for (const FieldEntry& e : fields.entries())
        if (e.ptr == field) return LimitProblem(e);
    RS_ASSERT(false, "FieldLimitProblem asked about a field its owner does not reflect");
    return {};
}

void KeepFieldsWithinLimits(Behaviour& b) {
    Fields fields;
    b.Reflect(fields);
    // Made only at the first broken limit, so a behaviour whose fields all pass costs no second
    // object. It must outlive defaultFields, whose entries point into it.
    std::unique_ptr<Behaviour> defaults;
    Fields defaultFields;
    for (size_t i = 0; i < fields.entries().size(); ++i) {
        const FieldEntry& e = fields.entries()[i];
        std::string problem = LimitProblem(e);
        if (problem.empty()) continue;
        if (!defaults) {
            // typeid gives the type the object really has, not Behaviour, so the default instance
            // lists the same fields.
            const TypeInfo* info = TypeRegistry::Get().Find(std::type_index(typeid(b)));
            RS_ASSERT(info && info->makeBehaviour, "a behaviour of an unregistered type");
            // With no way to make defaults, the fields keep their values.
            if (!info || !info->makeBehaviour) return;
            defaults = info->makeBehaviour();
            defaults->Reflect(defaultFields);
        }
        // The shared index is right only while Reflect lists the same fields in the same order for
        // both objects.
        const FieldEntry& d = defaultFields.entries()[i];
        ReportField(b, e.name, problem, d.ops->save(d.ptr).dump());
        e.ops->copy(e.ptr, d.ptr, CloneContext{});
    }
}

}  // namespace rs
