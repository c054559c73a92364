#pragma once
// A character joint: a ball-and-socket between the rigid body on this object and `connectedBody`
// (or a fixed point in the world when there is none), with a twist limit about `axis` and a swing
// cone about `swingAxis` and the axis perpendicular to both. The anchor on the connected side is
// where the joint's anchor is when the joint is made (or remade after a change of bodies or
// limits). The joined bodies do not collide with each other.
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Referable.h"

namespace rs {

namespace detail {
class PhysicsJoint;
class PhysicsBody;
}  // namespace detail
class Fields;
class PhysicsSystem;
class RigidBody;

class CharacterJoint : public Behaviour {
public:
    Ref<RigidBody> connectedBody;  // none: anchored to the world
    Vec3 anchor{0.0f};             // local space of this object
    Vec3 axis{1, 0, 0};            // twist axis, local space
    Vec3 swingAxis{0, 1, 0};       // first swing axis, local space
    float twistLimit = 20.0f;      // degrees each way about `axis`
    float swing1Limit = 40.0f;     // degrees about `swingAxis`
    float swing2Limit = 40.0f;     // degrees about axis × swingAxis

    void Reflect(Fields& f) override;
    void OnEnable() override;
    void OnDisable() override;
    ~CharacterJoint() override;

    // Joined in the simulation right now (needs a rigid body in the world on this object).
    bool isJoined() const { return joint_ != nullptr; }

private:
    friend class PhysicsSystem;

    PhysicsSystem* system_ = nullptr;
    detail::PhysicsJoint* joint_ = nullptr;
    // What the Bullet joint was made from.
    detail::PhysicsBody* builtBody_ = nullptr;
    detail::PhysicsBody* builtConnected_ = nullptr;
    Vec3 builtAnchor_{0}, builtAxis_{0}, builtSwingAxis_{0};
    float builtLimits_[3] = {0, 0, 0};
    bool reportedNoBody_ = false;
};

}  // namespace rs
