#pragma once
// The physics queries and settings game code reaches statically. They work on the running
// engine's physics system (made on first use) and see every transform and collider change made so
// far in the frame.
#include <vector>

#include "platform/core/Math.h"

namespace rs {

class Collider;
class RigidBody;
class Transform;

struct RaycastHit {
    Collider* collider = nullptr;
    Vec3 point{0};       // world space
    Vec3 normal{0};      // world space, unit, facing back along the ray
    float distance = 0;  // from the ray's origin, world units

    RigidBody* rigidbody() const;  // the body the collider belongs to, or none
    Transform* transform() const;  // the collider's
};

struct Physics {
    static Vec3 gravity();  // m/s², default (0, −9.81, 0)
    static void SetGravity(const Vec3& g);

    // Whether queries (and pointer picking) see trigger colliders; on by default.
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool on);

    // Every collider the ray crosses within maxDistance, one hit each, nearest first. A ray that
    // starts inside a box does not hit that box.
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = math::kInfinity);
    static std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction,
                                              float maxDistance = math::kInfinity);
    // The nearest hit.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = math::kInfinity);
    static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                        float maxDistance = math::kInfinity);

    // Pushes pending transform and field changes to the simulation now (queries do this anyway).
    static void SyncTransforms();
};

}  // namespace rs
