/*
 * Turns a local centre and size into a world bounding box and into the scaled half extents the
 * simulation collides with. PhysicsSystem compares ShapeRevision and the world scale on sync to
 * decide whether to call MakeGeometry again; a moved centre changes only the pose.
 */
#include "platform/physics/BoxCollider.h"

#include <cmath>

#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/detail/PhysicsTypes.h"

namespace rs {

void BoxCollider::Reflect(Fields& f) { f("isTrigger", isTrigger)("center", center)("size", size).AtLeast(0); }

Bounds BoxCollider::bounds() const {
    const Mat4& m = transform()->localToWorldMatrix();
    const Vec3 half = glm::abs(size) * 0.5f;
    // Extents of the turned, scaled box: each world axis gathers |M| times the half size.
    Vec3 extents(0);
    // A size of (2, 4, 2) turned 90° about z has half (1, 2, 1) and gives extents (2, 1, 1).
    for (int axis = 0; axis < 3; ++axis)
        for (int col = 0; col < 3; ++col) extents[axis] += std::abs(m[col][axis]) * half[col];
    return {Vec3(m * Vec4(center, 1.0f)), extents};
}

bool BoxCollider::MakeGeometry(const Vec3& scale, detail::ColliderDesc& out) const {
    if (size.x < 0 || size.y < 0 || size.z < 0)
        ReportOnce("size " + math::ToString(size) + " has a negative component; using its absolute value");
    out.geometry = detail::BoxGeometry{glm::abs(size * scale) * 0.5f};
    return true;
}

uint64_t BoxCollider::ShapeRevision() const {
    if (size != seenSize_) {
        seenSize_ = size;
        ++revision_;
    }
    return revision_;
}

RS_REGISTER_TYPE(BoxCollider)

}  // namespace rs
