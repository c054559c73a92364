/*
 * Passes movement orders and queries for one navmesh agent to the crowd held by NavigationSystem,
 * where crowdId_ is the agent's handle. Enabling hands the object to the system, and the other
 * calls depend on system_ and crowdId_ being set. Orders such as SetDestination and Warp go
 * through Ready, which logs a refusal, while queries test isOnNavMesh and quietly return a neutral
 * value.
 */
#include "platform/navigation/NavMeshAgent.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/navigation/detail/NavCrowd.h"

namespace rs {

RS_REGISTER_TYPE(NavMeshAgent)

void NavMeshAgent::Reflect(Fields& f) {
    // The quoted names are the keys the reflection exposes, so renaming one cuts off scene data
    // stored under the old name.
    f("speed", speed)("angularSpeed", angularSpeed)("acceleration", acceleration)("stoppingDistance",
                                                                                  stoppingDistance)(
        "autoBraking", autoBraking)("radius", radius)("height", height)("baseOffset", baseOffset)(
        "updatePosition", updatePosition)("updateRotation", updateRotation);
}

void NavMeshAgent::OnEnable() { Engine::Current().GetSystem<NavigationSystem>().AddAgent(*this); }

void NavMeshAgent::OnDisable() {
    // A null system_ means there is no registration to undo.
    if (system_) system_->RemoveAgent(*this);
}

// Being enabled is not enough: the handle must be 0 or above and the system must hold a crowd at
// this moment. The other methods dereference crowd() on the strength of this test.
bool NavMeshAgent::isOnNavMesh() const { return system_ && crowdId_ >= 0 && system_->crowd(); }

bool NavMeshAgent::Ready(const char* operation) const {
    if (isOnNavMesh()) return true;
    Log::Error(Cat("NavMeshAgent on \"", sceneObject()->Path(), "\": ", operation,
                   " needs an enabled agent placed on the navmesh"));
    return false;
}

bool NavMeshAgent::SetDestination(const Vec3& target) {
    if (!Ready("SetDestination")) return false;
    if (system_->crowd()->SetDestination(crowdId_, target)) return true;
    Log::Error(Cat("NavMeshAgent on \"", sceneObject()->Path(), "\": no navmesh within ",
                   detail::NavCrowd::kDestinationSearch, " m of the destination ", math::ToString(target)));
    return false;
}

Vec3 NavMeshAgent::destination() const {
    // HasDestination is asked first, so an agent with nowhere to go reports where its object
    // stands.
    if (isOnNavMesh() && system_->crowd()->HasDestination(crowdId_)) return system_->crowd()->Destination(crowdId_);
    return transform()->position();
}

bool NavMeshAgent::hasPath() const { return isOnNavMesh() && system_->crowd()->HasDestination(crowdId_); }

bool NavMeshAgent::pathPending() const { return isOnNavMesh() && system_->crowd()->PathPending(crowdId_); }

NavMeshPathStatus NavMeshAgent::pathStatus() const {
    if (!isOnNavMesh()) return NavMeshPathStatus::PathInvalid;
    switch (system_->crowd()->PathStatus(crowdId_)) {
        case detail::NavPathStatus::Partial: return NavMeshPathStatus::PathPartial;
        case detail::NavPathStatus::Failed: return NavMeshPathStatus::PathInvalid;
        // Any status other than Partial or Failed reads as complete, so check hasPath() and
        // pathPending() before taking this as an arrival.
        default: return NavMeshPathStatus::PathComplete;
    }
}

float NavMeshAgent::remainingDistance() const {
    // Infinity keeps a test such as remainingDistance() <= stoppingDistance false for an agent off
    // the navmesh; 0 would look like arrival.
    return isOnNavMesh() ? system_->crowd()->RemainingDistance(crowdId_) : math::kInfinity;
}

bool NavMeshAgent::isStopped() const { return isOnNavMesh() && system_->crowd()->IsStopped(crowdId_); }

void NavMeshAgent::SetStopped(bool stopped) {
    if (Ready("SetStopped")) system_->crowd()->SetStopped(crowdId_, stopped);
}

Vec3 NavMeshAgent::velocity() const { return isOnNavMesh() ? system_->crowd()->Velocity(crowdId_) : Vec3(0); }

bool NavMeshAgent::Warp(const Vec3& position) {
    if (!Ready("Warp")) return false;
    detail::NavCrowd& crowd = *system_->crowd();
    // The crowd works at navmesh height, the object baseOffset above it. With baseOffset 1 and a
    // requested y of 3, the search starts at y 2; if it lands on 1.8, the object goes to 2.8.
    if (!crowd.Warp(crowdId_, position - Vec3(0, baseOffset, 0), system_->placementSearch)) return false;
    if (updatePosition) {
        transform()->SetPosition(crowd.Position(crowdId_) + Vec3(0, baseOffset, 0));
        lastWritten_ = transform()->position();
    }
    return true;
}

void NavMeshAgent::ResetPath() {
    if (Ready("ResetPath")) system_->crowd()->ResetPath(crowdId_);
}

}  // namespace rs
