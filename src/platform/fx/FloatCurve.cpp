/*
 * Evaluates a piecewise linear curve and converts it to and from JSON. Before the first key and
 * after the last, the end values hold. Load checks that t ascends, which Evaluate's search depends
 * on, and replaces the target only once the whole input has passed.
 */
#include "FloatCurve.h"

#include <string>

namespace rs {

float FloatCurve::Evaluate(float t) const {
    if (keys.empty()) return 1.0f;
    if (t <= keys.front().x) return keys.front().y;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t < keys[i].x) {
            const Vec2& a = keys[i - 1];
            const Vec2& b = keys[i];
            // With keys (0, 1) and (0.5, 3), t = 0.125 gives u = 0.25 and the value 1.5.
            float u = b.x > a.x ? (t - a.x) / (b.x - a.x) : 1.0f;
            return a.y + (b.y - a.y) * u;
        }
    }
    return keys.back().y;
}

void FieldTraits<FloatCurve>::Load(FloatCurve& f, const Json& v, LoadContext&) {
    FloatCurve c;
    if (v.is_number()) {
        c.keys.push_back({0, v.get<float>()});
    } else if (v.is_array()) {
        for (size_t i = 0; i < v.size(); ++i) {
            const Json& k = v[i];
            if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number())
                throw FieldError("[" + std::to_string(i) + "]: expected [t, value], got " + JsonTypeName(k));
            Vec2 key(k[0].get<float>(), k[1].get<float>());
            if (key.x < 0 || key.x > 1) throw FieldError("[" + std::to_string(i) + "]: t must be within 0..1");
            if (!c.keys.empty() && key.x < c.keys.back().x)
                throw FieldError("[" + std::to_string(i) + "]: keys must be in ascending t");
            c.keys.push_back(key);
        }
    } else {
        ThrowExpected("a number or [[t, value], ...]", v);
    }
    f = std::move(c);
}

// A constant is written as [[0, value]], not as a plain number; both load to the same curve.
Json FieldTraits<FloatCurve>::Save(const FloatCurve& f) {
    Json a = Json::array();
    for (const Vec2& k : f.keys) a.push_back(Json::array({k.x, k.y}));
    return a;
}

}  // namespace rs
