#pragma once

#include "platform/physics/detail/PhysicsTypes.h"

#include <memory>

class btConeTwistConstraint;

namespace rs::detail {

class PhysicsWorld;

// A character joint: ball-and-socket with a swing cone and a twist limit (Bullet's cone-twist).
// Collisions between the two joined bodies are switched off.
class PhysicsJoint {
public:
    PhysicsJoint(const PhysicsJoint&) = delete;
    PhysicsJoint& operator=(const PhysicsJoint&) = delete;
    ~PhysicsJoint();

    PhysicsBody* Body() const { return body_; }
    PhysicsBody* Connected() const { return connected_; }
    btConeTwistConstraint& Bullet() { return *constraint_; }

    void* userData = nullptr;

private:
    friend class PhysicsWorld;

    PhysicsJoint(PhysicsWorld& world, const JointDesc& desc);

    PhysicsBody* body_;
    PhysicsBody* connected_;
    std::unique_ptr<btConeTwistConstraint> constraint_;
    std::size_t slot_ = 0;
};

}  // namespace rs::detail
