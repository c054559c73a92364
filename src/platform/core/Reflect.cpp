#include "Reflect.h"

#include <cmath>
#include <cstdio>
#include <limits>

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
    f = math::Euler(e);
}
Json FieldTraits<Quat>::Save(const Quat& f) {
    Vec3 e = math::EulerOf(f);
    return Json::array({e.x, e.y, e.z});
}

void FieldTraits<Color>::Load(Color& f, const Json& v, LoadContext&) {
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            float ch[4] = {1, 1, 1, 1};
            bool ok = true;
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
    for (auto it = value.begin(); it != value.end(); ++it) {
        const FieldEntry* e = fields.Find(it.key());
        if (!e) throw FieldError("unknown field \"" + it.key() + "\"");
        try {
            e->ops->load(e->ptr, it.value(), ctx);
        } catch (const FieldError& err) {
            throw FieldError(it.key() + ": " + err.what());
        }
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
    for (size_t i = 0; i < d.size() && i < s.size(); ++i) d[i].ops->copy(d[i].ptr, s[i].ptr, ctx);
}

}  // namespace rs
