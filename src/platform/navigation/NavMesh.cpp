/*
 * Forwards static navmesh queries to the current engine's NavigationSystem, adding the end-point
 * search and failure handling for paths.
 */
#include "platform/navigation/NavMesh.h"

#include "platform/core/Engine.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/navigation/detail/NavMeshData.h"

namespace rs {

bool NavMesh::SamplePosition(const Vec3& point, float maxDistance, NavMeshHit& hit, int /*areaMask*/) {
    return Engine::Current().GetSystem<NavigationSystem>().SamplePosition(point, maxDistance, hit);
}

bool NavMesh::CalculatePath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) {
    corners.clear();
    auto& nav = Engine::Current().GetSystem<NavigationSystem>();
    // Comes before mesh() is read, so the pointer reflects the finished build.
    nav.EnsureBuilt();
    const detail::NavMeshData* mesh = nav.mesh();
    if (!mesh || mesh->Empty()) return false;
    constexpr float kReach = 4.0f;
    const auto a = mesh->SamplePosition(from, kReach);
    const auto b = mesh->SamplePosition(to, kReach);
    // Both ends must have been found before they are dereferenced for the path search.
    if (!a || !b) return false;
    corners = mesh->FindPath(*a, *b).corners;
    return !corners.empty();
}

void NavMesh::Rebuild() { Engine::Current().GetSystem<NavigationSystem>().Rebuild(); }

}  // namespace rs
