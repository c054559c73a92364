/*
 * Registers the rect component and answers where an object lies on screen. The getters resolve the
 * chain of parents at the time of the call, so they reflect changes made since the last layout
 * pass; setting a screen position uses the same placement in reverse, to work out how far the
 * anchored position must move.
 */
#include "platform/ui/UiRect.h"

#include "platform/core/Check.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/detail/UiChain.h"

namespace rs {

RS_REGISTER_TYPE(UiRect)

void UiRect::Reflect(Fields& f) {
    f("anchorMin", anchorMin)("anchorMax", anchorMax)("pivot", pivot)("anchoredPosition", anchoredPosition)(
        "sizeDelta", sizeDelta);
}

void UiRect::OnCreate() {
    if (anchorMin.x > anchorMax.x || anchorMin.y > anchorMax.y)
        Report(*this, Cat("anchorMin (", anchorMin.x, ", ", anchorMin.y, ") lies beyond anchorMax (", anchorMax.x, ", ",
                          anchorMax.y, ") on some axis; the rect will be laid out inside out"));
}

Rect UiRect::GetScreenRect() const {
    detail::UiFrame f;
    return detail::ResolveChain(*sceneObject(), f) ? f.ScreenRect() : Rect{};
}

Vec2 UiRect::GetScreenPosition() const {
    detail::UiFrame f, parent;
    if (!detail::ResolveChain(*sceneObject(), f, &parent)) return Vec2(0);
    // The pivot is the fixed point of the object's own scale, so the parent's map places it.
    const Vec3 lp = transform()->localPosition();
    const detail::ChildPlacement p = detail::PlaceChild(parent.rect, this, Vec2(lp.x, lp.y));
    return parent.ToScreen(p.pivotPoint);
}

void UiRect::SetScreenPosition(Vec2 screen) {
    detail::UiFrame f, parent;
    if (!detail::ResolveChain(*sceneObject(), f, &parent)) return;
    const Vec3 lp = transform()->localPosition();
    const detail::ChildPlacement p = detail::PlaceChild(parent.rect, this, Vec2(lp.x, lp.y));
    // Adds the gap between the wanted point and the present pivot, both in the parent's units, so
    // the anchors and the transform's local position need no undoing. With the pivot at x 30 and
    // the target at 50, anchoredPosition.x grows by 20.
    anchoredPosition += parent.ToLocal(screen) - p.pivotPoint;
}

Vec2 UiRect::GetSize() const {
    detail::UiFrame f;
    return detail::ResolveChain(*sceneObject(), f) ? f.rect.size() : sizeDelta;
}

}  // namespace rs
