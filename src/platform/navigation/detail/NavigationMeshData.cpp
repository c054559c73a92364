/*
 * Owns a Detour navmesh with its query object and answers nearest-point and path questions on it.
 * A point is first snapped to a polygon by FindNearest, and FindPath then links two such points
 * through a polygon corridor that is pulled tight into corners. Lookups that find nothing give an
 * empty optional or a path without corners, not an exception.
 */
#include "NavigationMeshData.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <stdexcept>

namespace rs::detail {
namespace {
// Bounds the search: once the nodes run out, Detour returns the best path found so far, marked
// partial.
constexpr int kQueryNodes = 4096;
constexpr int kMaxStraightPath = 256;
}  // namespace

// Paths with no corner or only one have length 0. Corners at (0,0,0), (3,0,0) and (3,0,4) give 3 +
// 4 = 7.
float NavPath::Length() const {
    float len = 0;
    for (size_t i = 1; i < corners.size(); ++i) len += glm::distance(corners[i - 1], corners[i]);
    return len;
}

// Takes ownership of the mesh, even when it throws. A null mesh is valid and stands for an empty
// one.
NavigationMeshData::NavigationMeshData(dtNavMesh* mesh, const NavBuildSettings& settings)
    : mesh_(mesh), filter_(std::make_unique<dtQueryFilter>()), settings_(settings) {
    if (!mesh_) return;
    query_ = dtAllocNavMeshQuery();
    if (!query_ || dtStatusFailed(query_->init(mesh_, kQueryNodes))) {
        // The destructor does not run when a constructor throws, so both objects are released by
        // hand.
        dtFreeNavMeshQuery(query_);
        dtFreeNavMesh(mesh_);
        throw std::runtime_error("navmesh: cannot initialise the Detour query");
    }
    // Through a non-const pointer, getTile(int) would resolve to Detour's private overload and not
    // compile.
    const dtNavMesh* m = mesh_;
    for (int i = 0; i < m->getMaxTiles(); ++i) {
        const dtMeshTile* tile = m->getTile(i);
        // The tile slots are rounded up to a power of two and empty tiles are never added, so
        // unused slots have no header.
        if (!tile || !tile->header) continue;
        ++tileCount_;
        polyCount_ += tile->header->polyCount;
    }
}

NavigationMeshData::~NavigationMeshData() {
    // The query refers to the mesh, so it goes first.
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
}

std::optional<NavPoint> NavigationMeshData::FindNearest(const glm::vec3& point, const glm::vec3& halfExtents) const {
    if (Empty()) return std::nullopt;
    const float p[3] = {point.x, point.y, point.z};
    const float ext[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
    dtPolyRef ref = 0;
    float nearest[3];
    // Detour reports success with a reference of 0 when the box holds no polygon, so the status
    // alone is not enough.
    if (dtStatusFailed(query_->findNearestPoly(p, ext, filter_.get(), &ref, nearest)) || ref == 0)
        return std::nullopt;
    return NavPoint{{nearest[0], nearest[1], nearest[2]}, ref};
}

std::optional<NavPoint> NavigationMeshData::NearestPoint(const glm::vec3& point, float maxDistance) const {
    // Written this way to turn away NaN as well as negative distances.
    if (!(maxDistance >= 0)) return std::nullopt;
    // Detour picks the nearest polygon in a box and prefers one right below the point; the box's
    // answer is then held to the sphere.
    auto hit = FindNearest(point, glm::vec3(maxDistance));
    // A box of half size 2 reaches about 3.46 m at its corners, beyond the distance asked for.
    if (!hit || glm::distance(hit->position, point) > maxDistance) return std::nullopt;
    return hit;
}

NavPath NavigationMeshData::FindPath(const NavPoint& from, const NavPoint& to) const {
    NavPath result;
    if (Empty() || from.poly == 0 || to.poly == 0) return result;
    dtPolyRef polys[kMaxPathPolys];
    int npolys = 0;
    const float a[3] = {from.position.x, from.position.y, from.position.z};
    const float b[3] = {to.position.x, to.position.y, to.position.z};
    const dtStatus st = query_->findPath(from.poly, to.poly, a, b, filter_.get(), polys, &npolys, kMaxPathPolys);
    if (dtStatusFailed(st) || npolys == 0) return result;
    float end[3] = {b[0], b[1], b[2]};
    // The corridor also stops short of the goal when it fills all kMaxPathPolys entries, so the
    // last polygon is compared as well as the status.
    result.partial = polys[npolys - 1] != to.poly || dtStatusDetail(st, DT_PARTIAL_RESULT);
    // A partial path ends at the point of its last polygon nearest to the goal.
    if (polys[npolys - 1] != to.poly) query_->closestPointOnPoly(polys[npolys - 1], b, end, nullptr);
    float straight[kMaxStraightPath * 3];
    int nstraight = 0;
    // Reduces the polygon corridor to the points where the path turns, plus its two ends.
    query_->findStraightPath(a, end, polys, npolys, straight, nullptr, nullptr, &nstraight, kMaxStraightPath);
    for (int i = 0; i < nstraight; ++i) result.corners.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
    return result;
}

NavPath NavigationMeshData::FindPath(const glm::vec3& from, const glm::vec3& to) const {
    auto a = FindNearest(from, glm::vec3(2)), b = FindNearest(to, glm::vec3(2));
    if (!a || !b) return {};
    return FindPath(*a, *b);
}

}  // namespace rs::detail
