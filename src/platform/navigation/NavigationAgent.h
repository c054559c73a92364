#pragma once
// An object that walks the navmesh. Enabling the agent places it on the nearest navmesh point;
// while enabled it drives its object's position and yaw (and a rigid body on the object follows
// as if kinematic), heading for its destination round carved obstacles and other agents. It moves
// in the navigation stage of the frame, after the every-frame hooks.
//
// A destination given this frame is planned in this frame's navigation stage: until then
// pathPending() is true. remainingDistance() is the distance along the path to its end; the agent
// stops once it is at most stoppingDistance.
#include <cstdint>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace rs {

class NavigationSystem;

enum class NavigationMeshPathStatus {
    PathComplete,  // the path reaches the destination (or there is no destination)
    PathPartial,   // the destination is unreachable; the path ends at the nearest reachable point
    PathInvalid,   // no path could be found
};

class NavigationAgent : public Behaviour {
public:
    // ---- scene data -----------------------------------------------------------------------
    float speed = 3.5f;             // m/s, top speed along the path
    float angularSpeed = 120.0f;    // deg/s, how fast the object turns to face its way
    float acceleration = 8.0f;      // m/s², top change of velocity
    float stoppingDistance = 0.0f;  // m, stop once the remaining distance is at most this
    bool autoBraking = true;        // slow down to come to rest at the stopping distance
    float radius = 0.5f;            // m, kept clear of other agents
    float height = 2.0f;            // m
    float baseOffset = 0.0f;        // m, height of the object's origin above the navmesh
    bool updatePosition = true;     // write the agent's position to the object
    bool updateRotation = true;     // turn the object (about y only) to face the way it moves

    void Reflect(Fields& f) override;
    void OnEnable() override;
    void OnDisable() override;

    // ---- run time -----------------------------------------------------------------------------
    // Heads for the nearest navmesh point to `target`. False, logging why, when the agent is not
    // enabled and on the navmesh, or there is no navmesh near the target.
    bool SetDestination(const Vec3& target);
    // The point on the navmesh it heads for; its own position when it has none.
    Vec3 destination() const;
    bool hasPath() const;
    // True from SetDestination until the path is known (this frame's navigation stage).
    bool pathPending() const;
    NavigationMeshPathStatus pathStatus() const;
    // Distance along the path to its end (m): 0 without a destination, infinity while the path is
    // pending or when there is none.
    float remainingDistance() const;
    // Stopped, the agent brakes and holds still, keeping its destination; unstopped, it goes on.
    bool isStopped() const;
    void SetStopped(bool stopped);
    Vec3 velocity() const;  // m/s
    // Moves the agent and its object to the nearest navmesh point at once, at rest and without a
    // destination. False when there is no navmesh near `position`.
    bool Warp(const Vec3& position);
    // Drops the destination; the agent coasts to a stop.
    void ResetPath();
    // Placed on the navmesh (enabled, active, and a navmesh was near when it was placed).
    bool isOnNavigationMesh() const;

private:
    friend class NavigationSystem;
    bool Ready(const char* operation) const;

    NavigationSystem* system_ = nullptr;  // while enabled
    int crowdId_ = -1;                     // while on the navmesh
    Vec3 lastWritten_{0};                  // the position last written to the object
    Ref<Referable> drivenBody_;               // the rigid body following this agent
    uint64_t seenBehaviours_ = ~uint64_t{0};  // the object's behaviours version when it was looked for
    std::string paramProblem_;             // last bad setting reported, so it is reported once
};

}  // namespace rs
