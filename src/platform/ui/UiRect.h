#pragma once
// Where a UI object sits inside its parent's rect, in canvas units (see Canvas):
//
//   the anchor box is the part of the parent's rect between anchorMin and anchorMax (0..1 each
//   way); the object's size is the anchor box's size plus sizeDelta; its pivot point lies at
//   `pivot` of the anchor box, moved by anchoredPosition.
//
// So anchors (1,1)-(1,1) with pivot (1,1) and anchoredPosition (−20,−20) keep a panel 20 units in
// from the top-right corner at any screen size, and anchors (0,0)-(1,1) with sizeDelta 0 stretch
// it over its parent. A UI object without a UiRect fills its parent.
//
// The object's Transform still counts: its local position (x, y) adds to anchoredPosition and its
// local scale (x, y) scales the object and its subtree about the pivot, so tweens and animation
// tracks written against transforms move and pulse UI too. Rotation is not applied to UI.
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/render/Rect.h"

namespace rs {

class UiRect : public Behaviour {
public:
    Vec2 anchorMin{0.5f, 0.5f};       // 0..1 of the parent's rect; <= anchorMax on each axis
    Vec2 anchorMax{0.5f, 0.5f};       // 0..1 of the parent's rect
    Vec2 pivot{0.5f, 0.5f};           // 0..1 of the object's own rect
    Vec2 anchoredPosition{0, 0};      // canvas units, pivot from its anchor point
    Vec2 sizeDelta{100, 100};         // canvas units, size beyond the anchor box

    void Reflect(Fields& f) override;
    void OnCreate() override;

    void SetAnchors(Vec2 min, Vec2 max) {
        anchorMin = min;
        anchorMax = max;
    }

    // Laid out now at the engine's screen size, through the chain of parents up to the canvas.
    // A zero rect when the object is not under an active canvas (or its world canvas is behind
    // the camera).
    Rect GetScreenRect() const;
    // The pivot point on the screen, in pixels.
    Vec2 GetScreenPosition() const;
    // Moves anchoredPosition so the pivot lands on a screen pixel (for pop-ups and markers that
    // follow a point). Does nothing when the object is not under an active canvas.
    void SetScreenPosition(Vec2 screen);
    // The object's own size in canvas units (anchor box plus sizeDelta), before any scale.
    Vec2 GetSize() const;
};

}  // namespace rs
