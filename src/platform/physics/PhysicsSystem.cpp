#include "platform/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Check.h"
#include "platform/core/detail/EngineAccess.h"
#include "platform/core/Log.h"
#include "platform/core/SceneOrder.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/detail/PhysicsWorld.h"

namespace rs {

namespace {

using detail::PhysicsPose;

PhysicsPose PoseOf(const Transform& t) { return {t.position(), t.rotation()}; }

PhysicsPose Inverse(const PhysicsPose& p) {
    const Quat q = glm::conjugate(p.rotation);
    return {q * -p.position, q};
}

PhysicsPose operator*(const PhysicsPose& a, const PhysicsPose& b) {
    return {a.position + a.rotation * b.position, a.rotation * b.rotation};
}

// Poses recomputed from transforms carry float noise; only a real change is worth a Bullet update
// (which, for a compound child, recomputes the body's inertia).
bool Near(const PhysicsPose& a, const PhysicsPose& b) {
    const Vec3 dp = glm::abs(a.position - b.position);
    if (std::max({dp.x, dp.y, dp.z}) > 1e-5f) return false;
    const Vec4 qa(a.rotation.x, a.rotation.y, a.rotation.z, a.rotation.w);
    const Vec4 qb(b.rotation.x, b.rotation.y, b.rotation.z, b.rotation.w);
    const Vec4 d = glm::min(glm::abs(qa - qb), glm::abs(qa + qb));  // q and −q are one rotation
    return std::max({d.x, d.y, d.z, d.w}) <= 2e-6f;
}

// The collider's frame relative to its body (or in the world when static), from the transforms.
PhysicsPose ColliderPose(const Transform& t, const Vec3& center, const RigidBody* owner) {
    // On the body's own object the offset is just the scaled centre; worked out through the world
    // matrices it would pick up float noise every time the body moves.
    if (owner && owner->transform() == &t) return {center * t.worldScale(), Quat(1, 0, 0, 0)};
    const PhysicsPose frame{t.TransformPoint(center), t.rotation()};
    return owner ? Inverse(PoseOf(*owner->transform())) * frame : frame;
}

// What a collider's offset in its body follows from, besides its centre: the newest local change
// of the transforms from the collider's up to the body's (the body's own not counted: moving the
// body carries its colliders) and the collider's lossy scale. Only while every transform above the
// body is scaled evenly; under an uneven scale the offset also turns with the body (`exact` false).
struct OffsetKey {
    uint64_t stamp = 0;
    Vec3 scale{1};
    bool exact = true;
};

OffsetKey OffsetKeyOf(const Transform& t, const Transform& body) {
    OffsetKey k;
    bool below = true;
    for (const Transform* x = &t; x; x = x->parent()) {
        const Vec3 s = x->localScale();
        if (x == &body) {
            below = false;
        } else if (below) {
            k.stamp = std::max(k.stamp, x->localStamp());
        } else if (s.x != s.y || s.y != s.z) {
            k.exact = false;
        }
        k.scale *= s;
    }
    k.exact = k.exact && !below;  // the body is not above it: nothing to go by
    return k;
}

// How far ahead a loop over scattered objects asks for the next ones, and how much of a collider
// its sync reads (a box collider's whole object).
constexpr size_t kLookAhead = 4;
constexpr size_t kColliderBytes = sizeof(BoxCollider);

void Prefetch(const void* object, size_t bytes) {
    const char* p = static_cast<const char*>(object);
    for (size_t at = 0; at < bytes; at += 64) __builtin_prefetch(p + at);
}

float LimitRadians(float degrees) { return std::clamp(degrees, 0.0f, 180.0f) * math::kDeg2Rad; }

}  // namespace

detail::PhysicsPose PhysicsSystem::AppliedPose(const Collider& c) { return {c.appliedPosition_, c.appliedRotation_}; }

void PhysicsSystem::SetAppliedPose(Collider& c, const PhysicsPose& pose) {
    c.appliedPosition_ = pose.position;
    c.appliedRotation_ = pose.rotation;
}

PhysicsSystem::PhysicsSystem(Engine& engine) : EngineSystem(engine), world_(std::make_unique<detail::PhysicsWorld>()) {}

PhysicsSystem::~PhysicsSystem() {
    // The engine destroys objects before systems, so this finds nothing registered; clear anyway so
    // a straggler cannot reach a dead world.
    for (RigidBody* rb : bodies_) {
        if (!rb) continue;
        rb->body_ = nullptr;
        rb->system_ = nullptr;
        rb->registered_ = Collider::kNotListed;
        rb->owned_.clear();
    }
    for (Collider* c : colliders_) {
        if (!c) continue;
        c->physics_ = nullptr;
        c->system_ = nullptr;
        c->owner_ = nullptr;
        c->registered_ = c->ownedAt_ = Collider::kNotListed;
    }
    for (CharacterJoint* j : joints_) {
        j->joint_ = nullptr;
        j->system_ = nullptr;
    }
}

PhysicsSystem& PhysicsSystem::Current() { return Engine::Current().GetSystem<PhysicsSystem>(); }

Vec3 PhysicsSystem::gravity() const { return world_->Gravity(); }
void PhysicsSystem::SetGravity(const Vec3& g) { world_->SetGravity(g); }

// ---- registration ----------------------------------------------------------------------------

void PhysicsSystem::Register(RigidBody& rb) {
    if (rb.body_) return;
    detail::BodyDesc d;
    d.kind = rb.EffectiveKinematic() ? detail::PhysicsBodyKind::Kinematic : detail::PhysicsBodyKind::Dynamic;
    d.pose = PoseOf(*rb.transform());
    d.userData = &rb;
    rb.body_ = world_->CreateBody(d);
    // Everything else comes from the fields, as on any later change.
    rb.appliedMass_ = rb.appliedDrag_ = rb.appliedAngularDrag_ = -1;
    rb.appliedConstraints_ = FreezeConstraints::None;
    rb.reportedBadMass_ = false;
    rb.PushSettings();
    rb.syncedVersion_ = rb.transform()->worldVersion();
    rb.movePosition_.reset();
    rb.moveRotation_.reset();
    rb.writeAfterStep_ = false;
    rb.wasAwake_ = true;
    if (rb.registered_ == Collider::kNotListed) {
        rb.registered_ = bodies_.size();
        bodies_.push_back(&rb);
    }
    membershipDirty_ = true;
}

void PhysicsSystem::Unregister(RigidBody& rb) {
    if (rb.registered_ != Collider::kNotListed) {
        bodies_[rb.registered_] = nullptr;
        rb.registered_ = Collider::kNotListed;
        ++holes_;
    }
    if (!rb.body_) return;
    DropJointsOf(rb);
    // Its colliders stay where they are, static until the regrouping before the next step or query
    // hands them to the body above (if any).
    world_->DestroyBody(rb.body_);
    rb.body_ = nullptr;
    while (!rb.owned_.empty()) {
        Collider* c = rb.owned_.back();
        SetOwner(*c, nullptr);
        if (c->physics_) SetAppliedPose(*c, c->physics_->Pose());
    }
    membershipDirty_ = true;
}

void PhysicsSystem::SetOwner(Collider& c, RigidBody* owner) {
    if (c.owner_ == owner) return;
    if (RigidBody* old = c.owner_) {
        Collider* last = old->owned_.back();
        old->owned_[c.ownedAt_] = last;
        last->ownedAt_ = c.ownedAt_;
        old->owned_.pop_back();
        c.ownedAt_ = Collider::kNotListed;
    }
    c.owner_ = owner;
    if (owner) {
        c.ownedAt_ = owner->owned_.size();
        owner->owned_.push_back(&c);
    }
}

void PhysicsSystem::CloseUpLists() {
    if (holes_ == 0) return;
    holes_ = 0;
    std::erase(bodies_, nullptr);
    for (size_t i = 0; i < bodies_.size(); ++i) bodies_[i]->registered_ = i;
    std::erase(colliders_, nullptr);
    for (size_t i = 0; i < colliders_.size(); ++i) colliders_[i]->registered_ = i;
}

void PhysicsSystem::Register(Collider& c) {
    if (c.registered_ != Collider::kNotListed) return;
    c.registered_ = colliders_.size();
    colliders_.push_back(&c);
    SetOwner(c, BodyFor(*c.sceneObject()));
    c.physics_ = nullptr;
    c.appliedRevision_ = 0;
    SyncCollider(c);
}

void PhysicsSystem::Unregister(Collider& c) {
    if (c.registered_ != Collider::kNotListed) {
        colliders_[c.registered_] = nullptr;
        c.registered_ = Collider::kNotListed;
        ++holes_;
    }
    if (c.physics_) world_->DestroyCollider(c.physics_);  // ends its pairs with no exit
    c.physics_ = nullptr;
    SetOwner(c, nullptr);
}

void PhysicsSystem::Register(CharacterJoint& j) {
    if (std::find(joints_.begin(), joints_.end(), &j) != joints_.end()) return;
    joints_.push_back(&j);
    j.reportedNoBody_ = false;
}

void PhysicsSystem::Unregister(CharacterJoint& j) {
    std::erase(joints_, &j);
    if (j.joint_) world_->DestroyJoint(j.joint_);
    j.joint_ = nullptr;
    j.builtBody_ = j.builtConnected_ = nullptr;
}

void PhysicsSystem::DropJointsOf(const RigidBody& rb) {
    for (CharacterJoint* j : joints_) {
        if (j->joint_ && (j->builtBody_ == rb.body_ || j->builtConnected_ == rb.body_)) {
            world_->DestroyJoint(j->joint_);
            j->joint_ = nullptr;
            j->builtBody_ = j->builtConnected_ = nullptr;
        }
    }
}

void PhysicsSystem::OnParentChanged(SceneObject&) { membershipDirty_ = true; }

RigidBody* PhysicsSystem::BodyFor(const SceneObject& g) {
    for (const SceneObject* o = &g; o; o = o->parentObject())
        for (const auto& comp : o->behaviours())
            if (auto* rb = dynamic_cast<RigidBody*>(comp.get()); rb && rb->body_) return rb;
    return nullptr;
}

// ---- keeping Bullet in line with the scene -------------------------------------------------------

void PhysicsSystem::ResolveMembership() {
    membershipDirty_ = false;
    CloseUpLists();
    for (RigidBody* rb : bodies_) rb->depth_ = Depth(*rb->sceneObject());
    std::stable_sort(bodies_.begin(), bodies_.end(),
                     [](const RigidBody* a, const RigidBody* b) { return a->depth_ < b->depth_; });
    for (size_t i = 0; i < bodies_.size(); ++i) bodies_[i]->registered_ = i;
    for (Collider* c : colliders_) {
        RigidBody* want = BodyFor(*c->sceneObject());
        if (want == c->owner_) continue;
        SetOwner(*c, want);
        if (!c->physics_) continue;
        const PhysicsPose pose = ColliderPose(*c->transform(), c->FrameCenter(), want);
        c->physics_->Attach(want ? want->body_ : nullptr, pose);
        SetAppliedPose(*c, pose);
    }
}

void PhysicsSystem::SyncTransforms() {
    if (membershipDirty_) ResolveMembership();
    CloseUpLists();
    // Most bodies and colliders stood still and are only looked at; what costs is fetching them
    // from memory, so the next few are asked for ahead of their turn.
    for (size_t i = 0; i < bodies_.size(); ++i) {
        if (i + kLookAhead < bodies_.size()) Prefetch(bodies_[i + kLookAhead], sizeof(RigidBody));
        SyncBody(*bodies_[i]);
    }
    for (size_t i = 0; i < colliders_.size(); ++i) {
        if (i + kLookAhead < colliders_.size()) Prefetch(colliders_[i + kLookAhead], kColliderBytes);
        SyncCollider(*colliders_[i]);
    }
    for (CharacterJoint* j : joints_) SyncJoint(*j);
}

void PhysicsSystem::SyncBody(RigidBody& rb) {
    rb.PushSettings();
    detail::PhysicsBody& b = *rb.body_;
    Transform& t = *rb.transform();
    const bool kinematic = b.Kind() == detail::PhysicsBodyKind::Kinematic;
    if (rb.movePosition_ || rb.moveRotation_) {
        const PhysicsPose base = PoseOf(t);
        const PhysicsPose target{rb.movePosition_.value_or(base.position), rb.moveRotation_.value_or(base.rotation)};
        rb.movePosition_.reset();
        rb.moveRotation_.reset();
        if (kinematic) {
            b.MoveKinematic(target);
            rb.writeAfterStep_ = true;
        } else {
            b.Teleport(target);
        }
        rb.syncedVersion_ = t.worldVersion();
        return;
    }
    if (t.worldVersion() == rb.syncedVersion_) return;
    rb.syncedVersion_ = t.worldVersion();
    const PhysicsPose pose = PoseOf(t);
    if (kinematic) {
        b.MoveKinematic(pose);
    } else if (!Near(pose, b.Pose())) {
        b.Teleport(pose);  // game code moved it
    }
}

void PhysicsSystem::SyncCollider(Collider& c) {
    Transform& t = *c.transform();
    const uint64_t version = t.worldVersion();
    const uint64_t revision = c.ShapeRevision();
    const Vec3 center = c.FrameCenter();
    // Most colliders stand still from one step to the next: same pose (the body it belongs to is
    // itself or above it, so moving that body bumps this version too), shape, centre and body.
    const bool same = c.physics_ && c.physics_ == c.syncedPhysics_ && revision == c.appliedRevision_ &&
                      center == c.syncedCenter_ && c.owner_ == c.syncedOwner_ && c.physics_->IsTrigger() == c.isTrigger;
    if (same && version == c.syncedVersion_) return;
    // A collider that only moved with its body (a driving car's box and wheels) keeps its offset.
    const OffsetKey key = c.owner_ ? OffsetKeyOf(t, *c.owner_->transform()) : OffsetKey{0, t.worldScale(), false};
    if (same && key.exact && key.stamp == c.syncedStamp_ && key.scale == c.appliedScale_) {
        c.syncedVersion_ = version;
        return;
    }
    const Vec3 scale = key.scale;
    const bool reshape = revision != c.appliedRevision_ || scale != c.appliedScale_;
    if (!reshape && !c.physics_) return;  // nothing to collide with yet

    c.syncedVersion_ = version;
    c.syncedStamp_ = key.stamp;
    c.syncedCenter_ = center;
    c.syncedOwner_ = c.owner_;
    const PhysicsPose pose = ColliderPose(t, center, c.owner_);
    if (reshape) {
        c.appliedRevision_ = revision;
        c.appliedScale_ = scale;
        detail::ColliderDesc d;
        if (!c.MakeGeometry(scale, d)) {
            if (c.physics_) world_->DestroyCollider(c.physics_);
            c.physics_ = nullptr;
            return;
        }
        if (!c.physics_) {
            d.isTrigger = c.isTrigger;
            d.body = c.owner_ ? c.owner_->body_ : nullptr;
            d.pose = pose;
            d.userData = &c;
            c.physics_ = world_->CreateCollider(d);
            c.syncedPhysics_ = c.physics_;
            SetAppliedPose(c, pose);
            return;
        }
        c.physics_->SetGeometry(d.geometry);
    }
    c.syncedPhysics_ = c.physics_;
    if (c.physics_->IsTrigger() != c.isTrigger) c.physics_->SetTrigger(c.isTrigger);
    if (!Near(pose, AppliedPose(c))) {
        c.physics_->SetPose(pose);
        SetAppliedPose(c, pose);
    }
}

void PhysicsSystem::SyncJoint(CharacterJoint& j) {
    RigidBody* own = nullptr;
    for (const auto& comp : j.sceneObject()->behaviours())
        if (auto* rb = dynamic_cast<RigidBody*>(comp.get()); rb && rb->body_) {
            own = rb;
            break;
        }
    detail::PhysicsBody* body = own ? own->body_ : nullptr;
    RigidBody* other = j.connectedBody.Get();
    detail::PhysicsBody* connected = other ? other->body_ : nullptr;
    if (connected == body) connected = nullptr;  // joined to itself: to the world instead

    const float limits[3] = {j.twistLimit, j.swing1Limit, j.swing2Limit};
    const bool same = body == j.builtBody_ && connected == j.builtConnected_ && j.anchor == j.builtAnchor_ &&
                      j.axis == j.builtAxis_ && j.swingAxis == j.builtSwingAxis_ &&
                      std::equal(limits, limits + 3, j.builtLimits_);
    if (j.joint_ && same) return;
    if (j.joint_) {
        world_->DestroyJoint(j.joint_);
        j.joint_ = nullptr;
    }
    j.builtBody_ = body;
    j.builtConnected_ = connected;
    j.builtAnchor_ = j.anchor;
    j.builtAxis_ = j.axis;
    j.builtSwingAxis_ = j.swingAxis;
    std::copy(limits, limits + 3, j.builtLimits_);
    if (!body) {
        if (!j.reportedNoBody_)
            Report(j, "needs a RigidBody in the world on the same object; not joined");
        j.reportedNoBody_ = true;
        return;
    }
    j.reportedNoBody_ = false;
    for (auto [name, field] : {std::pair{"twistLimit", &j.twistLimit}, std::pair{"swing1Limit", &j.swing1Limit},
                               std::pair{"swing2Limit", &j.swing2Limit}})
        if (std::string problem = FieldLimitProblem(j, field); !problem.empty())
            ReportField(j, name, problem, Cat(std::clamp(*field, 0.0f, 180.0f), " (clamped)"));

    // Joint frame: +x along the twist axis, +z along the first swing axis (Bullet's swing 1).
    Vec3 x = math::Normalized(j.axis);
    if (x == Vec3(0)) x = Vec3(1, 0, 0);
    Vec3 z = j.swingAxis - glm::dot(j.swingAxis, x) * x;
    if (glm::length(z) < 1e-4f) z = std::abs(x.y) < 0.9f ? glm::cross(x, Vec3(0, 1, 0)) : glm::cross(x, Vec3(1, 0, 0));
    z = glm::normalize(z);
    const Vec3 y = glm::cross(z, x);
    const Quat local = glm::quat_cast(Mat3(x, y, z));

    Transform& t = *j.transform();
    const PhysicsPose world{t.TransformPoint(j.anchor), t.rotation() * local};
    detail::JointDesc d;
    d.body = body;
    d.frameInBody = Inverse(body->Pose()) * world;
    d.connected = connected;
    d.frameInConnected = connected ? Inverse(connected->Pose()) * world : world;
    d.twist = LimitRadians(j.twistLimit);
    d.swing1 = LimitRadians(j.swing1Limit);
    d.swing2 = LimitRadians(j.swing2Limit);
    j.joint_ = world_->CreateJoint(d);
}

// ---- the physics step ------------------------------------------------------------------------------

void PhysicsSystem::FixedStep(float dt) {
    SyncTransforms();
    world_->Step(dt);
    WriteBack();
    DispatchTriggers();
}

void PhysicsSystem::WriteBack() {
    for (RigidBody* rb : bodies_) {  // parents first, so a child's pose is not moved after it is set
        if (!rb) continue;                // unregistered since the step began
        detail::PhysicsBody& b = *rb->body_;
        Transform& t = *rb->transform();
        bool write = false;
        if (b.Kind() == detail::PhysicsBodyKind::Dynamic) {
            const bool awake = !b.IsSleeping();
            write = awake || rb->wasAwake_;
            rb->wasAwake_ = awake;
        } else {
            write = rb->writeAfterStep_;
            rb->writeAfterStep_ = false;
        }
        if (!write) continue;
        const PhysicsPose p = b.Pose();
        t.SetPositionAndRotation(p.position, p.rotation);
        rb->syncedVersion_ = t.worldVersion();
    }
}

void PhysicsSystem::DispatchTriggers() {
    // A copy, so that nothing a hook does can change the list under the loop; its storage is kept.
    dispatching_.assign(world_->Events().begin(), world_->Events().end());
    // Until a hook destroys a collider, the events' own pointers are good: no lookups by serial.
    auto find = [&](uint64_t serial, const detail::PhysicsCollider* known) {
        return world_->EventCollidersValid() ? known : world_->ColliderBySerial(serial);
    };
    for (const detail::TriggerEvent& e : dispatching_) {
        // A hook may disable, deactivate or destroy either collider: its pairs end there, silently.
        auto alive = [&] { return find(e.a, e.colliderA) && find(e.b, e.colliderB); };
        const detail::PhysicsCollider* pa = find(e.a, e.colliderA);
        const detail::PhysicsCollider* pb = pa ? find(e.b, e.colliderB) : nullptr;
        if (!pb) continue;
        auto* a = static_cast<Collider*>(pa->userData);
        auto* b = static_cast<Collider*>(pb->userData);
        bool hooked = false;  // until a hook has run, both colliders are known to be there
        const char* hook = e.phase == detail::TriggerPhase::Enter  ? "OnTriggerEnter"
                           : e.phase == detail::TriggerPhase::Stay ? "OnTriggerStay"
                                                                   : "OnTriggerLeave";
        const Behaviour::Hook bit = e.phase == detail::TriggerPhase::Enter  ? Behaviour::kTriggerEnterHook
                                    : e.phase == detail::TriggerPhase::Stay ? Behaviour::kTriggerStayHook
                                                                            : Behaviour::kTriggerLeaveHook;
        for (auto [self, other] : {std::pair{a, b}, std::pair{b, a}}) {
            if (hooked && !alive()) break;
            // Handles, taken before any hook runs: a hook may add or destroy behaviours.
            std::vector<Ref<Behaviour>>& targets = targets_;
            targets.clear();
            // Behaviours that keep the empty hook are left out: most objects in a pair (the ground
            // under a car, a car body) have nothing to do on it, every step.
            for (const auto& comp : self->sceneObject()->behaviours())
                if (comp->Overrides(bit)) targets.emplace_back(comp.get());
            for (const Ref<Behaviour>& ref : targets) {
                if (hooked && !alive()) break;
                Behaviour* beh = ref.Get();
                if (!beh || !beh->enabledInTree()) continue;
                hooked = true;
                detail::EngineAccess::SafeCall({}, engine(), *beh, hook, [&] {
                    switch (e.phase) {
                        case detail::TriggerPhase::Enter:
                            beh->OnTriggerEnter(other);
                            break;
                        case detail::TriggerPhase::Stay:
                            beh->OnTriggerStay(other);
                            break;
                        case detail::TriggerPhase::Exit:
                            beh->OnTriggerLeave(other);
                            break;
                    }
                });
            }
        }
    }
}

// ---- queries and the pointer ------------------------------------------------------------------------

std::vector<RaycastHit> PhysicsSystem::RaycastAll(const Ray& ray, float maxDistance, bool hitTriggers) {
    SyncTransforms();
    std::vector<RaycastHit> out;
    for (const detail::PhysicsRayHit& h : world_->RaycastAll(ray.origin, ray.direction, maxDistance, hitTriggers))
        out.push_back({static_cast<Collider*>(h.collider->userData), h.point, h.normal, h.distance});
    return out;
}

void PhysicsSystem::SendPointer(SceneObject& g, bool down) {
    std::vector<Ref<Behaviour>> targets;
    for (const auto& comp : g.behaviours()) targets.emplace_back(comp.get());
    for (const Ref<Behaviour>& ref : targets) {
        Behaviour* beh = ref.Get();
        if (!beh || !beh->enabledInTree()) continue;
        if (down)
            detail::EngineAccess::SafeCall({}, engine(), *beh, "OnPress", [&] { beh->OnPress(); });
        else
            detail::EngineAccess::SafeCall({}, engine(), *beh, "OnRelease", [&] { beh->OnRelease(); });
    }
}

void PhysicsSystem::PointerStage() {
    InputState& in = engine().input();
    const uint64_t frame = engine().time().frameCount;
    auto release = [&] {
        Ref<SceneObject> held = pressed_;
        pressed_.Reset();
        if (SceneObject* g = held.Get()) SendPointer(*g, false);
    };
    // A press from an earlier frame is released first, so a release and a new press in one frame
    // reach their own objects.
    if (in.pointerUp() && pressed_.WasSet() && pressFrame_ < frame) release();
    if (in.pointerDown()) {
        if (pressed_.WasSet()) release();
        // A press that landed on a widget is the UI's; the world behind it never sees it.
        if (Camera* cam = in.pointerOverUi() ? nullptr : Camera::Main()) {
            const Ray ray = cam->ScreenPointToRay(Vec3(in.pointerPosition(), 0.0f));
            const std::vector<RaycastHit> hits = RaycastAll(ray, cam->farClipPlane, queriesHitTriggers);
            if (!hits.empty()) {
                pressed_ = hits.front().collider->sceneObject();
                pressFrame_ = frame;
                SendPointer(*pressed_.Get(), true);
            }
        }
    }
    if (in.pointerUp() && !in.pointerHeld() && pressed_.WasSet()) release();
}

}  // namespace rs
