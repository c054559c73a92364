/*
 * Collects the input for building a navmesh: a triangle soup with its bounds, and vertical prisms
 * to carve out of it. Boxes are turned into eight world-space corners first; a solid box then
 * becomes twelve triangles, while a carve box is flattened to a convex outline in (x, z) plus a
 * height range. Solid geometry goes in through AddTriangle and carves through AddCarveVolume,
 * which hold the final checks. Carves leave the bounds untouched.
 */
#include "NavGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

namespace rs::detail {
namespace {

// Bits 0, 1 and 2 of a corner's index pick the positive side in x, y and z: corner 5 (binary 101)
// is +x, -y, +z. The face table in AddBox relies on this numbering.
std::array<glm::vec3, 8> BoxCorners(const glm::mat4& world, const glm::vec3& center, const glm::vec3& size) {
    std::array<glm::vec3, 8> c;
    const glm::vec3 h = size * 0.5f;
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 local = center + glm::vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
        c[i] = glm::vec3(world * glm::vec4(local, 1.0f));
    }
    return c;
}

// Positive when o, a, b turn left, zero when they lie on one line.
float Cross2(const glm::vec2& o, const glm::vec2& a, const glm::vec2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Andrew's monotone chain; counter-clockwise in (x, z) with x right and z up the page.
std::vector<glm::vec2> ConvexHull(std::vector<glm::vec2> pts) {
    std::sort(pts.begin(), pts.end(), [](const glm::vec2& a, const glm::vec2& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    // Sorting on both coordinates puts equal points side by side, as std::unique needs; an upright
    // box's eight corners shrink to four here.
    pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
    if (pts.size() < 3) return pts;
    std::vector<glm::vec2> hull(pts.size() * 2);
    size_t k = 0;
    // Lower chain, left to right. Popping on zero as well drops points in the middle of a straight
    // edge.
    for (size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && Cross2(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
        hull[k++] = pts[i];
    }
    // Upper chain, right to left; `t` stops it from popping the finished lower chain.
    for (size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && Cross2(hull[k - 2], hull[k - 1], pts[i - 1]) <= 0) --k;
        hull[k++] = pts[i - 1];
    }
    // The upper chain ends on the starting point again, so the last entry goes. Points all on one
    // line leave just two.
    hull.resize(k - 1);
    return hull;
}

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

int NavGeometry::AddVertex(const glm::vec3& v) {
    // The first vertex replaces the zero bounds, so the origin isn't counted as geometry.
    if (triangles_.empty() && vertices_.empty()) {
        boundsMin_ = boundsMax_ = v;
    } else {
        boundsMin_ = glm::min(boundsMin_, v);
        boundsMax_ = glm::max(boundsMax_, v);
    }
    vertices_.insert(vertices_.end(), {v.x, v.y, v.z});
    return static_cast<int>(vertices_.size() / 3 - 1);
}

void NavGeometry::AddTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    if (!Finite(a) || !Finite(b) || !Finite(c))
        throw std::invalid_argument("navmesh geometry: triangle with a non-finite vertex");
    // Vertices aren't shared: the second triangle gets indices 3, 4, 5.
    const int ia = AddVertex(a), ib = AddVertex(b), ic = AddVertex(c);
    triangles_.insert(triangles_.end(), {ia, ib, ic});
}

void NavGeometry::AddBox(const glm::mat4& world, const glm::vec3& center, const glm::vec3& size) {
    if (size.x < 0 || size.y < 0 || size.z < 0)
        throw std::invalid_argument("navmesh geometry: box with a negative size");
    const auto c = BoxCorners(world, center, size);
    // Each face as corner indices around it and its local outward normal; the winding is chosen
    // against the normal carried through `world`, which stays right for flat or mirrored boxes.
    struct Face {
        int corner[4];
        glm::vec3 normal;
    };
    static const Face kFaces[6] = {
        {{0, 2, 6, 4}, {-1, 0, 0}}, {{1, 5, 7, 3}, {1, 0, 0}},  //
        {{0, 4, 5, 1}, {0, -1, 0}}, {{2, 3, 7, 6}, {0, 1, 0}},  //
        {{0, 1, 3, 2}, {0, 0, -1}}, {{4, 6, 7, 5}, {0, 0, 1}},
    };
    const glm::mat3 linear(world);
    for (const auto& f : kFaces) {
        const glm::vec3 a = c[f.corner[0]], cc = c[f.corner[2]];
        glm::vec3 b = c[f.corner[1]], d = c[f.corner[3]];
        // Swapping the two opposite corners reverses both triangles. With an identity `world`, the
        // first face's corners give a +x cross product against a -x normal, so they are swapped.
        if (glm::dot(glm::cross(b - a, cc - a), linear * f.normal) < 0) std::swap(b, d);
        AddTriangle(a, b, cc);
        AddTriangle(a, cc, d);
    }
}

void NavGeometry::AddCarveBox(const glm::mat4& world, const glm::vec3& center, const glm::vec3& size) {
    if (size.x < 0 || size.y < 0 || size.z < 0)
        throw std::invalid_argument("navmesh geometry: carve box with a negative size");
    const auto c = BoxCorners(world, center, size);
    NavCarveVolume v;
    v.yMin = v.yMax = c[0].y;
    std::vector<glm::vec2> pts;
    for (const auto& p : c) {
        if (!Finite(p)) throw std::invalid_argument("navmesh geometry: carve box with a non-finite corner");
        pts.emplace_back(p.x, p.z);
        v.yMin = std::min(v.yMin, p.y);
        v.yMax = std::max(v.yMax, p.y);
    }
    // A tilted box is carved as the upright prism around it, larger than the box itself. One seen
    // edge-on from above has no area and is refused by AddCarveVolume.
    v.footprint = ConvexHull(std::move(pts));
    AddCarveVolume(std::move(v));
}

void NavGeometry::AddCarveVolume(NavCarveVolume volume) {
    if (volume.footprint.size() < 3)
        throw std::invalid_argument("navmesh geometry: carve volume needs a footprint of at least 3 points, got " +
                                    std::to_string(volume.footprint.size()));
    // Written negated so that NaN heights are refused too; equal heights pass.
    if (!(volume.yMax >= volume.yMin))
        throw std::invalid_argument("navmesh geometry: carve volume with yMax below yMin");
    carves_.push_back(std::move(volume));
}

void NavGeometry::Clear() {
    vertices_.clear();
    triangles_.clear();
    carves_.clear();
    boundsMin_ = boundsMax_ = glm::vec3(0);
}

}  // namespace rs::detail
