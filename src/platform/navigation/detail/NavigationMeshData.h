#pragma once
// A built Detour navmesh and the queries the game asks of it.
#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "NavigationMeshBuilder.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace rs::detail {

struct NavPoint {
    glm::vec3 position{0};
    std::uint32_t poly = 0;  // Detour polygon reference
};

struct NavPath {
    std::vector<glm::vec3> corners;  // start, turning points, end
    bool partial = false;            // the goal was not reachable; the path ends at the nearest point
    float Length() const;
};

class NavigationMeshData {
public:
    // Takes ownership of `mesh` (may be null for an empty mesh).
    NavigationMeshData(dtNavMesh* mesh, const NavBuildSettings& settings);
    ~NavigationMeshData();
    NavigationMeshData(const NavigationMeshData&) = delete;
    NavigationMeshData& operator=(const NavigationMeshData&) = delete;

    bool Empty() const { return mesh_ == nullptr || polyCount_ == 0; }
    int PolyCount() const { return polyCount_; }
    int TileCount() const { return tileCount_; }
    const NavBuildSettings& Settings() const { return settings_; }

    // Nearest mesh point to `point` among polygons touching the box of `halfExtents` around it.
    std::optional<NavPoint> FindNearest(const glm::vec3& point, const glm::vec3& halfExtents) const;
    // Nearest mesh point no farther than `maxDistance` (m) from `point`, over all areas.
    std::optional<NavPoint> NearestPoint(const glm::vec3& point, float maxDistance) const;
    // Straight path between two mesh points (see FindNearest); empty when either is off the mesh.
    NavPath FindPath(const NavPoint& from, const NavPoint& to) const;
    // Convenience for tests and tools: nearest points within 2 m, then FindPath.
    NavPath FindPath(const glm::vec3& from, const glm::vec3& to) const;

    dtNavMesh* Mesh() const { return mesh_; }
    dtNavMeshQuery* Query() const { return query_; }
    const dtQueryFilter& Filter() const { return *filter_; }

    static constexpr int kMaxPathPolys = 512;

private:
    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    std::unique_ptr<dtQueryFilter> filter_;
    NavBuildSettings settings_;
    int polyCount_ = 0;
    int tileCount_ = 0;
};

}  // namespace rs::detail
