#pragma once

#include "platform/physics/detail/PhysicsTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

class btCollisionObject;
class btCollisionShape;
class btTriangleIndexVertexArray;

namespace rs::detail {

class PhysicsWorld;

// One collider: a leaf Bullet shape shared by two collision objects. In the dynamics world a solid
// collider is a child of its body's compound (or a static object of its own); triggers are not in the
// dynamics world at all. Every collider also has an object in the world's query world, where trigger
// contacts and raycasts are tested one collider at a time.
class PhysicsCollider {
public:
    PhysicsCollider(const PhysicsCollider&) = delete;
    PhysicsCollider& operator=(const PhysicsCollider&) = delete;
    ~PhysicsCollider();

    // Unique for the life of the world; never reused.
    std::uint64_t Serial() const { return serial_; }
    bool IsTrigger() const { return trigger_; }
    PhysicsBody* Body() const { return body_; }
    // Relative to the body frame, or the world pose when static.
    const PhysicsPose& Pose() const { return pose_; }
    PhysicsPose WorldPose() const;
    // World-space bounding box of the shape at its current pose, in metres.
    void WorldAabb(glm::vec3& min, glm::vec3& max) const;

    // Moves the collider to another body (or none: static), keeping its identity and trigger pairs.
    void Attach(PhysicsBody* body, const PhysicsPose& pose);
    void SetPose(const PhysicsPose& pose);
    void SetTrigger(bool trigger);
    // Throws std::invalid_argument on a mesh with no triangles or an index out of range.
    void SetGeometry(const ColliderGeometry& geometry);

    void* userData = nullptr;

private:
    friend class PhysicsWorld;
    friend class PhysicsBody;

    PhysicsCollider(PhysicsWorld& world, std::uint64_t serial, const ColliderDesc& desc);

    void BuildShape(const ColliderGeometry& geometry);
    void EnterDynamics();  // solid colliders only
    void LeaveDynamics();
    void SyncQuery();
    int ChildIndex() const;

    PhysicsWorld& world_;
    std::uint64_t serial_;
    bool trigger_;
    PhysicsBody* body_ = nullptr;
    PhysicsPose pose_;

    // Mesh storage must outlive the shape that points into it.
    std::vector<float> meshVertices_;
    std::vector<int> meshIndices_;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray_;
    std::unique_ptr<btCollisionShape> shape_;

    std::unique_ptr<btCollisionObject> query_;
    std::unique_ptr<btCollisionObject> static_;  // while static and solid
    bool inDynamics_ = false;
    bool changed_ = false;  // moved, reshaped or turned trigger since the last trigger pass
    std::size_t changedAt_ = 0;  // while changed_: index in the world's changed list
    std::size_t slot_ = 0;  // index in the world's collider list
};

}  // namespace rs::detail
