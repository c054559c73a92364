#pragma once
// A box collider: a box of `size` centred on `center`, both in the object's local space, so the
// object's scale and rotation shape it.
#include "platform/physics/Collider.h"

namespace rs {

class Fields;

class BoxCollider : public Collider {
public:
    Vec3 center{0.0f};  // local space
    Vec3 size{1.0f};    // local space; a negative size is reported and mirrored

    void Reflect(Fields& f) override;
    Bounds bounds() const override;

protected:
    bool MakeGeometry(const Vec3& scale, detail::ColliderDesc& out) const override;
    Vec3 FrameCenter() const override { return center; }
    uint64_t ShapeRevision() const override;

private:
    mutable Vec3 seenSize_{1.0f};
    mutable uint64_t revision_ = 1;
};

}  // namespace rs
