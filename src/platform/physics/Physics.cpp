/*
 * Static front for the running engine's PhysicsSystem, holding no state of its own. The raycast
 * overloads all end in one RaycastAll, which passes on the current trigger setting; the system
 * syncs transforms before it casts.
 */
#include "platform/physics/Physics.h"

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"

namespace rs {

// Looked up when called, so it gives the collider's body now, which may differ from the one at the
// time of the cast.
RigidBody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidBody() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? collider->transform() : nullptr; }

Vec3 Physics::gravity() { return PhysicsSystem::Current().gravity(); }
void Physics::SetGravity(const Vec3& g) { PhysicsSystem::Current().SetGravity(g); }

bool Physics::queriesHitTriggers() { return PhysicsSystem::Current().queriesHitTriggers; }
void Physics::SetQueriesHitTriggers(bool on) { PhysicsSystem::Current().queriesHitTriggers = on; }

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance) {
    PhysicsSystem& s = PhysicsSystem::Current();
    return s.RaycastAll(ray, maxDistance, s.queriesHitTriggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance) {
    // Normalized so a direction of (0, 0, 10) does not stretch distances; the Ray overload passes
    // its direction on as given.
    return RaycastAll(Ray{origin, math::Normalized(direction)}, maxDistance);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) {
    std::vector<RaycastHit> hits = RaycastAll(ray, maxDistance);
    // On a miss `hit` keeps its old contents.
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance) {
    return Raycast(Ray{origin, math::Normalized(direction)}, hit, maxDistance);
}

void Physics::SyncTransforms() { PhysicsSystem::Current().SyncTransforms(); }

}  // namespace rs
