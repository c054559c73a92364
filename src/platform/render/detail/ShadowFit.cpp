#include "platform/render/detail/ShadowFit.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace rs::detail {

namespace {

constexpr int kMaxPolygon = 16;  // a quad cut by six planes has at most ten corners

// Keeps the part of a convex polygon where the coordinate `axis` is on the kept side of `at`.
int ClipPolygon(const Vec3* in, int n, int axis, float at, bool keepBelow, Vec3* out) {
    int m = 0;
    auto inside = [&](const Vec3& p) { return keepBelow ? p[axis] <= at : p[axis] >= at; };
    for (int i = 0; i < n; ++i) {
        const Vec3& a = in[i];
        const Vec3& b = in[(i + 1) % n];
        const bool ia = inside(a), ib = inside(b);
        if (ia) out[m++] = a;
        if (ia != ib) {
            const float t = (at - a[axis]) / (b[axis] - a[axis]);
            Vec3 p = a + (b - a) * t;
            p[axis] = at;
            out[m++] = p;
        }
    }
    return m;
}

}  // namespace

bool ViewSliceInBox(const Vec3 (&c)[8], const Vec3& boxMin, const Vec3& boxMax, const Mat4& orient, ShadowBox& out) {
    // The slice's six faces as corner cycles.
    static constexpr int kFaces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                         {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    Vec3 lo(INFINITY), hi(-INFINITY);
    auto take = [&](const Vec3& world) {
        const Vec3 p = Vec3(orient * Vec4(world, 1));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    };
    // The meeting of two convex solids has its corners on the faces of one cut by the other,
    // or at corners of the other inside the one: the slice's faces cut to the box, then the
    // box's corners inside the slice.
    Vec3 a[kMaxPolygon], b[kMaxPolygon];
    for (const auto& face : kFaces) {
        int n = 4;
        for (int k = 0; k < 4; ++k) a[k] = c[face[k]];
        for (int axis = 0; axis < 3 && n > 0; ++axis) {
            n = ClipPolygon(a, n, axis, boxMin[axis], false, b);
            n = ClipPolygon(b, n, axis, boxMax[axis], true, a);
        }
        for (int k = 0; k < n; ++k) take(a[k]);
    }
    Vec3 centre(0);
    for (const Vec3& p : c) centre += p * 0.125f;
    Vec4 planes[6];
    for (int f = 0; f < 6; ++f) {
        const Vec3 p0 = c[kFaces[f][0]], p1 = c[kFaces[f][1]], p2 = c[kFaces[f][2]];
        Vec3 n = glm::cross(p1 - p0, p2 - p0);
        if (glm::dot(n, centre - p0) < 0) n = -n;  // inward
        planes[f] = Vec4(n, -glm::dot(n, p0));
    }
    for (int k = 0; k < 8; ++k) {
        const Vec3 p(k & 1 ? boxMax.x : boxMin.x, k & 2 ? boxMax.y : boxMin.y, k & 4 ? boxMax.z : boxMin.z);
        bool in = true;
        for (const Vec4& q : planes) in = in && glm::dot(Vec3(q), p) + q.w >= 0;
        if (in) take(p);
    }
    if (!(lo.x <= hi.x)) return false;
    out.lo = lo;
    out.hi = hi;
    return true;
}

bool PlacementServes(const ShadowPlacement& current, const ShadowBox& need, int size) {
    if (!current.valid || current.size != size) return false;
    const ShadowBox& b = current.box;
    if (need.lo.x < b.lo.x || need.lo.y < b.lo.y || need.hi.x > b.hi.x || need.hi.y > b.hi.y) return false;
    if (need.lo.z - kShadowCasterReach < b.lo.z || need.hi.z > b.hi.z) return false;
    // Not much coarser than the map a fresh fit would give (the view came nearer).
    const Vec2 fresh = PlaceShadowMap(need, size).texel;
    return current.texel.x <= fresh.x * 1.3f && current.texel.y <= fresh.y * 1.3f;
}

ShadowPlacement PlaceShadowMap(const ShadowBox& need, int size) {
    ShadowPlacement p;
    p.size = size;
    p.valid = true;
    for (int axis = 0; axis < 2; ++axis) {
        const float extent = std::max(need.hi[axis] - need.lo[axis], 0.5f);
        const float margin = 0.1f * extent;
        // Up to the next quarter octave, so the texel size holds while the view's size wobbles.
        const float wanted = (extent + 3 * margin) / static_cast<float>(size);
        const float texel = std::exp2(std::ceil(std::log2(wanted) * 4.0f) / 4.0f);
        p.texel[axis] = texel;
        p.box.lo[axis] = std::floor((need.lo[axis] - margin) / texel) * texel;
        p.box.hi[axis] = p.box.lo[axis] + texel * static_cast<float>(size);
    }
    // Depth: casters a long way towards the light, and room both ways so a small move keeps it.
    p.box.lo.z = std::floor((need.lo.z - kShadowCasterReach - 10.0f) / 10.0f) * 10.0f;
    p.box.hi.z = std::ceil((need.hi.z + 10.0f) / 10.0f) * 10.0f;
    return p;
}

Mat4 ShadowViewProjection(const ShadowPlacement& p, const Mat4& orient) {
    return glm::orthoLH_NO(p.box.lo.x, p.box.hi.x, p.box.lo.y, p.box.hi.y, p.box.lo.z, p.box.hi.z) * orient;
}

}  // namespace rs::detail
