#pragma once

#include "platform/physics/detail/PhysicsBody.h"
#include "platform/physics/detail/PhysicsCollider.h"
#include "platform/physics/detail/PhysicsJoint.h"
#include "platform/physics/detail/PhysicsTypes.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class btBroadphaseInterface;
class btCollisionConfiguration;
class btCollisionObject;
class btCollisionDispatcher;
class btCollisionWorld;
class btConstraintSolver;
class btDiscreteDynamicsWorld;
class btOverlappingPairCache;
class btVector3;

namespace rs::detail {

// The Bullet side of the physics service. Owns two Bullet worlds:
//  - the dynamics world simulates bodies (compounds of their solid colliders) and static solids;
//  - the query world holds one plain collision object per collider, posed after every step, in which
//    trigger contacts and raycasts are tested collider by collider. Testing there means a pair is
//    always two colliders (not a trigger and some child of a compound) and that the test is the exact
//    shapes at their current poses, not Bullet's padded and cached broadphase pairs.
//
// The engine owns the clock: Step(dt) advances exactly one step of dt.
class PhysicsWorld {
public:
    // Sleep: a body slower than these for kSleepDelay seconds falls asleep and reads zero velocity.
    static constexpr float kSleepLinear = 0.1f;   // m/s
    static constexpr float kSleepAngular = 0.1f;  // rad/s
    static constexpr float kSleepDelay = 0.4f;    // s

    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    glm::vec3 Gravity() const { return gravity_; }
    void SetGravity(glm::vec3 g);  // m/s²

    // Throws std::invalid_argument for a mass that is not > 0.
    PhysicsBody* CreateBody(const BodyDesc& desc);
    // The body's colliders stay alive and become static at their current world pose. Throws
    // std::logic_error while joints still use the body: destroy those first.
    void DestroyBody(PhysicsBody* body);

    PhysicsCollider* CreateCollider(const ColliderDesc& desc);
    // Ends the collider's trigger pairs silently (no exit event).
    void DestroyCollider(PhysicsCollider* collider);
    // Null once the collider with that serial is destroyed.
    // Notes that a collider moved, changed shape or turned trigger, so the next trigger pass
    // looks at its pairs afresh.
    void MarkChanged(PhysicsCollider& collider);
    PhysicsCollider* ColliderBySerial(std::uint64_t serial) const;
    // True until a collider is destroyed after the last step: while it holds, the colliders the
    // events point to are all alive.
    bool EventCollidersValid() const { return destroyed_ == destroyedAtEvents_; }

    PhysicsJoint* CreateJoint(const JointDesc& desc);
    void DestroyJoint(PhysicsJoint* joint);

    // One simulation step of dt seconds (> 0), then the trigger pass. Events() then holds this step's
    // trigger events: all exits, then all enters, then a stay for every pair overlapping now (a new
    // pair gets its enter and its first stay in the same step); each group in pair order.
    void Step(float dt);
    const std::vector<TriggerEvent>& Events() const { return events_; }
    // Pairs overlapping after the last step, each (a, b) with a < b, sorted.
    const std::vector<std::pair<std::uint64_t, std::uint64_t>>& Pairs() const { return pairs_; }

    // Every collider the ray crosses within maxDistance (metres; infinity for no limit), nearest first,
    // one hit per collider. A ray starting inside a box does not hit it; mesh triangles are hit from
    // their front side only (the side their (v1 - v0) × (v2 - v0) normal points to).
    std::vector<PhysicsRayHit> RaycastAll(glm::vec3 origin, glm::vec3 direction,
                                          float maxDistance = std::numeric_limits<float>::infinity(),
                                          bool hitTriggers = true) const;

    std::size_t BodyCount() const { return bodies_.size(); }
    std::size_t ColliderCount() const { return colliders_.size(); }
    btDiscreteDynamicsWorld& Dynamics() { return *dynamics_; }

private:
    friend class PhysicsBody;
    friend class PhysicsCollider;
    friend class PhysicsJoint;

    void TriggerPass();
    using LooksToo = bool (*)(const PhysicsCollider&);
    void FindPairsOfEach(const std::vector<PhysicsCollider*>& selves, LooksToo looksToo);
    void FindPairsOf(PhysicsCollider* const* first, std::size_t count, LooksToo looksToo);
    bool Overlap(const PhysicsCollider& a, const PhysicsCollider& b) const;
    // Wakes the sleeping bodies whose boxes touch [min, max], e.g. when their support goes away.
    void WakeInBox(const btVector3& min, const btVector3& max);
    void EndPairsOf(std::uint64_t serial);

    std::unique_ptr<btCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;

    std::unique_ptr<btCollisionDispatcher> queryDispatcher_;
    std::unique_ptr<btOverlappingPairCache> queryPairs_;
    std::unique_ptr<btBroadphaseInterface> queryBroadphase_;
    std::unique_ptr<btCollisionWorld> query_;

    glm::vec3 gravity_{0.0f, -9.81f, 0.0f};
    std::vector<std::unique_ptr<PhysicsBody>> bodies_;
    std::vector<std::unique_ptr<PhysicsCollider>> colliders_;
    std::vector<std::unique_ptr<PhysicsJoint>> joints_;
    std::unordered_map<std::uint64_t, PhysicsCollider*> bySerial_;
    std::uint64_t nextSerial_ = 1;
    std::uint64_t destroyed_ = 0;          // colliders destroyed so far
    std::uint64_t destroyedAtEvents_ = 0;  // that count when Events() were made

    std::vector<std::pair<std::uint64_t, std::uint64_t>> pairs_;
    struct Found {  // a pair overlapping in this pass, with its colliders
        std::uint64_t a, b;
        PhysicsCollider* ca;
        PhysicsCollider* cb;
    };
    std::vector<Found> found_;
    std::vector<Found> lastFound_;              // the previous pass's pairs, for carrying over
    std::vector<Found> merged_;                 // the trigger pass's, kept between steps
    std::vector<PhysicsCollider*> changed_;     // colliders with changed_ set
    bool changedHoles_ = false;                 // destroyed colliders left nulls in changed_
    std::size_t triggerCount_ = 0;              // colliders that are triggers now
    std::vector<std::pair<std::uint64_t, std::uint64_t>> scratchPairs_;
    std::vector<TriggerEvent> events_;
    std::vector<TriggerEvent> scratchEnters_;  // the trigger pass's, kept between steps
    std::vector<const btCollisionObject*> candidates_;
    struct Group {  // colliders of one body (or one collider) looking round themselves together
        std::uint32_t key;
        std::uint32_t first, count;
    };
    std::vector<Group> groups_;                 // the trigger pass's, kept between steps
    std::vector<btVector3> groupBoxes_;         // min, max of each collider of a group
    std::vector<PhysicsCollider*> triggers_;    // the trigger pass's, kept between steps
};

}  // namespace rs::detail
