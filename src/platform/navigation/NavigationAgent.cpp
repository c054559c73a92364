/*
 * Connects an agent behaviour to its entry in the NavigationSystem's crowd. Enabling registers and
 * tries to place it, which sets system_ and, on success, crowdId_; disabling clears both. Orders
 * are checked by Ready and reported when refused, whereas queries fall back silently. The crowd
 * does the planning and moving, and the system copies the result to the object in the navigation
 * stage.
 */
#include "platform/navigation/NavigationAgent.h"

#include "platform/core/Check.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/navigation/detail/NavCrowd.h"

namespace rs {

RS_REGISTER_TYPE(NavigationAgent)

void NavigationAgent::Reflect(Fields& f) {
    // These limits are checked when the system passes the settings to the crowd: a value outside
    // them is reported and the crowd's default used instead. A speed of 0 passes AtLeast(0), but a
    // radius of 0 fails Above(0).
    f("speed", speed).AtLeast(0)("angularSpeed", angularSpeed).AtLeast(0)("acceleration", acceleration).AtLeast(0);
    f("stoppingDistance", stoppingDistance).AtLeast(0)("autoBraking", autoBraking);
    f("radius", radius).Above(0)("height", height).Above(0)("baseOffset", baseOffset);
    f("updatePosition", updatePosition)("updateRotation", updateRotation);
}

void NavigationAgent::OnEnable() { engine().GetSystem<NavigationSystem>().AddAgent(*this); }

void NavigationAgent::OnDisable() {
    // RemoveAgent needs crowdId_ to take the entry out of the crowd, then clears it along with
    // system_ and releases a driven rigid body.
    if (system_) system_->RemoveAgent(*this);
}

// An enabled agent can still fail this: crowdId_ stays -1 when no navmesh was near at placement,
// and returns to -1 when a rebuilt mesh is out of reach. The next rebuild tries to place it again.
bool NavigationAgent::isOnNavigationMesh() const { return system_ && crowdId_ >= 0 && system_->crowd(); }

bool NavigationAgent::Ready(const char* operation) const {
    if (isOnNavigationMesh()) return true;
    Report(*this, Cat(operation, " needs an enabled agent placed on the navmesh"));
    return false;
}

bool NavigationAgent::SetDestination(const Vec3& target) {
    if (!Ready("SetDestination")) return false;
    // The crowd's refusal at this point means the target is too far from the navmesh, since Ready
    // has already ruled out an unplaced agent.
    if (system_->crowd()->SetDestination(crowdId_, target)) return true;
    Report(*this, Cat("no navmesh within ", detail::NavCrowd::kDestinationSearch, " m of the destination ",
                      math::ToString(target)));
    return false;
}

Vec3 NavigationAgent::destination() const {
    if (isOnNavigationMesh() && system_->crowd()->HasDestination(crowdId_)) return system_->crowd()->Destination(crowdId_);
    return transform()->position();
}

bool NavigationAgent::hasPath() const { return isOnNavigationMesh() && system_->crowd()->HasDestination(crowdId_); }

bool NavigationAgent::pathPending() const { return isOnNavigationMesh() && system_->crowd()->PathPending(crowdId_); }

NavigationMeshPathStatus NavigationAgent::pathStatus() const {
    if (!isOnNavigationMesh()) return NavigationMeshPathStatus::PathInvalid;
    switch (system_->crowd()->PathStatus(crowdId_)) {
        case detail::NavPathStatus::Partial: return NavigationMeshPathStatus::PathPartial;
        case detail::NavPathStatus::Failed: return NavigationMeshPathStatus::PathInvalid;
        // A path still being planned also lands here unless the crowd calls it Partial or Failed,
        // so pathPending() has to be consulted first.
        default: return NavigationMeshPathStatus::PathComplete;
    }
}

float NavigationAgent::remainingDistance() const {
    return isOnNavigationMesh() ? system_->crowd()->RemainingDistance(crowdId_) : math::kInfinity;
}

bool NavigationAgent::isStopped() const { return isOnNavigationMesh() && system_->crowd()->IsStopped(crowdId_); }

void NavigationAgent::SetStopped(bool stopped) {
    if (Ready("SetStopped")) system_->crowd()->SetStopped(crowdId_, stopped);
}

Vec3 NavigationAgent::velocity() const { return isOnNavigationMesh() ? system_->crowd()->Velocity(crowdId_) : Vec3(0); }

bool NavigationAgent::Warp(const Vec3& position) {
    if (!Ready("Warp")) return false;
    detail::NavCrowd& crowd = *system_->crowd();
    // Nothing has been changed on the object yet, so a failed search leaves its transform as it
    // was.
    if (!crowd.Warp(crowdId_, position - Vec3(0, baseOffset, 0), system_->placementSearch)) return false;
    if (updatePosition) {
        transform()->SetPosition(crowd.Position(crowdId_) + Vec3(0, baseOffset, 0));
        // SyncAgent treats a gap of more than 1e-3 between the object's position and lastWritten_
        // as a move by game code and warps the agent again. Recording the new position here
        // prevents that.
        lastWritten_ = transform()->position();
    }
    return true;
}

void NavigationAgent::ResetPath() {
    if (Ready("ResetPath")) system_->crowd()->ResetPath(crowdId_);
}

}  // namespace rs
