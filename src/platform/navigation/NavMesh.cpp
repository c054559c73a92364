#include "platform/navigation/NavMesh.h"

#include "platform/core/Engine.h"
#include "platform/navigation/NavigationSystem.h"

namespace rs {

bool NavMesh::SamplePosition(const Vec3& point, float maxDistance, NavMeshHit& hit, int /*areaMask*/) {
    return Engine::Current().GetSystem<NavigationSystem>().SamplePosition(point, maxDistance, hit);
}

void NavMesh::Rebuild() { Engine::Current().GetSystem<NavigationSystem>().Rebuild(); }

}  // namespace rs
