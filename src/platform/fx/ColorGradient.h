#pragma once
// A colour over a particle's life (0 at birth, 1 at death), by straight lines between keys; it
// multiplies the particle's start colour. In files one colour, or [[t, colour], ...] with t
// ascending in 0..1 and each colour in any colour form ([r, g, b, a] or "#rrggbbaa"). Empty: white.
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Reflect.h"

namespace rs {

struct ColorKey {
    float t = 0;
    Color color;
};

struct ColorGradient {
    std::vector<ColorKey> keys;
    ColorGradient() = default;
    ColorGradient(std::initializer_list<ColorKey> k) : keys(k) {}
    Color Evaluate(float t) const;
    bool empty() const { return keys.empty(); }
};

template <>
struct FieldTraits<ColorGradient> : PlainCopy<ColorGradient> {
    static void Load(ColorGradient& f, const Json& v, LoadContext& ctx);
    static Json Save(const ColorGradient& f);
};

}  // namespace rs
