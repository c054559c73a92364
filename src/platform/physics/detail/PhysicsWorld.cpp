#include "platform/physics/detail/PhysicsWorld.h"

#include "platform/core/Check.h"
#include "platform/core/Log.h"

#include "platform/physics/detail/BulletMath.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>
#include <string>

namespace rs::detail {

namespace {

PhysicsCollider* ColliderOf(const btCollisionObject* object) {
    return static_cast<PhysicsCollider*>(object->getUserPointer());
}

// A pair counts when one side is a trigger and one side belongs to a body. Colliders of one body
// never meet each other.
bool Qualifies(const PhysicsCollider& a, const PhysicsCollider& b) {
    return (a.IsTrigger() || b.IsTrigger()) && (a.Body() != nullptr || b.Body() != nullptr) && a.Body() != b.Body();
}

// A key that keeps points near each other on the ground near each other in order: the bits of
// their 4 m cells across and along, interleaved.
std::uint32_t PlaceKey(float x, float z) {
    auto cell = [](float v) -> std::uint32_t {
        const float c = v / 4.0f + 32768.0f;
        if (!(c > 0.0f)) return 0;  // and NaN
        return c < 65535.0f ? static_cast<std::uint32_t>(c) : 65535u;
    };
    auto spread = [](std::uint32_t v) {  // 16 bits to the even bits of 32
        v = (v | (v << 8)) & 0x00FF00FFu;
        v = (v | (v << 4)) & 0x0F0F0F0Fu;
        v = (v | (v << 2)) & 0x33333333u;
        v = (v | (v << 1)) & 0x55555555u;
        return v;
    };
    return spread(cell(x)) | (spread(cell(z)) << 1);
}

// Every collision object whose broadphase box touches a box.
struct Candidates : btBroadphaseAabbCallback {
    std::vector<const btCollisionObject*>* out;
    explicit Candidates(std::vector<const btCollisionObject*>* o) : out(o) {}
    bool process(const btBroadphaseProxy* proxy) override {
        out->push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

// Whether two boxes really overlap (touching is not overlapping): the separating-axis test over
// the 15 axes of two oriented boxes. Far cheaper than GJK/EPA, and exact up to the tiny slack that
// keeps near-parallel edge axes from reporting a false separation.
bool BoxesOverlap(const btVector3& ea, const btTransform& ta, const btVector3& eb, const btTransform& tb) {
    constexpr btScalar kSlack = 1e-6f;
    const btMatrix3x3& A = ta.getBasis();
    const btMatrix3x3& B = tb.getBasis();
    btVector3 a[3] = {A.getColumn(0), A.getColumn(1), A.getColumn(2)};
    btVector3 b[3] = {B.getColumn(0), B.getColumn(1), B.getColumn(2)};
    btScalar R[3][3], AbsR[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            R[i][j] = a[i].dot(b[j]);
            AbsR[i][j] = btFabs(R[i][j]) + kSlack;
        }
    }
    const btVector3 d = tb.getOrigin() - ta.getOrigin();
    const btScalar t[3] = {d.dot(a[0]), d.dot(a[1]), d.dot(a[2])};
    for (int i = 0; i < 3; ++i) {
        const btScalar rb = eb[0] * AbsR[i][0] + eb[1] * AbsR[i][1] + eb[2] * AbsR[i][2];
        if (btFabs(t[i]) >= ea[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const btScalar ra = ea[0] * AbsR[0][j] + ea[1] * AbsR[1][j] + ea[2] * AbsR[2][j];
        if (btFabs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]) >= ra + eb[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const btScalar ra = ea[i1] * AbsR[i2][j] + ea[i2] * AbsR[i1][j];
            const btScalar rb = eb[j1] * AbsR[i][j2] + eb[j2] * AbsR[i][j1];
            if (btFabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]) >= ra + rb) return false;
        }
    }
    return true;
}

// Any other pair of shapes: Bullet's narrowphase, counting only points that penetrate.
struct Penetrates : btCollisionWorld::ContactResultCallback {
    bool hit = false;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (cp.getDistance() < 0) hit = true;
        return 0;
    }
};

// Keeps the nearest hit of every collider the ray crosses.
struct AllHits : btCollisionWorld::RayResultCallback {
    bool hitTriggers;
    std::vector<std::pair<const btCollisionObject*, std::pair<btScalar, btVector3>>> hits;

    explicit AllHits(bool triggers) : hitTriggers(triggers) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return hitTriggers || !ColliderOf(static_cast<const btCollisionObject*>(proxy->m_clientObject))->IsTrigger();
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // A ray that starts inside a convex shape reports it at fraction 0 with no usable normal.
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (r.m_hitFraction <= 0 || n.length2() < btScalar(1e-12)) return m_closestHitFraction;
        m_collisionObject = r.m_collisionObject;
        for (auto& h : hits) {
            if (h.first == r.m_collisionObject) {
                if (r.m_hitFraction < h.second.first) h.second = {r.m_hitFraction, n};
                return m_closestHitFraction;
            }
        }
        hits.push_back({r.m_collisionObject, {r.m_hitFraction, n}});
        return m_closestHitFraction;  // keep the full ray: we want every hit
    }
};

struct WakeCallback : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!object->isStaticOrKinematicObject() && !object->isActive()) object->activate();
        return true;
    }
};

}  // namespace

PhysicsWorld::PhysicsWorld() {
    // Bullet keeps the sleep delay in a global; every world of the process wants the same value.
    gDeactivationTime = kSleepDelay;

    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    auto broadphase = std::make_unique<btDbvtBroadphase>();
    // Pairs are looked for once a step, tree against tree, rather than each time a moved body's box
    // is put back in the tree; and moving boxes stretch ahead (as in the query world, below) so a
    // body moving a little every step is not taken out and put back every step.
    broadphase->m_deferedcollide = true;
    broadphase->m_prediction = 0.5f;
    broadphase_ = std::move(broadphase);
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics_ =
        std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    dynamics_->setGravity(ToBt(gravity_));
    // Sleepers and statics keep their boxes; whatever moves them updates its box itself.
    dynamics_->setForceUpdateAllAabbs(false);

    // The query world never asks its broadphase for pairs: a null cache keeps it from keeping any.
    queryDispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    queryPairs_ = std::make_unique<btNullPairCache>();
    auto queryBroadphase = std::make_unique<btDbvtBroadphase>(queryPairs_.get());
    queryBroadphase->m_deferedcollide = true;  // nor look for them whenever an object moves
    // Moving leaves are stretched half their size the way they go, so a collider moving a little
    // every step is not taken out of the tree and put back every step. Only the candidates of the
    // trigger pass and of raycasts grow; both test the exact shapes after.
    queryBroadphase->m_prediction = 0.5f;
    queryBroadphase_ = std::move(queryBroadphase);
    query_ = std::make_unique<btCollisionWorld>(queryDispatcher_.get(), queryBroadphase_.get(), config_.get());
}

PhysicsWorld::~PhysicsWorld() {
    while (!joints_.empty()) DestroyJoint(joints_.back().get());
    while (!colliders_.empty()) DestroyCollider(colliders_.back().get());
    while (!bodies_.empty()) DestroyBody(bodies_.back().get());
}

void PhysicsWorld::SetGravity(glm::vec3 g) {
    gravity_ = g;
    dynamics_->setGravity(ToBt(g));  // skips bodies flagged to ignore world gravity
    for (auto& b : bodies_) b->WakeIfAsleep();
}

PhysicsBody* PhysicsWorld::CreateBody(const BodyDesc& desc) {
    RS_ASSERT(desc.mass > 0.0f && std::isfinite(desc.mass), Cat("physics body: mass must be > 0 kg, got ", desc.mass));
    auto body = std::unique_ptr<PhysicsBody>(new PhysicsBody(*this, desc));
    body->slot_ = bodies_.size();
    bodies_.push_back(std::move(body));
    return bodies_.back().get();
}

void PhysicsWorld::DestroyBody(PhysicsBody* body) {
    // The physics system takes a body's joints down before the body.
    RS_ASSERT(body->joints_.empty(), Cat("physics body: destroyed while ", body->joints_.size(),
                                         " joint(s) still use it; destroy the joints first"));
    const PhysicsPose pose = body->Pose();
    while (!body->colliders_.empty()) {
        PhysicsCollider* c = body->colliders_.back();
        c->Attach(nullptr, ToPose(ToBt(pose) * ToBt(c->Pose())));
    }
    btVector3 min, max;
    body->body_->getAabb(min, max);
    dynamics_->removeRigidBody(body->body_.get());
    WakeInBox(min, max);

    const std::size_t slot = body->slot_;
    std::swap(bodies_[slot], bodies_.back());
    bodies_[slot]->slot_ = slot;
    bodies_.pop_back();
}

PhysicsCollider* PhysicsWorld::CreateCollider(const ColliderDesc& desc) {
    auto collider = std::unique_ptr<PhysicsCollider>(new PhysicsCollider(*this, nextSerial_, desc));
    ++nextSerial_;
    collider->slot_ = colliders_.size();
    bySerial_[collider->serial_] = collider.get();
    colliders_.push_back(std::move(collider));
    return colliders_.back().get();
}

void PhysicsWorld::MarkChanged(PhysicsCollider& collider) {
    if (collider.changed_) return;
    collider.changed_ = true;
    collider.changedAt_ = changed_.size();
    changed_.push_back(&collider);
}

void PhysicsWorld::DestroyCollider(PhysicsCollider* collider) {
    ++destroyed_;
    EndPairsOf(collider->serial_);
    // A hole, closed up (keeping the order) at the next trigger pass: the changed list holds
    // every moved collider of the step, thousands in a crowd.
    if (collider->changed_) {
        changed_[collider->changedAt_] = nullptr;
        changedHoles_ = true;
    }
    if (collider->trigger_) --triggerCount_;
    bySerial_.erase(collider->serial_);
    if (collider->inDynamics_) collider->LeaveDynamics();
    if (PhysicsBody* b = collider->body_) {
        std::erase(b->colliders_, collider);
    }
    query_->removeCollisionObject(collider->query_.get());

    const std::size_t slot = collider->slot_;
    std::swap(colliders_[slot], colliders_.back());
    colliders_[slot]->slot_ = slot;
    colliders_.pop_back();
}

PhysicsCollider* PhysicsWorld::ColliderBySerial(std::uint64_t serial) const {
    auto it = bySerial_.find(serial);
    return it == bySerial_.end() ? nullptr : it->second;
}

PhysicsJoint* PhysicsWorld::CreateJoint(const JointDesc& desc) {
    // The physics system joins a body it found to another or to the world, never to itself.
    RS_ASSERT(desc.body != nullptr, "physics joint: needs a body");
    RS_ASSERT(desc.body != desc.connected, "physics joint: a body cannot be joined to itself");
    auto joint = std::unique_ptr<PhysicsJoint>(new PhysicsJoint(*this, desc));
    dynamics_->addConstraint(joint->constraint_.get(), /*disableCollisionsBetweenLinkedBodies=*/true);
    desc.body->joints_.push_back(joint.get());
    if (desc.connected) desc.connected->joints_.push_back(joint.get());
    desc.body->WakeIfAsleep();
    if (desc.connected) desc.connected->WakeIfAsleep();
    joint->slot_ = joints_.size();
    joints_.push_back(std::move(joint));
    return joints_.back().get();
}

void PhysicsWorld::DestroyJoint(PhysicsJoint* joint) {
    dynamics_->removeConstraint(joint->constraint_.get());
    for (PhysicsBody* b : {joint->body_, joint->connected_}) {
        if (b) {
            std::erase(b->joints_, joint);
            b->WakeIfAsleep();
        }
    }
    const std::size_t slot = joint->slot_;
    std::swap(joints_[slot], joints_.back());
    joints_[slot]->slot_ = slot;
    joints_.pop_back();
}

void PhysicsWorld::Step(float dt) {
    RS_ASSERT(dt > 0.0f && std::isfinite(dt), Cat("physics step: dt must be > 0 s, got ", dt));
    // maxSubSteps = 0: one step of exactly dt, no interpolation; the engine does the accumulating.
    dynamics_->stepSimulation(dt, 0, dt);

    for (auto& b : bodies_) {
        if (b->kind_ != PhysicsBodyKind::Dynamic) continue;
        const bool active = b->body_->isActive();
        if (!active) {
            // Bullet zeroes a sleeper's velocity only one step after putting it to sleep.
            b->body_->setLinearVelocity(btVector3(0, 0, 0));
            b->body_->setAngularVelocity(btVector3(0, 0, 0));
        }
        if (active || b->wasActive_) b->SyncColliders();
        b->wasActive_ = active;
    }
    TriggerPass();
}

bool PhysicsWorld::Overlap(const PhysicsCollider& a, const PhysicsCollider& b) const {
    const btCollisionShape* sa = a.query_->getCollisionShape();
    const btCollisionShape* sb = b.query_->getCollisionShape();
    if (sa->getShapeType() == BOX_SHAPE_PROXYTYPE && sb->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        return BoxesOverlap(
            static_cast<const btBoxShape*>(sa)->getHalfExtentsWithMargin(), a.query_->getWorldTransform(),
            static_cast<const btBoxShape*>(sb)->getHalfExtentsWithMargin(), b.query_->getWorldTransform());
    }
    Penetrates result;
    query_->contactPairTest(a.query_.get(), b.query_.get(), result);
    return result.hit;
}

// Every pair of each collider of `selves` with a collider it qualifies with and overlaps, into
// found_. Runs of colliders of one body (a car's box and wheel triggers move together) share one
// broadphase query.
void PhysicsWorld::FindPairsOfEach(const std::vector<PhysicsCollider*>& selves, LooksToo looksToo) {
    groups_.clear();
    for (std::size_t i = 0; i < selves.size();) {
        const PhysicsBody* body = selves[i]->body_;
        std::size_t n = 1;
        while (body && i + n < selves.size() && selves[i + n]->body_ == body) ++n;
        const btVector3& at = selves[i]->query_->getWorldTransform().getOrigin();
        groups_.push_back({PlaceKey(at.x(), at.z()), static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(n)});
        i += n;
    }
    // In order of place, so that one query finds the tree's nodes where the last one left them in
    // the cache: with a lot moving, the queries wait on memory far more than they compute.
    std::sort(groups_.begin(), groups_.end(), [](const Group& a, const Group& b) { return a.key < b.key; });
    for (const Group& g : groups_) FindPairsOf(selves.data() + g.first, g.count, looksToo);
}

// The pairs of `count` colliders of one body (or of one collider): one broadphase query with the
// box round them all, each collider then keeping the candidates whose boxes touch its own. A pair
// whose other side also looks round itself this pass is taken from the side with the smaller
// serial.
void PhysicsWorld::FindPairsOf(PhysicsCollider* const* first, std::size_t count, LooksToo looksToo) {
    groupBoxes_.resize(2 * count);
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    for (std::size_t i = 0; i < count; ++i) {
        btVector3& min = groupBoxes_[2 * i];
        btVector3& max = groupBoxes_[2 * i + 1];
        first[i]->shape_->getAabb(first[i]->query_->getWorldTransform(), min, max);
        lo.setMin(min);
        hi.setMax(max);
    }
    candidates_.clear();
    Candidates found(&candidates_);
    queryBroadphase_->aabbTest(lo, hi, found);
    for (const btCollisionObject* object : candidates_) {
        PhysicsCollider* other = ColliderOf(object);
        const btBroadphaseProxy* proxy = object->getBroadphaseHandle();
        for (std::size_t i = 0; i < count; ++i) {
            PhysicsCollider& self = *first[i];
            if (other == &self || !Qualifies(self, *other)) continue;
            if (looksToo(*other) && other->serial_ < self.serial_) continue;
            // The candidate's broadphase box holds its shape (with a margin), so one that misses
            // this collider's box cannot overlap it.
            if (!TestAabbAgainstAabb2(groupBoxes_[2 * i], groupBoxes_[2 * i + 1], proxy->m_aabbMin, proxy->m_aabbMax))
                continue;
            if (Overlap(self, *other)) {
                PhysicsCollider* a = &self;
                PhysicsCollider* b = other;
                if (b->serial_ < a->serial_) std::swap(a, b);
                found_.push_back({a->serial_, b->serial_, a, b});
            }
        }
    }
}

void PhysicsWorld::TriggerPass() {
    // Two colliders that both stood still since the last pass overlap as they did then, so their
    // pairs can carry over untested while only what changed looks round itself (for triggers if it
    // is not one). When more solid colliders changed than triggers stood still, every trigger
    // looking round itself is the cheaper way to the same pairs.
    found_.clear();
    if (changedHoles_) {
        std::erase(changed_, nullptr);
        changedHoles_ = false;
    }
    std::size_t changedTriggers = 0;
    for (const PhysicsCollider* c : changed_) changedTriggers += c->trigger_ ? 1 : 0;
    const std::size_t changedSolids = changed_.size() - changedTriggers;
    std::size_t carried = 0;  // found_ starts with the pairs carried over, in order
    if (changedSolids < triggerCount_ - changedTriggers) {
        for (const Found& f : lastFound_)
            if (!f.ca->changed_ && !f.cb->changed_) found_.push_back(f);
        carried = found_.size();
        FindPairsOfEach(changed_, [](const PhysicsCollider& c) { return c.changed_; });
    } else {
        triggers_.clear();
        for (auto& c : colliders_)
            if (c->trigger_) triggers_.push_back(c.get());
        FindPairsOfEach(triggers_, [](const PhysicsCollider& c) { return c.trigger_; });
    }
    for (PhysicsCollider* c : changed_) c->changed_ = false;
    changed_.clear();
    // Only the pairs found afresh need sorting; they then merge with those carried over (none of
    // which they can repeat: a carried pair's colliders both stood still).
    auto less = [](const Found& x, const Found& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; };
    auto same = [](const Found& x, const Found& y) { return x.a == y.a && x.b == y.b; };
    const auto fresh = found_.begin() + static_cast<std::ptrdiff_t>(carried);
    std::sort(fresh, found_.end(), less);
    found_.erase(std::unique(fresh, found_.end(), same), found_.end());
    if (carried > 0 && carried < found_.size()) {
        merged_.clear();
        std::merge(found_.begin(), found_.begin() + static_cast<std::ptrdiff_t>(carried),
                   found_.begin() + static_cast<std::ptrdiff_t>(carried), found_.end(), std::back_inserter(merged_), less);
        found_.swap(merged_);
    }
    scratchPairs_.clear();
    for (const Found& f : found_) scratchPairs_.emplace_back(f.a, f.b);

    events_.clear();
    auto prev = pairs_.begin();
    auto cur = scratchPairs_.begin();
    std::vector<TriggerEvent>& enters = scratchEnters_;
    enters.clear();
    while (prev != pairs_.end() || cur != scratchPairs_.end()) {
        if (cur == scratchPairs_.end() || (prev != pairs_.end() && *prev < *cur)) {
            // Both ends of a pair that ended are still alive: destroying a collider drops its pairs.
            events_.push_back({TriggerPhase::Exit, prev->first, prev->second, ColliderBySerial(prev->first),
                               ColliderBySerial(prev->second)});
            ++prev;
        } else if (prev == pairs_.end() || *cur < *prev) {
            const Found& f = found_[static_cast<std::size_t>(cur - scratchPairs_.begin())];
            enters.push_back({TriggerPhase::Enter, f.a, f.b, f.ca, f.cb});
            ++cur;
        } else {
            ++prev;
            ++cur;
        }
    }
    events_.insert(events_.end(), enters.begin(), enters.end());
    for (const Found& f : found_) events_.push_back({TriggerPhase::Stay, f.a, f.b, f.ca, f.cb});
    pairs_.swap(scratchPairs_);
    lastFound_.swap(found_);
    destroyedAtEvents_ = destroyed_;
}

void PhysicsWorld::EndPairsOf(std::uint64_t serial) {
    std::erase_if(pairs_, [serial](const auto& p) { return p.first == serial || p.second == serial; });
    std::erase_if(lastFound_, [serial](const Found& f) { return f.a == serial || f.b == serial; });
}

void PhysicsWorld::WakeInBox(const btVector3& min, const btVector3& max) {
    WakeCallback wake;
    broadphase_->aabbTest(min, max, wake);
}

std::vector<PhysicsRayHit> PhysicsWorld::RaycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                    bool hitTriggers) const {
    std::vector<PhysicsRayHit> result;
    const float len = glm::length(direction);
    if (!(len > 0.0f) || !std::isfinite(len)) return result;
    if (std::isnan(maxDistance) || maxDistance <= 0.0f) return result;
    const glm::vec3 dir = direction / len;

    // Bullet needs an end point. Without a limit, stop just past the farthest corner of everything.
    float reach = maxDistance;
    if (!std::isfinite(reach)) {
        btVector3 min, max;
        queryBroadphase_->getBroadphaseAabb(min, max);
        const glm::vec3 lo = ToGlm(min), hi = ToGlm(max);
        float far = 0.0f;
        for (int i = 0; i < 8; ++i) {
            const glm::vec3 corner{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
            far = std::max(far, glm::length(corner - origin));
        }
        if (!std::isfinite(far)) return result;
        reach = far + 1.0f;
    }

    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + dir * reach);
    AllHits hits(hitTriggers);
    hits.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    query_->rayTest(from, to, hits);

    result.reserve(hits.hits.size());
    for (const auto& [object, hit] : hits.hits) {
        const float distance = static_cast<float>(hit.first) * reach;
        btVector3 n = hit.second.normalized();
        if (n.dot(to - from) > 0) n = -n;
        result.push_back({ColliderOf(object), origin + dir * distance, ToGlm(n), distance});
    }
    std::sort(result.begin(), result.end(), [](const PhysicsRayHit& a, const PhysicsRayHit& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.collider->Serial() < b.collider->Serial();
    });
    return result;
}

}  // namespace rs::detail
