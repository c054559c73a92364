#pragma once
// Where the sun's shadow map lies. The map covers only what the view sees of the shadow
// receivers (the view's slice out to the shadow distance, cut to the receivers' box), seen from
// the light, and keeps its place while that stays inside it: a map that does not move can keep
// what the static scene casts from one frame to the next.
#include "platform/core/Math.h"

namespace rs::detail {

// The light's orientation space: x, y across the light, z along it (metres).
struct ShadowBox {
    Vec3 lo{0}, hi{0};
};

// Bounds, in the space of `orient` (a rotation), of the view slice given by its eight corners
// (near then far; −x then +x; −y then +y), cut to the world box [boxMin, boxMax]. False when
// they do not meet.
bool ViewSliceInBox(const Vec3 (&corners)[8], const Vec3& boxMin, const Vec3& boxMax, const Mat4& orient,
                    ShadowBox& out);

// A shadow map's placement in the light's space: texel size per axis and the box it covers.
struct ShadowPlacement {
    ShadowBox box;       // x, y: the map's edges; z: near (towards the light) and far
    Vec2 texel{0};       // metres per texel across the light
    int size = 0;        // texels per side
    bool valid = false;
};

// Metres casters may stand towards the light from the nearest receiver and still cast on it.
constexpr float kShadowCasterReach = 100.0f;

// Whether `current` still serves a view needing `need` with a map of `size` texels: the need
// lies inside it (casters' reach included) and it is not much larger than a fresh fit.
bool PlacementServes(const ShadowPlacement& current, const ShadowBox& need, int size);
// A fresh placement for `need`: a margin round it, texel sizes in steps of a quarter octave and
// edges on whole texels, so small moves of the view keep it and shadows do not crawl.
ShadowPlacement PlaceShadowMap(const ShadowBox& need, int size);
// World → shadow clip space (OpenGL depth −1..1) of a placement.
Mat4 ShadowViewProjection(const ShadowPlacement& p, const Mat4& orient);

}  // namespace rs::detail
