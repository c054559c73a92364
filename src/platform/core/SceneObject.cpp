/*
 * Computes world poses on demand from parent-relative values, and edits the object tree those
 * poses depend on. Local setters store a value and go through LocalChanged, which marks the
 * subtree stale; the next pose read runs UpdateWorld, which refreshes the ancestors first and
 * caches the result. World-space setters convert into the parent's space before storing. The tree
 * consists of owning child lists plus raw parent pointers, and SetParent has to change both in
 * step with the clean-children lists. Changes of activation, behaviours and parent are reported to
 * the engine through EngineAccess.
 */
#include "SceneObject.h"

#include <algorithm>

#include "Behaviour.h"
#include "Engine.h"
#include "Log.h"
#include "TypeRegistry.h"
#include "detail/EngineAccess.h"

namespace rs {

// ---- Transform ------------------------------------------------------------------------------

void Transform::MarkDirty() {
    // Raised before the early return, so a second change between two reads still gives a new
    // version.
    ++worldVersion_;
    if (dirty_) return;  // descendants of a dirty transform are dirty already
    dirty_ = true;
    // Every clean child is on the list (children not on it are dirty, and so are theirs).
    for (Transform* c : cleanChildren_) {
        // Cleared by hand rather than through Unlist, which would erase from the list being
        // walked.
        c->listedClean_ = false;
        c->MarkDirty();
    }
    cleanChildren_.clear();
}

// Must run while parent_ still names the old parent, because the entry is erased from that
// parent's list. A pointer left behind would be followed by the old parent's next MarkDirty.
void Transform::Unlist() {
    if (!listedClean_) return;
    listedClean_ = false;
    if (SceneObject* p = owner_->parent_) std::erase(p->transform_.cleanChildren_, this);
}

// Increments before returning, so the first stamp is 1 and 0 is never handed out.
uint64_t Transform::NextStamp() {
    static uint64_t stamp = 0;  // the engine's objects live on one thread
    return ++stamp;
}

void Transform::LocalChanged() {
    localStamp_ = NextStamp();
    MarkDirty();
}

void Transform::UpdateWorld() const {
    if (!dirty_) return;
    Mat4 local = math::TRS(localPosition_, localRotation_, localScale_);
    if (SceneObject* p = owner_->parent_) {
        const Transform& pt = p->transform_;
        // Recurses up to the nearest clean ancestor, so the parent's matrix is current before it
        // is multiplied in.
        pt.UpdateWorld();
        world_ = pt.world_ * local;
        worldRotation_ = glm::normalize(pt.worldRotation_ * localRotation_);
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
    }
    dirty_ = false;
    // The parent is clean by now, so listing this transform keeps the rule MarkDirty relies on.
    // Without the entry, a later move of the parent would leave this cached pose stale; the flag
    // prevents a second entry.
    if (SceneObject* p = owner_->parent_; p && !listedClean_) {
        p->transform_.cleanChildren_.push_back(const_cast<Transform*>(this));
        listedClean_ = true;
    }
}

void Transform::SetLocalPosition(const Vec3& p) {
    localPosition_ = p;
    LocalChanged();
}
void Transform::SetLocalRotation(const Quat& r) {
    localRotation_ = glm::normalize(r);
    LocalChanged();
}
void Transform::SetLocalScale(const Vec3& s) {
    localScale_ = s;
    LocalChanged();
}

Vec3 Transform::position() const {
    UpdateWorld();
    return Vec3(world_[3]);
}
Quat Transform::rotation() const {
    UpdateWorld();
    return worldRotation_;
}
// Multiplies the local scales up the chain per axis, ignoring rotation: a local 2 under a parent
// of 3 gives 6.
Vec3 Transform::worldScale() const {
    Vec3 s = localScale_;
    for (SceneObject* p = owner_->parent_; p; p = p->parent_) s *= p->transform_.localScale_;
    return s;
}

// Goes through the inverse of the parent's matrix: under an unrotated, unscaled parent at (10, 0,
// 0), world (12, 0, 0) is stored as (2, 0, 0).
void Transform::SetPosition(const Vec3& p) {
    if (SceneObject* parent = owner_->parent_)
        localPosition_ = Vec3(glm::inverse(parent->transform_.localToWorldMatrix()) * Vec4(p, 1.0f));
    else
        localPosition_ = p;
    LocalChanged();
}

void Transform::SetRotation(const Quat& r) {
    if (SceneObject* parent = owner_->parent_)
        localRotation_ = glm::normalize(glm::inverse(parent->transform_.rotation()) * r);
    else
        localRotation_ = glm::normalize(r);
    LocalChanged();
}

// The order of the two calls does not matter, since a local position is relative to the parent and
// not to this object's own rotation.
void Transform::SetPositionAndRotation(const Vec3& p, const Quat& r) {
    SetRotation(r);
    SetPosition(p);
}

const Mat4& Transform::localToWorldMatrix() const {
    UpdateWorld();
    return world_;
}
Mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
Vec3 Transform::TransformPoint(const Vec3& p) const { return Vec3(localToWorldMatrix() * Vec4(p, 1.0f)); }
Vec3 Transform::InverseTransformPoint(const Vec3& p) const { return Vec3(worldToLocalMatrix() * Vec4(p, 1.0f)); }
Vec3 Transform::InverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }
// With w = 0 the translation drops out but scale still applies, unlike TransformDirection, which
// only rotates.
Vec3 Transform::TransformVector(const Vec3& v) const { return Vec3(localToWorldMatrix() * Vec4(v, 0.0f)); }

// A local delta is rotated but not scaled, so its length is in world units whatever the object's
// scale.
void Transform::Translate(const Vec3& d, bool worldSpace) {
    SetPosition(position() + (worldSpace ? d : TransformDirection(d)));
}

void Transform::Rotate(const Vec3& e, bool worldSpace) {
    Quat q = math::Euler(e);
    // Multiplying on the left turns about the world axes, on the right about the object's own
    // axes.
    if (worldSpace)
        SetRotation(q * rotation());
    else
        SetLocalRotation(localRotation_ * q);
}

void Transform::RotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    Quat q = math::AngleAxis(degrees, axis);
    // Turns the offset from the point and adds it back, so the distance to the point is kept.
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

void Transform::LookAt(const Vec3& target, const Vec3& up) {
    Vec3 d = target - position();
    // A target at nearly the same position gives no usable direction, so the rotation stays as it
    // is.
    if (glm::length(d) > math::kEpsilon) SetRotation(math::LookRotation(d, up));
}

Transform* Transform::parent() const { return owner_->parent_ ? &owner_->parent_->transform_ : nullptr; }

Transform* Transform::root() const {
    const SceneObject* g = owner_;
    while (g->parent_) g = g->parent_;
    return const_cast<Transform*>(&g->transform_);
}

size_t Transform::childCount() const { return owner_->children_.size(); }
Transform* Transform::GetChild(size_t i) const {
    return i < owner_->children_.size() ? &owner_->children_[i]->transform_ : nullptr;
}

// Takes one name per pass: "a/b" looks for child "a", then for "b" under it. The first child with
// a matching name is final, with no return to a later namesake if the rest of the path fails. An
// empty path yields this transform itself.
Transform* Transform::Find(std::string_view path) const {
    const SceneObject* g = owner_;
    while (!path.empty() && g) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (auto& c : g->children_)
            if (c->name_ == part) {
                next = c.get();
                break;
            }
        g = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return g ? const_cast<Transform*>(&g->transform_) : nullptr;
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const SceneObject* g = owner_; g; g = g->parent_)
        if (&g->transform_ == ancestor) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    auto& list = owner_->parent_ ? owner_->parent_->children_ : detail::EngineAccess::RootListFor({}, *owner_);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == owner_) return static_cast<int>(i);
    return 0;
}

// The index applies to the list after this object is taken out: in [A, B, C], moving A to 1 gives
// [B, A, C]. Negative values go to the front and too large ones to the end, which SetAsLastSibling
// relies on.
void Transform::SetSiblingIndex(int index) {
    auto& list = owner_->parent_ ? owner_->parent_->children_ : detail::EngineAccess::RootListFor({}, *owner_);
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == owner_; });
    if (it == list.end()) return;
    auto self = std::move(*it);
    list.erase(it);
    size_t at = std::min(static_cast<size_t>(std::max(index, 0)), list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::move(self));
}

void Transform::SetParent(Transform* newParent, bool keepWorldPose) {
    SceneObject* self = owner_;
    SceneObject* np = newParent ? newParent->owner_ : nullptr;
    if (np == self->parent_) return;
    // IsChildOf is true for the transform itself too, so this also stops an object from becoming
    // its own parent.
    if (np && newParent->IsChildOf(this)) {
        Log::Error(Cat("cannot parent \"", self->name_, "\" under its own descendant \"", np->name_, "\""));
        return;
    }
    if (np && np->isTemplate_ != self->isTemplate_) {
        Log::Error(Cat("cannot move \"", self->name_, "\" between a template and the live scene"));
        return;
    }
    if (np && np->engine_ != self->engine_) {
        Log::Error(Cat("cannot move \"", self->name_, "\" under \"", np->name_, "\" of another engine"));
        return;
    }
    // Read before anything moves, because these values depend on the old ancestors.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = worldScale();
    bool wasActive = self->activeInTree_;

    auto& from = self->parent_ ? self->parent_->children_ : detail::EngineAccess::RootListFor({}, *self);
    auto it = std::find_if(from.begin(), from.end(), [&](auto& p) { return p.get() == self; });
    if (it == from.end()) {
        Log::Error(Cat("\"", self->name_, "\" is not in its parent's list"));
        return;
    }
    std::unique_ptr<SceneObject> owned = std::move(*it);
    from.erase(it);
    // Reading the pose above made this transform clean and, if it had a parent, listed there, so
    // it must come off before parent_ changes.
    Unlist();
    self->parent_ = np;
    auto& to = np ? np->children_ : detail::EngineAccess::RootListFor({}, *self);
    to.push_back(std::move(owned));

    if (keepWorldPose) {
        if (np) {
            const Transform& pt = np->transform_;
            localPosition_ = Vec3(glm::inverse(pt.localToWorldMatrix()) * Vec4(wp, 1.0f));
            localRotation_ = glm::normalize(glm::inverse(pt.rotation()) * wr);
            Vec3 ps = pt.worldScale();
            // Divides the parent's scale out per axis, so a world scale of 6 under a parent of 3
            // becomes 2. An axis where the parent's scale is 0 gets 0 instead of a division by
            // zero.
            localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0);
        } else {
            localPosition_ = wp;
            localRotation_ = wr;
            localScale_ = ws;
        }
    }
    dirty_ = false;  // force the marking to reach the whole subtree
    LocalChanged();
    detail::EngineAccess::OnParentChanged({}, *self, wasActive);
}

// ---- SceneObject -----------------------------------------------------------------------------

SceneObject::SceneObject(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {
    // Transform reaches its parent, children and siblings through this pointer, so it must be set
    // before any such call.
    transform_.owner_ = this;
}

SceneObject::~SceneObject() {
    // Done while the parent's transform still exists: a parent clears its children inside its own
    // destructor body, before its members go.
    transform_.Unlist();
    // Children first, then our behaviours, so handles die leaf to root.
    children_.clear();
    behaviours_.clear();
}

// An object that is not live just records the flag. A live one reports a change only if its
// effective state differs: switching on a child of an inactive parent reports nothing.
void SceneObject::SetActive(bool value) {
    if (active_ == value) return;
    active_ = value;
    if (!live_) return;
    bool now = value && (!parent_ || parent_->activeInTree_);
    if (now != activeInTree_) detail::EngineAccess::OnActiveChanged({}, *this, now);
}

// Takes ownership and needs a non-null behaviour. The back pointer and the list entry are in place
// before the engine is told, and it is told only for a live object active in the tree.
Behaviour* SceneObject::AttachBehaviour(std::unique_ptr<Behaviour> c) {
    Behaviour* raw = c.get();
    raw->sceneObject_ = this;
    behaviours_.push_back(std::move(c));
    ++behavioursVersion_;
    if (live_ && activeInTree_) detail::EngineAccess::OnBehaviourAttached({}, *raw);
    return raw;
}

Behaviour* SceneObject::GetBehaviourByTypeName(std::string_view typeName) const {
    const TypeInfo* info = TypeRegistry::Get().Find(typeName);
    // The comparison below needs the exact type, whereas GetBehaviour also accepts derived
    // classes; an unregistered name gives null.
    if (!info) return nullptr;
    for (auto& c : behaviours_)
        if (std::type_index(typeid(*c)) == info->type) return c.get();
    return nullptr;
}

// Starts with the root's own name, whereas Find called on the root expects a path starting at one
// of its children.
std::string SceneObject::Path() const {
    std::string path = name_;
    for (const SceneObject* p = parent_; p; p = p->parent_) path = p->name_ + "/" + path;
    return path;
}

}  // namespace rs
