/*
 * Builds a Bullet shape from box or mesh data and keeps it in up to two worlds. The query world
 * holds an object for the collider, trigger or not; the dynamics world gets solid ones, as a child
 * of the body's compound or, without a body, as a separate static object. EnterDynamics and
 * LeaveDynamics manage that second membership: a change of body, geometry or trigger state leaves
 * first and enters again if the collider is solid. Both worlds share the shape, so it must be out
 * of both before it is replaced.
 */
#include "platform/physics/detail/PhysicsCollider.h"

#include "platform/physics/detail/BulletMath.h"
#include "platform/physics/detail/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace rs::detail {

namespace {

// Applies to half a side, so a flat box ends up 0.1 mm thick instead of zero.
constexpr float kMinHalfExtent = 5e-5f;  // m
constexpr float kBoxMargin = 0.04f;      // Bullet's default; boxes keep their size, only corners round
constexpr float kHullMargin = 0.004f;    // hulls grow by their margin, so keep it small

bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Also refuses a mesh without vertices: its first index, even 0, is then out of range.
void Validate(const ColliderGeometry& geometry) {
    if (const auto* box = std::get_if<BoxGeometry>(&geometry)) {
        if (!Finite(box->halfExtents)) throw std::invalid_argument("box collider: size is not finite");
        return;
    }
    const auto& mesh = std::get<MeshGeometry>(geometry);
    if (mesh.indices.empty() || mesh.indices.size() % 3 != 0) {
        throw std::invalid_argument("mesh collider: needs whole triangles (3 indices each), got " +
                                    std::to_string(mesh.indices.size()) + " indices");
    }
    for (std::size_t i = 0; i < mesh.indices.size(); ++i) {
        if (mesh.indices[i] >= mesh.vertices.size()) {
            throw std::invalid_argument("mesh collider: index " + std::to_string(i) + " is " +
                                        std::to_string(mesh.indices[i]) + ", but there are only " +
                                        std::to_string(mesh.vertices.size()) + " vertices");
        }
    }
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        if (!Finite(mesh.vertices[i])) {
            throw std::invalid_argument("mesh collider: vertex " + std::to_string(i) + " is not finite");
        }
    }
}

bool SamePose(const PhysicsPose& a, const PhysicsPose& b) {
    return a.position == b.position && a.rotation == b.rotation;
}

}  // namespace

PhysicsCollider::PhysicsCollider(PhysicsWorld& world, std::uint64_t serial, const ColliderDesc& desc)
    : world_(world), serial_(serial), trigger_(desc.isTrigger), body_(desc.body), pose_(desc.pose) {
    userData = desc.userData;
    Validate(desc.geometry);
    BuildShape(desc.geometry);
    query_ = std::make_unique<btCollisionObject>();
    query_->setCollisionShape(shape_.get());
    query_->setUserPointer(this);
    query_->setWorldTransform(ToBt(WorldPose()));
    world_.query_->addCollisionObject(query_.get());
    // Triggers join the list too, so that the body's SyncColliders moves their query objects.
    if (body_) body_->colliders_.push_back(this);
    if (!trigger_) EnterDynamics();
    if (trigger_) ++world_.triggerCount_;
    world_.MarkChanged(*this);
}

PhysicsCollider::~PhysicsCollider() = default;

void PhysicsCollider::BuildShape(const ColliderGeometry& geometry) {
    shape_.reset();  // before the mesh arrays it may point into
    meshArray_.reset();
    meshVertices_.clear();
    meshIndices_.clear();
    if (const auto* box = std::get_if<BoxGeometry>(&geometry)) {
        // Negative sizes count by magnitude. For half extents (0.5, 0.01, 0.5) the margin below is
        // min(0.04, 0.005) = 0.005 m.
        const glm::vec3 h = glm::max(glm::abs(box->halfExtents), glm::vec3(kMinHalfExtent));
        auto shape = std::make_unique<btBoxShape>(ToBt(h));
        // btBoxShape keeps its outer size when the margin changes; thin boxes need a thin margin.
        shape->setMargin(std::min(kBoxMargin, 0.5f * std::min({h.x, h.y, h.z})));
        shape_ = std::move(shape);
        return;
    }
    const auto& mesh = std::get<MeshGeometry>(geometry);
    if (mesh.convex) {
        auto hull = std::make_unique<btConvexHullShape>();
        // Passing false puts off the bounding box, which is then computed once for the finished
        // hull.
        for (const glm::vec3& v : mesh.vertices) hull->addPoint(ToBt(v), false);
        hull->recalcLocalAabb();
        hull->setMargin(kHullMargin);
        shape_ = std::move(hull);
        return;
    }
    meshVertices_.reserve(mesh.vertices.size() * 3);
    for (const glm::vec3& v : mesh.vertices) meshVertices_.insert(meshVertices_.end(), {v.x, v.y, v.z});
    meshIndices_.assign(mesh.indices.begin(), mesh.indices.end());
    // The array keeps pointers into the two vectors rather than copies, so they must not change
    // while the shape exists. Four vertices and two triangles make 12 floats and 6 ints, with
    // three values to a row.
    meshArray_ = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(meshIndices_.size() / 3), meshIndices_.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(mesh.vertices.size()), meshVertices_.data(), static_cast<int>(3 * sizeof(float)));
    shape_ = std::make_unique<btBvhTriangleMeshShape>(meshArray_.get(), /*useQuantizedAabbCompression=*/true);
}

PhysicsPose PhysicsCollider::WorldPose() const {
    // Without a body, pose_ is already in world space. With one it is an offset: an unrotated body
    // at (10, 0, 0) and an offset of (0, 1, 0) give (10, 1, 0).
    if (!body_) return pose_;
    return ToPose(body_->body_->getWorldTransform() * ToBt(pose_));
}

void PhysicsCollider::WorldAabb(glm::vec3& min, glm::vec3& max) const {
    btVector3 lo, hi;
    shape_->getAabb(ToBt(WorldPose()), lo, hi);
    min = ToGlm(lo);
    max = ToGlm(hi);
}

// Searched by pointer because Bullet fills the gap of a removed child with the last one, so a
// stored index could go stale. Needs a body; -1 means the shape is not in its compound.
int PhysicsCollider::ChildIndex() const {
    const btCompoundShape& compound = *body_->compound_;
    for (int i = 0; i < compound.getNumChildShapes(); ++i) {
        if (compound.getChildShape(i) == shape_.get()) return i;
    }
    return -1;
}

void PhysicsCollider::EnterDynamics() {
    if (body_) {
        body_->compound_->addChildShape(ToBt(pose_), shape_.get());
        body_->ShapeChanged();
    } else {
        static_ = std::make_unique<btCollisionObject>();
        static_->setCollisionShape(shape_.get());
        static_->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        static_->setWorldTransform(ToBt(pose_));
        // As Bullet does for static bodies: pairs of a static and a sleeper then cost nothing.
        static_->setActivationState(ISLAND_SLEEPING);
        world_.dynamics_->addCollisionObject(static_.get(), btBroadphaseProxy::StaticFilter,
                                             btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        btVector3 lo, hi;
        static_->getCollisionShape()->getAabb(static_->getWorldTransform(), lo, hi);
        // Sleepers touching the new shape have to react to it.
        world_.WakeInBox(lo, hi);
    }
    inDynamics_ = true;
}

void PhysicsCollider::LeaveDynamics() {
    // Measured first, so body_, pose_ and shape_ must still describe the old placement when this
    // is called.
    btVector3 lo, hi;
    shape_->getAabb(ToBt(WorldPose()), lo, hi);
    if (body_) {
        const int index = ChildIndex();
        if (index >= 0) body_->compound_->removeChildShapeByIndex(index);
        body_->ShapeChanged();
    } else {
        world_.dynamics_->removeCollisionObject(static_.get());
        static_.reset();
    }
    inDynamics_ = false;
    world_.WakeInBox(lo, hi);  // whatever rested on this collider must fall
}

void PhysicsCollider::SyncQuery() {
    // Straight from the body's transform: no round trip through a quaternion pose.
    query_->setWorldTransform(body_ ? body_->body_->getWorldTransform() * ToBt(pose_) : ToBt(pose_));
    // The query world finds objects by their stored box, so changing the transform alone would
    // leave lookups testing the old place.
    world_.query_->updateSingleAabb(query_.get());
    world_.MarkChanged(*this);
}

void PhysicsCollider::Attach(PhysicsBody* body, const PhysicsPose& pose) {
    if (body == body_) {
        SetPose(pose);
        return;
    }
    // Leaves while body_ still names the old owner, whose compound holds the shape. A trigger
    // skips this and the enter step but still moves between the collider lists.
    if (inDynamics_) LeaveDynamics();
    if (body_) std::erase(body_->colliders_, this);
    body_ = body;
    pose_ = pose;
    if (body_) body_->colliders_.push_back(this);
    if (!trigger_) EnterDynamics();
    SyncQuery();
}

void PhysicsCollider::SetPose(const PhysicsPose& pose) {
    if (SamePose(pose, pose_)) return;
    if (inDynamics_ && body_) {
        pose_ = pose;
        // The last argument has the compound's box recalculated, and the inertia follows from that
        // box, hence the mass update next.
        body_->compound_->updateChildTransform(ChildIndex(), ToBt(pose_), true);
        body_->UpdateMassProps();
        world_.dynamics_->updateSingleAabb(body_->body_.get());
        body_->WakeIfAsleep();
    } else if (inDynamics_) {
        btVector3 lo, hi;
        static_->getCollisionShape()->getAabb(static_->getWorldTransform(), lo, hi);
        // Wakes sleepers at the old place, which may have lost their support; the second call does
        // the same at the new place, where they may now overlap.
        world_.WakeInBox(lo, hi);
        pose_ = pose;
        static_->setWorldTransform(ToBt(pose_));
        world_.dynamics_->updateSingleAabb(static_.get());
        static_->getCollisionShape()->getAabb(static_->getWorldTransform(), lo, hi);
        world_.WakeInBox(lo, hi);
    } else {
        pose_ = pose;
    }
    SyncQuery();
}

void PhysicsCollider::SetTrigger(bool trigger) {
    if (trigger == trigger_) return;
    if (inDynamics_) LeaveDynamics();
    trigger_ = trigger;
    // Shape and pose stay the same, so the query object needs no update here.
    world_.triggerCount_ += trigger_ ? 1 : -1;
    if (!trigger_) EnterDynamics();
    world_.MarkChanged(*this);
}

void PhysicsCollider::SetGeometry(const ColliderGeometry& geometry) {
    // Checked first so that bad data throws with the old shape still in place.
    Validate(geometry);
    if (inDynamics_) LeaveDynamics();
    world_.query_->removeCollisionObject(query_.get());
    // Destroys the old shape, hence the removals above; LeaveDynamics also needs that shape to
    // find the compound child and the box to wake.
    BuildShape(geometry);
    query_->setCollisionShape(shape_.get());
    query_->setWorldTransform(ToBt(WorldPose()));
    world_.query_->addCollisionObject(query_.get());
    if (!trigger_) EnterDynamics();
    world_.MarkChanged(*this);
}

}  // namespace rs::detail
