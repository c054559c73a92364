/*
 * Turns the object about the centre's current position in each frame, so a moving centre is
 * followed.
 */
#include "behaviours/input/RotateAroundPoint.h"

#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"

using namespace rs;

RS_REGISTER_TYPE(RotateAroundPoint)

void RotateAroundPoint::Reflect(Fields& f) { f("turnRate", turnRate)("dir", dir)("point", point); }

void RotateAroundPoint::OnFrame() {
    SceneObject* p = point.Get();
    // A zero axis has no direction and could not be normalized.
    if (!p || glm::dot(dir, dir) <= 0) return;
    transform()->RotateAround(p->transform()->position(), math::Normalized(dir), turnRate);
}
