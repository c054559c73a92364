/*
 * Holds an object at the edge of the main camera's view and later puts it back, with isOffScreen
 * remembering between frames that a return is due.
 */
#include "behaviours/view/ScreenEdgeConstraint.h"

#include "platform/core/Camera.h"
#include "platform/core/TypeRegistry.h"

using namespace rs;

RS_REGISTER_TYPE(ScreenEdgeConstraint)

void ScreenEdgeConstraint::OnFirstFrame() {
    mainCamera = Camera::Main();
    originalPosition = transform()->position();
    isOffScreen = false;
}

void ScreenEdgeConstraint::OnFrame() {
    Camera* cam = mainCamera.Get();
    if (!cam) return;
    const Vec3 own = transform()->position();
    const Vec3 v = cam->WorldToViewportPoint(own);
    if (v.x <= 0 || v.x >= 1 || v.y <= 0 || v.y >= 1) {
        isOffScreen = true;
        // Each coordinate is clamped by itself: a viewport point of (1.3, 0.4) becomes (1, 0.4).
        const Vec3 edge = cam->ViewportToWorldPoint({math::Clamp01(v.x), math::Clamp01(v.y), v.z});
        transform()->SetPosition({edge.x, edge.y, own.z});
    } else if (isOffScreen) {
        transform()->SetPosition(originalPosition);
        isOffScreen = false;
    }
}
