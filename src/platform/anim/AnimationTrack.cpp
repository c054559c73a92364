/*
 * Samples a keyframed track at a given time and converts tracks from and to JSON. Loading checks
 * the shape of each key against the animated property and rejects unordered times, because
 * Evaluate searches the keys by time and relies on that order. Errors gain a prefix at each level,
 * so a message names the field or key it belongs to.
 */
#include "AnimationTrack.h"

#include <algorithm>

namespace rs {

// With no keys `out` is left untouched, so the caller has to supply the values for that case.
void AnimationTrack::Evaluate(float time, float* out) const {
    const int n = ChannelsOf(property).count;
    if (keys.empty()) return;
    // First key after `time`; keys are few, so a binary search only pays on long tracks.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    // Before the first key or after the last: hold it. (A plain loop: n is 1 to 4, too few for
    // a library copy.)
    if (next == keys.begin() || next == keys.end()) {
        const Keyframe& held = next == keys.begin() ? keys.front() : keys.back();
        for (int i = 0; i < n; ++i) out[i] = held.value[i];
        return;
    }
    // Here a.time <= time < b.time. When two keys share a time, the later one becomes `a` from
    // that moment on, which gives an instant jump.
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    float span = b.time - a.time;
    // The fraction of the way from a to b: with keys [0, 0] and [1.5, 2.4], time 0.5 gives u = 1/3
    // and a linear value of 0.8.
    float u = span > 0 ? (time - a.time) / span : 1.0f;
    switch (interpolation) {
        case KeyInterpolation::Step: u = 0; break;
        // Flat at both ends, so motion starts and stops gently: u = 0.25 becomes 0.15625, while
        // 0.5 stays 0.5.
        case KeyInterpolation::Smooth: u = u * u * (3 - 2 * u); break;
        case KeyInterpolation::Linear: break;
    }
    for (int i = 0; i < n; ++i) out[i] = a.value[i] + (b.value[i] - a.value[i]) * u;
}

namespace {

const char* ValueShape(AnimatedProperty p) {
    switch (ChannelsOf(p).count) {
        case 1: return "[time, value]";
        case 3: return "[time, x, y, z]";
        default: return "[time, r, g, b, a] or [time, \"#rrggbbaa\"]";
    }
}

Keyframe LoadKey(const Json& k, AnimatedProperty property, LoadContext& ctx) {
    const int n = ChannelsOf(property).count;
    const std::string shape = ValueShape(property);
    if (!k.is_array() || k.empty()) ThrowExpected(shape.c_str(), k);
    Keyframe key;
    if (!k[0].is_number()) throw FieldError("expected " + shape + ": the time is " + JsonTypeName(k[0]));
    key.time = k[0].get<float>();
    if (key.time < 0) throw FieldError("a key's time must not be negative");
    if (property == AnimatedProperty::Color && k.size() == 2 && k[1].is_string()) {
        Color c;
        FieldTraits<Color>::Load(c, k[1], ctx);
        key.value = {c.r, c.g, c.b, c.a};
        return key;
    }
    // A colour may leave out alpha.
    const bool colourWithoutAlpha = property == AnimatedProperty::Color && k.size() == 4;
    // This check also bounds the copy below: at most five elements pass, the time and four values,
    // which is what key.value can hold.
    if (static_cast<int>(k.size()) != n + 1 && !colourWithoutAlpha)
        throw FieldError("expected " + shape + " for property \"" + EnumNames<AnimatedProperty>::names[static_cast<size_t>(property)] +
                         "\", got " + std::to_string(k.size()) + " numbers");
    // The fourth entry starts at 1 so that a colour given without alpha is opaque; properties with
    // fewer values do not read it.
    key.value = {0, 0, 0, 1};
    for (size_t i = 1; i < k.size(); ++i) {
        if (!k[i].is_number())
            throw FieldError("expected " + shape + ": element " + std::to_string(i) + " is " + JsonTypeName(k[i]));
        key.value[i - 1] = k[i].get<float>();
    }
    return key;
}

}  // namespace

void FieldTraits<AnimationTrack>::Load(AnimationTrack& f, const Json& v, LoadContext& ctx) {
    if (!v.is_object()) ThrowExpected("a track {\"path\", \"property\", \"keys\"}", v);
    // Unknown names are refused, so a misspelt optional field such as "interpolation" is reported
    // instead of silently falling back to its default.
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it.key() != "path" && it.key() != "property" && it.key() != "interpolation" && it.key() != "keys")
            throw FieldError("unknown field \"" + it.key() + "\" (a track has path, property, interpolation, keys)");
    // Filled separately and moved into `f` at the end, so a failed load leaves the caller's track
    // as it was.
    AnimationTrack t;
    if (v.contains("path")) {
        try {
            FieldTraits<std::string>::Load(t.path, v["path"], ctx);
        } catch (const FieldError& e) {
            throw FieldError(std::string("path: ") + e.what());
        }
    }
    // Needed before the keys, because the property decides how many values each key must have.
    if (!v.contains("property")) throw FieldError("a track needs a \"property\"");
    try {
        FieldTraits<AnimatedProperty>::Load(t.property, v["property"], ctx);
    } catch (const FieldError& e) {
        throw FieldError(std::string("property: ") + e.what());
    }
    if (v.contains("interpolation")) {
        try {
            FieldTraits<KeyInterpolation>::Load(t.interpolation, v["interpolation"], ctx);
        } catch (const FieldError& e) {
            throw FieldError(std::string("interpolation: ") + e.what());
        }
    }
    if (!v.contains("keys") || !v["keys"].is_array() || v["keys"].empty())
        throw FieldError("a track needs \"keys\": a non-empty array of " + std::string(ValueShape(t.property)));
    const Json& keys = v["keys"];
    for (size_t i = 0; i < keys.size(); ++i) {
        try {
            t.keys.push_back(LoadKey(keys[i], t.property, ctx));
            // Equal times are accepted and make a jump. The check sits inside the try so that its
            // message also gets the "keys[i]" prefix.
            if (i > 0 && t.keys[i].time < t.keys[i - 1].time)
                throw FieldError("keys must be in ascending time (" + std::to_string(t.keys[i].time) + " comes after " +
                                 std::to_string(t.keys[i - 1].time) + ")");
        } catch (const FieldError& e) {
            throw FieldError("keys[" + std::to_string(i) + "]: " + e.what());
        }
    }
    f = std::move(t);
}

// Writes the form that Load accepts, with defaults spelled out. A colour comes out as four numbers
// even if it was read from a hex string or without alpha.
Json FieldTraits<AnimationTrack>::Save(const AnimationTrack& f) {
    Json o = Json::object();
    o["path"] = f.path;
    o["property"] = FieldTraits<AnimatedProperty>::Save(f.property);
    o["interpolation"] = FieldTraits<KeyInterpolation>::Save(f.interpolation);
    Json keys = Json::array();
    const int n = ChannelsOf(f.property).count;
    for (const Keyframe& k : f.keys) {
        Json key = Json::array({k.time});
        for (int i = 0; i < n; ++i) key.push_back(k.value[i]);
        keys.push_back(std::move(key));
    }
    o["keys"] = std::move(keys);
    return o;
}

}  // namespace rs
