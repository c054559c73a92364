#pragma once
// Base of the collider behaviours. A collider belongs to the rigid body on its own object or its
// nearest ancestor with one (that body carries it along); with none it is static and follows its
// transform. A trigger collider takes no part in collisions; it reports overlaps instead:
// OnTriggerEnter / Stay / Exit go to the behaviours on both colliders' objects, each with the other
// collider, for every overlapping pair with at least one trigger and at least one collider that
// belongs to a body. Disabling, deactivating or destroying a collider ends its pairs without an
// exit; enabling it again gives a fresh enter.
#include <cstdint>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

namespace rs {

namespace detail {
class PhysicsCollider;
struct ColliderDesc;
}  // namespace detail
class PhysicsSystem;
class RigidBody;

class Collider : public Behaviour {
public:
    bool isTrigger = false;

    ~Collider() override;
    void OnEnable() override;
    void OnDisable() override;

    // World-space box around the collider, from its transform and shape as they are now (enabled
    // or not).
    virtual Bounds bounds() const = 0;
    // The body this collider belongs to now; none when static.
    RigidBody* attachedRigidBody() const;

protected:
    // Sets `out.geometry` to the shape in the collider's frame, with the object's world scale
    // applied; false when there is nothing to collide with yet (a mesh collider without triangles).
    virtual bool MakeGeometry(const Vec3& scale, detail::ColliderDesc& out) const = 0;
    // Where the collider's frame sits in its object's local space.
    virtual Vec3 FrameCenter() const { return Vec3(0); }
    // Bumped whenever the shape fields change in a way a world scale check cannot see.
    virtual uint64_t ShapeRevision() const = 0;
    // Report a problem with this collider's data once, naming the object.
    void ReportOnce(const std::string& message) const;

private:
    friend class PhysicsSystem;

    PhysicsSystem* system_ = nullptr;
    detail::PhysicsCollider* physics_ = nullptr;
    RigidBody* owner_ = nullptr;
    size_t registered_ = kNotListed;  // its place in the system's list
    size_t ownedAt_ = kNotListed;     // its place in its owner's list
    static constexpr size_t kNotListed = ~size_t{0};
    // What the Bullet collider was last given.
    Vec3 appliedScale_{0};
    uint64_t appliedRevision_ = 0;
    Vec3 appliedPosition_{0};
    Quat appliedRotation_{1, 0, 0, 0};
    // What the last sync looked at: with all of it unchanged there is nothing to do.
    uint64_t syncedVersion_ = 0;  // transform's world version
    uint64_t syncedStamp_ = 0;    // newest local change between it and its body (see OffsetKey)
    Vec3 syncedCenter_{0};
    const RigidBody* syncedOwner_ = nullptr;
    const detail::PhysicsCollider* syncedPhysics_ = nullptr;
    mutable std::string lastReport_;
};

}  // namespace rs
