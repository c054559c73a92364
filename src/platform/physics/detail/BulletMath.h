#pragma once

// Conversions between GLM and Bullet. Both use the same quaternion formula, so a rotation means the
// same thing on either side; only the component order of the constructors differs.

#include "platform/physics/detail/PhysicsTypes.h"

#include <LinearMath/btTransform.h>

namespace rs::detail {

inline btVector3 ToBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline btQuaternion ToBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline btTransform ToBt(const PhysicsPose& p) { return btTransform(ToBt(p.rotation), ToBt(p.position)); }

inline glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline glm::quat ToGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }
inline PhysicsPose ToPose(const btTransform& t) { return {ToGlm(t.getOrigin()), ToGlm(t.getRotation())}; }

}  // namespace rs::detail
