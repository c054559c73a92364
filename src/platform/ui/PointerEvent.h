#pragma once
// Pointer events of the UI. A press goes to the top-most raycast target under the pointer (see
// UiSystem); each kind of event then goes to the first object, from that target up through its
// ancestors, that has an enabled behaviour implementing the matching handler — so a button's
// label passes its press to the button. A behaviour takes events by also deriving from a handler:
//
//   class OnImageClick : public Behaviour, public PressHandler {
//       void OnUiPress(const PointerEvent&) override { onClick.Invoke(); }
//   };
//
// Down comes on the press; Drag on each later frame the held pointer has moved; Up on the release,
// wherever the pointer then is; Click after Up when the release is over the object that would
// take a click there too (the press's own click target).
#include "platform/core/Math.h"

namespace rs {

class SceneObject;

struct PointerEvent {
    Vec2 position{0};        // pixels, origin bottom-left
    Vec2 pressPosition{0};   // where the press began
    Vec2 delta{0};           // movement since the last event of this press
    SceneObject* target = nullptr;  // the raycast target the press (or the release) hit, if any
};

class PressHandler {
public:
    virtual ~PressHandler() = default;
    virtual void OnUiPress(const PointerEvent& e) = 0;
};

class ReleaseHandler {
public:
    virtual ~ReleaseHandler() = default;
    virtual void OnUiRelease(const PointerEvent& e) = 0;
};

class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnUiPointerClick(const PointerEvent& e) = 0;
};

class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnUiDrag(const PointerEvent& e) = 0;
};

}  // namespace rs
