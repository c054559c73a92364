#pragma once
// Layout of one UI object on demand, through its chain of parents up to its root canvas — the
// same result the UI system's per-frame pass gives, for queries between passes.
#include "platform/core/Math.h"
#include "platform/ui/detail/UiFrame.h"

namespace rs {

class Canvas;
class SceneObject;

namespace detail {

// The outermost active, enabled canvas on `g` or its ancestors; none when `g` is inactive or
// under no canvas.
Canvas* RootCanvasOf(const SceneObject& g);

// The frame of `g` (and of its parent, when asked) at the engine's screen size; false when `g`
// is not under an active canvas or its world canvas cannot be placed.
bool ResolveChain(const SceneObject& g, UiFrame& out, UiFrame* parentOut = nullptr);

}  // namespace detail
}  // namespace rs
