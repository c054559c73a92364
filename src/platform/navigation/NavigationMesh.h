#pragma once
// Static queries on the scene's navmesh, in the names game classes use.
#include <vector>

#include "platform/core/Math.h"

namespace rs {

// The answer of a nearest-point query.
struct NavigationHit {
    Vec3 position{0};                 // the point on the navmesh (world, m)
    float distance = math::kInfinity; // from the queried point (m)
    bool hit = false;
};

class NavigationMesh {
public:
    // Every area; we build one walkable area, so masks only document intent.
    static constexpr int AllAreas = -1;

    // The nearest navmesh point within `maxDistance` (m) of `point`, over all areas. False (and
    // `hit.hit` false, `hit.position` = `point`) when there is none or the scene has no navmesh.
    static bool NearestPoint(const Vec3& point, float maxDistance, NavigationHit& hit, int areaMask = AllAreas);

    // The corners of the shortest navmesh path from `from` to `to` (start, turns, end), each end
    // first moved to the nearest navmesh point within 4 m. False, with `corners` empty, when
    // either end is off the navmesh or the scene has none; a goal that cannot be reached gives
    // the path to the nearest reachable point, and true.
    static bool CalculatePath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners);

    // Builds the navmesh again from the scene's surfaces and carving obstacles as they are now.
    static void Rebuild();
};

}  // namespace rs
