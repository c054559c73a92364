/*
 * Answers static navmesh queries by handing them to the current engine's NavigationSystem, which
 * builds the mesh first if the scene has none yet.
 */
#include "platform/navigation/NavigationMesh.h"

#include "platform/core/Engine.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/navigation/detail/NavigationMeshData.h"

namespace rs {

bool NavigationMesh::NearestPoint(const Vec3& point, float maxDistance, NavigationHit& hit, int /*areaMask*/) {
    return Engine::Current().GetSystem<NavigationSystem>().NearestPoint(point, maxDistance, hit);
}

bool NavigationMesh::CalculatePath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) {
    corners.clear();
    auto& nav = Engine::Current().GetSystem<NavigationSystem>();
    // Must come before mesh() is read, because a build replaces the mesh and would leave an
    // earlier pointer dangling.
    nav.EnsureBuilt();
    const detail::NavigationMeshData* mesh = nav.mesh();
    if (!mesh || mesh->Empty()) return false;
    constexpr float kReach = 4.0f;
    const auto a = mesh->NearestPoint(from, kReach);
    const auto b = mesh->NearestPoint(to, kReach);
    // Both ends need a point on the mesh before FindPath can run; corners is still empty from the
    // clear above.
    if (!a || !b) return false;
    corners = mesh->FindPath(*a, *b).corners;
    return !corners.empty();
}

// Unlike EnsureBuilt, this builds even when a mesh exists, moving current agents and obstacles
// over to the new one.
void NavigationMesh::Rebuild() { Engine::Current().GetSystem<NavigationSystem>().Rebuild(); }

}  // namespace rs
