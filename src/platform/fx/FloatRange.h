#pragma once
// A value picked anew for each particle between `min` and `max` (both included). In files a
// plain number (always that value) or [min, max].
#include "platform/core/Reflect.h"

namespace rs {

namespace detail {
class FxRandom;
}

struct FloatRange {
    float min = 0;
    float max = 0;
    FloatRange() = default;
    FloatRange(float v) : min(v), max(v) {}  // NOLINT: a constant reads like a number
    FloatRange(float lo, float hi) : min(lo), max(hi) {}
    float Sample(detail::FxRandom& random) const;
    friend bool operator==(const FloatRange&, const FloatRange&) = default;
};

template <>
struct FieldTraits<FloatRange> : PlainCopy<FloatRange> {
    static void Load(FloatRange& f, const Json& v, LoadContext& ctx);
    static Json Save(const FloatRange& f);
    // A limit declared on a range holds for both ends.
    static constexpr bool kSinglePrecision = true;
    static int Numbers(const FloatRange& f, double* out) {
        out[0] = f.min;
        out[1] = f.max;
        return 2;
    }
};

}  // namespace rs
