#pragma once
// A value over a particle's life (0 at birth, 1 at death), by straight lines between keys. In
// files a plain number (constant) or [[t, value], ...] with t ascending in 0..1. Empty: 1.
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Reflect.h"

namespace rs {

struct FloatCurve {
    std::vector<Vec2> keys;  // (t, value), t ascending
    FloatCurve() = default;
    FloatCurve(std::initializer_list<Vec2> k) : keys(k) {}
    float Evaluate(float t) const;
    bool empty() const { return keys.empty(); }
};

template <>
struct FieldTraits<FloatCurve> : PlainCopy<FloatCurve> {
    static void Load(FloatCurve& f, const Json& v, LoadContext& ctx);
    static Json Save(const FloatCurve& f);
};

}  // namespace rs
