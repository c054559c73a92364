/*
 * Places a child's rect inside its parent's and folds the child's scale into one map to the
 * screen. PlaceChild works in canvas units alone; ResolveChild then builds the scale and offset
 * that ToLocal and ScreenRect use.
 */
#include "platform/ui/detail/UiFrame.h"

#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/ui/UiRect.h"

namespace rs::detail {

namespace {
// An axis scaled to zero has no inverse, so ToLocal gives 0 there instead of infinity or NaN.
float SafeDiv(float a, float b) { return std::abs(b) > 1e-12f ? a / b : 0.0f; }
}  // namespace

Vec2 UiFrame::ToLocal(Vec2 screen) const {
    return {SafeDiv(screen.x - offset.x, scale.x), SafeDiv(screen.y - offset.y, scale.y)};
}

Rect UiFrame::ScreenRect() const {
    const Vec2 a = ToScreen(rect.min()), b = ToScreen(rect.max());
    return Rect::FromMinMax(glm::min(a, b), glm::max(a, b));
}

ChildPlacement PlaceChild(const Rect& parent, const UiRect* rt, Vec2 extraOffset) {
    Vec2 anchorMin(0), anchorMax(1), pivot(0.5f), anchored(0), sizeDelta(0);
    if (rt) {
        anchorMin = rt->anchorMin;
        anchorMax = rt->anchorMax;
        pivot = rt->pivot;
        anchored = rt->anchoredPosition;
        sizeDelta = rt->sizeDelta;
    }
    const Vec2 boxMin = parent.min() + parent.size() * anchorMin;
    const Vec2 boxMax = parent.min() + parent.size() * anchorMax;
    const Vec2 size = (boxMax - boxMin) + sizeDelta;
    // On one axis, with a parent from 0 to 200, anchors and pivot 0.5, sizeDelta 50 and anchored
    // 10, the box shrinks to the point 100, the pivot point is 110 and the rect runs from 85 to
    // 135.
    const Vec2 pivotPoint = boxMin + (boxMax - boxMin) * pivot + anchored + extraOffset;
    ChildPlacement p;
    p.rect = Rect(pivotPoint.x - size.x * pivot.x, pivotPoint.y - size.y * pivot.y, size.x, size.y);
    p.pivotPoint = pivotPoint;
    return p;
}

UiFrame ResolveChild(const UiFrame& parent, const UiRect* rt, const Transform& transform) {
    const Vec3 lp = transform.localPosition(), ls = transform.localScale();
    const ChildPlacement p = PlaceChild(parent.rect, rt, Vec2(lp.x, lp.y));
    // screen = parent(pivot + (q − pivot)·k) = q·(k·S) + S·pivot·(1 − k) + O
    const Vec2 k(ls.x, ls.y);
    UiFrame f;
    f.rect = p.rect;
    f.scale = parent.scale * k;
    // This keeps the pivot on its pixel: parent scale 2, offset 0, pivot point 110 and k 0.5 give
    // scale 1 and offset 110, so the pivot still lands on 220.
    f.offset = parent.offset + parent.scale * p.pivotPoint * (Vec2(1) - k);
    return f;
}

}  // namespace rs::detail
