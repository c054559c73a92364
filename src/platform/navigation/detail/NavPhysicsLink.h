#pragma once
// Where navigation touches physics: an enabled agent's rigid body follows it as if kinematic, and a
// walkable surface without a size of its own takes its box collider's. Physics is a sibling module
// that may be built without these behaviours, so each link is made only when the header and the
// member it needs are there.
#include "platform/core/SceneObject.h"
#include "platform/core/Math.h"

#if __has_include("platform/physics/RigidBody.h")
#include "platform/physics/RigidBody.h"
#define RS_NAV_HAS_RIGIDBODY 1
#endif
#if __has_include("platform/physics/BoxCollider.h")
#include "platform/physics/BoxCollider.h"
#define RS_NAV_HAS_BOXCOLLIDER 1
#endif

namespace rs::detail {

template <class B>
concept ExternallyDrivable = requires(B& b) { b.SetDrivenExternally(true); };
template <class C>
concept BoxShaped = requires(const C& c) {
    Vec3(c.center);
    Vec3(c.size);
};

// The body on `object` that an agent there drives, or null; `driven` says whether it does now.
inline Referable* DriveBody(SceneObject& object, bool driven) {
#ifdef RS_NAV_HAS_RIGIDBODY
    if constexpr (ExternallyDrivable<RigidBody>) {
        if (RigidBody* body = object.GetBehaviour<RigidBody>()) {
            body->SetDrivenExternally(driven);
            return body;
        }
    }
#endif
    (void)object;
    (void)driven;
    return nullptr;
}

// The body an agent on `object` would drive now (to notice one added or removed while it runs).
inline Referable* BodyOn(const SceneObject& object) {
#ifdef RS_NAV_HAS_RIGIDBODY
    if constexpr (ExternallyDrivable<RigidBody>) return object.GetBehaviour<RigidBody>();
#endif
    (void)object;
    return nullptr;
}

// The box collider's centre and size on `object`, when it has one.
inline bool BoxColliderShape(const SceneObject& object, Vec3& center, Vec3& size) {
#ifdef RS_NAV_HAS_BOXCOLLIDER
    if constexpr (BoxShaped<BoxCollider>) {
        if (const BoxCollider* box = object.GetBehaviour<BoxCollider>()) {
            center = box->center;
            size = box->size;
            return true;
        }
    }
#endif
    (void)object;
    (void)center;
    (void)size;
    return false;
}

}  // namespace rs::detail
