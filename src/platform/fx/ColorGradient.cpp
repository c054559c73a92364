/*
 * Blends a gradient's colour between its keys and converts gradients to and from JSON. Evaluate
 * takes the first key past t, so it relies on ascending keys; Load enforces that order, but keys
 * filled in by code are not checked. Load fills a separate gradient, so the target keeps its old
 * keys when an entry is refused.
 */
#include "ColorGradient.h"

#include <string>

namespace rs {

Color ColorGradient::Evaluate(float t) const {
    if (keys.empty()) return Color::White();
    if (t <= keys.front().t) return keys.front().color;
    for (size_t i = 1; i < keys.size(); ++i) {
        // Two keys at one t make a hard step: with keys at 0, 0.5, 0.5 and 1, t = 0.5 passes both
        // middle keys and starts from the later one.
        if (t < keys[i].t) {
            const ColorKey& a = keys[i - 1];
            const ColorKey& b = keys[i];
            float u = b.t > a.t ? (t - a.t) / (b.t - a.t) : 1.0f;
            return Lerp(a.color, b.color, u);
        }
    }
    return keys.back().color;
}

void FieldTraits<ColorGradient>::Load(ColorGradient& f, const Json& v, LoadContext& ctx) {
    ColorGradient g;
    // An array starting with a number is one colour, not a key list.
    const bool single = v.is_string() || (v.is_array() && !v.empty() && v[0].is_number());
    if (single) {
        ColorKey k;
        FieldTraits<Color>::Load(k.color, v, ctx);
        g.keys.push_back(k);
    } else if (v.is_array()) {
        for (size_t i = 0; i < v.size(); ++i) {
            const std::string at = "[" + std::to_string(i) + "]: ";
            const Json& k = v[i];
            if (!k.is_array() || k.size() != 2 || !k[0].is_number())
                throw FieldError(at + "expected [t, colour]");
            ColorKey key;
            key.t = k[0].get<float>();
            if (key.t < 0 || key.t > 1) throw FieldError(at + "t must be within 0..1");
            if (!g.keys.empty() && key.t < g.keys.back().t) throw FieldError(at + "keys must be in ascending t");
            try {
                FieldTraits<Color>::Load(key.color, k[1], ctx);
            } catch (const FieldError& e) {
                throw FieldError(at + e.what());
            }
            g.keys.push_back(key);
        }
    } else {
        ThrowExpected("a colour or [[t, colour], ...]", v);
    }
    f = std::move(g);
}

Json FieldTraits<ColorGradient>::Save(const ColorGradient& f) {
    Json a = Json::array();
    for (const ColorKey& k : f.keys) a.push_back(Json::array({k.t, FieldTraits<Color>::Save(k.color)}));
    return a;
}

}  // namespace rs
