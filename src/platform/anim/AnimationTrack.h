#pragma once
// One keyframed track of an animation state: a property of the animated object (or of a child
// named by a path) and its keys in seconds.
//
// In scene files:
//   { "path": "Platform", "property": "localPosition.y", "interpolation": "Linear",
//     "keys": [[0, 0], [1.5, 2.4]] }
// Each key is [time, value...] with as many values as the property has: 3 for "localPosition",
// "localEuler" (degrees) and "localScale", 1 for a single axis, 4 for "color" (r, g, b, a
// in 0..1; a key may also be [time, "#rrggbbaa"]), 1 for "color.a" and "active" (> 0.5 is active).
// "path" is empty for the animator's own object. Keys must be in ascending time.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Reflect.h"

namespace rs {

enum class AnimatedProperty : uint8_t {
    LocalPosition, LocalPositionX, LocalPositionY, LocalPositionZ,
    LocalEuler, LocalEulerX, LocalEulerY, LocalEulerZ,
    LocalScale, LocalScaleX, LocalScaleY, LocalScaleZ,
    Color, ColorA,
    Active,
};

// Between keys: straight lines, held values, or an ease in and out.
enum class KeyInterpolation : uint8_t { Linear, Step, Smooth };

}  // namespace rs

RS_ENUM_NAMES(rs::AnimatedProperty, "localPosition", "localPosition.x", "localPosition.y", "localPosition.z",
              "localEuler", "localEuler.x", "localEuler.y", "localEuler.z",
              "localScale", "localScale.x", "localScale.y", "localScale.z", "color", "color.a", "active")
RS_ENUM_NAMES(rs::KeyInterpolation, "Linear", "Step", "Smooth")

namespace rs {

// The animated values of one object, as channels: 0-2 local position, 3-5 local Euler angles,
// 6-8 local scale, 9-12 colour, 13 active.
constexpr int kAnimChannelCount = 14;
struct PropertyChannels {
    int first;  // first channel
    int count;  // number of values
};
// Inline: the animator asks for every track it evaluates, every frame.
constexpr PropertyChannels ChannelsOf(AnimatedProperty p) {
    switch (p) {
        case AnimatedProperty::LocalPosition: return {0, 3};
        case AnimatedProperty::LocalPositionX: return {0, 1};
        case AnimatedProperty::LocalPositionY: return {1, 1};
        case AnimatedProperty::LocalPositionZ: return {2, 1};
        case AnimatedProperty::LocalEuler: return {3, 3};
        case AnimatedProperty::LocalEulerX: return {3, 1};
        case AnimatedProperty::LocalEulerY: return {4, 1};
        case AnimatedProperty::LocalEulerZ: return {5, 1};
        case AnimatedProperty::LocalScale: return {6, 3};
        case AnimatedProperty::LocalScaleX: return {6, 1};
        case AnimatedProperty::LocalScaleY: return {7, 1};
        case AnimatedProperty::LocalScaleZ: return {8, 1};
        case AnimatedProperty::Color: return {9, 4};
        case AnimatedProperty::ColorA: return {12, 1};
        case AnimatedProperty::Active: return {13, 1};
    }
    return {0, 0};
}

struct Keyframe {
    float time = 0;                  // seconds from the state's start; the loader refuses a negative one
    std::array<float, 4> value{};    // the first ChannelsOf(property).count entries are used
};

struct AnimationTrack {
    std::string path;  // child path from the animated object ("" for the object itself)
    AnimatedProperty property = AnimatedProperty::LocalPosition;
    KeyInterpolation interpolation = KeyInterpolation::Linear;
    std::vector<Keyframe> keys;  // ascending time, at least one

    // Writes the track's values at `time` (seconds; clamped to the keys) into `out`, starting at
    // out[0].
    void Evaluate(float time, float* out) const;
    float endTime() const { return keys.empty() ? 0 : keys.back().time; }
};

template <>
struct FieldTraits<AnimationTrack> : PlainCopy<AnimationTrack> {
    static void Load(AnimationTrack& f, const Json& v, LoadContext& ctx);
    static Json Save(const AnimationTrack& f);
};

}  // namespace rs
