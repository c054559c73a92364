#pragma once
// The layout maths of the canvas, free of GL and of the engine: each UI object gets a rect in its
// own (unscaled) canvas units plus an axis-aligned map to screen pixels. Scaling an object scales
// its rect and its whole subtree about its pivot, so the map carries a per-axis scale.
#include "platform/core/Math.h"
#include "platform/render/Rect.h"

namespace rs {

class UiRect;
class Transform;

namespace detail {

struct UiFrame {
    Rect rect;            // canvas units, before `scale` and `offset`
    Vec2 scale{1, 1};     // pixels per canvas unit (may be negative when an object is mirrored)
    Vec2 offset{0, 0};    // pixels

    Vec2 ToScreen(Vec2 local) const { return local * scale + offset; }
    Vec2 ToLocal(Vec2 screen) const;
    // The rect on the screen, min/max sorted (a mirrored object still has a proper rect).
    Rect ScreenRect() const;
};

// The anchor box, size and pivot point of a rect-transformed child in its parent's rect; without
// a UiRect an object fills its parent.
struct ChildPlacement {
    Rect rect;         // canvas units, in the parent's space (before the child's own scale)
    Vec2 pivotPoint;   // canvas units, in the parent's space
};
ChildPlacement PlaceChild(const Rect& parent, const UiRect* rt, Vec2 extraOffset);

// The frame of a child: its placement, then the object's local scale about its pivot.
// `transform` adds its local position (x, y) to the anchored position and its local scale (x, y).
UiFrame ResolveChild(const UiFrame& parent, const UiRect* rt, const Transform& transform);

}  // namespace detail
}  // namespace rs
