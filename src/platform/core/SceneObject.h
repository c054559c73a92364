#pragma once
// Scene objects and their transforms.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "Math.h"
#include "Referable.h"

namespace rs {

class Behaviour;
class Engine;
class SceneObject;

// Position, rotation and scale relative to the parent, with the world pose computed lazily. The
// world matrix is cached; a change marks the transform and its descendants dirty (a dirty
// transform's descendants are always dirty too, so marking stops early, and only children made
// clean since are visited).
class Transform {
public:
    SceneObject* sceneObject() const { return owner_; }

    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    Vec3 localEuler() const { return math::EulerOf(localRotation_); }
    void SetLocalPosition(const Vec3& p);
    void SetLocalRotation(const Quat& r);
    void SetLocalScale(const Vec3& s);
    void SetLocalEuler(const Vec3& e) { SetLocalRotation(math::Euler(e)); }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 euler() const { return math::EulerOf(rotation()); }
    Vec3 worldScale() const;
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& r);
    void SetEuler(const Vec3& e) { SetRotation(math::Euler(e)); }
    void SetPositionAndRotation(const Vec3& p, const Quat& r);

    Vec3 forward() const { return rotation() * math::kForward; }
    Vec3 right() const { return rotation() * math::kRight; }
    Vec3 up() const { return rotation() * math::kUp; }

    const Mat4& localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const;
    Vec3 TransformPoint(const Vec3& p) const;
    Vec3 InverseTransformPoint(const Vec3& p) const;
    Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }
    Vec3 InverseTransformDirection(const Vec3& d) const;
    Vec3 TransformVector(const Vec3& v) const;

    void Translate(const Vec3& delta, bool worldSpace = false);
    void Rotate(const Vec3& eulerDegrees, bool worldSpace = false);
    void RotateAround(const Vec3& point, const Vec3& axis, float degrees);
    void LookAt(const Vec3& worldPoint, const Vec3& worldUp = math::kUp);

    Transform* parent() const;
    // Re-parents; keeps the world pose when `keepWorldPose`, else keeps the local values.
    // A null parent moves the object to the scene root. Refused (with an error) when it would make
    // a cycle or move a template into the live scene.
    void SetParent(Transform* newParent, bool keepWorldPose = true);
    Transform* root() const;
    size_t childCount() const;
    Transform* GetChild(size_t index) const;
    // Child by name, or by a path of names joined with '/'.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* ancestor) const;  // true for itself too
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
    void SetAsFirstSibling() { SetSiblingIndex(0); }

    // Bumped whenever the world pose may have changed (the object's or an ancestor's); services
    // that mirror transforms (physics, rendering) compare it with the value they last saw.
    uint64_t worldVersion() const {
        UpdateWorld();
        return worldVersion_;
    }
    // Taken from one counter for all transforms whenever this one's own position, rotation, scale
    // or parent changes (not an ancestor's): the highest stamp along a chain of transforms shows
    // whether anything in that chain changed since it was last looked at.
    uint64_t localStamp() const { return localStamp_; }

private:
    friend class SceneObject;
    friend class Engine;
    void MarkDirty();
    void LocalChanged();  // a new stamp, then MarkDirty
    void UpdateWorld() const;
    static uint64_t NextStamp();

    SceneObject* owner_ = nullptr;
    Vec3 localPosition_{0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1};
    mutable Mat4 world_{1};
    mutable Quat worldRotation_{1, 0, 0, 0};
    mutable bool dirty_ = true;
    // A clean transform is on its parent's list of clean children, so that marking the parent
    // reaches just those: the others are dirty already, and most of a moving object's children
    // are never looked at between two moves.
    mutable bool listedClean_ = false;
    mutable std::vector<Transform*> cleanChildren_;
    void Unlist();  // off the parent's list of clean children
    uint64_t worldVersion_ = 1;
    uint64_t localStamp_ = NextStamp();
};

class SceneObject final : public Referable {
public:
    ~SceneObject() override;

    // The engine that made it; every hook, lookup and system this object reaches is that one's.
    Engine& engine() const { return *engine_; }

    Transform* transform() { return &transform_; }
    const Transform* transform() const { return &transform_; }

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    bool HasTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void SetLayer(int l) { layer_ = l; }

    bool active() const { return active_; }
    bool activeInTree() const { return activeInTree_; }
    void SetActive(bool value);

    // Stable id from the scene file (fresh ids for objects made at run time); the key of saved
    // progress and of references in files and dumps.
    int64_t id() const { return id_; }
    void SetId(int64_t id) { id_ = id; }
    // Templates are kept out of the live scene: no hooks, no lookups; they exist to be cloned.
    bool isTemplate() const { return isTemplate_; }
    bool isLive() const { return live_; }

    // Behaviours.
    template <class T, class... A>
    T* AddBehaviour(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = c.get();
        AttachBehaviour(std::move(c));
        return raw;
    }
    Behaviour* AttachBehaviour(std::unique_ptr<Behaviour> c);
    template <class T>
    T* GetBehaviour() const {
        for (auto& c : behaviours_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetBehaviours() const {
        std::vector<T*> out;
        for (auto& c : behaviours_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Self first, then descendants depth-first in child order; active objects only unless asked.
    template <class T>
    T* GetBehaviourInDescendants(bool includeInactive = false) const {
        T* found = nullptr;
        VisitSubtree(includeInactive, [&](const SceneObject* g) {
            found = g->GetBehaviour<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> GetBehavioursInDescendants(bool includeInactive = false) const {
        std::vector<T*> out;
        VisitSubtree(includeInactive, [&](const SceneObject* g) {
            for (auto& c : g->behaviours_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
            return true;
        });
        return out;
    }
    // Self, then the nearest ancestor that has one; active objects only unless asked.
    template <class T>
    T* GetBehaviourInAncestors(bool includeInactive = false) const {
        for (const SceneObject* g = this; g; g = g->parentObject()) {
            if (!includeInactive && !g->activeInTree()) continue;
            if (T* t = g->GetBehaviour<T>()) return t;
        }
        return nullptr;
    }
    Behaviour* GetBehaviourByTypeName(std::string_view typeName) const;
    const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }
    // Bumped whenever a behaviour is added or removed, so a lookup kept elsewhere can tell it is stale.
    uint64_t behavioursVersion() const { return behavioursVersion_; }

    SceneObject* parentObject() const { return parent_; }
    const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
    // Names from the root joined with '/'.
    std::string Path() const;

    // Depth-first walk (self first); `fn` returns false to stop. Skips inactive subtrees unless asked.
    template <class Fn>
    bool VisitSubtree(bool includeInactive, Fn&& fn) const {
        if (!includeInactive && !activeInTree_) return true;
        if (!fn(this)) return false;
        for (auto& c : children_)
            if (!c->VisitSubtree(includeInactive, fn)) return false;
        return true;
    }

private:
    friend class Transform;
    friend class Engine;
    friend class Behaviour;
    // Made only by its engine (Engine::CreateSceneObject, cloning, the scene loader).
    SceneObject(Engine& engine, std::string name);

    Engine* engine_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    int64_t id_ = 0;
    bool active_ = true;
    bool activeInTree_ = false;
    bool isTemplate_ = false;
    bool live_ = false;
    bool destroyRequested_ = false;
    bool dontDestroyOnLoad_ = false;
    Transform transform_;
    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Behaviour>> behaviours_;
    uint64_t behavioursVersion_ = 0;
};

}  // namespace rs
